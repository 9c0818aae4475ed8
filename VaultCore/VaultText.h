#pragma once
// UTF-8 checks and white-space handling for the texts inside vault files.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VaultText {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUTF8(std::string_view text);

// Unicode scalars and user-perceived characters (grapheme clusters). An
// ill-formed byte reads as U+FFFD and stands alone.
std::vector<char32_t> scalars(std::string_view text);
std::vector<std::string_view> graphemes(std::string_view text);
char32_t firstScalar(std::string_view text);
// The scalar at pos (U+FFFD for an ill-formed byte); moves pos past it. pos < text.size().
char32_t readScalar(std::string_view text, std::size_t& pos);
std::string fromScalar(char32_t c);
// Tab or a space separator (Zs); no line breaks.
bool isBlank(char32_t c);
// Without tabs and space separators at both ends.
std::string_view trimmedBlanks(std::string_view text);
// General categories: L* or Nl; Nd, Nl or No; Ll; Lu or Lt.
bool isLetter(char32_t c);
bool isNumber(char32_t c);
bool isLowercase(char32_t c);
bool isUppercase(char32_t c);
// The value of a decimal digit of any script (general category Nd).
std::optional<int> decimalDigitValue(char32_t c);
// Simple per-scalar lower-casing.
std::string lowercased(std::string_view text);
// NFC; ill-formed text comes back unchanged.
std::string nfc(std::string_view text);
// Unicode white space, line breaks included (tab, LF to CR, U+0085, Zs, U+2028, U+2029).
bool isWhitespace(char32_t c);
// Without white space and line breaks at both ends.
std::string_view trimmed(std::string_view text);
// Without any white space or line break wherever it stands.
std::string withoutWhitespace(std::string_view text);
// Reads `least` to `most` ASCII digits at pos into value and moves pos past them; false, with
// pos and value untouched, when fewer stand there.
bool readDigits(std::string_view text, std::size_t& pos, std::size_t least, std::size_t most, int& value);

// A decimal integer with an optional leading "+" or "-", digits only, in the
// 64-bit range; nothing for anything else.
std::optional<std::int64_t> integer(std::string_view text);

// Ill-formed sequences replaced by U+FFFD, one per maximal ill-formed subpart
// (the practice Unicode recommends, as most decoders do).
std::string repaired(std::string_view text);
// Only what XML 1.0 can hold: repaired, then every character below U+0020
// other than tab, line feed and carriage return, and U+FFFE and U+FFFF dropped.
std::string xmlCleaned(std::string_view text);
bool isXMLClean(std::string_view text);

}  // namespace VaultText
