#pragma once
// "Jahresplan.csv": the year plan as a table of the shared folder.
#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "core/vermoegen/PlanPosten.h"
#include "core/basis/Tabelle.h"
#include "core/ordner/Schreibweg.h"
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
// The plan `f` makes of the plan in the file, applied the one way (Schreibweg) to the file as it
// is once it has settled: rows of entries `f` keeps keep their bytes, an entry changed gets only
// its changed cells written, rows the reader leaves out and unknown columns stay. Creates the
// folder when needed. Returns the plan the file holds afterwards. Throws DateiFehler; a file
// that does not read is never replaced.
using Aenderung = std::function<std::vector<PlanPosten>(std::vector<PlanPosten>)>;
std::vector<PlanPosten> aendern(const std::filesystem::path& datei, const Aenderung& f,
                                const Schreibweg::Auftrag& vorlage = {});

// The same for the file in the shared folder's evaluations folder (never the root).
std::filesystem::path pfad(const TilomaOrdner& ordner);
std::vector<PlanPosten> lesen(const TilomaOrdner& ordner);
std::vector<PlanPosten> aendern(const TilomaOrdner& ordner, const Aenderung& f, const Schreibweg::Auftrag& vorlage = {});

}  // namespace JahresplanDatei
