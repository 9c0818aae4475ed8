#pragma once
// The tables of the budget plan shared with the phone application: "BudgetPlan",
// "BudgetPlanGiro" and "BudgetPlanPruefen".
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Tabelle.h"
#include "core/budget/MeinBudget.h"
#include "core/budget/PlanEintrag.h"

namespace BudgetPlanDatei {

inline constexpr std::string_view name = "BudgetPlan";
inline constexpr std::string_view giroName = "BudgetPlanGiro";
inline constexpr std::string_view pruefenName = "BudgetPlanPruefen";

// "Id", "Type", "Name", "Amount", "Every", "Category", "Start", "End"
const Zeile& kopf();
// "Id", "Stichwort"
const Zeile& giroKopf();
Tabelle leereTabelle();

std::vector<PlanEintrag> eintraege(const std::optional<Tabelle>& tabelle);
std::optional<PlanEintrag> eintragAusZeile(const Zeile& zeile, std::size_t nameSpalte, std::size_t betragSpalte,
                                           const Tabelle& tabelle);
// First header cell whose lower-cased text equals the lower-cased name.
std::optional<std::size_t> spalte(std::string_view name, const Tabelle& tabelle);
// Cents of a typed or stored amount greater than 0 ("12,5" gives 1250).
std::optional<std::int64_t> cent(std::string_view text);
// "12.50" for 1250.
std::string betragText(std::int64_t cent);
// The entry as a row under the given header, each field in the column the reader takes it from.
Zeile zeile(const PlanEintrag& eintrag, const Zeile& kopf);
// Writes the entry over its row (found by its id, or by its position for an entry read
// without one), changing only the cells of fields that differ; else appends a new row.
void eintragSchreiben(Tabelle& tabelle, const PlanEintrag& eintrag);
// Removes the entry's row, found as the writer finds it; a row known by its position
// only while it still holds that entry. False when no row was removed.
bool entfernen(Tabelle& tabelle, const PlanEintrag& eintrag);
Tabelle ausMeinBudgetPlan(const MeinBudget::Plan& plan);

std::set<std::string> pruefenIds(const std::optional<Tabelle>& tabelle);
Tabelle pruefenTabelle(const std::set<std::string>& ids);
// The check list with one id ticked or unticked, as a change of the table read (nothing: no
// file yet, then the list of that id alone). Ticking adds one row with the id at the end, its
// other cells empty, unless a row has it already; unticking removes every row whose first cell
// is the id. Other rows, columns and cells stay as they are.
Tabelle pruefenAendern(const std::optional<Tabelle>& tabelle, const std::string& id, bool markiert);
std::map<std::string, std::string> giroStichwoerter(const std::optional<Tabelle>& tabelle);
Tabelle giroTabelle(const std::map<std::string, std::string>& stichwoerter);

}  // namespace BudgetPlanDatei
