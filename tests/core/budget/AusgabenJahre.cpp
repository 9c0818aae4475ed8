/*
 * Checks how a table of bookings becomes expenses per category and year. Each test table goes
 * through AusgabenJahre::ausTabelle, and the result is read back as years, category rows, changes
 * and yearly sums.
 */
#include "core/budget/AusgabenJahre.h"

#include <gtest/gtest.h>

#include "tests/core/budget/BudgetTestHilfe.h"

using namespace budgettest;

namespace {

Tabelle ausgaben(std::vector<Zeile> zeilen, Zeile kopf = {"Date", "Amount", "Category"}) {
    Tabelle t;
    t.kopf = std::move(kopf);
    t.zeilen = std::move(zeilen);
    return t;
}

}  // namespace

TEST(AusgabenJahre, KategorienUndJahre) {
    // Positive, zero and unreadable amounts add nothing, and neither do rows without a readable
    // date. A blank category becomes "Ohne Kategorie", but the row that lacks the cell is left
    // out: 2024 is 25 + 10 + 250 + 5 = 290, not 295.
    const auto a = AusgabenJahre::ausTabelle(ausgaben(
        {
            {"05.03.2024", "-25,00", "Lebensmittel"},
            {"2024-03-05", "-10", "lebensmittel"},
            {"2024-04-01", "25,00", "Lebensmittel"},
            {"2024-04-02", "0", "Lebensmittel"},
            {"2024-04-03", "abc", "Lebensmittel"},
            {"", "-99", "Lebensmittel"},
            {"kein Datum", "-99", "Lebensmittel"},
            {"2023-01-01", "-200", "Auto"},
            {"2024-01-01", "-250", "Auto"},
            {"2023-06-01", "-500", "Urlaub"},
            {"2024-06-01", "-5", " "},
            {"2024-06-01", "-5"},
        },
        {" date", "AMOUNT ", "category"}));
    EXPECT_EQ(a.jahre, (std::vector<std::int64_t>{2023, 2024}));
    std::vector<std::string> reihe;
    for (const auto& z : a.zeilen) reihe.push_back(z.kategorie);
    EXPECT_EQ(reihe, (std::vector<std::string>{"Auto", "Lebensmittel", "lebensmittel", "Ohne Kategorie", "Urlaub"}));
    const auto& autoZeile = a.zeilen[0];
    EXPECT_EQ(autoZeile.betrag(2024), d("250"));
    EXPECT_EQ(autoZeile.differenz(2024), d("50"));
    EXPECT_DOUBLE_EQ(*autoZeile.aenderungProzent(2024), 25.0);
    // With nothing spent in 2023 there is no percentage, while the difference counts from zero.
    EXPECT_EQ(a.zeilen[1].aenderungProzent(2024), std::nullopt);
    EXPECT_EQ(a.zeilen[1].differenz(2024), d("25"));
    EXPECT_EQ(a.jahresSumme(2024), d("290"));
    EXPECT_EQ(a.jahresSumme(2022), Dezimal());

    // Without a category column, or without a table, the result is empty.
    EXPECT_EQ(AusgabenJahre::ausTabelle(ausgaben({{"2024-01-01", "-1"}}, {"Date", "Amount"})), AusgabenJahre{});
    EXPECT_EQ(AusgabenJahre::ausTabelle(std::nullopt), AusgabenJahre{});
}
