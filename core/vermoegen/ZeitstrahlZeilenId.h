#pragma once
// The id of a row of "Zeitstrahl.csv" that has none in the file. It is made from what the row
// holds, so every read gives the row the same id while it stays as it is, and another once the
// phone changed it: an edit opened before a reload still finds its row, and never another one.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Tabelle.h"

namespace ZeitstrahlZeilenId {

// Per row of the table, the id made for it when its cell in column `idSpalte` is empty (all
// rows, without that column); none for a row with an id. Rows holding the same cells are told
// apart by their order.
std::vector<std::optional<std::string>> fuerTabelle(const Tabelle& tabelle, std::optional<std::size_t> idSpalte);

// Whether the id is one made so (a UUID of version 8; the ids the program draws are version 4).
bool gemacht(std::string_view id);

}  // namespace ZeitstrahlZeilenId
