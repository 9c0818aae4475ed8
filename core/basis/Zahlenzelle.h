#pragma once
// Numbers typed into a cell of a shared table whose column puts "." before its
// decimals: the texts a German reader and that column read differently, and the
// plain form such columns hold ("-1500.00", "8,455").
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Dezimal.h"

namespace Zahlenzelle {

// The reason a text is refused in such a column: one "." before exactly three
// digits and no ",", which a German reader takes for thousands ("1.500" is 1500)
// and the column for decimals (1,5). Nothing for any other text ("0.125" and
// "12.50" mean the same to both). `einheit` may follow the number.
std::optional<std::string> mehrdeutig(std::string_view getippt, std::string_view einheit = {});

// `wert` with `zeichen` before exactly `stellen` decimals (rounded half away from
// zero), no thousands separators, "-" for negatives (never "-0"); stellen below 0:
// as many decimals as the value has.
std::string text(const Dezimal& wert, int stellen, char zeichen);

// How the cells of a column write their numbers: the mark most of them put before
// the decimals ("," on a tie or when none has one), and the most decimals any shows,
// at most 3. A cell's mark is its first "." or ","; what follows it are its decimals.
struct Schreibweise {
    char zeichen = ',';
    int stellen = 0;
};
Schreibweise schreibweise(const std::vector<std::string_view>& zellen);

}  // namespace Zahlenzelle
