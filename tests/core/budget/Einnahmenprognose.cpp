/*
 * Checks a forecast that scales last year's remaining months by how this year compares so far.
 * Rows of date text, kind and amount become a table, which the forecast first reduces to sums per
 * year and month. The tests then cover a worked case, the inputs that give no forecast, and
 * tolerant parsing.
 */
#include "core/budget/Einnahmenprognose.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/core/budget/BudgetTestHilfe.h"

using namespace budgettest;

namespace {

const std::vector<std::string> monate{"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};

// Months run from 1 to 12, both ends included. The year is written with 10000 added, so 2025 and
// month 1 give "12025 Jan".
void monatlich(std::vector<Zeile>& zeilen, int jahr, int von, int bis, const char* betrag) {
    for (int m = von; m <= bis; ++m)
        zeilen.push_back({std::to_string(jahr + 10000) + " " + monate[m - 1], "Gehalt", betrag});
}

}  // namespace

TEST(Einnahmenprognose, Beispiel) {
    std::vector<Zeile> z;
    monatlich(z, 2025, 1, 12, "900,00 €");
    monatlich(z, 2026, 1, 3, "1.000,00 €");
    const auto p = Einnahmenprognose::berechnen(einnahmenTabelle(z));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->jahr, 2026);
    EXPECT_EQ(p->letzterMonat, 3);
    EXPECT_EQ(p->bisher, d("3000"));
    // January to March: 3000 this year against 3 × 900 last year. The nine open months give 8100 ×
    // 3000 / 2700 = 9000.
    EXPECT_DOUBLE_EQ(p->faktor, 3000.0 / 2700.0);
    EXPECT_NEAR(p->erwartungOffen.alsDouble(), 9000.0, 1e-6);
    EXPECT_NEAR(p->erwartet().alsDouble(), 12000.0, 1e-6);
}

TEST(Einnahmenprognose, KeinePrognose) {
    // December is already booked, so no month is left to forecast.
    std::vector<Zeile> voll;
    monatlich(voll, 2025, 1, 12, "900");
    monatlich(voll, 2026, 1, 12, "1000");
    EXPECT_EQ(Einnahmenprognose::berechnen(einnahmenTabelle(voll)), std::nullopt);

    std::vector<Zeile> nurEinJahr;
    monatlich(nurEinJahr, 2026, 1, 3, "1000");
    EXPECT_EQ(Einnahmenprognose::berechnen(einnahmenTabelle(nurEinJahr)), std::nullopt);

    std::vector<Zeile> spaeterBeginn;
    // Last year has nothing in January to March, so the factor would have no base.
    monatlich(spaeterBeginn, 2025, 7, 12, "900");
    monatlich(spaeterBeginn, 2026, 1, 3, "1000");
    EXPECT_EQ(Einnahmenprognose::berechnen(einnahmenTabelle(spaeterBeginn)), std::nullopt);

    EXPECT_EQ(Einnahmenprognose::berechnen(einnahmenTabelle({})), std::nullopt);
    EXPECT_EQ(Einnahmenprognose::berechnen(einnahmenTabelle({{"12026 Jan", "Gehalt"}, {"Jan 2026", "A", "1"}})),
              std::nullopt);
}

TEST(Einnahmenprognose, MonatsTexteUndUnlesbareBetraege) {
    std::vector<Zeile> z;
    monatlich(z, 2025, 1, 12, "100");
    z.push_back({"2026 Jan", "Gehalt", "100"});
    z.push_back({"12026 Februar", "Gehalt", "100"});
    // The unreadable amount adds nothing to the sum, yet its row still makes March the last month.
    z.push_back({"2026 Mrz", "Gehalt", "kaputt"});
    const auto p = Einnahmenprognose::berechnen(einnahmenTabelle(z));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->letzterMonat, 3);
    EXPECT_EQ(p->bisher, d("200"));
    const auto s = Einnahmenprognose::monatsSummen(einnahmenTabelle({{"2026 März", "A", "1"}, {"12026 Mär", "B", "2,5"}, {"2026 mrz", "C", "3"}}));
    EXPECT_EQ(s.at(2026).at(3), d("6.5"));
    // A range whose start lies after its end sums to zero.
    EXPECT_EQ(Einnahmenprognose::summe(s.at(2026), 4, 3), Dezimal());
    EXPECT_EQ(Einnahmenprognose::summe(s.at(2026), 1, 12), d("6.5"));
}
