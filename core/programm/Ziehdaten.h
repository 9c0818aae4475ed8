#pragma once
// The plain-text payloads dragged inside the main window: tasks, a category
// and a sidebar group. Each is a fixed prefix and a body, nothing escaped.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/IdMenge.h"
#include "core/programm/Gruppe.h"

namespace Ziehdaten {

inline constexpr std::string_view aufgabenPraefix = "mervask-aufgaben:";
inline constexpr std::string_view kategoriePraefix = "mervask-kategorie:";
inline constexpr std::string_view gruppePraefix = "mervask-gruppe:";
// Joins the levels of a dragged category path.
inline constexpr char kategorieTrenner = '\x1F';
// A drop that holds a longer text is refused as a whole: no payload is that big.
inline constexpr std::size_t maxLaenge = std::size_t{1} << 20;

std::string aufgabenText(const std::vector<std::string>& ids);
std::string kategorieText(const std::vector<std::string>& pfad);
std::string gruppeText(Gruppe gruppe);

// The first string with the task prefix decides: its non-empty pieces between
// ",", untrimmed; nothing when it has none or no string carries the prefix.
std::optional<IdMenge> aufgaben(const std::vector<std::string>& texte);
// The first string with the category prefix decides: its non-empty levels.
std::optional<std::vector<std::string>> kategorie(const std::vector<std::string>& texte);
// The first string that names a group after the group prefix; others are skipped.
std::optional<Gruppe> gruppe(const std::vector<std::string>& texte);

}  // namespace Ziehdaten
