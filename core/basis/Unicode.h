#pragma once
// Unicode helpers over utf8proc. All text is UTF-8.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Unicode {

bool istGueltigesUtf8(std::string_view text);

// Tab and every space of category Zs at both ends; line breaks stay.
std::string_view trimmen(std::string_view text);
// As trimmen, and also LF, VT, FF, CR, U+0085, U+2028 and U+2029.
std::string_view trimmenMitZeilen(std::string_view text);
// Only those line breaks; white space stays.
std::string_view trimmenNurZeilen(std::string_view text);

std::string klein(std::string_view text);
std::string gross(std::string_view text);
std::string nfc(std::string_view text);
std::string nfd(std::string_view text);
// Case and accent folding for searches ("Übersicht" and "ubersicht" match).
std::string falten(std::string_view text);

// Equality under canonical equivalence.
bool gleich(std::string_view a, std::string_view b);
// Order by Unicode scalar values after canonical composition.
int vergleichen(std::string_view a, std::string_view b);

// The file manager's order of names: runs of ASCII digits by their value, letters
// without regard to case and accents first, then with regard to them. <0, 0, >0.
int natuerlichVergleichen(std::string_view a, std::string_view b);

// User-perceived characters.
std::size_t graphemAnzahl(std::string_view text);
// The first n user-perceived characters.
std::string graphemPraefix(std::string_view text, std::size_t n);

// The non-empty pieces between the separators; an ASCII separator never cuts a character.
std::vector<std::string_view> teilen(std::string_view text, char trenner);

// LF, VT, FF, CR, U+0085, U+2028 or U+2029.
bool istZeilenumbruch(char32_t c);
// Bytes of the line break at pos (CR LF counts as one); 0 when none starts there.
std::size_t zeilenumbruchLaenge(std::string_view text, std::size_t pos);
// The lines between those breaks, empty lines dropped.
std::vector<std::string_view> zeilen(std::string_view text);
// The lines ended by LF, empty ones kept; a CR before the LF is no part of its line, and the
// last line is what follows the last LF.
std::vector<std::string_view> zeilenBisLF(std::string_view text);

// Decodes one code point at pos and advances pos; invalid bytes give U+FFFD.
char32_t naechster(std::string_view text, std::size_t& pos);
void anhaengen(std::string& ziel, char32_t zeichen);

}  // namespace Unicode
