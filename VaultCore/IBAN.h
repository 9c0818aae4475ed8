#pragma once
// IBANs: normalising, the ISO 13616 check (MOD 97-10) and display.
#include <string>
#include <string_view>

namespace IBAN {

// Upper-cased, without anything that is neither a letter nor a number.
std::string normalized(std::string_view text);
bool isValid(std::string_view text);
// Groups of four joined by blanks.
std::string formatted(std::string_view text);
// "DE•• •••• 3000"; "••••" for five characters or fewer.
std::string masked(std::string_view text);

}  // namespace IBAN
