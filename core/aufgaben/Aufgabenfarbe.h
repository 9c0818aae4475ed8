#pragma once
// The colour index of a task: its own, else (when tasks are coloured by
// category) its category's chosen, inherited or derived one.
#include <cstdint>
#include <optional>
#include <string_view>

struct Aufgabe;
struct Kategoriefarben;

namespace Aufgabenfarbe {

// Chosen colours are 1 … anzahl, derived ones 1 … automatischAnzahl.
inline constexpr std::int64_t anzahl = 16;
inline constexpr std::int64_t automatischAnzahl = 5;

std::optional<std::int64_t> farbe(const Aufgabe& aufgabe, bool nachKategorie, const Kategoriefarben& farben);

// The same on every device: 64-bit FNV-1a of the lower-cased name's UTF-8
// bytes, modulo 5, plus 1; 3 for the empty name. Callers pass trimmed names.
std::int64_t automatisch(std::string_view name);

}  // namespace Aufgabenfarbe
