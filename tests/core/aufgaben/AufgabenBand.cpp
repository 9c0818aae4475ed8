/*
 * Checks how tasks are sorted into time bands, which day counts as a task's effective date, when
 * an appointment is over, how urgency and quadrant come about, and how lists are ordered. Small
 * builders make a task in one expression, and table-driven tests compare it with an expected
 * value, mostly as seen from Monday 11 May 2026. The final test instead passes one shared list
 * through selection, positions, counting and in-place sorting, so the index of each entry and the
 * order of the steps matter there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/aufgaben/Aufgabe.h"
#include "core/aufgaben/AufgabenBand.h"
#include "core/aufgaben/AufgabenSortierung.h"

namespace {

// The result of init is dereferenced unchecked, so callers must pass a day that exists in the
// calendar.
Tag t(std::int64_t j, std::int64_t m, std::int64_t d) { return *Tag::init(j, m, d); }

// Two consecutive days on either side of a week boundary. The same due date can therefore fall
// into different bands: 11 May is "heute" seen from Monday, but already next week seen from
// Sunday.
const Tag sonntag = t(2026, 5, 10);
const Tag montag = t(2026, 5, 11);

// The id is the same for every task built here. That is harmless in the tables, where each task is
// judged alone, but a list that is told apart by id must set its own.
Aufgabe mitDatum(std::optional<Tag> datum) { return Aufgabe{.id = "a", .titel = "x", .datum = datum}; }

Aufgabe termin(Tag von, std::optional<Tag> bis) {
    Aufgabe a = mitDatum(von);
    a.termin = true;
    a.bis = bis;
    return a;
}

// rhythmusTag keeps the intended day of the month when the date itself had to be shortened: 28
// February 2025 with 29 comes round on 29 February 2028.
Aufgabe jaehrlich(Tag datum, std::optional<std::int64_t> rhythmusTag = {}) {
    Aufgabe a = mitDatum(datum);
    a.jaehrlich = true;
    a.rhythmusTag = rhythmusTag;
    return a;
}

// Works on a copy and returns it, so a table row can set fields that no builder covers without
// touching another row.
template <typename F>
Aufgabe mit(Aufgabe a, F aendern) {
    aendern(a);
    return a;
}

// Asks every band in turn and joins the names of those that contain the task, separated by blanks.
// The result follows the order of allCases, so reordering the bands changes the expected strings;
// a task in no band gives an empty string.
std::string baender(const Aufgabe& a, const Tag& heute) {
    std::string s;
    for (AufgabenBand b : AufgabenBand::allCases())
        if (b.enthaelt(a, heute)) s += (s.empty() ? "" : " ") + std::string(b.rawValue());
    return s;
}

}  // namespace

// The week ends on Sunday: from Monday 11 May, the 17th is "woche" and the 18th is "tage30". The
// 30-day limit is inclusive, so 10 June is still in and 11 June is out. Yearly tasks are placed by
// their next occurrence: 29 February becomes the 28th in 2026, and on 1 March 2026 the next one is
// too far off for a band.
TEST(AufgabenBand, Zugehoerigkeit) {
    struct Fall {
        const char* name;
        Aufgabe aufgabe;
        Tag heute;
        // "andere" is not a catch-all: a task with a category, a repeat rule or a yearly flag, or
        // an appointment that is over, is missing from it. A done task is in no band at all.
        const char* erwartet;
    } faelle[] = {
        {"ohne Datum", mitDatum({}), montag, "andere"},
        {"heute", mitDatum(montag), montag, "heute andere"},
        {"gestern überfällig", mitDatum(t(2026, 5, 10)), montag, "heute andere"},
        {"Sonntag: morgen ist nächste Woche", mitDatum(t(2026, 5, 11)), sonntag, "tage30 andere"},
        {"Sonntag: heute", mitDatum(sonntag), sonntag, "heute andere"},
        {"Montag: kommender Sonntag", mitDatum(t(2026, 5, 17)), montag, "woche andere"},
        {"Montag: Montag danach", mitDatum(t(2026, 5, 18)), montag, "tage30 andere"},
        {"Samstag: Sonntag", mitDatum(t(2026, 5, 17)), t(2026, 5, 16), "woche andere"},
        {"in 30 Tagen", mitDatum(t(2026, 6, 10)), montag, "tage30 andere"},
        {"in 31 Tagen", mitDatum(t(2026, 6, 11)), montag, "andere"},
        {"Termin gestern bis morgen", termin(t(2026, 5, 10), t(2026, 5, 12)), montag, "heute andere"},
        {"Termin endete gestern", termin(t(2026, 5, 9), t(2026, 5, 10)), montag, "heute"},
        {"Termin ohne Ende gestern", termin(t(2026, 5, 10), {}), montag, "heute"},
        {"Termin ohne Datum, Ende gestern", mit(termin(t(2026, 5, 9), t(2026, 5, 10)), [](Aufgabe& a) { a.datum.reset(); }),
         montag, ""},
        {"Wichtigkeit 2", mit(mitDatum({}), [](Aufgabe& a) { a.wichtigkeit = 2; }), montag, "andere"},
        {"Wichtigkeit 3", mit(mitDatum({}), [](Aufgabe& a) { a.wichtigkeit = 3; }), montag, "wichtig andere"},
        {"Kategorie", mit(mitDatum(montag), [](Aufgabe& a) { a.kategorien = {"Haus"}; }), montag, "heute projekte"},
        {"erledigt", mit(mitDatum(montag), [](Aufgabe& a) { a.erledigt = true; }), montag, ""},
        {"Regel, letzte Woche", mit(mitDatum(t(2026, 5, 4)), [](Aufgabe& a) { a.rhythmus = Wiederholung::woechentlich; }),
         montag, "heute"},
        {"jährlich am 29. Februar, 2026", jaehrlich(t(2024, 2, 29)), t(2026, 2, 20), "tage30"},
        {"jährlich am 29. Februar, 2028", jaehrlich(t(2024, 2, 29)), t(2028, 2, 28), "woche"},
        {"jährlich am 29. Februar, danach", jaehrlich(t(2024, 2, 29)), t(2026, 3, 1), ""},
    };
    // baender returns a std::string, so the comparison with the const char* is by content and not
    // by pointer.
    for (const auto& f : faelle) EXPECT_EQ(baender(f.aufgabe, f.heute), f.erwartet) << f.name;
}

// A yearly task keeps its own date until the next anniversary: one dated 10 May 2026 still stands
// there on 9 May 2027, moves to 10 May 2027 on that day, and to 10 May 2028 the day after. A
// running appointment counts as today, whereas one that is over falls back to its start.
TEST(AufgabenBand, WirksamesDatum) {
    struct Fall {
        const char* name;
        Aufgabe aufgabe;
        Tag heute;
        // Empty only where the task has no date; a missing date is not replaced by today.
        std::optional<Tag> erwartet;
    } faelle[] = {
        {"ohne Datum", mitDatum({}), montag, {}},
        {"gewöhnlich", mitDatum(t(2020, 1, 1)), montag, t(2020, 1, 1)},
        {"jährlich seit 1980", jaehrlich(t(1980, 5, 10)), t(2026, 5, 12), t(2027, 5, 10)},
        {"jährlich, einen Tag überfällig", jaehrlich(t(2026, 5, 10)), t(2026, 5, 11), t(2026, 5, 10)},
        {"jährlich, bis zum Vortag überfällig", jaehrlich(t(2026, 5, 10)), t(2027, 5, 9), t(2026, 5, 10)},
        {"jährlich, Jahrestag", jaehrlich(t(2026, 5, 10)), t(2027, 5, 10), t(2027, 5, 10)},
        {"jährlich, Tag nach dem Jahrestag", jaehrlich(t(2026, 5, 10)), t(2027, 5, 11), t(2028, 5, 10)},
        {"jährlich, in der Zukunft", jaehrlich(t(2030, 3, 15)), montag, t(2030, 3, 15)},
        {"29. Februar im Gemeinjahr", jaehrlich(t(2024, 2, 29)), t(2025, 3, 1), t(2026, 2, 28)},
        {"29. Februar, noch offen", jaehrlich(t(2024, 2, 29)), t(2025, 2, 28), t(2024, 2, 29)},
        {"29. Februar im Schaltjahr", jaehrlich(t(2024, 2, 29)), t(2028, 2, 29), t(2028, 2, 29)},
        {"28. Februar mit Solltag 29", jaehrlich(t(2025, 2, 28), 29), t(2028, 1, 1), t(2028, 2, 29)},
        {"Regel, überfällig", mit(mitDatum(t(2026, 5, 4)), [](Aufgabe& a) { a.rhythmus = Wiederholung::taeglich; }),
         montag, t(2026, 5, 4)},
        {"Termin läuft heute", termin(t(2026, 5, 10), t(2026, 5, 12)), montag, montag},
        {"Termin endet heute", termin(t(2026, 5, 10), montag), montag, montag},
        {"Termin vorbei", termin(t(2026, 5, 9), t(2026, 5, 10)), montag, t(2026, 5, 9)},
    };
    for (const auto& f : faelle) EXPECT_EQ(f.aufgabe.wirksamesDatum(f.heute), f.erwartet) << f.name;
}

// The end decides if there is one, otherwise the start: 10 to 12 May is not over on the 11th
// although its start has passed. Yearly or rule-based appointments do not count as over, since
// they come round again.
TEST(AufgabenBand, TerminVorbei) {
    struct Fall {
        const char* name;
        Aufgabe aufgabe;
        bool erwartet;
    } faelle[] = {
        {"endete gestern", termin(t(2026, 5, 9), t(2026, 5, 10)), true},
        {"endet heute", termin(t(2026, 5, 9), montag), false},
        {"gestern ohne Ende", termin(t(2026, 5, 10), {}), true},
        {"Ende zählt vor dem Tag", termin(t(2026, 5, 10), t(2026, 5, 12)), false},
        {"jährlich", mit(termin(t(2026, 5, 9), {}), [](Aufgabe& a) { a.jaehrlich = true; }), false},
        {"mit Regel", mit(termin(t(2026, 5, 9), {}), [](Aufgabe& a) { a.rhythmus = Wiederholung::monatlich; }), false},
        {"kein Termin", mitDatum(t(2026, 5, 9)), false},
    };
    // The termin builder demands a start day, so the undated appointment has to be made by
    // clearing the field afterwards. Without a date it does not count as over.
    Aufgabe ohneTage = termin(t(2026, 5, 9), {});
    ohneTage.datum.reset();
    EXPECT_FALSE(ohneTage.terminVorbei(montag));
    for (const auto& f : faelle) EXPECT_EQ(f.aufgabe.terminVorbei(montag), f.erwartet) << f.name;
}

TEST(AufgabenBand, DringlichkeitUndQuadrant) {
    // Sets the three fields together, overwriting what the task had. An empty optional means no
    // level was set, which differs from a low level such as 2 only in storage: neither makes a
    // task important or urgent.
    auto flags = [](Aufgabe a, std::optional<std::int64_t> wichtig, std::optional<std::int64_t> dringend, bool erledigt) {
        a.wichtigkeit = wichtig;
        a.dringlichkeit = dringend;
        a.erledigt = erledigt;
        return a;
    };
    struct Fall {
        const char* name;
        Aufgabe aufgabe;
        // Window in days, inclusive. 16 May is 5 days after Monday, so it is due soon with a
        // window of 5 but not with 3; overdue tasks count as well.
        std::int64_t tage;
        // The two differ when urgency is set by hand: an undated task at level 3 is urgent without
        // being due soon, and stays urgent even when done.
        bool dringlich, baldFaellig;
        // 1 is important and urgent, 2 important only, 3 urgent only, 4 neither. It does not
        // follow from dringlich alone: due in 5 days with a window of 3 is not urgent yet gives 3,
        // while due in 31 days gives 4.
        int quadrant;
    } faelle[] = {
        {"dringend gesetzt", flags(mitDatum({}), {}, 3, false), 3, true, false, 3},
        {"wichtig und dringend gesetzt", flags(mitDatum({}), 3, 3, false), 3, true, false, 1},
        {"dringend gesetzt, erledigt", flags(mitDatum({}), {}, 3, true), 3, true, false, 3},
        {"Dringlichkeit 2 zählt nicht", flags(mitDatum({}), {}, 2, false), 3, false, false, 4},
        {"überfällig", mitDatum(t(2026, 5, 1)), 3, true, true, 3},
        {"überfällig, wichtig", flags(mitDatum(t(2026, 5, 1)), 3, {}, false), 3, true, true, 1},
        {"vergangener Termin", termin(t(2026, 5, 1), {}), 3, false, false, 4},
        {"in 5 Tagen, Fenster 3", mitDatum(t(2026, 5, 16)), 3, false, false, 3},
        {"in 5 Tagen, Fenster 5", mitDatum(t(2026, 5, 16)), 5, true, true, 3},
        {"in 31 Tagen", mitDatum(t(2026, 6, 11)), 3, false, false, 4},
        {"in 31 Tagen, Fenster 40", mitDatum(t(2026, 6, 11)), 40, true, true, 3},
        {"in 31 Tagen, wichtig", flags(mitDatum(t(2026, 6, 11)), 3, {}, false), 3, false, false, 2},
        {"erledigt und überfällig", flags(mitDatum(t(2026, 5, 1)), {}, {}, true), 3, false, false, 4},
        {"erledigt, wichtig", flags(mitDatum(t(2026, 5, 1)), 3, {}, true), 3, false, false, 2},
        {"ohne Datum, wichtig", flags(mitDatum({}), 3, {}, false), 3, false, false, 2},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(f.aufgabe.istDringlich(montag, f.tage), f.dringlich) << f.name;
        EXPECT_EQ(f.aufgabe.istBaldFaellig(montag, f.tage), f.baldFaellig) << f.name;
        EXPECT_EQ(f.aufgabe.quadrant(montag, f.tage), f.quadrant) << f.name;
    }
}

TEST(AufgabenBand, AufgabenSortiert) {
    auto a = [](const char* id, std::optional<Tag> datum, const char* uhrzeit, const char* titel) {
        return Aufgabe{.id = id, .titel = titel, .datum = datum, .uhrzeit = uhrzeit};
    };
    // Deliberately out of order. The positions are used below, both by direct index and in the
    // expected {5, 4, 7, 3, 2, 1}, so a new entry belongs at the end.
    std::vector<Aufgabe> liste = {
        a("ohne", {}, "", "Aaa"),
        a("zehn", montag, "10:00", "a"),
        a("neun", montag, "09:00", "z"),
        a("ganztags", montag, "", "z"),
        a("gross", t(2026, 5, 1), "", "Beta"),
        a("klein", t(2026, 5, 1), "", "alpha"),
        a("erledigt", t(2026, 4, 1), "", "x"),
        jaehrlich(t(2026, 5, 5)),  // this year's occurrence, overdue
    };
    // The done task has the earliest date, so it would come first in the bands below if it were
    // not filtered out.
    liste[6].erledigt = true;
    liste[7].id = "jaehrlich";
    std::vector<std::string> ids;
    // "alpha" precedes "Beta" although a byte comparison would put the capital first, so titles
    // compare without regard to case. The undated task comes last despite its title "Aaa".
    for (const Aufgabe& x : AufgabenBand::aufgaben(liste, montag, AufgabenBand::andere)) ids.push_back(x.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"klein", "gross", "ganztags", "neun", "zehn", "ohne"}));

    ids.clear();
    for (const Aufgabe& x : AufgabenBand::aufgaben(liste, montag, AufgabenBand::heute)) ids.push_back(x.id);
    // The yearly task sorts by its effective date, 5 May, between the tasks of 1 May and those of
    // today.
    EXPECT_EQ(ids, (std::vector<std::string>{"klein", "gross", "jaehrlich", "ganztags", "neun", "zehn"}));
    // Positions point into the list as passed in, not into the sorted result: 5 is "klein", 4 is
    // "gross", 7 is "jaehrlich".
    EXPECT_EQ(AufgabenBand::positionen(liste, montag, AufgabenBand::heute), (std::vector<std::size_t>{5, 4, 7, 3, 2, 1}));
    for (AufgabenBand b : AufgabenBand::allCases())
        EXPECT_EQ(AufgabenBand::zaehlen(liste, montag, b), AufgabenBand::positionen(liste, montag, b).size()) << b.rawValue();
    EXPECT_TRUE(AufgabenSortierung::vorher(liste[7], liste[3], montag));

    // Sorts in place, so the indexes used above no longer name the same tasks from here on.
    // Nothing is filtered: the done task stays and leads with 1 April.
    AufgabenSortierung::sortieren(liste, montag);
    ids.clear();
    for (const Aufgabe& x : liste) ids.push_back(x.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"erledigt", "klein", "gross", "jaehrlich", "ganztags", "neun", "zehn", "ohne"}));

    // Times compare as minutes: a one-digit hour comes before "10:00", two spellings of one time
    // fall through to the title, and a text that is no time goes after every time.
    std::vector<Aufgabe> zeiten = {a("zehn", montag, "10:00", "a"), a("kaputt", montag, "spaet", "a"),
                                   a("neunB", montag, "09:30", "b"), a("neunA", montag, "9:30", "a"),
                                   a("frueh", montag, "0:05", "z"), a("ganztags", montag, "", "z")};
    // Expected in minutes: 0:05 is 5, both spellings of 9:30 are 570 and 10:00 is 600. As text,
    // "10:00" would come before "9:30". The task without a time goes ahead of them all.
    AufgabenSortierung::sortieren(zeiten, montag);
    ids.clear();
    for (const Aufgabe& x : zeiten) ids.push_back(x.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"ganztags", "frueh", "neunA", "neunB", "zehn", "kaputt"}));
    // After sorting, index 3 is "neunB" and index 4 is "zehn", so this checks that the single
    // comparison agrees with the sorted order.
    EXPECT_TRUE(AufgabenSortierung::vorher(zeiten[3], zeiten[4], montag));
}
