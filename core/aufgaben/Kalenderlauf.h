#pragma once
// One sync run against the calendar store: finds or creates the sync calendar, reads the
// marked events, carries out the plan and reports what to show. Blocking and Qt-free, so
// that the app can run it off the GUI thread with copies of its values.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/aufgaben/Aufgabe.h"
#include "core/aufgaben/Kalenderabgleich.h"
#include "plattform/Kalenderspeicher.h"

namespace Kalenderlauf {

struct Einstellungen {
    std::string name;  // as typed
    bool erledigteBehalten = false;
    std::optional<std::string> kalenderID;
};

// The sync calendar and what its lookup left behind.
struct Suche {
    std::optional<Kalenderspeicher::Kalender> kalender;
    std::optional<std::string> neueKalenderID;  // to be stored under "kalenderID"
    std::optional<std::string> status;          // set when the lookup failed
};

struct Ergebnis {
    bool kalenderGefunden = false;
    std::optional<std::string> status;  // nothing: leave the status as it is
    std::int64_t termine = 0;
    std::optional<std::string> neueKalenderID;
    std::size_t aktionen = 0;  // the plan's length
};

struct Gelesen {
    Kalenderspeicher::Ereignis ereignis;
    Kalenderabgleich::Vorhanden vorhanden;
};

// The name without horizontal white space at its ends; "Tiloma" when nothing is left.
std::string gewuenschterTitel(std::string_view name);
// By the stored id (a modifiable one, retitled when its title differs), else by title,
// else, when allowed, a new calendar.
Suche kalenderFinden(Kalenderspeicher& speicher, const Einstellungen& einstellungen, bool anlegen);
// The events that carry a mark and start on a valid day, whatever their date.
// The names of the files that are no readable calendar go to `unlesbar` when given.
std::vector<Gelesen> termineLesen(const Kalenderspeicher& speicher, std::string_view kalenderId,
                                  std::vector<std::string>* unlesbar = nullptr);
Kalenderspeicher::Eintrag eintrag(const Kalenderabgleich::Termin& termin);
// How many of the tasks get an event.
std::int64_t anzahlTermine(const std::vector<Aufgabe>& aufgaben, bool erledigteBehalten);

Ergebnis abgleichen(Kalenderspeicher& speicher, const std::vector<Aufgabe>& aufgaben,
                    const Einstellungen& einstellungen);
// Removes the marked events of the sync calendar, and its folder when nothing of the user's
// is left in it. Whether a calendar was found.
bool kalenderEntfernen(Kalenderspeicher& speicher, const Einstellungen& einstellungen);

}  // namespace Kalenderlauf
