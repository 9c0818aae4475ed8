/*
 * Checks the functions of Projekte that keep category paths as a flat list in tree order: parents
 * before children, siblings by first appearance, at most four levels. Each test passes a path
 * list, often with tasks, and compares the full result, because an edit must rewrite the paths and
 * the tasks filed under them together. Several inputs are out of tree order on purpose: an
 * accepted edit returns them sorted into a tree, while a refused one returns them untouched, so
 * the two can be told apart. The later tests cover sibling order and the indented text form.
 */
#include <gtest/gtest.h>

#include "core/aufgaben/Projekte.h"

using Projekte::Pfad;
using Projekte::Pfade;

namespace {

// Sets just the id, the path and the done flag; the other fields keep their defaults, so whole
// tasks can be compared without noise.
Aufgabe in(std::string id, Pfad kategorien, bool erledigt = false) {
    return Aufgabe{.id = std::move(id), .kategorien = std::move(kategorien), .erledigt = erledigt};
}

// Keeps the order and number of the tasks, so comparing its result also shows a lost or reordered
// task, though not a change to another field.
std::vector<Pfad> kategorien(const std::vector<Aufgabe>& aufgaben) {
    std::vector<Pfad> k;
    for (const Aufgabe& a : aufgaben) k.push_back(a.kategorien);
    return k;
}

}  // namespace

// Missing ancestors are filled in, and a parent takes its place from the first path that mentions
// it. B, A/X, B/Y, A therefore becomes B, B/Y, A, A/X: B/Y moves up to its parent, and A is
// created before A/X although it is listed last. Two spellings of one umlaut merge under the first
// spelling, while a difference in case keeps two entries.
TEST(Projekte, BaumOrdnung) {
    struct Fall {
        const char* name;
        Pfade pfade;
        Pfade erwartet;
    } faelle[] = {
        {"Vorfahren zuerst", {{"A", "B", "C"}, {"D"}}, {{"A"}, {"A", "B"}, {"A", "B", "C"}, {"D"}}},
        {"Geschwister in erster Reihenfolge", {{"B"}, {"A", "X"}, {"B", "Y"}, {"A"}},
         {{"B"}, {"B", "Y"}, {"A"}, {"A", "X"}}},
        {"höchstens vier Ebenen", {{"1", "2", "3", "4", "5"}}, {{"1"}, {"1", "2"}, {"1", "2", "3"}, {"1", "2", "3", "4"}}},
        {"leere Pfade fallen weg", {{}, {"A"}, {}}, {{"A"}}},
        {"zerlegte Schreibweise ist derselbe Name", {{"B\u00fcro"}, {"Bu\u0308ro", "X"}}, {{"B\u00fcro"}, {"B\u00fcro", "X"}}},
        {"Groß- und Kleinschreibung zählt", {{"Haus"}, {"haus"}}, {{"Haus"}, {"haus"}}},
    };
    for (const auto& f : faelle) EXPECT_EQ(Projekte::baumPfade(f.pfade), f.erwartet) << f.name;

    // The second task is done and five levels deep. Its path still has to appear in the list, cut
    // after the fourth level.
    const std::vector<Aufgabe> aufgaben = {in("a", {"Arbeit", "Intern"}), in("b", {"X", "1", "2", "3", "4"}, true)};
    // The stored paths set the order and those of the tasks follow. Arbeit/Intern comes only from
    // a task, yet lands behind Arbeit/Kunden because its parent already exists; X is new and goes
    // to the end.
    EXPECT_EQ(Projekte::allePfade({{"Familie"}, {"Arbeit", "Kunden"}}, aufgaben),
              (Pfade{{"Familie"}, {"Arbeit"}, {"Arbeit", "Kunden"}, {"Arbeit", "Intern"}, {"X"}, {"X", "1"},
                     {"X", "1", "2"}, {"X", "1", "2", "3"}}));
}

// A node counts the open tasks at its own path and below. Haus gets 2 from tasks 1 and 2, since
// task 3 is done. Hausbau adds nothing to Haus because paths are compared name by name, not as
// string prefixes. Task 5 has no category and is counted nowhere.
TEST(Projekte, KategorieKnotenMitAnzahl) {
    const std::vector<Aufgabe> aufgaben = {
        in("1", {"Haus", "Garten"}), in("2", {"Haus"}),           in("3", {"Haus", "Garten"}, true),
        in("4", {"Hausbau"}),        in("5", {}),                 in("6", {"A", "B", "C", "D", "E"}),
        in("7", {"Bu\u0308ro"}),
    };
    // Task 7 spells its category with a separate combining mark and must still be counted in the
    // stored node. Keller precedes Garten because stored paths come before those found in tasks.
    auto knoten = Projekte::kategorieKnoten({{"B\u00fcro"}, {"Leer", "Kind"}, {"Haus", "Keller"}}, aufgaben);
    // Takes the count before the children, unlike the struct itself, so that leaves can omit the
    // last argument.
    auto k = [](Pfad p, std::int64_t n, std::vector<KategorieKnoten> kinder = {}) {
        return KategorieKnoten{std::move(p), std::move(kinder), n};
    };
    // The five-level path of task 6 ends in a node at level four, which still counts the task;
    // there is no node for E.
    std::vector<KategorieKnoten> erwartet = {
        k({"B\u00fcro"}, 1),
        k({"Leer"}, 0, {k({"Leer", "Kind"}, 0)}),
        k({"Haus"}, 2, {k({"Haus", "Keller"}, 0), k({"Haus", "Garten"}, 1)}),
        k({"Hausbau"}, 1),
        k({"A"}, 1, {k({"A", "B"}, 1, {k({"A", "B", "C"}, 1, {k({"A", "B", "C", "D"}, 1)})})}),
    };
    EXPECT_EQ(knoten, erwartet);
    // The same counts as counting node by node.
    std::vector<const KategorieKnoten*> offen;
    // The stack holds pointers into knoten, so the tree must not be changed during the walk.
    for (const auto& n : knoten) offen.push_back(&n);
    while (!offen.empty()) {
        const KategorieKnoten* n = offen.back();
        offen.pop_back();
        EXPECT_EQ(n->anzahl, KategorieKnoten::anzahlOffen(aufgaben, n->pfad)) << n->id();
        for (const auto& kind : n->kinder) offen.push_back(&kind);
    }
}

// The name is trimmed and becomes the last child of the given parent. A refused call returns the
// list exactly as given, with Arbeit still at the end, instead of sorting it.
TEST(Projekte, Hinzufuegen) {
    const Pfade nichtGeordnet = {{"Arbeit", "Kunden"}, {"Familie"}, {"Arbeit"}};
    EXPECT_EQ(Projekte::hinzufuegen("  Neu ", {"Arbeit"}, nichtGeordnet),
              (Pfade{{"Arbeit"}, {"Arbeit", "Kunden"}, {"Arbeit", "Neu"}, {"Familie"}}));
    // A parent that does not exist is created along with its own ancestors, behind the existing
    // top-level entries.
    EXPECT_EQ(Projekte::hinzufuegen("Neu", {"X", "Y"}, nichtGeordnet),
              (Pfade{{"Arbeit"}, {"Arbeit", "Kunden"}, {"Familie"}, {"X"}, {"X", "Y"}, {"X", "Y", "Neu"}}));
    EXPECT_EQ(Projekte::hinzufuegen("Neu", {}, nichtGeordnet),
              (Pfade{{"Arbeit"}, {"Arbeit", "Kunden"}, {"Familie"}, {"Neu"}}));
    EXPECT_EQ(Projekte::hinzufuegen(" \t", {"Arbeit"}, nichtGeordnet), nichtGeordnet);
    // The parent already uses all four levels, so a child would be the fifth.
    EXPECT_EQ(Projekte::hinzufuegen("Neu", {"1", "2", "3", "4"}, nichtGeordnet), nichtGeordnet);
}

// The new name replaces one element in each path at or below the renamed one, in the list and in
// the tasks. Arbeitszeit shares only its first letters with Arbeit and stays as it is.
TEST(Projekte, Umbenennen) {
    const Pfade pfade = {{"Arbeit"}, {"Arbeit", "Kunden"}, {"Familie"}, {"Familie", "Urlaub"}};
    const std::vector<Aufgabe> aufgaben = {in("1", {"Arbeit", "Kunden"}), in("2", {"Arbeitszeit"}), in("3", {})};

    auto [neu, geaendert] = Projekte::umbenennen({"Arbeit"}, " Beruf ", pfade, aufgaben);
    EXPECT_EQ(neu, (Pfade{{"Beruf"}, {"Beruf", "Kunden"}, {"Familie"}, {"Familie", "Urlaub"}}));
    EXPECT_EQ(kategorien(geaendert), (std::vector<Pfad>{{"Beruf", "Kunden"}, {"Arbeitszeit"}, {}}));

    // A sibling of the new name merges, at the place of the first of the two.
    auto [vereint, _] = Projekte::umbenennen({"Familie"}, "Arbeit", pfade, aufgaben);
    // Familie's child joins behind the child that Arbeit already had, and the doubled parent
    // appears once.
    EXPECT_EQ(vereint, (Pfade{{"Arbeit"}, {"Arbeit", "Kunden"}, {"Arbeit", "Urlaub"}}));

    // A blank name and an empty path are both refused, leaving paths and tasks equal to the input.
    for (auto [pfad, name] : {std::pair<Pfad, const char*>{{"Arbeit"}, "  "}, {{}, "Neu"}}) {
        auto [p, a] = Projekte::umbenennen(pfad, name, pfade, aufgaben);
        EXPECT_EQ(p, pfade);
        EXPECT_EQ(a, aufgaben);
    }

    // Paths and tasks beyond four levels are dropped and cut.
    auto [tief, tiefAufgaben] = Projekte::umbenennen({"A", "B"}, "C", {{"A", "B", "X", "Y", "Z"}, {"A"}},
                                                     {in("1", {"A", "B", "X", "Y", "Z"})});
    // The path that is too deep goes as a whole and does not leave A/C behind, although the task
    // below ends up at A/C/X/Y.
    EXPECT_EQ(tief, (Pfade{{"A"}}));
    EXPECT_EQ(kategorien(tiefAufgaben), (std::vector<Pfad>{{"A", "C", "X", "Y"}}));
}

// The target is the new parent, not the new full path, and an empty target means the top level. A
// refused move gives an empty result, so it must be checked before use.
TEST(Projekte, Verschieben) {
    const Pfade pfade = {{"Arbeit"}, {"Arbeit", "Kunden"}, {"Arbeit", "Kunden", "A"}, {"Familie"},
                         {"Tief", "1", "2"}};
    const std::vector<Aufgabe> aufgaben;
    // The depth check covers the whole subtree. Kunden under Tief/1/2 would itself fit at level
    // four, but its child A would be at level five.
    struct Abgelehnt {
        const char* name;
        Pfad pfad, ziel;
    } abgelehnt[] = {
        {"leerer Pfad", {}, {"Familie"}},
        {"unter sich selbst", {"Arbeit"}, {"Arbeit"}},
        {"unter das eigene Kind", {"Arbeit"}, {"Arbeit", "Kunden"}},
        {"zum jetzigen Elternteil", {"Arbeit", "Kunden"}, {"Arbeit"}},
        {"an die Wurzel, wo es schon liegt", {"Familie"}, {}},
        {"zu tief", {"Arbeit", "Kunden"}, {"Tief", "1", "2"}},
    };
    for (const auto& f : abgelehnt) EXPECT_FALSE(Projekte::verschieben(f.pfad, f.ziel, pfade, aufgaben)) << f.name;

    // One level higher the same subtree just fits, with A at level four. Moved paths keep their
    // place in the list before it is sorted into a tree, which puts Kunden ahead of 2 and pulls
    // Tief ahead of Familie.
    auto flach = Projekte::verschieben({"Arbeit", "Kunden"}, {"Tief", "1"}, pfade, aufgaben);
    ASSERT_TRUE(flach);
    EXPECT_EQ(flach->first, (Pfade{{"Arbeit"}, {"Tief"}, {"Tief", "1"}, {"Tief", "1", "Kunden"},
                                   {"Tief", "1", "Kunden", "A"}, {"Tief", "1", "2"}, {"Familie"}}));

    auto r = Projekte::verschieben({"Kunden"}, {"Arbeit"}, {{"Kunden"}, {"Arbeit"}, {"Arbeit", "X"}},
                                   {in("1", {"Kunden", "K"}), in("2", {"Kundendienst"})});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->first, (Pfade{{"Arbeit"}, {"Arbeit", "Kunden"}, {"Arbeit", "X"}}));
    EXPECT_EQ(kategorien(r->second), (std::vector<Pfad>{{"Arbeit", "Kunden", "K"}, {"Kundendienst"}}));

    // The task follows from Arbeit/Kunden/A to Kunden/A, and Kunden keeps its place between Arbeit
    // and Familie.
    auto nachOben = Projekte::verschieben({"Arbeit", "Kunden"}, {}, pfade, {in("1", {"Arbeit", "Kunden", "A"})});
    ASSERT_TRUE(nachOben);
    EXPECT_EQ(nachOben->first,
              (Pfade{{"Arbeit"}, {"Kunden"}, {"Kunden", "A"}, {"Familie"}, {"Tief"}, {"Tief", "1"}, {"Tief", "1", "2"}}));
    EXPECT_EQ(kategorien(nachOben->second), (std::vector<Pfad>{{"Kunden", "A"}}));
}

// Removing a path takes its descendants too, but no task is lost: each one affected moves to the
// parent of the removed path. Task 2 in Arbeit/Kunden/A thus goes to Arbeit, not to Kunden.
TEST(Projekte, Entfernen) {
    const Pfade pfade = {{"Arbeit"}, {"Arbeit", "Kunden"}, {"Arbeit", "Kunden", "A"}, {"Familie"}};
    const std::vector<Aufgabe> aufgaben = {in("1", {"Arbeit", "Kunden"}), in("2", {"Arbeit", "Kunden", "A"}),
                                           in("3", {"Arbeit"}), in("4", {"Familie"})};
    auto [ohneKunden, a1] = Projekte::entfernen({"Arbeit", "Kunden"}, pfade, aufgaben);
    EXPECT_EQ(ohneKunden, (Pfade{{"Arbeit"}, {"Familie"}}));
    EXPECT_EQ(kategorien(a1), (std::vector<Pfad>{{"Arbeit"}, {"Arbeit"}, {"Arbeit"}, {"Familie"}}));

    // A top-level path has no parent, so its tasks end up without a category.
    auto [ohneArbeit, a2] = Projekte::entfernen({"Arbeit"}, pfade, aufgaben);
    EXPECT_EQ(ohneArbeit, (Pfade{{"Familie"}}));
    EXPECT_EQ(kategorien(a2), (std::vector<Pfad>{{}, {}, {}, {"Familie"}}));

    auto [alles, a3] = Projekte::entfernen({}, pfade, aufgaben);
    EXPECT_EQ(alles, pfade);
    EXPECT_EQ(a3, aufgaben);
}

TEST(Projekte, Reihenfolge) {
    // In tree order this is A, A/1, A/2, A/3, B, so 1, 2 and 3 are siblings although B stands
    // between them here.
    const Pfade nichtGeordnet = {{"A", "1"}, {"B"}, {"A", "2"}, {"A", "3"}, {"A"}};
    struct Fall {
        const char* name;
        Pfad pfad;
        // Counted in siblings, not in list lines. The extreme values matter because A/2 has index
        // 1, and adding INT64_MAX to that would overflow a signed integer.
        std::int64_t versatz;
        Pfade erwartet;
    } faelle[] = {
        {"erstes nach oben", {"A", "1"}, -1, nichtGeordnet},
        {"letztes nach unten", {"A", "3"}, 1, nichtGeordnet},
        {"unbekannt", {"A", "9"}, 1, nichtGeordnet},
        {"Elternteil fehlt", {"X", "1"}, 1, nichtGeordnet},
        {"leer", {}, 1, nichtGeordnet},
        {"riesiger Versatz", {"A", "2"}, INT64_MAX, nichtGeordnet},
        {"winziger Versatz", {"A", "2"}, INT64_MIN, nichtGeordnet},
        {"mitte nach unten", {"A", "2"}, 1, {{"A"}, {"A", "1"}, {"A", "3"}, {"A", "2"}, {"B"}}},
        {"oberste Ebene", {"B"}, -1, {{"B"}, {"A"}, {"A", "1"}, {"A", "2"}, {"A", "3"}}},
    };
    for (const auto& f : faelle) EXPECT_EQ(Projekte::reihenfolgeAendern(f.pfad, f.versatz, nichtGeordnet), f.erwartet) << f.name;
}

// The target is a gap counted before anything is taken out. For positions 1 and 3 with target 1, b
// and d leave a and c, then go back in before the old index 1, giving abdc. Positions outside the
// range are ignored and the target is clamped, so 0 and 9 with target 99 just moves a to the end.
TEST(Projekte, KinderBewegen) {
    const Pfade pfade = {{"P"}, {"P", "a"}, {"P", "b"}, {"P", "c"}, {"P", "d"}};
    auto kinder = [](const Pfade& p) {
        std::string s;
        for (const Pfad& x : p)
            if (x.size() == 2) s += x[1];
        return s;
    };
    struct Fall {
        std::set<std::int64_t> positionen;
        std::int64_t ziel;
        const char* erwartet;
    } faelle[] = {
        {{0}, 4, "bcda"}, {{0}, 2, "bacd"}, {{3}, 0, "dabc"}, {{0, 2}, 4, "bdac"}, {{1, 3}, 1, "abdc"},
        {{0, 9}, 99, "bcda"}, {{-1, 2}, -5, "cabd"}, {{}, 1, "abcd"},
    };
    for (const auto& f : faelle) EXPECT_EQ(kinder(Projekte::kinderBewegen({"P"}, f.positionen, f.ziel, pfade)), f.erwartet) << f.erwartet;
    // An empty parent path addresses the top level; A takes its child along.
    EXPECT_EQ(Projekte::kinderBewegen({}, {1}, 0, {{"A"}, {"B"}, {"A", "x"}}), (Pfade{{"B"}, {"A"}, {"A", "x"}}));
    const Pfade ungeordnet = {{"P", "a"}, {"Q"}, {"P"}};
    EXPECT_EQ(Projekte::kinderBewegen({"X"}, {0}, 1, ungeordnet), ungeordnet);
}

// Each level is indented by two spaces and the last line has no line break. Reading the text back
// gives the same list if that was in tree order.
TEST(Projekte, TextUndZurueck) {
    const Pfade pfade = {{"Arbeit"}, {"Arbeit", "Kunden"}, {"Arbeit", "Kunden", "A"}, {"Familie"}};
    const std::string text = Projekte::text(pfade);
    EXPECT_EQ(text, "Arbeit\n  Kunden\n    A\nFamilie");
    EXPECT_EQ(Projekte::ausText(text), pfade);

    const Pfade tief = {{"1"}, {"1", "2"}, {"1", "2", "3"}, {"1", "2", "3", "4"}, {"Ö l"}, {"Ö l", "x y"}};
    EXPECT_EQ(Projekte::ausText(Projekte::text(tief)), tief);
    EXPECT_EQ(Projekte::text({}), "");

    // Depth comes from comparing indents, so B with one space after A with three is a new
    // top-level entry. Lines below level four are dropped, yet a later line at d's indent still
    // becomes d's sibling. A line with nothing but marks is skipped without changing the parent of
    // the next.
    struct Fall {
        const char* name;
        std::string text;
        Pfade erwartet;
    } faelle[] = {
        {"Aufzählungszeichen und Tab", "- Arbeit\n\tKunden\n  * Intern", {{"Arbeit"}, {"Arbeit", "Kunden"}, {"Arbeit", "Intern"}}},
        {"fünf Ebenen", "a\n  b\n    c\n      d\n        e\n          f\n      g",
         {{"a"}, {"a", "b"}, {"a", "b", "c"}, {"a", "b", "c", "d"}, {"a", "b", "c", "g"}}},
        {"CR LF und Leerzeilen", "A\r\n\r\n\r\n  B\r\n   \r\n", {{"A"}, {"A", "B"}}},
        {"Zeichen vorn fallen weg", "#-*\u2022 Titel\n  \u2022#x", {{"Titel"}, {"Titel", "x"}}},
        {"nur Zeichen", "A\n  - \n  B", {{"A"}, {"A", "B"}}},
        {"gleicher Name verschmilzt", "A\n  x\nB\nA\n  y", {{"A"}, {"A", "x"}, {"A", "y"}, {"B"}}},
        {"nur der relative Einzug zählt", "   A\n B\n      C", {{"A"}, {"B"}, {"B", "C"}}},
    };
    for (const auto& f : faelle) EXPECT_EQ(Projekte::ausText(f.text), f.erwartet) << f.name;
}
