#pragma once
// "Jahresplan.csv": the year plan as a table of the shared folder.
#include <array>
#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/vermoegen/PlanPosten.h"
#include "core/basis/Tabelle.h"
#include "core/ordner/TilomaOrdner.h"

namespace JahresplanDatei {

inline constexpr std::string_view dateiname = "Jahresplan.csv";
inline constexpr std::size_t maxBytes = 16u * 1024 * 1024;
inline constexpr std::array<std::string_view, 6> spalten{"ID", "Name", "Datum", "Betrag", "Gruppe", "Aufgabe"};

// Rows without a name or without an amount are left out; a missing id becomes a new UUID.
std::vector<PlanPosten> ausTabelle(const Tabelle& tabelle);
Tabelle tabelle(const std::vector<PlanPosten>& posten);

// Empty when the file is missing, too large or unreadable. Never throws.
std::vector<PlanPosten> lesen(const std::filesystem::path& datei);
// Creates the folder when needed and replaces the file; throws DateiFehler.
void schreiben(const std::vector<PlanPosten>& posten, const std::filesystem::path& datei);

// The same for the file in the shared folder's evaluations folder (never the root).
std::filesystem::path pfad(const TilomaOrdner& ordner);
std::vector<PlanPosten> lesen(const TilomaOrdner& ordner);
void schreiben(const std::vector<PlanPosten>& posten, const TilomaOrdner& ordner);

}  // namespace JahresplanDatei
