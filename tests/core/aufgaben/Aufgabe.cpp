/*
 * Checks the task record and its reminder rules: filling and converting the reminder slots,
 * deciding which reminders count, values derived from dates, importance and repetition, and
 * equality. A reminder's place in the list matters: by default the first two slots serve tasks
 * with a time and the third serves all-day tasks. Many rules depend on whether a task has both a
 * date and a time, so the helpers build tasks that differ just in those, the importance and the
 * slots.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/aufgaben/Aufgabe.h"

namespace {

using Slots = std::vector<std::string>;

// The result is dereferenced unchecked, so pass only dates that exist.
Tag t(std::int64_t j, std::int64_t m, std::int64_t d) { return *Tag::init(j, m, d); }

// The slots are assigned directly instead of going through Aufgabe::init, so a test can hand over
// a list that is too short and see how the rules cope with it.
Aufgabe aufgabe(std::optional<Tag> datum, std::string uhrzeit, std::optional<std::int64_t> wichtigkeit = {},
                Slots slots = {"", "", ""}) {
    Aufgabe a{.id = "a1", .titel = "Zahnarzt", .wichtigkeit = wichtigkeit, .datum = datum, .uhrzeit = std::move(uhrzeit)};
    a.erinnerungen = std::move(slots);
    return a;
}

}  // namespace

// Short lists are padded with empty slots to three, and longer ones keep their extra entries.
// Without a list the former single code is spread over the slots: "1h" belongs in the second, and
// the first becomes "off" rather than empty.
TEST(Aufgabe, InitFuelltDieDreiSlots) {
    Aufgabe felder{.id = "a", .titel = "b", .datum = t(2024, 3, 5), .uhrzeit = "10:00"};
    EXPECT_EQ(Aufgabe::init(felder, Slots{"5m"}).erinnerungen, (Slots{"5m", "", ""}));
    EXPECT_EQ(Aufgabe::init(felder, Slots{"5m", "", "1d", "2d"}).erinnerungen, (Slots{"5m", "", "1d", "2d"}));
    EXPECT_EQ(Aufgabe::init(felder, std::nullopt).erinnerungen, (Slots{"", "", ""}));
    EXPECT_EQ(Aufgabe::init(felder, std::nullopt, "1h").erinnerungen, (Slots{"off", "1h", ""}));
    // A given list wins over the former code.
    EXPECT_EQ(Aufgabe::init(felder, Slots{}, "off").erinnerungen, (Slots{"", "", ""}));
}

// A default goes into an empty slot only when its condition newly holds compared with the earlier
// task: "15m" for a time, "1h" for a time and importance of at least 3, "1d" for an important
// all-day task. Moving from 10:00 to 11:00 while becoming important therefore adds just "1h",
// since the task had a time before. A time without a date does not count, so gaining the date
// brings "15m". Filled slots stay, but without a date all are emptied.
TEST(Aufgabe, VorgabenFuellen) {
    const Tag tag = t(2024, 3, 5);
    struct Fall {
        const char* name;
        std::optional<Aufgabe> vorher;
        Aufgabe neu;
        Slots erwartet;
    } faelle[] = {
        {"neu, Uhrzeit, wichtig", {}, aufgabe(tag, "10:00", 3), {"15m", "1h", ""}},
        {"neu, ganztags, wichtig", {}, aufgabe(tag, "", 3), {"", "", "1d"}},
        {"neu, Uhrzeit, unwichtig", {}, aufgabe(tag, "10:00"), {"15m", "", ""}},
        {"neu, ganztags, unwichtig", {}, aufgabe(tag, ""), {"", "", ""}},
        {"neu, Wichtigkeit 2 zählt nicht", {}, aufgabe(tag, "10:00", 2), {"15m", "", ""}},
        {"gleiche Uhrzeit behält leere Slots", aufgabe(tag, "10:00"), aufgabe(tag, "10:00"), {"", "", ""}},
        {"wird wichtig", aufgabe(tag, "10:00"), aufgabe(tag, "11:00", 3), {"", "1h", ""}},
        {"war schon wichtig", aufgabe(tag, "10:00", 3), aufgabe(tag, "10:00", 3), {"", "", ""}},
        {"bekommt eine Uhrzeit", aufgabe(tag, ""), aufgabe(tag, "10:00"), {"15m", "", ""}},
        {"bekommt ein Datum", aufgabe({}, "10:00"), aufgabe(tag, "10:00"), {"15m", "", ""}},
        {"verliert die Uhrzeit, wichtig", aufgabe(tag, "10:00", 3), aufgabe(tag, "", 3), {"", "", "1d"}},
        {"ganztags, war schon wichtig", aufgabe(tag, "", 3), aufgabe(tag, "", 3), {"", "", ""}},
        {"off bleibt", {}, aufgabe(tag, "10:00", 3, {"off", "off", ""}), {"off", "off", ""}},
        {"gesetzte Slots bleiben", {}, aufgabe(tag, "10:00", 3, {"5m", "", "2d"}), {"5m", "1h", "2d"}},
        {"ohne Datum alles leer", {}, aufgabe({}, "10:00", 3, {"off", "5m", "1d"}), {"", "", ""}},
        {"zu kurze Liste", {}, aufgabe(tag, "10:00", 3, {}), {"15m", "1h", ""}},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(Erinnerung::vorgabenFuellen(f.vorher, f.neu).erinnerungen, f.erwartet) << f.name;
}

// The former code is fitted to the kind of task. "1h" on a timed task gives off, 1h and empty,
// while on an all-day task it becomes "1d" in the third slot. An empty code on an important timed
// task leads to the defaults, "off" fills all three slots, and without a date nothing is kept, not
// even "off".
TEST(Aufgabe, ErinnerungenUebernehmen) {
    const Tag tag = t(2024, 3, 5);
    struct Fall {
        Aufgabe a;
        const char* code;
        Slots erwartet;
    } faelle[] = {
        {aufgabe(tag, "10:00"), "off", {"off", "off", "off"}},
        {aufgabe(tag, "10:00"), "1h", {"off", "1h", ""}},
        {aufgabe(tag, ""), "1h", {"off", "", "1d"}},
        {aufgabe(tag, "10:00"), "1d", {"off", "", "1d"}},
        {aufgabe(tag, "10:00", 3), "", {"15m", "1h", ""}},
        {aufgabe(tag, "", 3), "15m", {"", "", "1d"}},
        {aufgabe({}, "10:00"), "1h", {"", "", ""}},
        {aufgabe({}, ""), "off", {"", "", ""}},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(f.a.erinnerungenUebernehmen(f.code).erinnerungen, f.erwartet) << f.code << " " << f.a.uhrzeit;
}

TEST(Aufgabe, AktiveErinnerungen) {
    using Aktiv = std::vector<std::pair<std::int64_t, std::string>>;
    const Tag tag = t(2024, 3, 5);
    auto ganztags = aufgabe(tag, "", {}, {"15m", "1d", "1d@18:00"});
    // Each pair holds the slot's index and its code. The "15m" in slot 0 has no time to count from
    // on an all-day task and is skipped, yet the others keep their indexes 1 and 2.
    EXPECT_EQ(Erinnerung::aktiveCodes(ganztags), (Aktiv{{1, "1d"}, {2, "1d@18:00"}}));
    auto erledigt = ganztags;
    erledigt.erledigt = true;
    EXPECT_EQ(Erinnerung::aktiveCodes(erledigt), Aktiv{});
    EXPECT_EQ(Erinnerung::aktiveCodes(aufgabe({}, "", {}, {"1d", "", ""})), Aktiv{});
    // Neither "off" nor the unknown code "7m" counts as active.
    EXPECT_EQ(Erinnerung::aktiveCodes(aufgabe(tag, "10:00", {}, {"15m", "off", "7m"})), (Aktiv{{0, "15m"}}));

    // Switched off means that an "off" is present and no reminder is active. With "off" and "15m"
    // an all-day task is off, because "15m" cannot apply to it, while a timed task is not. Empty
    // slots alone do not mean off.
    EXPECT_TRUE(Erinnerung::ausgeschaltet(aufgabe(tag, "10:00", {}, {"off", "", ""})));
    EXPECT_TRUE(Erinnerung::ausgeschaltet(aufgabe(tag, "", {}, {"off", "15m", ""})));
    EXPECT_FALSE(Erinnerung::ausgeschaltet(aufgabe(tag, "10:00", {}, {"", "", ""})));
    EXPECT_FALSE(Erinnerung::ausgeschaltet(aufgabe(tag, "10:00", {}, {"off", "15m", ""})));
}

TEST(Aufgabe, AbgeleiteteWerte) {
    Aufgabe a{.id = "a", .titel = "b"};
    EXPECT_FALSE(a.wiederholung());
    EXPECT_FALSE(a.wiederholt());
    // Yearly repetition lives in its own flag and the other rhythms in the rhythm field, so
    // setting one kind has to clear the other.
    a.wiederholungSetzen(Wiederholung::monatlich);
    EXPECT_EQ(a.wiederholung(), Wiederholung::monatlich);
    EXPECT_FALSE(a.jaehrlich);
    a.wiederholungSetzen(Wiederholung::jaehrlich);
    EXPECT_TRUE(a.jaehrlich);
    EXPECT_FALSE(a.rhythmus);
    EXPECT_EQ(a.wiederholung(), Wiederholung::jaehrlich);
    // A file may carry both; the yearly flag decides.
    a.rhythmus = Wiederholung::taeglich;
    EXPECT_EQ(a.wiederholung(), Wiederholung::jaehrlich);
    // Both the flag and the rhythm are set at this point, so clearing the repetition must remove
    // both.
    a.wiederholungSetzen(std::nullopt);
    EXPECT_FALSE(a.wiederholt());

    // The last day is the later of date and end. An end of 1 March before a date of 5 March yields
    // 5 March, and an end without a date stands alone.
    EXPECT_EQ(a.letzterTag(), std::nullopt);
    a.bis = t(2024, 3, 1);
    EXPECT_EQ(a.letzterTag(), t(2024, 3, 1));
    a.datum = t(2024, 3, 5);
    EXPECT_EQ(a.letzterTag(), t(2024, 3, 5));
    a.bis = t(2024, 3, 9);
    EXPECT_EQ(a.letzterTag(), t(2024, 3, 9));

    struct Stufe {
        std::optional<std::int64_t> wert;
        bool wichtig, mitDatum;
    } stufen[] = {{{}, false, false}, {1, false, false}, {2, true, false}, {3, true, true}, {5, true, true}};
    // The date set above is still in place here, so the third column depends on the value alone: 2
    // already counts as important, but only 3 and above as important with a date.
    for (const auto& s : stufen) {
        a.wichtigkeit = a.dringlichkeit = s.wert;
        EXPECT_EQ(a.istWichtig(), s.wichtig);
        EXPECT_EQ(a.istDringlichGesetzt(), s.wichtig);
        EXPECT_EQ(a.wichtigMitDatum(), s.mitDatum);
    }
    // The importance is still 5 from the last round, so the missing date alone turns the answer.
    a.datum.reset();
    EXPECT_FALSE(a.wichtigMitDatum());
}

TEST(Aufgabe, UhrzeitenVergleichenAlsMinuten) {
    EXPECT_EQ(Aufgabe::minutenDesTages("9:30"), 570);
    EXPECT_EQ(Aufgabe::minutenDesTages("09:30"), 570);
    EXPECT_EQ(Aufgabe::minutenDesTages("10:00"), 600);
    // Compared as text, "9:30" would sort after "10:00"; as minutes it is 570 against 600.
    EXPECT_LT(*Aufgabe::minutenDesTages("9:30"), *Aufgabe::minutenDesTages("10:00"));
    // The hour needs one or two digits and the minutes two, with nothing before them.
    for (const char* keine : {"", "930", ":30", "9:3", "123:00", "x9:30"})
        EXPECT_EQ(Aufgabe::minutenDesTages(keine), std::nullopt) << keine;

    auto a = aufgabe(t(2024, 3, 5), "9:30");
    auto b = aufgabe(t(2024, 3, 5), "09:30");
    // Equality compares the times by their minutes, so a leading zero makes no difference.
    EXPECT_EQ(a, b);
    b.uhrzeit = "09:31";
    EXPECT_NE(a, b);
}

TEST(Aufgabe, GleichheitUeberAlleFelder) {
    Aufgabe basis{.id = "id1",
                  .titel = "M\u00FCll",
                  .details = "d",
                  .wichtigkeit = 3,
                  .dringlichkeit = 3,
                  .datum = t(2024, 3, 5),
                  .bis = t(2024, 3, 6),
                  .uhrzeit = "10:00",
                  .dauerMinuten = 30,
                  .termin = true,
                  .kategorien = {"Haus"},
                  .tags = {"t"},
                  .erledigt = true,
                  .erledigtAm = "2024-03-05",
                  .jaehrlich = false,
                  .rhythmus = Wiederholung::monatlich,
                  .rhythmusTag = 31,
                  .vorgaenger = "v",
                  .farbe = 1,
                  .emoji = "🌱",
                  .erinnerungen = {"15m", "", ""}};
    // Canonically equivalent texts are equal.
    auto nfd = basis;
    // The umlaut is written here as a plain u followed by a combining mark, a different byte
    // sequence for the same text.
    nfd.titel = "Mu\u0308ll";
    EXPECT_EQ(basis, nfd);

    // Each change touches a single field, so a field that the comparison forgets shows up by its
    // index. A new field that should count needs a value in the base task and a change here.
    std::vector<std::function<void(Aufgabe&)>> aenderungen = {
        [](Aufgabe& a) { a.id = "id2"; },
        [](Aufgabe& a) { a.titel = "Mull"; },
        [](Aufgabe& a) { a.details = "e"; },
        [](Aufgabe& a) { a.wichtigkeit.reset(); },
        [](Aufgabe& a) { a.dringlichkeit = 2; },
        [](Aufgabe& a) { a.datum = Tag{2024, 3, 4}; },
        [](Aufgabe& a) { a.bis.reset(); },
        [](Aufgabe& a) { a.uhrzeit = ""; },
        [](Aufgabe& a) { a.dauerMinuten = 31; },
        [](Aufgabe& a) { a.termin = false; },
        [](Aufgabe& a) { a.kategorien.push_back("Garten"); },
        [](Aufgabe& a) { a.tags = {}; },
        [](Aufgabe& a) { a.erledigt = false; },
        [](Aufgabe& a) { a.erledigtAm.reset(); },
        [](Aufgabe& a) { a.jaehrlich = true; },
        [](Aufgabe& a) { a.rhythmus = Wiederholung::monat1; },
        [](Aufgabe& a) { a.rhythmusTag.reset(); },
        [](Aufgabe& a) { a.vorgaenger = ""; },
        [](Aufgabe& a) { a.farbe = 0; },
        [](Aufgabe& a) { a.emoji = ""; },
        [](Aufgabe& a) { a.erinnerungen[2] = "1d"; },
    };
    for (std::size_t i = 0; i < aenderungen.size(); ++i) {
        // A fresh copy each round keeps earlier changes from hiding a field that is not compared.
        auto b = basis;
        aenderungen[i](b);
        EXPECT_NE(basis, b) << "Änderung " << i;
    }
}

TEST(Aufgabe, WiederholungAusNebendatei) {
    const Wiederholungseintraege eintraege{
        {"m", {Wiederholung::monatlich, 31}},
        {"j", {Wiederholung::jaehrlich, 29}},
        {"w", {Wiederholung::woechentlich, 7}},
    };
    // The entry replaces rhythm and day, but the yearly flag stays as the task has it. A yearly
    // entry hands over only its day, 29, with or without the flag. A monthly entry does not fit a
    // yearly task and leaves both empty, as does an id without an entry.
    struct Fall {
        std::string id;
        bool jaehrlich;
        std::optional<Wiederholung> rhythmus;
        std::optional<std::int64_t> tag;
    } faelle[] = {
        {"m", false, Wiederholung::monatlich, 31},
        {"w", false, Wiederholung::woechentlich, 7},
        {"j", false, std::nullopt, 29},  // a yearly entry on a task without the yearly flag
        {"j", true, std::nullopt, 29},
        {"m", true, std::nullopt, std::nullopt},
        {"fehlt", false, std::nullopt, std::nullopt},
    };
    for (const auto& f : faelle) {
        // The task starts with a daily rhythm and day 5, so values left over from before would be
        // noticed.
        Aufgabe a{.id = f.id, .titel = "x", .jaehrlich = f.jaehrlich, .rhythmus = Wiederholung::taeglich, .rhythmusTag = 5};
        if (f.jaehrlich) a.rhythmus.reset();
        auto b = a.mitWiederholung(eintraege);
        EXPECT_EQ(b.rhythmus, f.rhythmus) << f.id << f.jaehrlich;
        EXPECT_EQ(b.rhythmusTag, f.tag) << f.id << f.jaehrlich;
        EXPECT_EQ(b.jaehrlich, f.jaehrlich);
    }

    // The yearly flag outranks the daily rhythm, and the day 29 goes along either way. Once flag
    // and rhythm are both gone, the day alone makes no entry.
    Aufgabe j{.id = "x", .titel = "y", .jaehrlich = true, .rhythmus = Wiederholung::taeglich, .rhythmusTag = 29};
    EXPECT_EQ(j.wiederholungseintrag(), (Wiederholungseintrag{Wiederholung::jaehrlich, 29}));
    j.jaehrlich = false;
    EXPECT_EQ(j.wiederholungseintrag(), (Wiederholungseintrag{Wiederholung::taeglich, 29}));
    j.rhythmus.reset();
    EXPECT_EQ(j.wiederholungseintrag(), std::nullopt);
}
