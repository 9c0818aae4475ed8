#pragma once
// The rules of the task editor that need no window: the change snapshot, the save
// step's normalisation, quick dates, labels and the predecessor candidates.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/aufgaben/Aufgabe.h"
#include "core/basis/Tag.h"

namespace Aufgabenblatt {

using Pfad = std::vector<std::string>;

// Thirteen fields joined by "|"; an unset number is the empty text, so that setting
// colour 0 or importance 0 changes it.
std::string aenderungsStand(const Aufgabe& a);

// What one save step does.
struct Speicherschritt {
    // The normalised working copy; nothing when the task is not stored or its title is blank.
    std::optional<Aufgabe> aufgabe;
    // The project paths to write first, when the task's path is new.
    std::optional<std::vector<Pfad>> projekte;
    // Whether the task differs from the stored one.
    bool schreiben = false;
};
Speicherschritt speicherschritt(const Aufgabe& arbeitskopie, const std::vector<Aufgabe>& aufgaben,
                                const std::vector<Pfad>& projektPfade, const Tag& heute);

// The working copy after a change of the stored task: the stored version, except for the
// fields the editor changed since it last took `basis`.
Aufgabe uebernehmen(const Aufgabe& arbeitskopie, const Aufgabe& basis, const Aufgabe& gespeichert);

// The next Saturday after today (a Saturday gives the one a week later).
Tag wochenende(const Tag& heute);
// Sets the start day and moves an end day before it up to it.
void datumSetzen(Aufgabe& a, const Tag& tag);
// "Mehrere Tage": an end day the day after the start day, or none.
void mehrereTage(Aufgabe& a);
// "Uhrzeit": 09:00 without an end day, or no time.
void uhrzeitUmschalten(Aufgabe& a);
// Hour and minute of a time text; 9:00 when it holds no number.
std::pair<int, int> uhrzeitLesen(const std::string& uhrzeit);
// "Wichtig": 3 or none.
void wichtigUmschalten(Aufgabe& a);
// "Dringend": a task due within 30 days is urgent already and stays as it is.
void dringendUmschalten(Aufgabe& a, const Tag& heute);
inline constexpr std::int64_t dringendTage = 30;

// "15 min", "2 h", "1 h 30 min".
std::string dauerText(std::int64_t minuten);
// "Fr. · KW 53"
std::string wochentagText(const Tag& tag);
// "Folgt auf", or "Folgt auf: " and the title of the first task with the id.
std::string vorgaengerChip(const std::optional<std::string>& vorgaenger, const std::vector<Aufgabe>& aufgaben);
// The tasks the edited one may follow, by day (undated last), then title; at most 300.
inline constexpr std::size_t maxKandidaten = 300;
std::vector<const Aufgabe*> vorgaengerKandidaten(const std::string& id, const std::optional<std::string>& vorgaenger,
                                                 const std::vector<Aufgabe>& aufgaben);

}  // namespace Aufgabenblatt
