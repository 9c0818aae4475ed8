/*
 * Checks how a budget is read from the phone application's JSON and what is then computed from its
 * bookings and plan. One JSON text with deliberately odd entries feeds the reading and the monthly
 * sums, while the tests of the remaining allowance fill the bookings directly. Amounts are whole
 * numbers, negative for spending, and dates are compared as ISO text.
 */
#include "core/budget/MeinBudget.h"

#include <gtest/gtest.h>

namespace {

// A hand-written "Tiloma.json" as the phone application keeps it.
const char* datei = R"({
  "aufgaben": [1, 2],
  "budget": {
    "cats": {"out": [{"emoji": "🛒", "name": "Essen"}, {"name": "Auto"}], "in": [{"emoji": "💶"}]},
    "tx": [
      {"id": "a", "date": "2026-02-10", "amount": 5000, "title": "Gehalt", "cat": 0},
      {"id": "b", "date": "2026-02-11", "amount": -1200, "title": "Essen"},
      {"id": "c", "date": "2026-03-02", "amount": "15", "title": "Text statt Zahl"},
      {"id": "d", "title": "ohne Datum", "amount": 10},
      {"date": "2026-03-03", "amount": 1250.7, "title": "Bruch"},
      {"id": "f", "date": "2026-03-03", "amount": -300},
      {"id": "g", "date": "2026-03-08", "amount": 0},
      {"id": "h", "date": "", "amount": -50},
      {"id": "i", "date": "2026-03-08", "amount": 18446744073709551615},
      {"id": "j", "date": "2026-03-09", "amount": 1e30}
    ]
  },
  "budgetPlan": {
    "incomes": [{"id": "p1", "name": "Gehalt", "amount": 300000}],
    "items": [{"name": "Versicherung", "amount": 1000, "every": 3}, {"id": "p3", "amount": 1001, "every": 2},
              {"id": "p4", "amount": 700, "every": 0}]
  }
})";

}  // namespace

TEST(MeinBudget, Lesen) {
    EXPECT_EQ(MeinBudget::ausJSON("[1]"), std::nullopt);
    // The key "budget" is required, whereas a missing plan simply leaves the plan empty.
    EXPECT_EQ(MeinBudget::ausJSON(R"({"budgetPlan": {}})"), std::nullopt);
    EXPECT_EQ(MeinBudget::ausJSON("kein json"), std::nullopt);
    const auto ohnePlan = MeinBudget::ausJSON(R"({"budget": {}})");
    ASSERT_TRUE(ohnePlan);
    EXPECT_TRUE(ohnePlan->plan.istLeer());

    const auto b = MeinBudget::ausJSON(datei);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->ausgabenKategorien, (std::vector<MeinBudget::Kategorie>{{"🛒", "Essen"}, {"", "Auto"}}));
    EXPECT_EQ(b->einnahmenKategorien.size(), 1u);
    std::vector<std::string> titel;
    for (const auto& x : b->buchungen) titel.push_back(x.titel);
    // Text amounts, missing dates and amounts beyond 64 bits are dropped; 1250.7 counts 1250.
    ASSERT_EQ(b->buchungen.size(), 6u) << ::testing::PrintToString(titel);
    EXPECT_EQ(b->buchungen[2].betrag, 1250);
    EXPECT_EQ(b->buchungen[2].id.size(), 36u);
    EXPECT_EQ(b->buchungen[2].kategorie, -1);
    EXPECT_EQ(b->buchungen[0].kategorie, 0);

    EXPECT_EQ(b->plan.einnahmen.size(), 1u);
    ASSERT_EQ(b->plan.ausgaben.size(), 3u);
    // Monthly shares are rounded to the nearest whole number: 1000 ÷ 3 gives 333 and 1001 ÷ 2
    // gives 501. An interval of 0 is read as 1, and the total adds the shares already rounded.
    EXPECT_EQ(b->plan.ausgaben[0].proMonat(), 333);
    EXPECT_EQ(b->plan.ausgaben[1].proMonat(), 501);
    EXPECT_EQ(b->plan.ausgaben[2].alle, 1);
    EXPECT_EQ(b->plan.ausgabenProMonat(), 333 + 501 + 700);
    EXPECT_EQ(b->plan.einnahmenProMonat(), 300000);
}

TEST(MeinBudget, MonateUndSummen) {
    EXPECT_EQ(MeinBudget::monatVerschoben("2026-01", -1), "2025-12");
    EXPECT_EQ(MeinBudget::monatVerschoben("2025-12", 1), "2026-01");
    // Text that is not a year and a month comes back unchanged.
    EXPECT_EQ(MeinBudget::monatVerschoben("2026", 1), "2026");
    EXPECT_EQ(MeinBudget::monatVerschoben("a-b-c", 1), "a-b-c");

    const auto b = *MeinBudget::ausJSON(datei);
    // The empty date is the smallest key; it counts in no month.
    EXPECT_EQ(b.ersterMonat(), "");
    EXPECT_EQ(b.monatsSummen("2026-01"), (MeinBudget::Monat{0, 0, 0}));
    // The fields are carry-over, income and spending. February's 5000 − 1200 gives the carry-over
    // 3800 for March, and 3800 + 1250 − 300 leaves 4750, which passes through months without
    // bookings.
    EXPECT_EQ(b.monatsSummen("2026-02"), (MeinBudget::Monat{0, 5000, 1200}));
    const auto maerz = b.monatsSummen("2026-03");
    EXPECT_EQ(maerz, (MeinBudget::Monat{3800, 1250, 300}));
    EXPECT_EQ(maerz.saldo(), 4750);
    EXPECT_EQ(b.monatsSummen("2026-07").uebertrag, 4750);
    EXPECT_EQ(b.monatsSummen("kaputt"), MeinBudget::Monat{});

    std::vector<std::string> ids;
    // A generated id differs on each run, so it is recognised by its length. The newest day comes
    // first, and on 3 March the later entry of the file precedes the earlier one.
    for (const auto& x : b.buchungenImMonat("2026-03")) ids.push_back(x.id.size() == 36 ? "neu" : x.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"g", "f", "neu"}));
    // The end date is included: 1200 from February plus 300 from 3 March itself. Income is left
    // out.
    EXPECT_EQ(b.ausgegebenZwischen("2026-02-01", "2026-03-03"), 1500);
}

TEST(MeinBudget, RestDesMonats) {
    MeinBudget leer;
    leer.buchungen = {{"x", "2026-02-10", 40000, "Übertrag", -1}};
    const auto erster = leer.restImMonat(2026, 3, 1);
    // The fields are days left including today, weeks left, and the allowances per week and per
    // day. 40000 ÷ 4 gives 10000, and 10000 ÷ 7 is cut to 1428.
    EXPECT_EQ(erster, (MeinBudget::Rest{31, 4, 10000, 1428}));
    const auto spaet = leer.restImMonat(2026, 3, 22);
    // The last week runs from day 22 to the end of the month, so the daily share divides by 10
    // days here, not by 7.
    EXPECT_EQ(spaet.resttage, 10);
    EXPECT_EQ(spaet.restwochen, 1);
    EXPECT_EQ(spaet.proWoche, 40000);
    EXPECT_EQ(spaet.proTag, 4000);

    MeinBudget minus;
    minus.buchungen = {{"x", "2026-02-10", -5, "", -1}};
    const auto r = minus.restImMonat(2026, 3, 15);
    EXPECT_EQ(r.restwochen, 2);
    // Division rounds down for negative amounts too: −5 ÷ 2 gives −3, and −3 ÷ 7 gives −1.
    EXPECT_EQ(r.proWoche, -3);
    EXPECT_EQ(r.proTag, -1);

    MeinBudget monat;
    monat.buchungen = {{"a", "2026-03-01", 2800, "", -1}, {"b", "2026-03-03", -700, "", -1},
                       {"c", "2026-03-09", -100, "", -1}, {"d", "2026-03-10", -20, "", -1},
                       {"e", "2026-03-20", 9999, "", -1}};
    // Week two: (2800 − 700) ÷ 3 = 700; spent this week 120, today 20.
    const auto w = monat.restImMonat(2026, 3, 10);
    // 700 − 120 leaves 580 for the week, and 700 ÷ 7 − 20 leaves 80 for today. The income dated 20
    // March lies ahead and does not count.
    EXPECT_EQ(w, (MeinBudget::Rest{22, 3, 580, 80}));
}
