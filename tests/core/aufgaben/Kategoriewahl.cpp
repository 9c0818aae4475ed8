#include <gtest/gtest.h>

#include "core/aufgaben/Aufgabe.h"
#include "core/aufgaben/Kategoriewahl.h"

using Kategoriewahl::Pfad;

TEST(Kategoriewahl, PfadAusText) {
    const std::vector<std::pair<std::string, Pfad>> faelle = {
        {">Haus>>Keller/", {"Haus", "Keller"}},
        {" Haus › Keller\t/ Regal ", {"Haus", "Keller", "Regal"}},
        {" > / › ", {}},
        {"", {}},
        {"Haus\n> Keller", {"Haus\n", "Keller"}},  // line breaks are not trimmed
        {"A>B>C>D>E", {"A", "B", "C", "D", "E"}},  // cutting to four is the caller's step
    };
    for (const auto& [text, pfad] : faelle) EXPECT_EQ(Kategoriewahl::pfadAusText(text), pfad) << text;
}

TEST(Kategoriewahl, SchreibweiseUndNeu) {
    const std::vector<Pfad> bekannt = {{"Büro"}, {"Haus"}, {"Haus", "Keller"}, {"Garten", "Keller"}};
    EXPECT_EQ(Kategoriewahl::schreibweiseAufloesen({"haus", "keller"}, bekannt), (Pfad{"Haus", "Keller"}));
    EXPECT_EQ(Kategoriewahl::schreibweiseAufloesen({"buro", "neu"}, bekannt), (Pfad{"Büro", "neu"}));
    // The level below must follow the resolved parent: "keller" under "auto" stays.
    EXPECT_EQ(Kategoriewahl::schreibweiseAufloesen({"auto", "keller"}, bekannt), (Pfad{"auto", "keller"}));
    EXPECT_TRUE(Kategoriewahl::schreibweiseAufloesen({}, bekannt).empty());

    EXPECT_FALSE(Kategoriewahl::istNeu({"Haus", "Keller"}, bekannt));
    EXPECT_TRUE(Kategoriewahl::istNeu({"Haus", "Dach"}, bekannt));
    EXPECT_FALSE(Kategoriewahl::istNeu({}, bekannt));
}

TEST(Kategoriewahl, TextUndZuletzt) {
    EXPECT_EQ(Kategoriewahl::text({"Haus", "Keller"}), "Haus \u203A Keller");
    EXPECT_EQ(Kategoriewahl::text({}), "");
    auto mit = [](Pfad p) { return Aufgabe{.kategorien = std::move(p)}; };
    const std::vector<Aufgabe> aufgaben = {mit({"Haus"}), mit({"Garten"}), mit({}), mit({"Haus"}), mit({"Auto"})};
    EXPECT_EQ(Kategoriewahl::zuletztVerwendet(aufgaben, 6), (std::vector<Pfad>{{"Auto"}, {"Haus"}, {"Garten"}}));
    EXPECT_EQ(Kategoriewahl::zuletztVerwendet(aufgaben, 2), (std::vector<Pfad>{{"Auto"}, {"Haus"}}));
    // A decomposed name from the phone is the same category.
    EXPECT_FALSE(Kategoriewahl::istNeu({"Bu\xCC\x88ro"}, {{"B\xC3\xBCro"}}));
    EXPECT_EQ(Kategoriewahl::zuletztVerwendet({mit({"B\xC3\xBCro"}), mit({"Bu\xCC\x88ro"})}, 6).size(), 1u);
}

TEST(Kategoriewahl, Vorschlaege) {
    using V = Kategoriewahl::Vorschlag;
    const std::vector<Pfad> bekannt = {{"Arbeit"}, {"Arbeit", "Kunden"}, {"Familie"}};
    struct Fall {
        const char* text;
        std::vector<V> erwartet;
    } faelle[] = {
        {"kun", {{{"Arbeit", "Kunden"}, false}, {{"kun"}, true}}},
        {"arbeit", {{{"Arbeit"}, false}, {{"Arbeit", "Kunden"}, false}}},
        {"arbeit/k", {{{"Arbeit", "Kunden"}, false}, {{"Arbeit", "k"}, true}}},
        {"ARBEIT / Neu", {{{"Arbeit", "Neu"}, true}}},
        // Five levels: no new path; "Arbeit" does not contain "e".
        {"a>b>c>d>e", {}},
        {"Arbeit/", {{{"Arbeit"}, false}, {{"Arbeit", "Kunden"}, false}}},
    };
    for (const auto& f : faelle) EXPECT_EQ(Kategoriewahl::vorschlaege(f.text, bekannt, {}, 8), f.erwartet) << f.text;

    // Blank text: the defaults unchanged, cut to the limit.
    const std::vector<Pfad> standard = {{"X"}, {"Y"}, {"X"}};
    EXPECT_EQ(Kategoriewahl::vorschlaege(" / ", bekannt, standard, 2),
              (std::vector<V>{{{"X"}, false}, {{"Y"}, false}}));

    // "haus > kel": the known path first, then the typed one as new.
    const std::vector<Pfad> haus = {{"Haus"}, {"Haus", "Keller"}, {"Haus", "Dach"}, {"Garten"}};
    EXPECT_EQ(Kategoriewahl::vorschlaege("haus > kel", haus, {}, 8),
              (std::vector<V>{{{"Haus", "Keller"}, false}, {{"Haus", "kel"}, true}}));

    // Same class: recent paths first, then fewer levels, then the known order.
    const std::vector<Pfad> viele = {{"Ab", "X", "Y"}, {"Ab", "X"}, {"Ab"}, {"Ac"}};
    auto pfade = [](const std::vector<V>& v) {
        std::vector<Pfad> p;
        for (const auto& x : v) p.push_back(x.pfad);
        return p;
    };
    EXPECT_EQ(pfade(Kategoriewahl::vorschlaege("a", viele, {{"Ac"}}, 8)),
              (std::vector<Pfad>{{"Ac"}, {"Ab"}, {"Ab", "X"}, {"Ab", "X", "Y"}, {"a"}}));

    // Eight matches and a new path: seven matches and the new one.
    std::vector<Pfad> acht;
    for (int i = 0; i < 9; ++i) acht.push_back({"Kiste" + std::to_string(i)});
    const auto v = Kategoriewahl::vorschlaege("kist", acht, {}, 8);
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v[6].pfad, Pfad{"Kiste6"});
    EXPECT_EQ(v[7], (V{{"kist"}, true}));
}
