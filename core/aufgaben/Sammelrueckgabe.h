#pragma once
// Undoing one bulk action on the task list as it is now: only the records the
// action changed, added or removed go back, so later edits of other tasks stay.
#include <vector>

#include "core/aufgaben/Aufgabe.h"

namespace Sammelrueckgabe {

// `vorher` and `nachher` are the lists around the action, `jetzt` the current one.
std::vector<Aufgabe> anwenden(const std::vector<Aufgabe>& vorher, const std::vector<Aufgabe>& nachher,
                              const std::vector<Aufgabe>& jetzt);

}  // namespace Sammelrueckgabe
