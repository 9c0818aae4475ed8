#pragma once
// Moving days and the dates of tasks.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/aufgaben/Aufgabe.h"
#include "core/basis/IdMenge.h"
#include "core/basis/Tag.h"

namespace Verschieben {

// The day n days later (earlier for negative n); the day itself where no such day exists.
Tag tagVerschieben(const Tag& tag, std::int64_t n);
// Every task whose id is selected and that has a date gets date and end day moved by n days.
std::vector<Aufgabe> umTage(const IdMenge& ids, std::int64_t n, const std::vector<Aufgabe>& liste);
// Days from the selection's earliest date to the target; nothing when no selected task has a date.
std::optional<std::int64_t> tageBis(const IdMenge& ids, const Tag& ziel, const std::vector<Aufgabe>& liste);

}  // namespace Verschieben
