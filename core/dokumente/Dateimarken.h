#pragma once
// The tags a file manager gave a file: the extended attribute "user.xdg.tags",
// a comma-separated list. Never throws.
#include <filesystem>
#include <string>
#include <vector>

namespace Dateimarken {

// Empty when the file has none or the attribute cannot be read.
std::vector<std::string> lesen(const std::filesystem::path& pfad);

}  // namespace Dateimarken
