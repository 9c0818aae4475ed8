#pragma once
// Ids of tasks deleted on the phone, from its main file "Tiloma.json" (read only).
#include <string_view>
#include <vector>

#include "core/aufgaben/Aufgabe.h"
#include "core/basis/IdMenge.h"

namespace Loeschvermerk {

// The member names of "tasks" → "deletedIds"; nothing for bytes of any other shape.
IdMenge geloeschteIds(std::string_view bytes);
// The tasks whose id is not among the ids, in order.
std::vector<Aufgabe> entfernen(const IdMenge& ids, std::vector<Aufgabe> aufgaben);

}  // namespace Loeschvermerk
