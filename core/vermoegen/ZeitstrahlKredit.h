#pragma once
// A loan as the timeline sees it: when its remaining debt falls due and how much is owed.
#include <cstdint>
#include <map>
#include <string>

#include "core/basis/Dezimal.h"
#include "core/basis/Tag.h"

struct ZeitstrahlKredit {
    std::string name;
    Tag ende;                                  // the remaining debt falls due on this day
    Dezimal restAmEnde;                        // debt still open at `ende`
    std::map<std::int64_t, Dezimal> restProJahr;  // debt outstanding in each calendar year

    bool operator==(const ZeitstrahlKredit&) const = default;
};
