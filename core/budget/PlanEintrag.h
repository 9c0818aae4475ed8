#pragma once
// One entry of the budget plan that both applications edit.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/budget/PlanKategorie.h"

struct PlanEintrag {
    std::string id;
    bool einnahme = false;
    std::string name;
    std::int64_t cent = 0;  // one payment
    std::int64_t alle = 1;  // a payment every this many months
    PlanKategorie kategorie;
    std::string start;  // as stored, never parsed
    std::string ende;

    // The constructor of the plan files: an interval below 2 is stored as 1.
    static PlanEintrag init(std::string id, bool einnahme, std::string name, std::int64_t cent, std::int64_t alle,
                            PlanKategorie kategorie, std::string start, std::string ende);

    // Cents per month, rounded half away from zero.
    std::int64_t centProMonat() const;
    // "Income", "Variable" or "Fixed".
    std::string_view typ() const;

    bool operator==(const PlanEintrag&) const = default;
};
