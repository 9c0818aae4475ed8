#pragma once
// The one way files go to the Trash. A move counts only when the file lands in a trash
// folder as freedesktop.org lays it out (the home trash or a ".Trash" of its volume)
// with its ".trashinfo" beside it: QFile::moveToTrash may report success after moving the
// file somewhere else, when the home trash cannot be made.
#include <filesystem>
#include <optional>

namespace Papierkorb {

// Where the file or folder now lies in the Trash; nothing when it did not get there. It
// is then back at its place, never deleted.
std::optional<std::filesystem::path> verschieben(const std::filesystem::path& pfad);

// The home trash: the generic data folder's "Trash".
std::filesystem::path heimPapierkorb();

}  // namespace Papierkorb
