/*
 * Builds plan entries and derives their monthly share and their type word from the stored fields.
 */
#include "core/budget/PlanEintrag.h"

#include <algorithm>
#include <cmath>
#include <limits>

PlanEintrag PlanEintrag::init(std::string id, bool einnahme, std::string name, std::int64_t cent, std::int64_t alle,
                              PlanKategorie kategorie, std::string start, std::string ende) {
    return {std::move(id), einnahme, std::move(name), cent, alle < 2 ? 1 : alle, kategorie, std::move(start),
            std::move(ende)};
}

std::int64_t PlanEintrag::centProMonat() const {
    // The fields are public, so alle can be 0 when init was not used. 10000 cents every 3 months
    // give 3333.
    const double anteil = std::round(static_cast<double>(cent) / static_cast<double>(std::max<std::int64_t>(alle, 1)));
    // As a double the literal is 2^63, one more than fits, and casting such a value is undefined.
    if (anteil >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (anteil <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(anteil);
}

std::string_view PlanEintrag::typ() const {
    if (einnahme) return "Income";
    return kategorie.istVariabel() ? "Variable" : "Fixed";
}
