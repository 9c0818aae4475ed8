#pragma once
// The list notes of the shared folder: Markdown files directly in the lists folder.
#include <filesystem>
#include <string>
#include <vector>

#include "core/ordner/TilomaOrdner.h"

namespace ListenDateien {

// The names of the lists in the folder: files whose extension is exactly "md", without it,
// in the file manager's order. Empty when the folder cannot be listed.
std::vector<std::string> namen(const std::filesystem::path& listenOrdner);
// The lists of the shared folder's lists folder.
std::vector<std::string> namen(const TilomaOrdner& ordner);
// The same rule over file names already listed.
std::vector<std::string> ausDateinamen(const std::vector<std::string>& dateinamen);

}  // namespace ListenDateien
