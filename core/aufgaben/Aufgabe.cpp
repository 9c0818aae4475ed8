/*
 * Compares tasks, reads times of day, and keeps a task's repetition and its three reminder slots
 * consistent. Codes of the former one-slot form pass through erinnerungenUebernehmen, which hands
 * those it does not know to vorgabenFuellen; that function also fills in defaults after an edit.
 * aktiveCodes later decides which slots apply, and ausgeschaltet builds on its answer. No state is
 * shared between calls, and of the members here only wiederholungSetzen changes the task in place.
 */
#include "core/aufgaben/Aufgabe.h"

#include "core/basis/Unicode.h"

namespace {

bool textGleich(std::string_view a, std::string_view b) { return Unicode::gleich(a, b); }

// Order counts: the same tags in another sequence make the lists unequal.
bool listenGleich(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!textGleich(a[i], b[i])) return false;
    return true;
}

// Two absent values are equal, but an absent one and an empty text are not. Presence is compared
// first, so both dereferences happen only when both hold a value.
bool optionalGleich(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || textGleich(*a, *b);
}

// "9:30" and "09:30" both give 570 and are equal. If either text holds no readable time, the texts
// themselves are compared.
bool uhrzeitGleich(std::string_view a, std::string_view b) {
    auto x = Aufgabe::minutenDesTages(a), y = Aufgabe::minutenDesTages(b);
    if (x && y) return *x == *y;
    return textGleich(a, b);
}

bool wichtig3(const std::optional<std::int64_t>& wert) { return wert && *wert >= 3; }

// Only pads: a list longer than three keeps its further entries.
void aufDreiSlots(std::vector<std::string>& slots) {
    while (slots.size() < 3) slots.emplace_back();
}

}  // namespace

Aufgabe Aufgabe::init(Aufgabe felder, std::optional<std::vector<std::string>> erinnerungen,
                      std::string_view alterCode) {
    // A given list wins over alterCode, even when it is empty and ends up as three empty slots.
    if (erinnerungen) {
        felder.erinnerungen = std::move(*erinnerungen);
        aufDreiSlots(felder.erinnerungen);
        return felder;
    }
    felder.erinnerungen = {"", "", ""};
    // Without a former code the slots stay empty and no defaults are filled in.
    if (alterCode.empty()) return felder;
    return felder.erinnerungenUebernehmen(alterCode);
}

bool Aufgabe::operator==(const Aufgabe& b) const {
    return textGleich(id, b.id) && textGleich(titel, b.titel) && textGleich(details, b.details) &&
           wichtigkeit == b.wichtigkeit && dringlichkeit == b.dringlichkeit && datum == b.datum && bis == b.bis &&
           uhrzeitGleich(uhrzeit, b.uhrzeit) && dauerMinuten == b.dauerMinuten && termin == b.termin &&
           listenGleich(kategorien, b.kategorien) && listenGleich(tags, b.tags) && erledigt == b.erledigt &&
           optionalGleich(erledigtAm, b.erledigtAm) && jaehrlich == b.jaehrlich && rhythmus == b.rhythmus &&
           rhythmusTag == b.rhythmusTag && optionalGleich(vorgaenger, b.vorgaenger) && farbe == b.farbe &&
           textGleich(emoji, b.emoji) && listenGleich(erinnerungen, b.erinnerungen);
}

std::string_view Aufgabe::erinnerung(std::size_t slot) const {
    return slot < erinnerungen.size() ? std::string_view(erinnerungen[slot]) : std::string_view();
}

std::optional<Wiederholung> Aufgabe::wiederholung() const {
    if (jaehrlich) return Wiederholung::jaehrlich;
    return rhythmus;
}

// Keeps jaehrlich and rhythmus from being set together. An empty choice takes the second branch
// and clears both; rhythmusTag is left as it was.
void Aufgabe::wiederholungSetzen(std::optional<Wiederholung> wahl) {
    if (wahl == Wiederholung::jaehrlich) {
        jaehrlich = true;
        rhythmus.reset();
    } else {
        jaehrlich = false;
        rhythmus = wahl;
    }
}

std::optional<Tag> Aufgabe::letzterTag() const {
    // The later day counts, so an end day before the start day does not move the result back.
    if (datum && bis) return std::max(*datum, *bis);
    return datum ? datum : bis;
}

// Checks digits, not ranges, and ignores what follows: "9:30:00" gives 570, and "99:99" gives
// 6039.
std::optional<std::int64_t> Aufgabe::minutenDesTages(std::string_view t) {
    auto ziffer = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t stundenStellen = 0;
    while (stundenStellen < 2 && stundenStellen < t.size() && ziffer(t[stundenStellen])) ++stundenStellen;
    // The length is tested before the characters after the hour are read: "9:3" has three
    // characters where four are needed.
    if (stundenStellen == 0 || t.size() < stundenStellen + 3 || t[stundenStellen] != ':' ||
        !ziffer(t[stundenStellen + 1]) || !ziffer(t[stundenStellen + 2]))
        return std::nullopt;
    std::int64_t stunde = 0;
    for (std::size_t i = 0; i < stundenStellen; ++i) stunde = stunde * 10 + (t[i] - '0');
    return stunde * 60 + (t[stundenStellen + 1] - '0') * 10 + (t[stundenStellen + 2] - '0');
}

Aufgabe Aufgabe::erinnerungenUebernehmen(std::string_view c) const {
    Aufgabe a = *this;
    a.erinnerungen = {"", "", ""};
    // Without a date the slots are empty whatever the code says.
    if (!a.datum) return a;
    if (c == "off") {
        a.erinnerungen = {"off", "off", "off"};
    } else if (c == "1h") {
        // An hour before needs a time of day; an all-day task gets the day code in the last slot
        // instead.
        if (a.uhrzeit.empty())
            a.erinnerungen = {"off", "", "1d"};
        else
            a.erinnerungen = {"off", "1h", ""};
    } else if (c == "1d") {
        a.erinnerungen = {"off", "", "1d"};
    } else {
        // The slots were just emptied and no earlier version is passed, so the task gets the
        // defaults of a new one.
        return Erinnerung::vorgabenFuellen(std::nullopt, std::move(a));
    }
    return a;
}

Aufgabe Aufgabe::mitWiederholung(const Wiederholungseintraege& eintraege) const {
    Aufgabe a = *this;
    auto it = eintraege.find(id);
    const Wiederholungseintrag* e = it == eintraege.end() ? nullptr : &it->second;
    // The yearly flag stays with the task; an entry for another rule gives it no day.
    if (a.jaehrlich) {
        a.rhythmusTag = e && e->rhythmus == Wiederholung::jaehrlich ? e->tag : std::nullopt;
    } else {
        // Here the entry replaces the task's own rule: without one, rhythmus is cleared.
        if (e && e->rhythmus != Wiederholung::jaehrlich)
            a.rhythmus = e->rhythmus;
        else
            a.rhythmus.reset();
        a.rhythmusTag = e ? e->tag : std::nullopt;
    }
    return a;
}

std::optional<Wiederholungseintrag> Aufgabe::wiederholungseintrag() const {
    if (jaehrlich) return Wiederholungseintrag{Wiederholung::jaehrlich, rhythmusTag};
    if (rhythmus) return Wiederholungseintrag{*rhythmus, rhythmusTag};
    return std::nullopt;
}

namespace Erinnerung {

Aufgabe vorgabenFuellen(const std::optional<Aufgabe>& vorher, Aufgabe a) {
    aufDreiSlots(a.erinnerungen);
    auto fuellen = [&a](std::size_t slot, const char* code) {
        if (a.erinnerungen[slot].empty()) a.erinnerungen[slot] = code;
    };
    // Without a date every slot is emptied, "off" included.
    if (!a.datum) {
        for (std::size_t i = 0; i < 3; ++i) a.erinnerungen[i].clear();
        return a;
    }
    const bool wichtig = wichtig3(a.wichtigkeit);
    const bool warWichtig = vorher && wichtig3(vorher->wichtigkeit);
    if (!a.uhrzeit.empty()) {
        // Defaults come only when a task is new or gains its date or time. Later edits do not
        // refill a slot that was emptied, except slot 1 when the task becomes important.
        if (!vorher || !vorher->datum || vorher->uhrzeit.empty()) {
            fuellen(0, "15m");
            if (wichtig) fuellen(1, "1h");
        } else if (wichtig && !warWichtig) {
            fuellen(1, "1h");
        }
    } else if (wichtig && (!vorher || !vorher->datum || !vorher->uhrzeit.empty() || !warWichtig)) {
        fuellen(2, "1d");
    }
    return a;
}

std::vector<std::pair<std::int64_t, std::string>> aktiveCodes(const Aufgabe& a) {
    std::vector<std::pair<std::int64_t, std::string>> aktiv;
    if (!a.datum || a.erledigt) return aktiv;
    for (std::size_t i = 0; i < 3; ++i) {
        std::string_view c = a.erinnerung(i);
        if (!istGueltig(c)) continue;
        if (a.uhrzeit.empty() && !(c == "1d" || c == "2d" || lesen(c))) continue;
        // The slot number is kept because skipped slots leave gaps in the result.
        aktiv.emplace_back(static_cast<std::int64_t>(i), std::string(c));
    }
    return aktiv;
}

bool ausgeschaltet(const Aufgabe& a) {
    bool aus = false;
    for (std::size_t i = 0; i < 3; ++i) aus = aus || a.erinnerung(i) == "off";
    // One "off" does not silence the other slots: with {"off", "", "1d"} the answer depends on
    // whether "1d" applies. For a done or undated task a single "off" is enough.
    return aus && aktiveCodes(a).empty();
}

}  // namespace Erinnerung
