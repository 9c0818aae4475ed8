#pragma once
// The task calendar's year: which days each task covers, the days of the selected
// tasks, the list of a range, the week rows of a month box, reading a dropped
// payload, deciding a drop and undoing a move.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/aufgaben/Aufgabe.h"
#include "core/aufgaben/KalenderBereich.h"
#include "core/basis/IdMenge.h"
#include "core/basis/Tag.h"

namespace Terminkalender {

using Eintraege = std::unordered_map<Tag, std::vector<const Aufgabe*>>;
using Tage = std::unordered_set<Tag>;

// A task with a span marks at most this many days.
inline constexpr std::size_t maxTage = 400;
inline constexpr std::string_view ziehPraefix = "mervask-aufgaben:";
inline constexpr std::size_t maxZiehdaten = 1 << 20;

// From the start day to the end day (when later), at most maxTage days; none without a start day.
std::vector<Tag> tageVon(const Aufgabe& a);
// Every dated task, done ones included, on each of its days in the year.
Eintraege eintraegeNachTag(const std::vector<Aufgabe>& aufgaben, std::int64_t jahr);
Tage markierteTage(const std::vector<Aufgabe>& aufgaben, const IdMenge& auswahl);
// Open dated tasks whose span meets [von, bis], by day, time (untimed first, then by
// minutes) and title; stable.
std::vector<const Aufgabe*> termineImBereich(const std::vector<Aufgabe>& aufgaben, const Tag& von, const Tag& bis);
// "Di., 3. Feb., 9:30" or "Di., 3. Feb. – Do., 5. Feb."
std::string datumText(const Aufgabe& a);

// The day a new task gets.
Tag neuerTag(const KalenderBereich& bereich, std::int64_t jahr, const Tag& heute);

// One row of a month box: its ISO week and the day numbers Monday to Sunday.
struct Woche {
    int kw = 0;
    std::array<int, 7> tage{};  // 0: blank
    bool operator==(const Woche&) const = default;
};
std::vector<Woche> wochen(std::int64_t jahr, std::int64_t monat);
// The Monday of a row (possibly in the month or year before).
Tag wochenMontag(std::int64_t jahr, std::int64_t monat, const Woche& w);
// A day's tooltip as plain text: holiday names joined by " · ", then the titles of its tasks.
std::string tagHilfe(const std::optional<std::string>& feiertag, const std::optional<std::string>& ferien,
                     const std::vector<const Aufgabe*>& aufgaben);

// The ids of the first text that begins with the prefix; nothing when none does, it is
// too long or it names no id.
std::optional<IdMenge> idsAusZiehdaten(const std::vector<std::string>& texte);
// "mervask-aufgaben:" and the ids joined by ",".
std::string ziehdaten(const std::vector<std::string>& ids);

// What a drop on a day does.
struct Verschiebung {
    IdMenge ids;
    std::int64_t tage = 0;
    // Tasks outside the set follow it: the user chooses how they move.
    bool frage = false;
};
// Nothing when the drop is refused: no known id, no dated task, or no shift.
std::optional<Verschiebung> ablegen(const IdMenge& ids, const Tag& ziel, const IdMenge& auswahl,
                                    const std::vector<Aufgabe>& aufgaben);
// Undo of a move on the list as it is now: the tasks the move changed get their
// start and end days back, by id; everything else stays.
std::vector<Aufgabe> verschiebungZurueck(const std::vector<Aufgabe>& vorher, const std::vector<Aufgabe>& nachher,
                                         std::vector<Aufgabe> jetzt);

}  // namespace Terminkalender
