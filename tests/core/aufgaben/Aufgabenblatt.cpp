/*
 * Covers the logic behind the sheet for editing one task. The buttons change a working copy in
 * place, aenderungsStand condenses the copy into a text that shows whether something relevant
 * changed, and speicherschritt turns it into what should be stored, including any new category
 * path. uebernehmen merges the copy with a task that was changed in the store meanwhile. Today is
 * passed in wherever a rule depends on it, which keeps the expected values fixed.
 */
#include <gtest/gtest.h>

#include "core/aufgaben/Aufgabenblatt.h"

namespace {

// Dereferences the result of init unchecked, so it takes real dates only.
Tag t(std::int64_t j, std::int64_t m, std::int64_t d) { return *Tag::init(j, m, d); }

}  // namespace

TEST(Aufgabenblatt, AenderungsStand) {
    Aufgabe a{.id = "1", .titel = "x", .datum = t(2026, 3, 5), .uhrzeit = "09:00", .kategorien = {"Haus", "Keller"},
              .rhythmus = Wiederholung::monat2, .vorgaenger = "7", .erinnerungen = {"15m", "off", ""}};
    // Each field has a fixed place between the bars, and an unset one leaves its place empty.
    // Reminders are joined with commas, so the empty third slot shows as a trailing comma; the
    // category levels are joined with ">".
    EXPECT_EQ(Aufgabenblatt::aenderungsStand(a), "2026-03-05||09:00||false|monat2||||15m,off,|Haus>Keller|7|false");
    // An unset number differs from 0, so the first swatch and "Auto" both change it.
    Aufgabe b = a;
    b.farbe = 0;
    EXPECT_NE(Aufgabenblatt::aenderungsStand(a), Aufgabenblatt::aenderungsStand(b));
    // Title and details are not part of it.
    b = a;
    b.titel = "y";
    b.details = "z";
    EXPECT_EQ(Aufgabenblatt::aenderungsStand(a), Aufgabenblatt::aenderungsStand(b));
}

TEST(Aufgabenblatt, SpeicherschrittNormalisiert) {
    const Tag heute = t(2026, 12, 16);
    // Nearly every field that depends on the date is filled, so that removing the date further
    // down shows all of them being cleared at once.
    const Aufgabe gespeichert{.id = "1", .titel = "Alt", .datum = t(2026, 12, 20), .uhrzeit = "10:00",
                              .dauerMinuten = 30, .termin = true, .jaehrlich = true, .rhythmusTag = 20, .farbe = 2,
                              .emoji = "x", .erinnerungen = {"15m", "1h", "1d"}};
    const std::vector<Aufgabe> liste = {gespeichert};

    // Blank title: nothing; unknown id: nothing.
    Aufgabe leer = gespeichert;
    leer.titel = " \t ";
    EXPECT_FALSE(Aufgabenblatt::speicherschritt(leer, liste, {}, heute).aufgabe);
    Aufgabe fremd = gespeichert;
    fremd.id = "2";
    // The list holds id "1" alone. A task that is no longer stored must not come back through a
    // late save.
    EXPECT_FALSE(Aufgabenblatt::speicherschritt(fremd, liste, {}, heute).aufgabe);

    // Trimmed title, and nothing to write when that is all.
    Aufgabe getrimmt = gespeichert;
    getrimmt.titel = "  Alt\t";
    auto s = Aufgabenblatt::speicherschritt(getrimmt, liste, {}, heute);
    ASSERT_TRUE(s.aufgabe);
    EXPECT_EQ(s.aufgabe->titel, "Alt");
    // After trimming, the task equals the stored one, so a task is returned but the write is
    // skipped.
    EXPECT_FALSE(s.schreiben);

    // Without a date every dependent field goes; the day of the rule stays.
    Aufgabe ohne = gespeichert;
    ohne.datum.reset();
    s = Aufgabenblatt::speicherschritt(ohne, liste, {}, heute);
    ASSERT_TRUE(s.aufgabe);
    // This refers into s, so s must not be assigned again while o is still being read.
    const Aufgabe& o = *s.aufgabe;
    EXPECT_TRUE(s.schreiben);
    EXPECT_EQ(o.uhrzeit, "");
    EXPECT_FALSE(o.dauerMinuten || o.bis || o.rhythmus || o.farbe || o.jaehrlich || o.termin);
    EXPECT_EQ(o.emoji, "");
    // The three slots are emptied, not removed; their number and positions stay.
    EXPECT_EQ(o.erinnerungen, (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(o.rhythmusTag, 20);

    // Input first, then what must remain after the step. termin is worked out from the remains: it
    // is true where a time or an end day is left, and false for the other two cases. The third
    // case shows the order matters: an end day equal to the start is dropped first and then no
    // longer makes an appointment.
    struct Fall {
        const char* was;
        std::optional<Tag> datum, bis;
        const char* uhrzeit;
        std::optional<std::int64_t> dauer;
        std::optional<Tag> bisDanach;
        std::optional<std::int64_t> dauerDanach;
        bool termin;
    } faelle[] = {
        {"timed loses its end day", t(2026, 12, 20), t(2026, 12, 22), "10:00", 30, {}, 30, true},
        {"all-day loses its duration", t(2026, 12, 20), {}, "", 30, {}, {}, false},
        {"end day equal to start goes", t(2026, 12, 20), t(2026, 12, 20), "", {}, {}, {}, false},
        {"end day before start stays", t(2026, 12, 20), t(2026, 12, 18), "", {}, t(2026, 12, 18), {}, true},
    };
    for (const auto& f : faelle) {
        Aufgabe a{.id = "1", .titel = "A", .datum = f.datum, .bis = f.bis, .uhrzeit = f.uhrzeit, .dauerMinuten = f.dauer};
        // The task is its own stored version here, so the id is found and what is returned differs
        // by normalisation alone.
        auto r = Aufgabenblatt::speicherschritt(a, {a}, {}, heute);
        ASSERT_TRUE(r.aufgabe) << f.was;
        EXPECT_EQ(r.aufgabe->bis, f.bisDanach) << f.was;
        EXPECT_EQ(r.aufgabe->dauerMinuten, f.dauerDanach) << f.was;
        EXPECT_EQ(r.aufgabe->termin, f.termin) << f.was;
    }

    // Done without a day gets today; open loses it.
    Aufgabe fertig{.id = "1", .titel = "A", .erledigt = true};
    // The day is stored as year-month-day text and comes from the heute passed in, not from the
    // clock.
    EXPECT_EQ(Aufgabenblatt::speicherschritt(fertig, {fertig}, {}, heute).aufgabe->erledigtAm, "2026-12-16");
    Aufgabe offen{.id = "1", .titel = "A", .erledigtAm = "2026-01-01"};
    EXPECT_FALSE(Aufgabenblatt::speicherschritt(offen, {offen}, {}, heute).aufgabe->erledigtAm);
}

TEST(Aufgabenblatt, SpeicherschrittKategorie) {
    const Tag heute = t(2026, 12, 16);
    const std::vector<Aufgabenblatt::Pfad> projekte = {{"Haus"}};
    // "Haus › Keller" is known from a task only, so the tree lacks it.
    const Aufgabe regal{.id = "2", .titel = "Regal", .kategorien = {"Haus", "Keller"}};
    Aufgabe a{.id = "1", .titel = "A", .kategorien = {"haus", "keller"}};
    // The stored version of task 1 has no category. "haus" takes its spelling from the project
    // tree and "keller" from task 2, and the path missing from the tree is then added to it.
    auto s = Aufgabenblatt::speicherschritt(a, {Aufgabe{.id = "1", .titel = "A"}, regal}, projekte, heute);
    ASSERT_TRUE(s.aufgabe);
    EXPECT_EQ(s.aufgabe->kategorien, (std::vector<std::string>{"Haus", "Keller"}));
    ASSERT_TRUE(s.projekte);
    EXPECT_EQ(*s.projekte, (std::vector<Aufgabenblatt::Pfad>{{"Haus"}, {"Haus", "Keller"}}));

    // Five levels are cut to four; a stored path writes no tree.
    a.kategorien = {"Haus", "b", "c", "d", "e"};
    // The cut path "Haus, b, c, d" is still new to the tree, so a tree has to be written as well.
    s = Aufgabenblatt::speicherschritt(a, {a}, projekte, heute);
    EXPECT_EQ(s.aufgabe->kategorien.size(), 4u);
    EXPECT_TRUE(s.projekte);
    // The list passed in spells the category "HAUS" too, but the spelling in the tree wins.
    a.kategorien = {"HAUS"};
    s = Aufgabenblatt::speicherschritt(a, {a}, projekte, heute);
    EXPECT_EQ(s.aufgabe->kategorien, (std::vector<std::string>{"Haus"}));
    EXPECT_FALSE(s.projekte);
}

// A three-way merge: a field where arbeit differs from basis is the user's own change and wins,
// the others come from gespeichert. The title was edited here and stays "Neu"; the date was not,
// so the stored move from the 20th to the 24th survives.
TEST(Aufgabenblatt, UebernehmenBehaeltNurEigeneAenderungen) {
    const Aufgabe basis{.id = "1", .titel = "Alt", .datum = t(2026, 12, 20)};
    Aufgabe arbeit = basis;
    arbeit.titel = "Neu";
    Aufgabe gespeichert = basis;
    gespeichert.erledigt = true;
    gespeichert.datum = t(2026, 12, 24);
    const Aufgabe a = Aufgabenblatt::uebernehmen(arbeit, basis, gespeichert);
    EXPECT_EQ(a.titel, "Neu");
    EXPECT_TRUE(a.erledigt);
    EXPECT_EQ(a.datum, t(2026, 12, 24));
}

TEST(Aufgabenblatt, WochenendeUndKnoepfe) {
    // 14 December 2026 is a Monday.
    const std::pair<int, int> faelle[] = {{0, 19}, {1, 19}, {2, 19}, {3, 19}, {4, 19}, {5, 26}, {6, 26}};
    // Monday to Friday lead to the coming Saturday, the 19th. On Saturday and Sunday the weekend
    // has already begun, so the answer is the next one, the 26th.
    for (auto [versatz, samstag] : faelle)
        EXPECT_EQ(Aufgabenblatt::wochenende(t(2026, 12, 14 + versatz)), t(2026, 12, samstag)) << versatz;

    Aufgabe a{.datum = t(2026, 1, 3), .bis = t(2026, 1, 5)};
    // An end day that would fall before the new start is pulled along: start 10 moves the end from
    // 5 to 10. An end that is still later, such as 5 for start 4, is left alone.
    Aufgabenblatt::datumSetzen(a, t(2026, 1, 10));
    EXPECT_EQ(a.bis, t(2026, 1, 10));
    a.bis = t(2026, 1, 5);
    Aufgabenblatt::datumSetzen(a, t(2026, 1, 4));
    EXPECT_EQ(a.bis, t(2026, 1, 5));

    // The same task is carried through all the following calls, so their order counts. The first
    // call removes the end day, the second sets it to the day after the start, 4 + 1 = 5.
    Aufgabenblatt::mehrereTage(a);
    EXPECT_FALSE(a.bis);
    Aufgabenblatt::mehrereTage(a);
    EXPECT_EQ(a.bis, t(2026, 1, 5));

    // A time and an end day exclude each other, so switching the time on also clears the end day.
    Aufgabenblatt::uhrzeitUmschalten(a);
    EXPECT_EQ(a.uhrzeit, "09:00");
    EXPECT_FALSE(a.bis);
    Aufgabenblatt::uhrzeitUmschalten(a);
    EXPECT_EQ(a.uhrzeit, "");

    // Missing leading zeros are accepted and missing minutes count as 0. Text without a number
    // falls back to nine o'clock.
    EXPECT_EQ(Aufgabenblatt::uhrzeitLesen("7:5"), std::make_pair(7, 5));
    EXPECT_EQ(Aufgabenblatt::uhrzeitLesen("14"), std::make_pair(14, 0));
    EXPECT_EQ(Aufgabenblatt::uhrzeitLesen("ab"), std::make_pair(9, 0));
}

TEST(Aufgabenblatt, WichtigUndDringend) {
    const Tag heute = t(2026, 12, 16);
    Aufgabe a{.wichtigkeit = 2};
    // A 2 does not count as important yet, so the first tap raises it to 3; the second one clears
    // the value instead of bringing back the 2.
    Aufgabenblatt::wichtigUmschalten(a);
    EXPECT_EQ(a.wichtigkeit, 3);
    Aufgabenblatt::wichtigUmschalten(a);
    EXPECT_FALSE(a.wichtigkeit);

    // An open task due within 30 days is urgent by its date, so with no value of its own a tap has
    // nothing to add; at 31 days it sets 3. Being done switches the date rule off. A value that is
    // already set, 3 or 4, is cleared, even when the task is due tomorrow.
    struct Fall {
        std::int64_t tage;
        bool erledigt;
        std::optional<std::int64_t> vorher, nachher;
    } faelle[] = {
        {10, false, {}, {}},  // due soon: urgent already, a tap changes nothing
        {30, false, {}, {}},
        {31, false, {}, 3},
        {31, false, 3, {}},
        {-5, true, {}, 3},    // done and past
        {1, false, 4, {}},
    };
    for (const auto& f : faelle) {
        Aufgabe b{.datum = heute.plusTage(f.tage > 0 ? f.tage : 0), .erledigt = f.erledigt};
        // 11 December is heute minus 5 and fits the one negative case. Another negative number
        // would land on this same day, so a new case needs its own date here.
        if (f.tage < 0) b.datum = t(2026, 12, 11);
        b.dringlichkeit = f.vorher;
        Aufgabenblatt::dringendUmschalten(b, heute);
        EXPECT_EQ(b.dringlichkeit, f.nachher) << f.tage;
    }
}

TEST(Aufgabenblatt, Texte) {
    // A part that is zero is left out, as in "1 h" for 60, except that 0 itself must still give a
    // text.
    const std::pair<std::int64_t, const char*> dauer[] = {
        {0, "0 min"}, {15, "15 min"}, {60, "1 h"}, {61, "1 h 1 min"}, {90, "1 h 30 min"}, {240, "4 h"}};
    for (auto [n, text] : dauer) EXPECT_EQ(Aufgabenblatt::dauerText(n), text);
    // The week follows the ISO year: 1 January 2027 is a Friday and still lies in week 53 of 2026.
    EXPECT_EQ(Aufgabenblatt::wochentagText(t(2027, 1, 1)), "Fr. \u00B7 KW 53");
    EXPECT_EQ(Aufgabenblatt::wochentagText(t(2025, 12, 29)), "Mo. \u00B7 KW 1");
    EXPECT_EQ(Aufgabenblatt::wochentagText(t(2026, 12, 16)), "Mi. \u00B7 KW 51");

    const std::vector<Aufgabe> liste = {{.id = "a", .titel = ""}, {.id = "b", .titel = "Brot"}};
    EXPECT_EQ(Aufgabenblatt::vorgaengerChip(std::nullopt, liste), "Folgt auf");
    EXPECT_EQ(Aufgabenblatt::vorgaengerChip("b", liste), "Folgt auf: Brot");
    // A predecessor that exists but has no title keeps the colon, which sets it apart from an
    // unknown id in the last check.
    EXPECT_EQ(Aufgabenblatt::vorgaengerChip("a", liste), "Folgt auf: ");
    EXPECT_EQ(Aufgabenblatt::vorgaengerChip("x", liste), "Folgt auf");
}

TEST(Aufgabenblatt, VorgaengerKandidaten) {
    auto ids = [](const std::vector<const Aufgabe*>& v) {
        std::vector<std::string> s;
        for (const Aufgabe* a : v) s.push_back(a->id);
        return s;
    };
    // B follows A, C follows B.
    const std::vector<Aufgabe> kette = {{.id = "A", .titel = "A"},
                                        {.id = "B", .titel = "B", .vorgaenger = "A"},
                                        {.id = "C", .titel = "C", .vorgaenger = "B"},
                                        {.id = "D", .titel = "D", .erledigt = true}};
    // A task may not follow itself or anything that already follows it, directly or through
    // others, or the chain would close into a ring. For A this rules out A, B and C; D is out
    // because it is done.
    EXPECT_EQ(ids(Aufgabenblatt::vorgaengerKandidaten("A", std::nullopt, kette)), (std::vector<std::string>{}));
    EXPECT_EQ(ids(Aufgabenblatt::vorgaengerKandidaten("C", "B", kette)), (std::vector<std::string>{"A", "B"}));
    // A done task only as the current predecessor.
    EXPECT_EQ(ids(Aufgabenblatt::vorgaengerKandidaten("C", "D", kette)), (std::vector<std::string>{"A", "B", "D"}));

    // By day, undated last, then title: Z before a before Ä.
    const std::vector<Aufgabe> titel = {{.id = "1", .titel = "\xC3\x84pfel", .datum = t(2026, 1, 2)},
                                        {.id = "2", .titel = "apfel", .datum = t(2026, 1, 2)},
                                        {.id = "3", .titel = "Zitrone", .datum = t(2026, 1, 2)},
                                        {.id = "4", .titel = "Brot"},
                                        {.id = "5", .titel = "Butter", .datum = t(2026, 1, 1)},
                                        {.id = "6", .titel = "Anker"}};
    // "x" is not in the list, so nothing is excluded and the order alone is tested. Titles compare
    // by character code, which puts a capital Z before a small a, and Ä behind both.
    EXPECT_EQ(ids(Aufgabenblatt::vorgaengerKandidaten("x", std::nullopt, titel)),
              (std::vector<std::string>{"5", "3", "2", "1", "6", "4"}));

    // 350 open tasks: 300 offered.
    std::vector<Aufgabe> viele;
    for (int i = 0; i < 350; ++i)
        viele.push_back({.id = std::to_string(i), .titel = "T", .datum = t(2026, 1, 1).plusTage(349 - i)});
    const auto k = Aufgabenblatt::vorgaengerKandidaten("x", std::nullopt, viele);
    ASSERT_EQ(k.size(), 300u);
    EXPECT_EQ(k.front()->id, "349");
    EXPECT_EQ(k.back()->id, "50");
}
