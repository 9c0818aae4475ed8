#include <gtest/gtest.h>

#include "core/budget/BudgetKategorie.h"

TEST(BudgetKategorie, RohwerteUndGruppen) {
    for (BudgetKategorie k : BudgetKategorie::allCases()) EXPECT_EQ(BudgetKategorie::init(k.titel()), k);
    for (BudgetGruppe g : BudgetGruppe::allCases()) EXPECT_EQ(BudgetGruppe::init(g.rawValue()), g);
    EXPECT_EQ(BudgetKategorie::init("wohnen"), std::nullopt);
    EXPECT_EQ(BudgetGruppe::init("Notwendig"), std::nullopt);
    EXPECT_EQ(BudgetKategorie(BudgetKategorie::sparen).gruppe(), BudgetGruppe::savings);
    EXPECT_EQ(BudgetKategorie(BudgetKategorie::kleidung).gruppe(), BudgetGruppe::wants);
    EXPECT_EQ(BudgetKategorie(BudgetKategorie::sonstiges).gruppe(), BudgetGruppe::needs);
    EXPECT_EQ(BudgetGruppe(BudgetGruppe::wants).titel(), "W\u00fcnsche");
}
