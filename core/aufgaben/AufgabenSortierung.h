#pragma once
// The order of tasks within a band: effective date, time of day, title.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Tag.h"

struct Aufgabe;

namespace AufgabenSortierung {

// A task without effective date sorts here, after every dated one.
inline constexpr Tag ohneDatum{9999, 12, 31};

// Times of day compare as minutes ("9:30" before "10:00", "9:30" equal to "09:30"): no time
// first, then by minute, then any text that is no time, by its bytes.
struct Uhrzeitrang {
    std::int64_t minuten = -1;
    std::string rest;
    auto operator<=>(const Uhrzeitrang&) const = default;
};
Uhrzeitrang uhrzeitRang(std::string_view uhrzeit);

struct Schluessel {
    Tag datum;
    Uhrzeitrang uhrzeit;
    std::string titel;    // lower-cased and composed, so bytes compare as scalar values
    auto operator<=>(const Schluessel&) const = default;
};

Schluessel schluessel(const Aufgabe& aufgabe, const Tag& heute);
bool vorher(const Aufgabe& a, const Aufgabe& b, const Tag& heute);
// Each key is computed once; tasks equal in all keys keep their order.
void sortieren(std::vector<Aufgabe>& liste, const Tag& heute);

}  // namespace AufgabenSortierung
