#pragma once
// The portfolio import of the share plan: the export's tranches, the depot account table
// they are booked into ("Konto_SAP_Depot_Ulvard.csv"), and the plan of one import.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"
#include "core/konten/Konto.h"
#include "core/vermoegen/DepotPosition.h"

// Everything a portfolio import would change, computed before anything is written.
struct DepotPlan {
    std::string dateiname;
    bool neuesKonto = true;
    std::vector<DepotPosition> positionen;
    std::vector<std::string> neu;
    std::vector<std::string> gewachsen;
    std::vector<std::string> gesunken;
    std::vector<std::string> entfallen;
    std::optional<Dezimal> kurs;
    std::optional<Dezimal> kursVorher;
    Dezimal wertVerfuegbar;
    Dezimal wertGesperrt;
    Dezimal wertVorher;
    Tag stand;
    Tabelle ergebnis;
    std::optional<Tabelle> alt;

    // The account already holds exactly this table.
    bool unveraendert() const { return alt && *alt == ergebnis; }

    bool operator==(const DepotPlan&) const = default;
};

namespace DepotImport {

inline constexpr std::string_view kontoDatei = "Konto_SAP_Depot_Ulvard.csv";
// The account name when there is no account or it has no bookings.
inline constexpr std::string_view kontoStandard = "SAP Depot";

// The six depot columns, and the whole header: the nine account columns, then those six.
const Zeile& depotSpalten();
const Zeile& kopf();

// Column indexes of a depot table.
namespace spalte {
inline constexpr std::size_t konto = 0, datum = 1, wertstellung = 2, art = 3, beschreibung = 4, betrag = 5,
                             waehrung = 6, gegenpartei = 7, referenz = 8, menge = 9, einstandskurs = 10,
                             verfuegbarAb = 11, ablaufdatum = 12, status = 13, instrument = 14;
}

// ".xlsx" names that contain "portfolio", in any case.
bool istPortfolio(std::string_view dateiname);
// The tranches of a portfolio export in file order; throws DepotFehler.
std::vector<DepotPosition> positionen(std::string_view daten);
// One row of the export; nothing when its first cell is no spreadsheet day.
std::optional<DepotPosition> zeile(const std::vector<std::string>& zellen);

// Rounded to 5 places, "," as decimal separator, no grouping: "12,5", "-3", "0,12345".
std::string kursText(const Dezimal& wert);

// The account's table with the 15 depot columns and every row padded to them;
// a new table without an account.
Tabelle tabelleVorbereiten(const Konto* konto);
// The "Konto" cell of new rows: the first cell of the first booking, else "SAP Depot".
std::string kontoName(const Konto* konto);

// Shares booked per reference, with the last description; references in the order of
// their first row.
struct Bestand {
    std::unordered_map<std::string, Dezimal> menge;
    std::unordered_map<std::string, std::string> beschreibung;
    std::vector<std::string> reihenfolge;
};
Bestand bestand(const std::vector<Zeile>& zeilen);
// The price of the last value adjustment; nothing when it has none or 0.
std::optional<Dezimal> kursAusTabelle(const std::vector<Zeile>& zeilen);
Dezimal saldo(const std::vector<Zeile>& zeilen);
// Without the value adjustments of that day.
std::vector<Zeile> bewertungenEntfernen(std::vector<Zeile> zeilen, const Tag& tag);
std::optional<Tag> letzteBewertung(const std::vector<Zeile>& zeilen);

enum class Buchungsart { neu, gewachsen, gesunken };
Zeile positionsZeile(Buchungsart art, const DepotPosition& p, std::string_view identitaet, const Dezimal& menge,
                     const Dezimal& betrag, const Tag& buchungstag, std::string_view kontoName,
                     std::string_view suffix);
// The booking-out of a tranche no longer in the export: a copy of its last row.
std::optional<Zeile> abgangsZeile(const std::vector<Zeile>& zeilen, std::string_view referenz, const Dezimal& menge,
                                  const Tag& tag, const std::unordered_map<std::string, std::string>& beschreibungen);
// The day's value adjustment, which brings the balance to the value of the free shares.
Zeile bewertungsZeile(const Tag& tag, std::string_view kontoName, const std::optional<Dezimal>& kurs,
                      const Dezimal& frei, const Dezimal& gesperrt, const Dezimal& wertFrei,
                      const Dezimal& wertGesperrt, const Dezimal& saldo);
// Stable by booking day; rows with an unreadable day first.
std::vector<Zeile> nachDatumSortieren(std::vector<Zeile> zeilen);

// The plan of importing the tranches into the account (none: a new account) on day `stand`.
DepotPlan planen(const std::vector<DepotPosition>& positionen, const Konto* konto, std::string_view dateiname,
                 const Tag& stand);

}  // namespace DepotImport
