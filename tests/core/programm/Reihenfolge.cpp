/*
 * Exercises the reordering of key lists. A stored order is a comma-separated text: ordnen merges
 * it with the default list, verschieben and verschiebenAuf move one key, bewegen moves a set of
 * indices, and text joins a list back into the stored form.
 */
#include <gtest/gtest.h>

#include "core/programm/Reihenfolge.h"

using Liste = std::vector<std::string>;

TEST(Reihenfolge, Ordnen) {
    const Liste abc = {"a", "b", "c"};
    // Stored keys come first, without repeats, if the default list knows them; the missing ones
    // follow in default order. Keys are neither trimmed nor case-folded: in " a,b" the first key
    // is unknown, so b leads and a is appended.
    struct Fall {
        const char* gespeichert;
        Liste standard;
        Liste erwartet;
    } faelle[] = {
        {"", abc, abc},
        {",", abc, abc},
        {",,,", abc, abc},
        {"x,y", abc, abc},
        {"b,a", abc, {"b", "a", "c"}},
        {"a,a,b", {"a", "b"}, {"a", "b"}},
        {" a,b", {"a", "b"}, {"b", "a"}},
        {"A,b", abc, {"b", "a", "c"}},
        {"budget,alt,ausgaben,budget", {"ausgaben", "journal", "budget", "karten"}, {"budget", "ausgaben", "journal", "karten"}},
        {",c,,a,", abc, {"c", "a", "b"}},
        // A name the phone stored decomposed is the same name, shown as the default spells it.
        {"gru\xCC\x88n,a", {"a", "gr\xC3\xBCn"}, {"gr\xC3\xBCn", "a"}},
        // A key listed twice by default and not stored stays twice.
        {"", {"a", "a"}, {"a", "a"}},
    };
    for (const auto& f : faelle) EXPECT_EQ(Reihenfolge::ordnen(f.gespeichert, f.standard), f.erwartet) << f.gespeichert;
}

TEST(Reihenfolge, Verschieben) {
    const Liste abc = {"a", "b", "c"};
    // A move that would leave the list changes nothing instead of stopping at the end: a by 2
    // gives b,c,a, but c by 1 stays put.
    struct Fall {
        const char* schluessel;
        std::int64_t versatz;
        Liste erwartet;
    } faelle[] = {
        {"a", -1, abc}, {"c", 1, abc}, {"x", 1, abc}, {"b", 0, abc},
        {"a", 2, {"b", "c", "a"}}, {"b", -1, {"b", "a", "c"}}, {"b", 1, {"a", "c", "b"}},
        {"a", INT64_MAX, abc}, {"c", INT64_MIN + 5, abc},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(Reihenfolge::verschieben(f.schluessel, f.versatz, abc), f.erwartet) << f.schluessel << f.versatz;

    EXPECT_EQ(Reihenfolge::verschiebenAuf("c", "a", abc), (Liste{"c", "a", "b"}));
    // The moved key takes the target's old index, so moving down lands behind the target and
    // moving up lands before it.
    EXPECT_EQ(Reihenfolge::verschiebenAuf("a", "c", abc), (Liste{"b", "c", "a"}));
    EXPECT_EQ(Reihenfolge::verschiebenAuf("a", "a", abc), abc);
    EXPECT_EQ(Reihenfolge::verschiebenAuf("a", "x", abc), abc);
    EXPECT_EQ(Reihenfolge::verschieben("gru\xCC\x88n", -1, {"a", "gr\xC3\xBCn"}), (Liste{"gr\xC3\xBCn", "a"}));
    // Both moves act on the first occurrence.
    EXPECT_EQ(Reihenfolge::verschieben("a", 1, {"a", "b", "a"}), (Liste{"b", "a", "a"}));
    EXPECT_EQ(Reihenfolge::text({"a", "b", "c"}), "a,b,c");
    EXPECT_EQ(Reihenfolge::text({}), "");
}

TEST(Reihenfolge, Bewegen) {
    const Liste abcd = {"a", "b", "c", "d"};
    // ziel is a gap in the list before removal: {0, 2} to 4 takes out a and c and puts them behind
    // d, while index 1 to gap 1 or 2 changes nothing. Indices outside the list are ignored; a
    // target outside is clamped, 99 to 4 and -5 to 0.
    struct Fall {
        std::set<std::int64_t> versaetze;
        std::int64_t ziel;
        Liste erwartet;
    } faelle[] = {
        {{0, 2}, 4, {"b", "d", "a", "c"}},
        {{0, 2}, 0, {"a", "c", "b", "d"}},
        {{7, 9}, 1, abcd},
        {{1}, 1, abcd},
        {{1}, 2, abcd},
        {{0}, 2, {"b", "a", "c", "d"}},
        {{3}, 0, {"d", "a", "b", "c"}},
        {{}, 2, abcd},
        {{-1, 0}, 2, {"b", "a", "c", "d"}},
        {{0}, 99, {"b", "c", "d", "a"}},
        {{3}, -5, {"d", "a", "b", "c"}},
    };
    for (const auto& f : faelle) EXPECT_EQ(Reihenfolge::bewegen(abcd, f.versaetze, f.ziel), f.erwartet);
    EXPECT_EQ(Reihenfolge::bewegen(std::vector<int>{1, 2, 3}, {2}, 0), (std::vector<int>{3, 1, 2}));
}
