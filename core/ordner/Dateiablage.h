#pragma once
// The data files of the shared folder that this program keeps in its own formats: where
// they live, reading one that may be missing or damaged, and writing one whose folder
// may not exist yet.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Tabelle.h"

struct TilomaOrdner;

namespace Dateiablage {

// The file in the shared folder's evaluations folder (never the root).
std::filesystem::path auswertungsPfad(const TilomaOrdner& ordner, std::string_view dateiname);

// The file's table; nothing when the file is missing, larger than maxBytes or not
// readable as CSV. Never throws. `kopfSpalten`: the columns of the program's own table, so
// that its first row is the header whatever words the rows below hold (CSV::lesen).
std::optional<Tabelle> tabelleLesen(const std::filesystem::path& datei, std::size_t maxBytes,
                                    const std::vector<std::string>& kopfSpalten);

// Creates the file's folder with any missing parents, then replaces the file in one
// coordinated, atomic write. Throws DateiFehler (nichtSchreibbar) when either step fails.
void schreiben(const std::filesystem::path& datei, std::string_view inhalt);

}  // namespace Dateiablage
