#pragma once
// Writing a data file of the shared folder whose folder may not exist yet.
#include <filesystem>
#include <string_view>

namespace Dateiablage {

// Creates the file's folder with any missing parents, then replaces the file in one
// coordinated, atomic write. Throws DateiFehler (nichtSchreibbar) when either step fails.
void schreiben(const std::filesystem::path& datei, std::string_view inhalt);

}  // namespace Dateiablage
