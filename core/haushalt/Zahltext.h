#pragma once
// Floating-point numbers of the household's tables and texts, independent of the
// process locale (Qt sets a German one).
#include <optional>
#include <string>
#include <string_view>

namespace Zahltext {

// The whole text as a number in C notation: optional sign, digits with at most one
// ".", optional exponent. Nothing for anything else and for infinity or not-a-number.
std::optional<double> lesen(std::string_view text);
// The shortest text that reads back to the same number ("37.9", "0.0").
std::string kurz(double wert);
// German form with "." grouping and "," before at most `stellen` fraction digits,
// rounded half to even on the number's shortest decimal form: 1234.5 gives
// "1.234,5", 3.0 gives "3", -1.0 gives "-1".
std::string deutsch(double wert, int stellen = 1);

}  // namespace Zahltext
