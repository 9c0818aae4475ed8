#pragma once
// Strength estimate of a password in bits: the smallest of a pool estimate and
// two structural estimates (words, numbers, keyboard rows, years and dates,
// German spelling), the second on a copy with look-alike symbols read as letters.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct ProtectedValue;

namespace PasswordStrength {

enum class Kind { letter, digit, other };

// Below it an entry password is weak.
inline constexpr double weakBits = 40;
// Below it a new master password or a generator setting is too weak.
inline constexpr double minimumBits = 50;
// From it on a password counts as good.
inline constexpr double goodBits = 64;

// 0 for the empty text. Reads the text once, keeping no copy of it beyond its
// NFC form where that differs.
double bits(std::string_view text);
// A non-empty password below weakBits; stops reading once the verdict is settled.
bool isWeak(std::string_view password);
// The same for plain bytes, rated where they lie (ill-formed UTF-8 repaired first, in a copy).
// `stop`, asked every million characters, ends the rating early with std::nullopt.
std::optional<bool> isWeak(std::string_view bytes, const std::function<bool()>& stop);
// The same for a sealed password, opened once; a box that does not open is no password.
std::optional<bool> isWeak(const ProtectedValue& password, const std::function<bool()>& stop = {});

// The parts of the rating, texts as user-perceived characters.
Kind kind(std::string_view character);
double poolEstimate(std::string_view text);
double patternEstimate(std::string_view text);
double wordEstimate(std::string_view run);
double digitEstimate(std::string_view run);
bool isKeyboardRun(std::string_view lowercasedText);
bool isCountingRun(std::string_view digits);
bool isDayMonth(std::string_view digits);
// Look-alike digits and symbols inside words read as the letters they stand for.
std::string normalized(std::string_view text);

}  // namespace PasswordStrength
