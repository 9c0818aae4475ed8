#pragma once
// One item of the year plan: a planned one-off amount.
#include <optional>
#include <string>

#include "core/basis/Dezimal.h"
#include "core/basis/Tag.h"

struct PlanPosten {
    std::string id;
    std::string name;
    std::optional<Tag> datum;  // the day the amount falls due
    Dezimal betrag;            // signed; payments are negative
    std::string gruppe;
    std::string aufgabe;  // id of the task the item was derived from; empty for other items

    bool operator==(const PlanPosten&) const = default;
};
