#include <gtest/gtest.h>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "core/aufgaben/AufgabenBand.h"
#include "core/budget/BudgetKategorie.h"
#include "core/konten/Kontoart.h"
#include "core/programm/Funktion.h"
#include "core/vermoegen/Vermoegen.h"
#include "tests/hilfe/QtUmgebung.h"

// Every symbol the program names has an icon in the installed theme.
TEST(Symbole, JedesSymbolHatEinThemenBild) {
    testhilfe::qtAnwendung();
    Symbole::themaEinrichten();
    std::vector<std::string_view> namen = Symbole::alleSymbole();
    for (Funktion f : Funktion::allCases()) namen.push_back(f.symbol());
    for (AufgabenBand b : AufgabenBand::allCases()) namen.push_back(b.symbol());
    // The budget steps, the asset register and the account groups draw their kinds' symbols.
    for (BudgetKategorie k : BudgetKategorie::allCases()) namen.push_back(k.symbol());
    for (VermoegenArt a : VermoegenArt::allCases()) namen.push_back(a.symbol());
    for (Kontoart a : alleKontoarten) namen.push_back(symbol(a));
    // Toolbar items that otherwise show as bare text.
    for (std::string_view n : {"chart.line.downtrend.xyaxis", "sidebar.right", "arrow.triangle.2.circlepath.circle"})
        namen.push_back(n);
    for (std::string_view n : namen) {
        SCOPED_TRACE(std::string(n));
        const QString thema = Symbole::themenName(n);
        ASSERT_FALSE(thema.isEmpty());
        EXPECT_TRUE(QIcon::hasThemeIcon(thema)) << utf8(thema);
        EXPECT_FALSE(Symbole::icon(n).isNull());
    }
    EXPECT_TRUE(Symbole::themenName("gibt.es.nicht").isEmpty());
}
