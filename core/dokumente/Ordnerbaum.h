#pragma once
// One level of a linked folder, as the sidebar lists it: folders first, then files,
// each in the file manager's order; hidden items and hidden entries left out.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/dokumente/Dokumenteintrag.h"

namespace Ordnerbaum {

using Ausgeblendet = std::set<std::string, std::less<>>;

// Never fails: a folder that cannot be listed gives the empty list.
std::vector<Dokumenteintrag> eintraege(const std::filesystem::path& ordner, const Ausgeblendet& ausgeblendet);
// The path with symbolic links resolved: the key under which an entry is hidden.
std::string schluessel(const std::filesystem::path& url);

}  // namespace Ordnerbaum
