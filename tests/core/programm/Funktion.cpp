#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/aufgaben/AufgabenBand.h"
#include "core/programm/Funktion.h"

TEST(Funktion, SchluesselUndAngaben) {
    const auto& alle = Funktion::allCases();
    ASSERT_EQ(alle.size(), 25u);
    EXPECT_EQ(alle.front().rawValue(), "ausgaben");
    EXPECT_EQ(alle.back().rawValue(), "kontenUebersicht");
    std::set<std::string_view> schluessel;
    for (Funktion f : alle) {
        schluessel.insert(f.rawValue());
        auto wieder = Funktion::init(f.rawValue());
        ASSERT_TRUE(wieder) << f.rawValue();
        EXPECT_EQ(*wieder, f);
        EXPECT_FALSE(f.titel().empty());
        EXPECT_FALSE(f.symbol().empty());
    }
    EXPECT_EQ(schluessel.size(), 25u);

    // Areas without a table of their own.
    const std::set<std::string_view> ohneTabelle{"passwoerter", "kalender", "urlaub", "budget",
                                                 "nebenkostenAuswertung", "ausgabenPlan", "vermoegen", "projekte",
                                                 "fixeAusgabenZuordnen", "einstellungenBereich", "kontenUebersicht"};
    for (Funktion f : alle) EXPECT_EQ(!f.tabelle().has_value(), ohneTabelle.count(f.rawValue()) == 1) << f.rawValue();

    EXPECT_EQ(Funktion(Funktion::fixeAusgaben).tabelle(), Funktion(Funktion::fixeAusgabenArten).tabelle());
    EXPECT_EQ(*Funktion(Funktion::fixeAusgaben).tabelle(), "FixeAusgabenArten");
    EXPECT_EQ(*Funktion(Funktion::essensVorschlaege).tabelle(), "EssensVorschläge");
    EXPECT_EQ(Funktion(Funktion::nebenkostenAuswertung).titel(), "Nebenkosten");
    EXPECT_EQ(Funktion(Funktion::kontenUebersicht).titel(), "Übersicht");
    EXPECT_EQ(Funktion(Funktion::passwoerter).symbol(), "key.horizontal");

    for (const char* falsch : {"", "Aufgaben", "aufgaben ", " aufgaben", "ausgaben\n", "unbekannt"})
        EXPECT_FALSE(Funktion::init(falsch)) << falsch;
}

TEST(Funktion, Aufgabenbaender) {
    const char* schluessel[] = {"heute", "woche", "tage30", "wichtig", "projekte", "andere"};
    ASSERT_EQ(AufgabenBand::allCases().size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(AufgabenBand::allCases()[i].rawValue(), schluessel[i]);
        EXPECT_EQ(AufgabenBand::init(schluessel[i]), AufgabenBand::allCases()[i]);
    }
    EXPECT_EQ(AufgabenBand(AufgabenBand::tage30).titel(), "Nächste 30 Tage");
    EXPECT_EQ(AufgabenBand(AufgabenBand::andere).titel(), "Ohne Kategorie");
    EXPECT_EQ(AufgabenBand::terminBaender().back(), AufgabenBand::wichtig);
    EXPECT_FALSE(AufgabenBand::init("Heute"));
    EXPECT_FALSE(AufgabenBand::init(""));
}
