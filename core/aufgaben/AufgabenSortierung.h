#pragma once
// The order of tasks within a band: effective date, time text, title.
#include <string>
#include <vector>

#include "core/basis/Tag.h"

struct Aufgabe;

namespace AufgabenSortierung {

// A task without effective date sorts here, after every dated one.
inline constexpr Tag ohneDatum{9999, 12, 31};

struct Schluessel {
    Tag datum;
    std::string uhrzeit;  // as written, compared by code points; empty first
    std::string titel;    // lower-cased and composed, so bytes compare as scalar values
    auto operator<=>(const Schluessel&) const = default;
};

Schluessel schluessel(const Aufgabe& aufgabe, const Tag& heute);
bool vorher(const Aufgabe& a, const Aufgabe& b, const Tag& heute);
// Each key is computed once; tasks equal in all keys keep their order.
void sortieren(std::vector<Aufgabe>& liste, const Tag& heute);

}  // namespace AufgabenSortierung
