/*
 * Pins the fixed data of two closed sets of cases, Funktion and AufgabenBand, so that a changed
 * key, title or order fails here. Both are walked the same way: allCases gives the cases in order,
 * rawValue gives the key, and init turns a key back into its case or yields nothing. The first
 * test compares a full table row by row; the second checks six keys and a few titles.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <set>
#include <string_view>
#include <string>

#include "core/aufgaben/AufgabenBand.h"
#include "core/programm/Funktion.h"

TEST(Funktion, SchluesselUndAngaben) {
    struct Zeile {
        std::string_view schluessel, titel, symbol;
        // Empty for a case without a table. Two cases may name the same one: fixeAusgaben and
        // fixeAusgabenArten both expect FixeAusgabenArten, so a table name does not lead back to a
        // single case.
        std::optional<std::string_view> tabelle;
    };
    // Row i is held against allCases()[i], so a new case must be inserted here at the same
    // position. Titles are not unique (Nebenkosten appears twice); the keys tell the cases apart.
    const Zeile erwartet[] = {
        {"ausgaben", "Ausgaben", "eurosign.circle", std::optional<std::string_view>("Ausgaben")},
        {"nebenkosten", "Nebenkosten", "bolt", std::optional<std::string_view>("Nebenkosten")},
        {"gewohnheiten", "Gewohnheiten", "repeat", std::optional<std::string_view>("Gewohnheiten")},
        {"journal", "Journal", "book", std::optional<std::string_view>("Journal")},
        {"aufgaben", "Aufgaben", "checklist", std::optional<std::string_view>("Aufgaben")},
        {"karten", "Karten", "creditcard", std::optional<std::string_view>("Karten")},
        {"passwoerter", "Passwörter", "key.horizontal", std::nullopt},
        {"kalender", "Kalender", "calendar", std::nullopt},
        {"urlaub", "Urlaub", "airplane", std::nullopt},
        {"einnahmen", "Einnahmen", "arrow.down.circle", std::optional<std::string_view>("Einnahmen")},
        {"budget", "Budget", "chart.pie", std::nullopt},
        {"nebenkostenAuswertung", "Nebenkosten", "bolt", std::nullopt},
        {"fixeAusgaben", "Fixe Ausgaben", "calendar.badge.clock", std::optional<std::string_view>("FixeAusgabenArten")},
        {"ausgabenPlan", "Ausgaben Plan", "list.clipboard", std::nullopt},
        {"vermoegen", "Vermögen", "scalemass", std::nullopt},
        {"essensVorschlaege", "Essen-Vorschläge", "fork.knife", std::optional<std::string_view>("EssensVorschläge")},
        {"ausgabenVorschlaege", "Ausgaben-Vorschläge", "text.badge.plus", std::optional<std::string_view>("AusgabenVorschläge")},
        {"projekte", "Aufgaben: Projekte", "folder.badge.gearshape", std::nullopt},
        {"einnahmenArten", "Einnahmen: Arten", "arrow.down.circle", std::optional<std::string_view>("EinnahmenArten")},
        {"fixeAusgabenZuordnen", "Fixe Ausgaben: Zuordnen", "checklist.checked", std::nullopt},
        {"fixeAusgabenArten", "Fixe Ausgaben: Arten", "tag", std::optional<std::string_view>("FixeAusgabenArten")},
        {"fixeAusgabenWoerter", "Fixe Ausgaben: Wörter", "textformat.abc", std::optional<std::string_view>("FixeAusgabenWoerter")},
        {"budgetPosten", "Budget: Eigene Posten", "square.and.pencil", std::optional<std::string_view>("BudgetPosten")},
        {"einstellungenBereich", "Einstellungen", "gearshape", std::nullopt},
        {"kontenUebersicht", "Übersicht", "building.columns", std::nullopt},
    };
    const auto& alle = Funktion::allCases();
    // A failed ASSERT leaves the test, which keeps the loop below from indexing past the end of
    // erwartet.
    ASSERT_EQ(alle.size(), std::size(erwartet));
    for (std::size_t i = 0; i < alle.size(); ++i) {
        const Funktion f = alle[i];
        const Zeile& z = erwartet[i];
        EXPECT_EQ(f.rawValue(), z.schluessel) << i;
        EXPECT_EQ(f.titel(), z.titel) << z.schluessel;
        EXPECT_EQ(f.symbol(), z.symbol) << z.schluessel;
        EXPECT_EQ(f.tabelle(), z.tabelle) << z.schluessel;
        // Round trip through the key. The ASSERT must come before the dereference, since an
        // unknown key gives an empty result.
        auto wieder = Funktion::init(z.schluessel);
        ASSERT_TRUE(wieder) << z.schluessel;
        EXPECT_EQ(*wieder, f);
    }

    // Lookup is exact: a capital letter, a blank at either end or a trailing newline already makes
    // a key unknown.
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
    // wichtig closes terminBaender, although projekte and andere still follow it in allCases.
    EXPECT_EQ(AufgabenBand::terminBaender().back(), AufgabenBand::wichtig);
    EXPECT_FALSE(AufgabenBand::init("Heute"));
    EXPECT_FALSE(AufgabenBand::init(""));
}
