#pragma once
// The stored order of a keyed list: one text of keys joined with ",". Reading
// merges it with the keys that exist now; the moves give the new order, which
// the caller stores whole.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Reihenfolge {

// The stored keys that exist, first place wins, then the missing ones in default order.
std::vector<std::string> ordnen(std::string_view gespeichert, const std::vector<std::string>& standard);

// Moves the key by the offset (−1 up, +1 down); unchanged when it or the target is missing.
std::vector<std::string> verschieben(std::string_view schluessel, std::int64_t versatz,
                                     const std::vector<std::string>& liste);

// The key takes the place of the target; unchanged when they are equal or either is missing.
std::vector<std::string> verschiebenAuf(std::string_view schluessel, std::string_view ziel,
                                        const std::vector<std::string>& liste);

// The keys joined with ",".
std::string text(const std::vector<std::string>& liste);

// The elements at the offsets moved together in front of the element at `ziel`
// (the end when `ziel` is the count), as a drag of several rows does. Offsets
// outside the list are ignored.
template <typename T>
std::vector<T> bewegen(const std::vector<T>& liste, const std::set<std::int64_t>& versaetze, std::int64_t ziel) {
    const auto n = static_cast<std::int64_t>(liste.size());
    std::vector<T> bewegt;
    std::vector<T> rest;
    std::int64_t davor = 0;
    for (std::int64_t v : versaetze) {
        if (v < 0 || v >= n) continue;
        // Offsets that move nothing shift nothing either.
        if (v < ziel) ++davor;
        bewegt.push_back(liste[static_cast<std::size_t>(v)]);
    }
    for (std::int64_t i = 0; i < n; ++i)
        if (!versaetze.contains(i)) rest.push_back(liste[static_cast<std::size_t>(i)]);
    const std::int64_t stelle = std::clamp<std::int64_t>(ziel - davor, 0, static_cast<std::int64_t>(rest.size()));
    rest.insert(rest.begin() + stelle, bewegt.begin(), bewegt.end());
    return rest;
}

}  // namespace Reihenfolge
