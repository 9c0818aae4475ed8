#pragma once
// The pending request for a name in the documents area: a new document, a new folder,
// or a new name for an item.
#include <filesystem>

struct Namensabfrage {
    enum class Fall { neueDatei, neuerOrdner, umbenennen };
    Fall fall = Fall::neueDatei;
    // The folder for a new item; the item itself for a rename.
    std::filesystem::path url;

    bool operator==(const Namensabfrage&) const = default;
};
