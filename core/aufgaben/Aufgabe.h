#pragma once
// The task record shared with the phone application.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/aufgaben/Erinnerung.h"
#include "core/basis/Tag.h"
#include "core/aufgaben/Wiederholung.h"

// Every field has a default, so that designated initializers may name only some of them.
struct Aufgabe {
    std::string id{};
    std::string titel{};
    std::string details{};
    std::optional<std::int64_t> wichtigkeit{};
    std::optional<std::int64_t> dringlichkeit{};
    std::optional<Tag> datum{};
    std::optional<Tag> bis{};
    std::string uhrzeit{};  // "9:30", "09:30"; empty for an all-day task
    std::optional<std::int64_t> dauerMinuten{};
    bool termin = false;
    std::vector<std::string> kategorien{};
    std::vector<std::string> tags{};
    bool erledigt = false;
    std::optional<std::string> erledigtAm{};  // as written in the file
    bool jaehrlich = false;
    std::optional<Wiederholung> rhythmus{};
    std::optional<std::int64_t> rhythmusTag{};
    std::optional<std::string> vorgaenger{};
    std::optional<std::int64_t> farbe{};
    std::string emoji{};
    std::vector<std::string> erinnerungen{"", "", ""};

    // The fields of `felder` with its reminders replaced: a given list is padded to three
    // slots; without one, the slots derive from the former one-slot code.
    static Aufgabe init(Aufgabe felder, std::optional<std::vector<std::string>> erinnerungen,
                        std::string_view alterCode = {});

    // Texts compare under canonical equivalence, times of day as minutes.
    bool operator==(const Aufgabe& b) const;

    // Slot i, empty when the list is shorter.
    std::string_view erinnerung(std::size_t slot) const;

    // Yearly wins over a rule.
    std::optional<Wiederholung> wiederholung() const;
    void wiederholungSetzen(std::optional<Wiederholung> wahl);
    bool wiederholt() const { return rhythmus.has_value() || jaehrlich; }
    std::optional<Tag> letzterTag() const;

    bool istWichtig() const { return wichtigkeit && *wichtigkeit >= 2; }
    bool istDringlichGesetzt() const { return dringlichkeit && *dringlichkeit >= 2; }
    bool wichtigMitDatum() const { return datum && wichtigkeit && *wichtigkeit >= 3; }

    // Minutes since midnight of `uhrzeit`; times compare through this, never as text.
    std::optional<std::int64_t> uhrzeitMinuten() const { return minutenDesTages(uhrzeit); }
    // "H:MM" or "HH:MM" at the start of the text; nothing otherwise.
    static std::optional<std::int64_t> minutenDesTages(std::string_view uhrzeit);

    // The three slots derived from a former one-slot code ("1h", "1d", "off", other).
    Aufgabe erinnerungenUebernehmen(std::string_view alterCode) const;
    // Rule and day taken from the side file (for task files without a "Repeat" column).
    Aufgabe mitWiederholung(const Wiederholungseintraege& eintraege) const;
    // What the side file records for this task; nothing when it does not repeat.
    std::optional<Wiederholungseintrag> wiederholungseintrag() const;

    // The date under which the task counts as seen from `heute`: the open
    // occurrence of a yearly task, today for an appointment running today.
    std::optional<Tag> wirksamesDatum(const Tag& heute) const;
    // A one-off appointment whose last day lies before `heute`.
    bool terminVorbei(const Tag& heute) const;
    // Urgent by its flag, overdue, or due within `tage` days.
    bool istDringlich(const Tag& heute, std::int64_t tage) const;
    // As istDringlich without the flag.
    bool istBaldFaellig(const Tag& heute, std::int64_t tage) const;
    // 1 important and urgent, 2 important, 3 urgent, 4 neither.
    int quadrant(const Tag& heute, std::int64_t tage) const;
};

namespace Erinnerung {

// The edited task with its empty slots given their defaults; `vorher` is the version
// before the edit (nothing for a new task). A slot that is not empty ("off" included) stays.
Aufgabe vorgabenFuellen(const std::optional<Aufgabe>& vorher, Aufgabe aufgabe);
// (slot, code) of the reminders that apply: valid codes of an open dated task, and on
// an all-day task only the day codes.
std::vector<std::pair<std::int64_t, std::string>> aktiveCodes(const Aufgabe& aufgabe);
// Some slot says "off" and no reminder applies.
bool ausgeschaltet(const Aufgabe& aufgabe);

}  // namespace Erinnerung
