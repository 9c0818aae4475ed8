#pragma once
// Dependency chains: each task follows at most one predecessor (`Aufgabe::vorgaenger`).
// Pure functions over the task list; the list's order never changes, and of several
// tasks with one id the first counts wherever a task is looked up by id.
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/aufgaben/Aufgabe.h"
#include "core/basis/IdMenge.h"

namespace Kette {

// How successors follow a move by a number of days.
enum class Modus {
    nurDiesen,       // only the moved tasks
    alleGleichWeit,  // every successor by the same number of days
    nurWennNoetig,   // a successor only as far as it must to start after its predecessor ends
};

// The tasks that follow any of the ids, directly or indirectly: level by level, in list
// order within a level, each at most once, never one of the given ids.
std::vector<Aufgabe> nachfolger(const IdMenge& ids, const std::vector<Aufgabe>& liste);
// Whether the task would, through the proposed predecessor, end up following itself.
bool wuerdeKreisBilden(std::string_view id, std::string_view vorgaenger, const std::vector<Aufgabe>& liste);
// The remaining tasks, each that followed a deleted task now following its nearest
// remaining ancestor in the full list (or nothing).
std::vector<Aufgabe> nachLoeschen(std::vector<Aufgabe> rest, const IdMenge& geloescht,
                                  const std::vector<Aufgabe>& alle);
// The selected tasks linked into one chain by date, time and lower-cased title; a link
// that would close a ring is left out.
std::vector<Aufgabe> verbinden(const IdMenge& ids, const std::vector<Aufgabe>& liste);
// The selected tasks taken out of their chains, which close up around them.
std::vector<Aufgabe> loesen(const IdMenge& ids, const std::vector<Aufgabe>& liste);
// The selected tasks moved by n days, their successors as the mode says.
std::vector<Aufgabe> verschiebenMitNachfolgern(const IdMenge& ids, std::int64_t n, Modus modus,
                                               const std::vector<Aufgabe>& liste);

}  // namespace Kette
