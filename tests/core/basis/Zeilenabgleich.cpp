#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/basis/Zeilenabgleich.h"

namespace {

std::vector<const Zeile*> zeiger(const std::vector<Zeile>& zeilen) {
    std::vector<const Zeile*> r;
    for (const Zeile& z : zeilen) r.push_back(&z);
    return r;
}

}  // namespace

// Small stretches: equal rows first, then the edited row on the row it was, then the earliest.
TEST(Zeilenabgleich, KleineStrecken) {
    using P = Zeilenabgleich::Paar;
    struct Fall {
        const char* name;
        std::vector<Zeile> alt, neu;
        std::vector<P> paare;
    };
    const std::vector<Fall> faelle = {
        {"bearbeitet", {{"1", "a"}, {"2", "b"}}, {{"1", "a"}, {"2", "c"}}, {{0, 0}, {1, 1}}},
        {"geloescht und bearbeitet", {{"1", "a"}, {"2", "b"}, {"3", "c"}}, {{"2", "x"}, {"3", "c"}}, {{1, 0}, {2, 1}}},
        {"vorn entfernt, hinten angehaengt", {{"1", "a"}, {"2", "b"}, {"3", "c"}}, {{"2", "b"}, {"3", "c"}, {"4", "d"}},
         {{1, 0}, {2, 1}}},
        {"ganz neu an derselben Stelle", {{"1", "a"}, {"2", "b"}}, {{"1", "a"}, {"9", "z"}}, {{0, 0}, {1, 1}}},
        {"gleiche Zeilen der Reihe nach", {{"x"}, {"x"}}, {{"x"}, {"y"}}, {{0, 0}, {1, 1}}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(Zeilenabgleich::abgleichen(zeiger(f.alt), zeiger(f.neu)).paare, f.paare);
    }
    // A row moved elsewhere keeps its line, also where it would otherwise be written over a
    // similar row.
    const std::vector<Zeile> alt = {{"1"}, {"2"}, {"3"}, {"4"}}, neu = {{"4"}, {"1"}, {"2"}, {"3"}};
    const auto e = Zeilenabgleich::abgleichen(zeiger(alt), zeiger(neu));
    EXPECT_EQ(e.paare, (std::vector<P>{{0, 1}, {1, 2}, {2, 3}}));
    EXPECT_EQ(e.verschoben, (std::vector<P>{{3, 0}}));
    const std::vector<Zeile> alt2 = {{"z", "c"}, {"m", "c", "z"}, {"z"}}, neu2 = {{"m", "c", "z"}, {"z", "c"}};
    const auto e2 = Zeilenabgleich::abgleichen(zeiger(alt2), zeiger(neu2));
    EXPECT_EQ(e2.paare, (std::vector<P>{{1, 0}}));
    EXPECT_EQ(e2.verschoben, (std::vector<P>{{0, 1}}));
}

// A long table with edits, removals and additions all over, too many to weigh row against row:
// every row left alone and every edited row still pairs with the row it was.
TEST(Zeilenabgleich, LangeTabelleMitVielenAenderungen) {
    std::mt19937 zufall(7);
    std::vector<Zeile> alt;
    for (int i = 0; i < 4000; ++i) alt.push_back({"id" + std::to_string(i), "a", std::to_string(zufall() % 50)});
    struct Neu {
        Zeile zeile;
        int von;  // -1: added
    };
    std::vector<Neu> neu;
    int hinzu = 0;
    for (int i = 0; i < 4000; ++i) {
        const auto w = zufall() % 10;
        if (w == 0) continue;  // removed
        if (w == 1) neu.push_back({{"neu" + std::to_string(hinzu++), "b", "0"}, -1});
        Zeile z = alt[static_cast<std::size_t>(i)];
        if (w < 5) z.setzen(1, "geaendert");
        neu.push_back({z, i});
    }
    std::vector<Zeile> neuZeilen;
    for (const Neu& n : neu) neuZeilen.push_back(n.zeile);
    const auto e = Zeilenabgleich::abgleichen(zeiger(alt), zeiger(neuZeilen));
    std::vector<int> gepaart(neu.size(), -1);
    for (const auto& p : e.paare) gepaart[p.neu] = static_cast<int>(p.alt);
    for (std::size_t j = 0; j < neu.size(); ++j) {
        if (neu[j].von >= 0) {
            EXPECT_EQ(gepaart[j], neu[j].von) << j;
        }
    }
}
