#pragma once
// Which row of a changed table stands where a row of the file stood: the rows a writer keeps
// in place, those it writes over an old row's line, and by what is left, those removed and added.
#include <cstddef>
#include <vector>

#include "core/basis/Zeile.h"

namespace Zeilenabgleich {

struct Paar {
    std::size_t alt;
    std::size_t neu;
    bool operator==(const Paar&) const = default;
};

struct Ergebnis {
    // Pairs of an old row and the new row written over its line, both ascending. Rows equal
    // before and after come first; then rows that share cells with content at the same places,
    // the more the better (an edited row stays the row it was, also when rows around it were
    // removed or added); then as many pairs as there can be (a row whose every cell changed
    // stays in place). Long stretches of changed rows are split at rows that occur once on both
    // sides; a stretch that still has too many rows to weigh each against each pairs row by row
    // where both sides have as many rows, and not at all otherwise.
    std::vector<Paar> paare;
    // New rows that equal an old row not kept as it is, each with the earliest such row,
    // ascending in the new rows: a row moved elsewhere keeps its line. An equal row is worth
    // more than a similar one, so neither row is in a pair any more.
    std::vector<Paar> verschoben;
};

Ergebnis abgleichen(const std::vector<const Zeile*>& alt, const std::vector<const Zeile*>& neu);

}  // namespace Zeilenabgleich
