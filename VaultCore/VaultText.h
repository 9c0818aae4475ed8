#pragma once
// UTF-8 checks and white-space handling for the texts inside vault files.
#include <string>
#include <string_view>

namespace VaultText {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUTF8(std::string_view text);
// Unicode white space, line breaks included (tab, LF to CR, U+0085, Zs, U+2028, U+2029).
bool isWhitespace(char32_t c);
// Without white space and line breaks at both ends.
std::string_view trimmed(std::string_view text);
// Without any white space or line break wherever it stands.
std::string withoutWhitespace(std::string_view text);

}  // namespace VaultText
