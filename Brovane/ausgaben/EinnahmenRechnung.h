#pragma once
// What the income views derive from the table "Einnahmen" (first cell the month
// "12026 Jan", second the kind, third the amount): the excluded rows, the year
// sums with their changes, the months offered and the grid of years and kinds.
// Texts order by the code points of their NFC forms; every sort is stable.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tabelle.h"
#include "core/budget/Einnahmenprognose.h"

struct EinnahmenJahrZeile {
    std::string jahr;  // "12026", or "Summe"
    Dezimal summe;
    std::optional<Dezimal> aenderung;
    std::optional<double> prozent;  // 0.05 is five per cent
    std::optional<Dezimal> prognose;
    bool operator==(const EinnahmenJahrZeile&) const = default;
};

struct EinnahmenMonatEintrag {
    std::string key;  // the first cell as written
    std::int64_t jahr = 0;
    int monat = 0;
    bool operator==(const EinnahmenMonatEintrag&) const = default;
};

struct EinnahmenArtRaster {
    std::vector<std::string> jahre;                            // newest first
    std::map<std::string, std::map<std::string, Dezimal>> summen;  // year key → kind → sum
    std::vector<std::string> arten;                            // the kind columns in order
};

namespace EinnahmenRechnung {

inline constexpr const char* ausgeschlossenSchluessel = "einnahmenAusgeschlossen";

// The first three cells joined with "|"; the row has at least three.
std::string zeilenSchluessel(const Zeile& zeile);
// The keys of the stored text: its lines, empty ones dropped.
std::set<std::string> ausgeschlossene(std::string_view roh);
// The stored form: sorted, joined with line feeds, none at the end.
std::string ausgeschlossenText(const std::set<std::string>& schluessel);
// The stored text with the row's key taken out, or put in when it was not there.
std::string umschalten(std::string_view roh, const Zeile& zeile);
// Rows of three cells or more whose key is excluded are gone; the rest stays as it was.
Tabelle ohneAusgeschlossene(const Tabelle& tabelle, const std::set<std::string>& aus);

// At least three cells, the first beginning with four digits.
bool istJahrZeile(const Zeile& zeile);
// The first five characters of the first cell, in NFC.
std::string jahrSchluessel(std::string_view ersteZelle);
// Year key → the year rows of that key in table order.
std::map<std::string, std::vector<Zeile>> nachJahrGruppieren(const std::vector<Zeile>& zeilen);
// Each year key's sum of amounts, ascending by key.
std::vector<std::pair<std::string, Dezimal>> jahresSummen(const Tabelle& tabelle);
// The year rows oldest first; the latest compares on its forecast.
std::vector<EinnahmenJahrZeile> jahrZeilen(const std::vector<std::pair<std::string, Dezimal>>& summen,
                                           const std::optional<Einnahmenprognose>& prognose);

// The distinct first cells that read as months, newest first.
std::vector<EinnahmenMonatEintrag> monatsEintraege(const Tabelle& tabelle);
// The years of the entries, newest first.
std::vector<std::int64_t> jahre(const std::vector<EinnahmenMonatEintrag>& eintraege);
// The entry shown for the chosen label: that one, else the newest; nothing without entries.
std::optional<EinnahmenMonatEintrag> aktueller(const std::vector<EinnahmenMonatEintrag>& eintraege,
                                               const std::string& monat);
// The entries of a year, January first.
std::vector<EinnahmenMonatEintrag> monateDesJahres(const std::vector<EinnahmenMonatEintrag>& eintraege,
                                                   std::int64_t jahr);
// The label after picking a year: the same month there, else its newest; the old label without entries.
std::string jahrWaehlen(const std::vector<EinnahmenMonatEintrag>& eintraege, const std::string& monat,
                        std::int64_t jahr);

// Years against kinds: eight kinds by their total over the six newest years, then
// "Steuern" and "Miete" when they occur there.
EinnahmenArtRaster nachArt(const Tabelle& tabelle);
// The kind of a row: its second cell trimmed, "Ohne Art" when empty.
std::string art(const Zeile& zeile);

}  // namespace EinnahmenRechnung
