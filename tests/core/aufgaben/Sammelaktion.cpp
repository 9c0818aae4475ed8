/*
 * Checks Sammelaktion, one action applied to several tasks at once. A factory call picks the case
 * and its value; anwenden then takes the selected ids, the task list and today's date, and returns
 * a new list. Most cases change just the selected tasks, but completing a repeating task can
 * append a record, and deleting or unlinking also repairs the link of a follower that was not
 * selected. Comparisons of whole lists therefore guard the unselected tasks too. The last test
 * covers the descriptions and the equality of actions.
 */
#include <gtest/gtest.h>

#include "core/aufgaben/Sammelaktion.h"

namespace {

using Fall = Sammelaktion::Fall;

// Passed in rather than read from the clock, so completion dates come out the same on every run.
const Tag heute{2026, 3, 5};  // a Thursday

Aufgabe aufgabe(std::string id) { return {.id = std::move(id), .titel = "t"}; }

}  // namespace

// A repeating task is not closed: it moves to its next date and stays open, while a done copy for
// the old date is appended. A single task is marked done in place.
TEST(Sammelaktion, Erledigt) {
    Aufgabe woche = aufgabe("w");
    woche.datum = Tag{2026, 3, 2};  // last Monday
    woche.rhythmus = Wiederholung::woechentlich;
    Aufgabe einmal = aufgabe("e");
    einmal.erledigt = true;
    einmal.erledigtAm = "2020-01-01";
    const std::vector<Aufgabe> liste{woche, einmal, aufgabe("x")};

    // Three tasks become four because of the copy for w. The originals keep their positions, so
    // the indexes below match those in liste.
    const auto aus = Sammelaktion::erledigt(true).anwenden({"w", "e"}, liste, heute);
    ASSERT_EQ(aus.size(), 4u);
    EXPECT_EQ(aus[0].id, "w");
    // One week after 2 March, which is also later than today.
    EXPECT_EQ(aus[0].datum, (Tag{2026, 3, 9}));
    EXPECT_FALSE(aus[0].erledigt);
    EXPECT_TRUE(aus[1].erledigt);
    // Marking a task that is already done replaces its old completion date with today's.
    EXPECT_EQ(aus[1].erledigtAm, "2026-03-05");
    EXPECT_EQ(aus[2], liste[2]);
    // The id joins the task's id with the date of the occurrence, not the day it was completed.
    // That makes a repeat recognisable.
    EXPECT_EQ(aus[3].id, "w@2026-03-02");
    EXPECT_TRUE(aus[3].erledigt);
    EXPECT_EQ(aus[3].erledigtAm, "2026-03-05");

    // The same occurrence marked done again adds no second record.
    std::vector<Aufgabe> nochmal = liste;
    // Here w still has its old date and the record for that date is already present, so completing
    // it must leave four entries, not five.
    nochmal.push_back(aus[3]);
    EXPECT_EQ(Sammelaktion::erledigt(true).anwenden({"w"}, nochmal, heute).size(), 4u);

    // Reopening has to clear the completion date as well as the flag.
    const auto offen = Sammelaktion::erledigt(false).anwenden({"e"}, liste, heute);
    EXPECT_FALSE(offen[1].erledigt);
    EXPECT_EQ(offen[1].erledigtAm, std::nullopt);
}

// The four tasks differ in what they carry: both priorities at 3, a date span with time and
// colour, a single day, and an end without a start.
TEST(Sammelaktion, Felder) {
    Aufgabe wichtig = aufgabe("w");
    wichtig.wichtigkeit = 3;
    wichtig.dringlichkeit = 3;
    Aufgabe spanne = aufgabe("s");
    spanne.datum = Tag{2026, 5, 10};
    spanne.bis = Tag{2026, 5, 12};
    spanne.uhrzeit = "9:30";
    spanne.dauerMinuten = 45;
    spanne.farbe = 4;
    Aufgabe tag = aufgabe("t");
    tag.datum = Tag{2026, 5, 1};
    tag.wichtigkeit = 2;  // not important
    Aufgabe nurBis = aufgabe("b");
    nurBis.bis = Tag{2026, 5, 3};
    const std::vector<Aufgabe> liste{wichtig, spanne, tag, nurBis};

    // Changes a copy, so each row names just the fields that should differ and the shared
    // originals stay intact for the next row.
    auto mit = [](Aufgabe a, auto aendern) {
        aendern(a);
        return a;
    };
    struct Fallzeile {
        const char* name;
        Sammelaktion aktion;
        IdMenge auswahl;
        std::vector<Aufgabe> erwartet;
    };
    // Switching turns the mark on for the whole selection if one task lacks it: with w at 3 and t
    // at 2, both end at 3. It clears the mark only when each task found has it; the unknown id zz
    // does not count as lacking it. A new date moves the end by the same number of days, so 10 to
    // 12 May becomes 31 May to 2 June. Removing the date also clears end, time and duration.
    const Fallzeile faelle[] = {
        {"umschalten: eine wichtig, eine nicht", Sammelaktion::ohneWert(Fall::wichtigUmschalten), {"w", "t"},
         {wichtig, spanne, mit(tag, [](Aufgabe& a) { a.wichtigkeit = 3; }), nurBis}},
        {"umschalten: alle wichtig", Sammelaktion::ohneWert(Fall::wichtigUmschalten), {"w", "zz"},
         {mit(wichtig, [](Aufgabe& a) { a.wichtigkeit.reset(); }), spanne, tag, nurBis}},
        {"dringlich umschalten", Sammelaktion::ohneWert(Fall::dringlichUmschalten), {"w"},
         {mit(wichtig, [](Aufgabe& a) { a.dringlichkeit.reset(); }), spanne, tag, nurBis}},
        {"dringlich", Sammelaktion::dringlich(true), {"s"},
         {wichtig, mit(spanne, [](Aufgabe& a) { a.dringlichkeit = 3; }), tag, nurBis}},
        {"nicht wichtig", Sammelaktion::wichtig(false), {"t"},
         {wichtig, spanne, mit(tag, [](Aufgabe& a) { a.wichtigkeit.reset(); }), nurBis}},
        {"Datum behält die Länge", Sammelaktion::datum(Tag{2026, 5, 20}), {"s", "t", "b"},
         {wichtig, mit(spanne, [](Aufgabe& a) { a.datum = Tag{2026, 5, 20}; a.bis = Tag{2026, 5, 22}; }),
          mit(tag, [](Aufgabe& a) { a.datum = Tag{2026, 5, 20}; }),
          mit(nurBis, [](Aufgabe& a) { a.datum = Tag{2026, 5, 20}; })}},
        {"Datum über das Monatsende", Sammelaktion::datum(Tag{2026, 5, 31}), {"s"},
         {wichtig, mit(spanne, [](Aufgabe& a) { a.datum = Tag{2026, 5, 31}; a.bis = Tag{2026, 6, 2}; }), tag, nurBis}},
        {"Datum entfernt", Sammelaktion::datum(std::nullopt), {"s"},
         {wichtig, mit(spanne, [](Aufgabe& a) { a.datum.reset(); a.bis.reset(); a.uhrzeit.clear(); a.dauerMinuten.reset(); }),
          tag, nurBis}},
        {"Kategorie", Sammelaktion::kategorie({"Haus", "Garten"}), {"w"},
         {mit(wichtig, [](Aufgabe& a) { a.kategorien = {"Haus", "Garten"}; }), spanne, tag, nurBis}},
        {"Farbe automatisch", Sammelaktion::ohneWert(Fall::farbeAuto), {"s", "w"},
         {wichtig, mit(spanne, [](Aufgabe& a) { a.farbe.reset(); }), tag, nurBis}},
    };
    for (const auto& f : faelle) EXPECT_EQ(f.aktion.anwenden(f.auswahl, liste, heute), f.erwartet) << f.name;
}

TEST(Sammelaktion, Ketten) {
    // vorgaenger holds the id of the task before, so the links below form the chain a, b, c.
    std::vector<Aufgabe> liste{aufgabe("a"), aufgabe("b"), aufgabe("c")};
    liste[1].vorgaenger = "a";
    liste[2].vorgaenger = "b";

    // Without b, c would point to an id that no longer exists, so it takes over b's predecessor.
    const auto geloescht = Sammelaktion::ohneWert(Fall::loeschen).anwenden({"b"}, liste, heute);
    ASSERT_EQ(geloescht.size(), 2u);
    EXPECT_EQ(geloescht[1].id, "c");
    EXPECT_EQ(geloescht[1].vorgaenger, "a");

    // The same bridging applies when b is merely unlinked, but b stays in the list, now without a
    // predecessor.
    const auto geloest = Sammelaktion::ohneWert(Fall::kettenLoesen).anwenden({"b"}, liste, heute);
    EXPECT_EQ(geloest[1].vorgaenger, std::nullopt);
    EXPECT_EQ(geloest[2].vorgaenger, "a");

    // The list has x first, yet y leads the chain, in line with the titles: eins comes before
    // zwei.
    std::vector<Aufgabe> lose{aufgabe("x"), aufgabe("y")};
    lose[0].titel = "zwei";
    lose[1].titel = "eins";
    const auto verbunden = Sammelaktion::ohneWert(Fall::verbinden).anwenden({"x", "y"}, lose, heute);
    EXPECT_EQ(verbunden[0].vorgaenger, "y");
}

// The link and the importance are set so that an action reaching an unselected task would show. An
// empty selection matters for the switches, since a test for whether each selected task has the
// mark holds trivially when there are none.
TEST(Sammelaktion, OhneTrefferUnveraendert) {
    std::vector<Aufgabe> liste{aufgabe("a"), aufgabe("b")};
    liste[1].vorgaenger = "a";
    liste[0].wichtigkeit = 3;
    const Sammelaktion aktionen[] = {
        Sammelaktion::erledigt(true), Sammelaktion::wichtig(false), Sammelaktion::datum(std::nullopt),
        Sammelaktion::kategorie({}), Sammelaktion::ohneWert(Fall::wichtigUmschalten),
        Sammelaktion::ohneWert(Fall::farbeAuto), Sammelaktion::ohneWert(Fall::loeschen),
        Sammelaktion::ohneWert(Fall::verbinden), Sammelaktion::ohneWert(Fall::kettenLoesen),
    };
    for (const auto& aktion : aktionen) {
        EXPECT_EQ(aktion.anwenden({}, liste, heute), liste) << aktion.beschreibung(0);
        EXPECT_EQ(aktion.anwenden({"x", "y"}, liste, heute), liste) << aktion.beschreibung(0);
    }
}

// A count of 1 gives the singular without a number; other counts, 0 included, give the number and
// the plural. Deleting has its own wording without a colon. Done and date word their value, so a
// missing date reads as removed, while importance reads the same for on and off.
TEST(Sammelaktion, Beschreibung) {
    struct Zeile {
        Sammelaktion aktion;
        std::int64_t anzahl;
        const char* erwartet;
    };
    const Zeile faelle[] = {
        {Sammelaktion::ohneWert(Fall::loeschen), 1, "Aufgabe gelöscht"},
        {Sammelaktion::ohneWert(Fall::loeschen), 4, "4 Aufgaben gelöscht"},
        {Sammelaktion::erledigt(true), 3, "3 Aufgaben: Erledigt"},
        {Sammelaktion::erledigt(false), 1, "Aufgabe: Offen"},
        {Sammelaktion::datum(std::nullopt), 2, "2 Aufgaben: Datum entfernt"},
        {Sammelaktion::datum(Tag{2026, 1, 1}), 2, "2 Aufgaben: Datum"},
        {Sammelaktion::wichtig(false), 0, "0 Aufgaben: Wichtig"},
        {Sammelaktion::ohneWert(Fall::wichtigUmschalten), 1, "Aufgabe: Wichtig"},
        {Sammelaktion::dringlich(true), 2, "2 Aufgaben: Dringlich"},
        {Sammelaktion::ohneWert(Fall::dringlichUmschalten), 2, "2 Aufgaben: Dringlich"},
        {Sammelaktion::kategorie({"Haus"}), 1, "Aufgabe: Kategorie"},
        {Sammelaktion::ohneWert(Fall::farbeAuto), 12, "12 Aufgaben: Farbe automatisch"},
        {Sammelaktion::ohneWert(Fall::verbinden), 2, "2 Aufgaben: Verbunden"},
        {Sammelaktion::ohneWert(Fall::kettenLoesen), 1, "Aufgabe: Verbindung gelöst"},
    };
    for (const auto& f : faelle) EXPECT_EQ(f.aktion.beschreibung(f.anzahl), f.erwartet);

    // Importance compares by its on/off value only: a day or path left over from another case does not count.
    Sammelaktion wichtigMitRest = Sammelaktion::wichtig(true);
    wichtigMitRest.tag = Tag{2026, 1, 1};
    wichtigMitRest.kategorien = {"Haus"};
    EXPECT_EQ(wichtigMitRest, Sammelaktion::wichtig(true));
    EXPECT_NE(wichtigMitRest, Sammelaktion::wichtig(false));
    EXPECT_NE(Sammelaktion::wichtig(true), Sammelaktion::wichtig(false));
    // Equal values are not enough: the case itself has to match too.
    EXPECT_NE(Sammelaktion::wichtig(true), Sammelaktion::dringlich(true));
    // For a date or a category the value carried does count, including whether a date is present
    // at all.
    EXPECT_NE(Sammelaktion::datum(Tag{2026, 1, 1}), Sammelaktion::datum(std::nullopt));
    EXPECT_NE(Sammelaktion::kategorie({"a"}), Sammelaktion::kategorie({"b"}));
    Sammelaktion mitRest = Sammelaktion::ohneWert(Fall::farbeAuto);
    mitRest.wert = true;  // a payload the case does not carry
    EXPECT_EQ(mitRest, Sammelaktion::ohneWert(Fall::farbeAuto));
}
