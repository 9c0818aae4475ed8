#pragma once
// Sums over the year plan and plan items derived from open tasks that speak of a payment.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/aufgaben/Aufgabe.h"
#include "core/basis/Dezimal.h"
#include "core/basis/Tag.h"
#include "core/vermoegen/PlanPosten.h"

namespace Jahresplan {

inline constexpr std::string_view gruppeAusAufgaben = "Aus Aufgaben";

// Element i is the sum of the amounts of items 0 to i.
std::vector<Dezimal> laufendeSummen(const std::vector<PlanPosten>& posten);
// Sum of the items whose group is exactly the text.
Dezimal gruppenSumme(const std::vector<PlanPosten>& posten, std::string_view gruppe);

// New items from the tasks, in task order; tasks already behind an item are skipped.
std::vector<PlanPosten> ausAufgaben(const std::vector<Aufgabe>& aufgaben, const std::vector<PlanPosten>& vorhanden);
// The item of an open, dated task whose title names a payment with euro amounts.
std::optional<PlanPosten> postenAusAufgabe(const Aufgabe& aufgabe, const std::set<std::string>& benutzt);

// The euro amounts written in the text, in order ("120,50 €", "EUR 75", "1.234,56 Euro").
std::vector<Dezimal> betraege(std::string_view text);
// The day written after "fällig am" (any case); nothing for a day that does not exist.
std::optional<Tag> faelligAm(std::string_view text);

}  // namespace Jahresplan
