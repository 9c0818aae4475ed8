#pragma once
// Loan accounts: their terms (a known contract or derived from the rows), the debt on a day,
// the annuity schedule and the evaluation of one account on a day.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tag.h"
#include "core/konten/Buchung.h"
#include "core/konten/Konto.h"
#include "core/vermoegen/KreditVertrag.h"

struct KreditSicht {
    std::string dateiname;
    std::string name;
    KreditVertrag vertrag;
    Dezimal kreditsumme;
    Dezimal restschuldHeute;
    Dezimal bisherGezahlt;
    Dezimal rest5;
    Dezimal rest7;
    Dezimal rest10;
    Dezimal zinsenBisEnde;
    std::optional<std::int64_t> restMonate;  // nothing when the instalment cannot pay the debt off
    std::optional<Tag> ende;                 // last day of the last scheduled month
    std::vector<KreditJahr> jahre;
    std::vector<KreditMonat> monate;
    std::optional<Dezimal> restBeiZinsbindungsende;

    const std::string& id() const { return dateiname; }
    bool operator==(const KreditSicht&) const = default;
};

namespace KreditAuswertung {

inline constexpr std::int64_t planGrenze = 600;  // months of a schedule, 50 years

// The household's four loans in a fixed order; their contract numbers are household data
// and come from the caller (empty here).
const std::vector<KreditVertrag>& eingebauteVertraege();
// The table of known contracts: the built-in terms with the given numbers, in that order.
// An entry without a number is left out (the empty text lies in every cell); a longer number
// comes before a shorter one, so a number is tried before one it contains.
std::vector<KreditVertrag> bekannteVertraege(const std::vector<std::string>& nummern);

// Terms of the account: a known contract whose number a row's "Referenz" or "Beschreibung"
// cell contains, else derived from the payments and interest rows; nothing without either.
std::optional<KreditVertrag> vertrag(const Konto& konto, const std::vector<KreditVertrag>& bekannte = {});
// Residual debt on the day (never negative): the negated balance of the bookings up to the day,
// undated ones included.
Dezimal restschuld(const Konto& konto, const Tag& tag);
// Monthly annuity schedule starting with the month after (jahr, monat).
std::vector<KreditMonat> tilgungsplan(const Dezimal& restschuld, const Dezimal& rate, double zinsProJahr,
                                      std::int64_t jahr, std::int64_t monat, std::int64_t grenze);
std::vector<KreditJahr> jahresUebersicht(const std::vector<KreditMonat>& monate);
// Stable, by date; a booking without a date counts as 1 January of year 1.
void nachDatumSortieren(std::vector<Buchung>& buchungen);

// The capital that a statement row states in its description.
std::optional<Dezimal> kapitalLautAuszug(const Buchung& buchung);
// The evaluation on the day; nothing without terms or with amounts beyond ±10^12 €.
std::optional<KreditSicht> auswerten(const Konto& konto, const Tag& heute,
                                     const std::vector<KreditVertrag>& bekannte = {});

}  // namespace KreditAuswertung
