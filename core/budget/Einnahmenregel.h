#pragma once
// The household's incomes in the account files: recognition with kinds and payer
// names, the text forms of the phone application's table "Einnahmen", the regular
// incomes of a month and the update of that table.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"
#include "core/budget/EinnahmenAngebot.h"
#include "core/budget/EinnahmenArtRegel.h"
#include "core/konten/Buchung.h"
#include "core/konten/Konto.h"

namespace Einnahmenregel {

// One recognised income posting.
struct Posten {
    std::int64_t monat = 0;  // year × 12 + month − 1 of the booking date
    std::string art;
    Dezimal betrag;          // as booked; negative only for tax payments
    std::int64_t jahr = 0;
    bool operator==(const Posten&) const = default;
};

// A regular kind of income with its typical month and what has arrived this month.
struct Erwartung {
    std::string art;
    Dezimal betrag;
    std::optional<Dezimal> gebucht;
    bool operator==(const Erwartung&) const = default;
};

// A dated booking of one amount in one account file.
struct BetragsBuchung {
    Tag datum;
    std::string datei;
    bool operator==(const BetragsBuchung&) const = default;
};
using BetragsIndex = std::unordered_map<Dezimal, std::vector<BetragsBuchung>>;

inline constexpr std::int64_t monateZurueck = 36;
inline const Dezimal grossBetrag{500};
inline const Dezimal mindestBetrag{100};
inline constexpr std::array<std::string_view, 12> monatsNamen{
    "Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};

// Month index of a year and month (year × 12 + month − 1).
std::int64_t monatsIndex(std::int64_t jahr, std::int64_t monat);

// "12026 Jan" for January 2026; the month lies in 1 … 12.
std::string datumsText(std::int64_t jahr, std::int64_t monat);
inline std::string monatsText(std::int64_t jahr, std::int64_t monat) { return datumsText(jahr, monat); }
// The month index of "12026 Mär", "2026 märz", "2026 Mrz"; nothing otherwise.
std::optional<std::int64_t> monatLesen(std::string_view text);
// "1.234,56 €", halves to even.
std::string betragText(const Dezimal& betrag);

// Credits of `konten` in the 36 months before the reference month (and the month
// itself with mitMonat), large tax payments, without transfers between the
// household's accounts and payments of its own persons.
std::vector<Posten> posten(const std::vector<Konto>& konten, const std::vector<Konto>& alleKonten,
                           const std::set<std::string>& bekannteArten, std::int64_t jahr, std::int64_t monat,
                           bool mitMonat, const std::vector<EinnahmenArtRegel>& regeln);
// The built-in kind or the payer of a booking.
std::optional<std::string> artAusText(const Buchung& buchung);
// Up to three words of a booking text naming the payer.
std::optional<std::string> zahlerName(std::string_view text);
// Lower-cased holder name pieces of the account file names.
std::set<std::string> inhaberNamen(const std::vector<Konto>& konten);
// Dated debits (or credits) of the accounts keyed by their magnitude.
BetragsIndex buchungenNachBetrag(const std::vector<Konto>& konten, bool gutschriften);
// The kind mapped onto a known kind ("gehalt nordwind" onto "Gehalt").
std::string kanonischeArt(std::string_view art, const std::set<std::string>& bekannteArten);

// The dated debits or credits of all accounts indexed by magnitude and day, for the
// test whether a booking is one side of a transfer between two account files.
class Gegenbuchungen {
public:
    Gegenbuchungen(const std::vector<Konto>& konten, bool gutschriften);
    // Is there a booking of this magnitude in another file whose noon lies at most
    // five days (432000 s) from the day's noon?
    bool gefunden(const Dezimal& betrag, const Tag& tag, std::string_view datei) const;

private:
    struct Eintrag {
        std::uint32_t betrag;  // position of the magnitude in bereiche_
        std::uint32_t konto;
        std::int64_t tageszahl;
    };
    std::vector<std::string> dateien_;
    // One sorted list by magnitude and day; each magnitude's range in it.
    std::vector<Eintrag> eintraege_;
    std::unordered_map<Dezimal, std::uint32_t> nummern_;
    std::vector<std::pair<std::size_t, std::size_t>> bereiche_;
};

// Regular kinds with their typical monthly amount, over the twelve months before r.
std::map<std::string, Dezimal> gruppieren(const std::vector<Posten>& posten, std::int64_t r);
Erwartung erwartung(const std::string& art, const Dezimal& betrag, const std::vector<Posten>& posten,
                    std::int64_t r);
// The regular incomes of the month, largest typical amount first.
std::vector<Erwartung> wiederkehrende(const std::vector<Konto>& konten, const std::vector<Konto>& alleKonten,
                                      const Tabelle& einnahmen, const std::vector<EinnahmenArtRegel>& regeln,
                                      std::int64_t jahr, std::int64_t monat);

// The income table completed month by month; nothing when nothing changes.
std::optional<Tabelle> tabelleAktualisieren(const Tabelle& einnahmen, const std::vector<Konto>& konten,
                                            const std::vector<Konto>& alleKonten,
                                            const std::vector<EinnahmenArtRegel>& regeln, std::int64_t jahr,
                                            std::int64_t monat);
// Three columns, blank rows dropped.
Tabelle normalisieren(const Tabelle& einnahmen);
// Kinds of the bookings that may be an income the table keeps under a kind of the phone's own:
// in at least three months, and in every month both hold, the kind's amount (alone or with the
// kinds its text is part of) lies within 0.9 to 1.1 of the kept kind's. Kindergeld, Elterngeld and
// Steuern are never offered; nor is a kind that a rule decides on or the table names.
std::vector<EinnahmenAngebot> angebote(const std::vector<Konto>& konten, const std::vector<Konto>& alleKonten,
                                       const Tabelle& einnahmen, const std::vector<EinnahmenArtRegel>& regeln,
                                       std::int64_t jahr, std::int64_t monat);
// The rows of the months and kinds the table does not hold yet; an offered kind and the kinds its
// keyword takes wait for the user's answer (a rule row) and get none.
std::vector<Zeile> monatsZeilen(const std::vector<Konto>& konten, const std::vector<Konto>& alleKonten,
                                const Tabelle& einnahmen, const std::vector<EinnahmenArtRegel>& regeln,
                                std::int64_t jahr, std::int64_t monat);
// The rows inserted in date order, after rows of the same month.
Tabelle eintragen(const Tabelle& einnahmen, const std::vector<Zeile>& zeilen);

}  // namespace Einnahmenregel
