#pragma once
// Budget suggestions for the phone application: the analysis' incomes and expenses
// as the tables "BudgetVorschlaegeEinnahmen" and "BudgetVorschlaegeAusgaben".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Tabelle.h"
#include "core/budget/Budget.h"

namespace BudgetVorschlaege {

inline constexpr std::string_view einnahmenName = "BudgetVorschlaegeEinnahmen";
inline constexpr std::string_view ausgabenName = "BudgetVorschlaegeAusgaben";

struct Ergebnis {
    Tabelle einnahmen;
    Tabelle ausgaben;
    bool operator==(const Ergebnis&) const = default;
};

// "de-" and the upper-case hex FNV-1a-64 of "kind:lower-cased name".
std::string kennung(std::string_view art, std::string_view name);
// The phone application's category id ("housing", "other", …).
std::string_view kategorieId(BudgetKategorie kategorie);
// "1234.57": two places, halves to even, no grouping.
std::string betragText(const Dezimal& betrag);

Ergebnis erstellen(const std::vector<BudgetEinnahmeZeile>& einnahmen, const std::vector<BudgetAusgabe>& ausgaben,
                   std::int64_t jahr, std::int64_t monat, std::int64_t tag);

}  // namespace BudgetVorschlaege
