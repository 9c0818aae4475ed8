/*
 * Checks that budget categories and groups convert to and from their texts, and that a category is
 * guessed from a booking's name and kind.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/budget/BudgetKategorie.h"

TEST(BudgetKategorie, RohwerteUndGruppen) {
    for (BudgetKategorie k : BudgetKategorie::allCases()) EXPECT_EQ(BudgetKategorie::init(k.titel()), k);
    for (BudgetGruppe g : BudgetGruppe::allCases()) EXPECT_EQ(BudgetGruppe::init(g.rawValue()), g);
    // Case matters, so a lower-case category title is not found. A group is found by its raw value
    // such as "wants", not by a display title.
    EXPECT_EQ(BudgetKategorie::init("wohnen"), std::nullopt);
    EXPECT_EQ(BudgetGruppe::init("Notwendig"), std::nullopt);
    EXPECT_EQ(BudgetKategorie(BudgetKategorie::sparen).gruppe(), BudgetGruppe::savings);
    EXPECT_EQ(BudgetKategorie(BudgetKategorie::kleidung).gruppe(), BudgetGruppe::wants);
    EXPECT_EQ(BudgetKategorie(BudgetKategorie::sonstiges).gruppe(), BudgetGruppe::needs);
    EXPECT_EQ(BudgetGruppe(BudgetGruppe::wants).titel(), "W\u00fcnsche");
}

TEST(BudgetKategorieRaten, NameVorArt) {
    // The name decides first: Stadtwerke stays nebenkosten although its kind says Versicherungen.
    // The kind counts when the name gives nothing, as for Zahlung with Miete. "Vegas Reise" must
    // not match the "gas" inside Vegas.
    const std::vector<std::tuple<std::string, std::string, BudgetKategorie>> faelle{
        {"Netflix", "", BudgetKategorie::unterhaltung},
        {"ETF", "", BudgetKategorie::sparen},
        {"Hundesteuer", "", BudgetKategorie::steuern},
        {"Tierversicherung", "", BudgetKategorie::versicherungen},
        {"Zahlung", "Miete", BudgetKategorie::wohnen},
        {"XYZ", "", BudgetKategorie::sonstiges},
        {"Gas Abschlag", "", BudgetKategorie::nebenkosten},
        {"Vegas Reise", "", BudgetKategorie::reisen},
        {"Netfix", "Abos und Streaming", BudgetKategorie::unterhaltung},
        {"Sparplan MSCI", "Sparen", BudgetKategorie::sparen},
        {"Café Mitte", "", BudgetKategorie::ausgehen},
        {"Cafe\xCC\x81 Mitte", "", BudgetKategorie::ausgehen},  // decomposed é
        {"Stadtwerke", "Versicherungen", BudgetKategorie::nebenkosten},
    };
    for (const auto& [name, art, kategorie] : faelle)
        EXPECT_EQ(BudgetKategorie::raten(name, art), kategorie) << name << " / " << art;
    // Pins the size of the keyword table, so adding or removing a group means changing these
    // numbers too.
    EXPECT_EQ(BudgetKategorie::stichwoerter().size(), 17u);
    EXPECT_EQ(BudgetKategorie::stichwoerter().front().second.size(), 7u);
}
