#pragma once
// The week and month calendars of open tasks: which task stands on which day as seen
// from today, the overdue tasks gathered again under today, the order within a day and
// the grid of the month calendar.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/aufgaben/Aufgabe.h"
#include "core/basis/Tag.h"

namespace AufgabenKalender {

// Pointers into the task list the map was built from.
using Tageskarte = std::unordered_map<Tag, std::vector<const Aufgabe*>>;

// Untimed before timed, times by their minutes, then by the lower-cased title.
bool eintragVor(const Aufgabe& x, const Aufgabe& y);
// Open tasks under their effective day, past one-off appointments left out; each day sorted, stable.
Tageskarte aufgabenNachTag(const std::vector<Aufgabe>& aufgaben, const Tag& heute);
// Open tasks whose effective day lies before today, in list order.
std::vector<const Aufgabe*> ueberfaellige(const std::vector<Aufgabe>& aufgaben, const Tag& heute);
bool istUeberfaellig(const Aufgabe& a, const Tag& heute);
// The day's entries; today gets the overdue tasks behind its own.
std::vector<const Aufgabe*> eintraege(const Tageskarte& karte, const std::vector<const Aufgabe*>& ueberfaellig,
                                      const Tag& tag, const Tag& heute);

// The week calendar's Monday.
Tag wochenStart(const Tag& heute);

struct Monatsraster {
    Tag start;  // the Monday of this week
    Tag ende;   // today + 30 days
    int zeilen = 0;
    Tag zelle(int zeile, int spalte) const;
    bool imBereich(const Tag& t, const Tag& heute) const { return heute <= t && t <= ende; }
};
Monatsraster monatsraster(const Tag& heute);

// Entries a month cell shows before the overflow line.
inline constexpr std::size_t maxZellenEintraege = 4;
// "+ 3 weitere" for 7 entries; empty up to four.
std::string mehrText(std::size_t anzahl);

}  // namespace AufgabenKalender
