#pragma once
// Numbers as a German user types them into a form, and the form they are
// shown in again. Forms never read typed numbers any other way, so what a
// field shows is what it reads.
#include <optional>
#include <string>
#include <string_view>

#include "core/basis/Dezimal.h"

namespace Zahleingabe {

// More digits than this are refused: a double no longer holds them exactly.
inline constexpr int hoechsteZiffern = 15;

// "1.234,56", "1234,56", "2.400" (2400), "2,5", "2.5", "0.125", "-50", "−50"
// (U+2212), "+3", each optionally followed by the unit (say "€" or "%").
// A dot followed by one or two digits at the end, or the dot of a leading
// "0.", is a decimal point; otherwise dots group thousands and then stand
// exactly after the first 1 to 3 digits and between groups of three. Nothing
// for anything else: letters, exponents, blanks inside, an empty text, more
// than hoechsteZiffern digits.
std::optional<Dezimal> lesen(std::string_view text, std::string_view einheit = {});
// The text without the blanks a typed or pasted number may carry at its ends: space, tab,
// no-break space, narrow no-break space and thin space.
std::string_view getrimmt(std::string_view s);

// German form: thousands grouped with "." (unless gruppieren is off, as for
// years), decimal comma, "-" for negatives (never "-0"). stellen >= 0: exactly
// that many fraction digits, rounded half away from zero; below 0: as many as
// the value has.
std::string text(const Dezimal& wert, int stellen, bool gruppieren = true);

}  // namespace Zahleingabe
