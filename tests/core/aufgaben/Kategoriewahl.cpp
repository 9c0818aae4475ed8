#include <gtest/gtest.h>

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
