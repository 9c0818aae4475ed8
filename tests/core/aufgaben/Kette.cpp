/*
 * Exercises the links between tasks, where a task names at most one predecessor by id and may have
 * several followers. The functions take a task list and return a list, and the tests turn the
 * result into short strings such as "B<A", so that links and list order are compared together. New
 * links must not close a ring, yet the walks along the links must also end when the list they are
 * given already contains one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "core/aufgaben/AbhaengigkeitenDatei.h"
#include "core/aufgaben/Kette.h"

namespace {

// The same title for every task leaves sorting by title without effect unless a case passes its
// own.
Aufgabe aufgabe(std::string id, std::optional<std::string> vorgaenger = {}, std::optional<Tag> datum = {},
                std::optional<Tag> bis = {}, std::string titel = "t") {
    // Designated initialisers must follow the order in which the fields of Aufgabe are declared.
    return {.id = std::move(id), .titel = std::move(titel), .datum = datum, .bis = bis, .vorgaenger = std::move(vorgaenger)};
}

// The dated cases stay within one month, so a day number is enough to tell results apart.
Tag maerz(std::int64_t tag) { return Tag{2024, 3, tag}; }

// Order and repeated ids are kept, because the expectations depend on both.
std::vector<std::string> ids(const std::vector<Aufgabe>& liste) {
    std::vector<std::string> aus;
    for (const auto& a : liste) aus.push_back(a.id);
    return aus;
}

// "B<A" for each task that follows another; "B" for one that follows none.
std::vector<std::string> verweise(const std::vector<Aufgabe>& liste) {
    std::vector<std::string> aus;
    for (const auto& a : liste) aus.push_back(a.vorgaenger ? a.id + "<" + *a.vorgaenger : a.id);
    return aus;
}

// A ← B ← C: C follows B, B follows A.
const std::vector<Aufgabe> kette{aufgabe("A"), aufgabe("B", "A"), aufgabe("C", "B")};

}  // namespace

// Followers are gathered level by level. The starting ids count as visited from the outset, which
// keeps them out of the result and ends the walk in a ring.
TEST(Kette, Nachfolger) {
    struct Fall {
        const char* name;
        IdMenge von;
        std::vector<Aufgabe> liste;
        std::vector<std::string> erwartet;
    };
    // Within a level the list order decides, not the order of the parents: from A the first level
    // is B, D, and then E comes before C because it stands earlier in the list, although C belongs
    // to B. A starting id need not be in the list, so followers of a deleted head are still found.
    // When an id occurs twice both tasks are returned, but their follower C appears once.
    const Fall faelle[] = {
        {"Kette", {"A"}, kette, {"B", "C"}},
        {"Mitte", {"B"}, kette, {"C"}},
        {"gegebene nie dabei", {"A", "B"}, kette, {"C"}},
        {"Ende", {"C"}, kette, {}},
        {"unbekannt", {"X"}, kette, {}},
        {"gelöschter Kopf", {"X", "C"}, {aufgabe("C", "X"), aufgabe("B", "X"), aufgabe("D", "B")}, {"B", "D"}},
        {"doppelte Id zählt einmal", {"A"}, {aufgabe("A"), aufgabe("B", "A"), aufgabe("B", "A"), aufgabe("C", "B")},
         {"B", "B", "C"}},
        {"Ring", {"A"}, {aufgabe("A", "B"), aufgabe("B", "A")}, {"B"}},
        {"Ebene für Ebene, in jeder in Listenordnung",
         {"A"},
         {aufgabe("E", "D"), aufgabe("C", "B"), aufgabe("B", "A"), aufgabe("A"), aufgabe("D", "A")},
         {"B", "D", "E", "C"}},
        {"zwei Wurzeln", {"A", "D"}, {aufgabe("E", "D"), aufgabe("A"), aufgabe("B", "A"), aufgabe("D")}, {"E", "B"}},
    };
    for (const auto& f : faelle) EXPECT_EQ(ids(Kette::nachfolger(f.von, f.liste)), f.erwartet) << f.name;
}

// The answer comes from walking up from the wanted predecessor and looking for the task itself.
// For A after C the walk is C, B, A, so the link would close a ring.
TEST(Kette, WuerdeKreisBilden) {
    struct Fall {
        const char* id;
        const char* vorgaenger;
        bool erwartet;
    };
    // X and Y already form a ring. Asking for A after X walks into it without meeting A, so the
    // walk has to stop and answer no.
    const std::vector<Aufgabe> liste{aufgabe("A"), aufgabe("B", "A"), aufgabe("C", "B"), aufgabe("X", "Y"),
                                     aufgabe("Y", "X")};
    const Fall faelle[] = {
        {"A", "A", true},  {"A", "C", true},  {"A", "B", true},  {"C", "A", false},
        {"A", "U", false}, {"A", "X", false}, {"X", "Y", true},  {"B", "C", true},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(Kette::wuerdeKreisBilden(f.id, f.vorgaenger, liste), f.erwartet) << f.id << " nach " << f.vorgaenger;
}

// A task whose predecessor was deleted moves to the nearest one that survives. With B and C gone,
// D climbs over C and B to A and becomes "D<A"; with A and B gone, C finds nobody and becomes a
// head.
TEST(Kette, NachLoeschen) {
    struct Fall {
        IdMenge weg;
        std::vector<std::string> erwartet;
    };
    // F names X, which is not in the list. That link stays as long as X is not among the deleted
    // ids.
    const std::vector<Aufgabe> lang{aufgabe("A"), aufgabe("B", "A"), aufgabe("C", "B"), aufgabe("D", "C"),
                                    aufgabe("E", "B"), aufgabe("F", "X")};
    const Fall faelle[] = {
        {{"B"}, {"A", "C<A", "D<C", "E<A", "F<X"}},
        {{"A"}, {"B", "C<B", "D<C", "E<B", "F<X"}},
        {{"A", "B"}, {"C", "D<C", "E", "F<X"}},
        {{"B", "C"}, {"A", "D<A", "E<A", "F<X"}},
        {{"X"}, {"A", "B<A", "C<B", "D<C", "E<B", "F"}},
        {{}, {"A", "B<A", "C<B", "D<C", "E<B", "F<X"}},
    };
    // The shortened list is built as a caller would pass it. The full list goes along too, because
    // the links of the deleted tasks can be read only there.
    for (const auto& f : faelle) {
        std::vector<Aufgabe> rest;
        for (const auto& a : lang)
            if (!f.weg.contains(a.id)) rest.push_back(a);
        EXPECT_EQ(verweise(Kette::nachLoeschen(rest, f.weg, lang)), f.erwartet) << f.erwartet.front();
    }

    // A ring made only of deleted tasks ends the walk; the link left names a deleted task
    // and so is not written.
    const std::vector<Aufgabe> ring{aufgabe("X", "Y"), aufgabe("Y", "X"), aufgabe("C", "X")};
    const auto rest = Kette::nachLoeschen({ring[2]}, {"X", "Y"}, ring);
    ASSERT_TRUE(rest[0].vorgaenger);
    // Either id is accepted, since it depends on where the walk stops.
    EXPECT_TRUE(*rest[0].vorgaenger == "X" || *rest[0].vorgaenger == "Y");
    EXPECT_EQ(AbhaengigkeitenDatei::schreiben(rest), "ID;Vorgaenger\n");
}

// Takes the chosen tasks out of their chain: they lose their own predecessor, and their followers
// are handed on to the nearest predecessor that was not chosen.
TEST(Kette, Loesen) {
    const std::vector<Aufgabe> liste{aufgabe("A", "Z"), aufgabe("B", "A"), aufgabe("C", "B"), aufgabe("D", "C"),
                                     aufgabe("Z")};
    EXPECT_EQ(verweise(Kette::loesen({"B"}, liste)), (std::vector<std::string>{"A<Z", "B", "C<A", "D<C", "Z"}));
    // D climbs over both chosen tasks, C and B, and lands on A.
    EXPECT_EQ(verweise(Kette::loesen({"B", "C"}, liste)), (std::vector<std::string>{"A<Z", "B", "C", "D<A", "Z"}));
    EXPECT_EQ(verweise(Kette::loesen({"Z", "D"}, liste)), (std::vector<std::string>{"A", "B<A", "C<B", "D", "Z"}));
}

// The chosen tasks are sorted by date, time and title, and each is linked to the one before it.
// Undated tasks come last. The first keeps the predecessor it had.
TEST(Kette, Verbinden) {
    struct Fall {
        const char* name;
        IdMenge auswahl;
        std::vector<Aufgabe> liste;
        std::vector<std::string> erwartet;
    };
    // Times are compared as minutes: 9:30 is 570 and 10:00 is 600, whereas as text "10:00" would
    // come first. "9:30" and "09:30" are therefore equal, and the title decides.
    const Fall faelle[] = {
        {"nach Titel klein geschrieben",
         {"b", "a", "g"},
         {aufgabe("g", {}, {}, {}, "gamma"), aufgabe("b", {}, {}, {}, "beta"), aufgabe("a", {}, {}, {}, "Alpha")},
         {"g<b", "b<a", "a"}},
        {"mit Datum vor ohne",
         {"a", "b"},
         {aufgabe("a", {}, {}, {}, "a"), aufgabe("b", {}, maerz(20), {}, "b")},
         {"a<b", "b"}},
        {"Uhrzeit als Minuten, einstellige Stunde vorn", {"a", "b"},
         {[] { auto a = aufgabe("a", {}, maerz(1)); a.uhrzeit = "10:00"; return a; }(),
          [] { auto b = aufgabe("b", {}, maerz(1)); b.uhrzeit = "9:30"; return b; }()},
         {"a<b", "b"}},
        {"gleiche Uhrzeit in zwei Schreibweisen, dann der Titel", {"a", "b"},
         {[] { auto a = aufgabe("a", {}, maerz(1), {}, "a"); a.uhrzeit = "9:30"; return a; }(),
          [] { auto b = aufgabe("b", {}, maerz(1), {}, "b"); b.uhrzeit = "09:30"; return b; }()},
         {"a", "b<a"}},
        {"erste behält ihren Vorgänger, die anderen verlieren ihn",
         {"a", "b"},
         {aufgabe("a", "X", maerz(1)), aufgabe("b", "Y", maerz(2)), aufgabe("X"), aufgabe("Y")},
         {"a<X", "b<a", "X", "Y"}},
        {"würde einen Ring schließen",
         {"p", "q"},
         {aufgabe("p", "q", maerz(1)), aufgabe("q", {}, maerz(2))},
         {"p<q", "q"}},
        {"über eine ältere Kette",
         {"p", "q", "r"},
         {aufgabe("p", "m", maerz(1)), aufgabe("m", "q"), aufgabe("q", {}, maerz(2)), aufgabe("r", {}, maerz(3))},
         {"p<m", "m<q", "q", "r<q"}},
        {"eine allein", {"a", "x"}, {aufgabe("a", "Z"), aufgabe("b")}, {"a<Z", "b"}},
    };
    // A link that would close a ring is left out and the rest are still made: q cannot follow p
    // because p already leads to q through m, yet r is linked to q. An id that is not in the list
    // does not count, so {"a", "x"} is a single task and keeps its link.
    for (const auto& f : faelle) EXPECT_EQ(verweise(Kette::verbinden(f.auswahl, f.liste)), f.erwartet) << f.name;
}

TEST(Kette, VerbindenSchliesstKeinenRingInJederReihenfolge) {
    // Three links that together would make a ring, made one call at a time in every order:
    // the last of them is refused. Dates put the wanted predecessor first.
    using Verweis = std::pair<std::string, std::string>;  // predecessor, follower
    std::array<Verweis, 3> verweiseListe{Verweis{"A", "B"}, Verweis{"B", "C"}, Verweis{"C", "A"}};
    // next_permutation reaches all six orders only when it starts from the sorted one.
    std::sort(verweiseListe.begin(), verweiseListe.end());
    do {
        std::vector<Aufgabe> liste{aufgabe("A"), aufgabe("B"), aufgabe("C")};
        for (const auto& [vorher, danach] : verweiseListe) {
            for (auto& a : liste) a.datum = a.id == vorher ? maerz(1) : maerz(2);
            // The result feeds the next call, so each link is checked against those made before
            // it.
            liste = Kette::verbinden({vorher, danach}, liste);
        }
        int verweise = 0;
        for (const auto& a : liste) {
            verweise += a.vorgaenger.has_value();
            // Walking up from any task ends at a head.
            std::optional<std::string> oben = a.vorgaenger;
            // An id gives its position by its letter, "A" being 0, which holds as long as
            // verbinden keeps the list order. Three steps are enough to run off the end of a chain
            // of three tasks; in a ring a predecessor would still be set.
            for (int schritt = 0; oben && schritt < 3; ++schritt)
                oben = liste[static_cast<std::size_t>((*oben)[0] - 'A')].vorgaenger;
            EXPECT_FALSE(oben) << a.id;
        }
        // The first two links never close a ring by themselves, so exactly the third is refused.
        EXPECT_EQ(verweise, 2);
        const auto& [vorher, danach] = verweiseListe.back();
        EXPECT_NE(liste[static_cast<std::size_t>(danach[0] - 'A')].vorgaenger, vorher) << vorher << " vor " << danach;
    } while (std::next_permutation(verweiseListe.begin(), verweiseListe.end()));
}

TEST(Kette, VerschiebenMitNachfolgern) {
    // A on 10 March; B two days after A's end; C from 14 to 15 March after B; D undated after C.
    const std::vector<Aufgabe> liste{aufgabe("A", {}, maerz(10)), aufgabe("B", "A", maerz(12)),
                                     aufgabe("C", "B", maerz(14), maerz(15)), aufgabe("D", "C"),
                                     aufgabe("E", {}, maerz(11))};
    // Shows the start day and, where there is one, the end day: "C14-15". An undated task shows
    // its id alone.
    auto tage = [](const std::vector<Aufgabe>& l) {
        std::vector<std::string> aus;
        for (const auto& a : l)
            aus.push_back(a.id + (a.datum ? std::to_string(a.datum->tag) : "") + (a.bis ? "-" + std::to_string(a.bis->tag) : ""));
        return aus;
    };
    using Modus = Kette::Modus;
    struct Fall {
        const char* name;
        IdMenge auswahl;
        std::int64_t n;
        Modus modus;
        std::vector<std::string> erwartet;
    };
    // With nurWennNoetig a follower moves only until it starts the day after its predecessor ends:
    // A on 13 pushes B from 12 to 14, and B pushes C from 14 to 15, its end moving along to 16.
    // Followers are never pulled back, so moving A by -3 leaves them alone. With alleGleichWeit
    // they move by the same number of days in either direction. Tasks before the chosen one,
    // undated ones and E outside the chain stay put.
    const Fall faelle[] = {
        {"nur wenn nötig, +3", {"A"}, 3, Modus::nurWennNoetig, {"A13", "B14", "C15-16", "D", "E11"}},
        {"nur wenn nötig, +1 reicht nicht bis B", {"A"}, 1, Modus::nurWennNoetig, {"A11", "B12", "C14-15", "D", "E11"}},
        {"nur wenn nötig, −3", {"A"}, -3, Modus::nurWennNoetig, {"A7", "B12", "C14-15", "D", "E11"}},
        {"nur wenn nötig, ab B", {"B"}, 3, Modus::nurWennNoetig, {"A10", "B15", "C16-17", "D", "E11"}},
        {"alle gleich weit, −2", {"A"}, -2, Modus::alleGleichWeit, {"A8", "B10", "C12-13", "D", "E11"}},
        {"alle gleich weit, +5", {"B"}, 5, Modus::alleGleichWeit, {"A10", "B17", "C19-20", "D", "E11"}},
        {"nur diesen", {"A"}, 3, Modus::nurDiesen, {"A13", "B12", "C14-15", "D", "E11"}},
        {"null Tage", {"A"}, 0, Modus::nurWennNoetig, {"A10", "B12", "C14-15", "D", "E11"}},
        {"null Tage", {"A"}, 0, Modus::alleGleichWeit, {"A10", "B12", "C14-15", "D", "E11"}},
        {"null Tage", {"A"}, 0, Modus::nurDiesen, {"A10", "B12", "C14-15", "D", "E11"}},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(tage(Kette::verschiebenMitNachfolgern(f.auswahl, f.n, f.modus, liste)), f.erwartet) << f.name;

    // A successor five days after the old end stays where it is.
    std::vector<Aufgabe> weit = liste;
    weit[1].datum = maerz(15);
    // C moves along, since with B on 15 its old start on 14 would lie before its predecessor.
    weit[2].datum = maerz(17);
    weit[2].bis = maerz(18);
    EXPECT_EQ(tage(Kette::verschiebenMitNachfolgern({"A"}, 3, Modus::nurWennNoetig, weit)),
              (std::vector<std::string>{"A13", "B15", "C17-18", "D", "E11"}));
}
