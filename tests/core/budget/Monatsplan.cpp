/*
 * Checks the plan for one month: which current account it is based on, which rows it holds and
 * what balance it predicts for the month's end. Expected incomes, the household allowance, own
 * budget items and recognised fixed costs are merged into rows whose ids carry a prefix for their
 * source. A row is done when it is booked or its id is ticked, and the open rows are added to the
 * account's balance. The tests fix today as 14 March 2026, so due dates and limits do not depend
 * on the clock.
 */
#include "core/budget/Monatsplan.h"

#include <gtest/gtest.h>

#include "tests/core/budget/BudgetTestHilfe.h"

using namespace budgettest;
using Einnahmenregel::monatsIndex;

namespace {

const Tag heute = tag(2026, 3, 14);
const std::int64_t n = monatsIndex(2026, 3);

// The amount is given as a positive 50, while the plan shows such a cost as −50. Only the rhythm,
// the month of the last booking and the account vary, as these decide whether a row appears.
FixPosten fix(std::string name, Rhythmus r, std::int64_t letzter, std::string konto = "Bank Giro Kim") {
    return {std::move(name), r, d("50"), std::move(konto), letzter, "Versicherungen", true};
}

std::vector<std::string> ids(const Monatsplan& p) {
    std::vector<std::string> r;
    for (const auto& z : p.zeilen) r.push_back(z.id);
    return r;
}

}  // namespace

TEST(MonatsplanHauptgiro, Auswahl) {
    const auto a = konto("Konto_Bank_Giro_A.csv", {{tag(2025, 3, 1), "x", d("-1")}, {tag(2025, 2, 28), "x", d("-1")}});
    const auto b = konto("Konto_Bank_Giro_B.csv", {{tag(2025, 3, 1), "x", d("-1")}, {tag(2027, 1, 1), "x", d("-1")}});
    const auto c = konto("Konto_Bank_Giro_C.csv", {{tag(2025, 3, 1), "x", d("-1")}, {tag(2025, 4, 1), "x", d("-1")}});
    PlanEinstellungen e;
    // Bookings count from 1 March 2025 on, with no upper limit: A has one because 28 February is
    // too early, while B and C have two each, B's including one in 2027. On a tie the account
    // listed first wins, as the swapped order on the next line shows.
    EXPECT_EQ(Monatsplan::hauptgiroKonto({a, b, c}, e, 2026, 3)->dateiname, "Konto_Bank_Giro_B.csv");
    EXPECT_EQ(Monatsplan::hauptgiroKonto({a, c, b}, e, 2026, 3)->dateiname, "Konto_Bank_Giro_C.csv");
    e.hauptgiro = "Konto_Bank_Giro_A.csv";
    // A configured account wins although B has more counted bookings. A configured name that
    // matches no account falls back to the count.
    EXPECT_EQ(Monatsplan::hauptgiroKonto({b, a}, e, 2026, 3)->dateiname, "Konto_Bank_Giro_A.csv");
    e.hauptgiro = "Konto_Archiv.csv";
    EXPECT_EQ(Monatsplan::hauptgiroKonto({a}, e, 2026, 3)->dateiname, "Konto_Bank_Giro_A.csv");
    EXPECT_EQ(Monatsplan::hauptgiroKonto({}, e, 2026, 3), std::nullopt);
}

TEST(MonatsplanErstellen, ZeilenUndSummen) {
    const auto giro = konto("Konto_Bank_Giro_Kim.csv", {
                                                            {tag(2026, 2, 1), "Start", d("1000")},
                                                            {tag(2026, 3, 3), "Allianz Hausrat", d("-20")},
                                                            {tag(2026, 3, 4), "Allianz Hausrat", d("-30")},
                                                            {tag(2026, 3, 5), "Netflix", d("12.99")},
                                                        });
    const auto karte = konto("Konto_American-Express_Karte_Kim.csv", {{tag(2026, 3, 2), "Spotify", d("10.99")}});
    FixeAusgaben f;
    // A quarterly cost is due again three months after its last booking, not after two, and a
    // yearly one after twelve. One last booked this month keeps its row, one dated in a later
    // month gets none, and the cost on the card is left out because it does not touch the main
    // account.
    f.posten = {fix("Allianz Hausrat", Rhythmus::monatlich, n - 1),
                fix("Quartal drei", Rhythmus::vierteljaehrlich, n - 3),
                fix("Quartal zwei", Rhythmus::vierteljaehrlich, n - 2),
                fix("Jahr", Rhythmus::jaehrlich, n - 12),
                fix("Jetzt", Rhythmus::jaehrlich, n),
                fix("Spaeter", Rhythmus::monatlich, n + 1),
                fix("Spotify", Rhythmus::monatlich, n - 1, "American Express Karte Kim"),
                fix("Netflix", Rhythmus::monatlich, n - 1)};
    const std::vector<Einnahmenregel::Erwartung> einnahmen{{"Gehalt", d("3000"), d("3000")},
                                                           {"Kindergeld", d("255"), std::nullopt}};
    // Only the first and fourth items get a row. The others are excluded from the plan, quarterly
    // without a start date, or starting tomorrow; an end date of today still counts.
    const std::vector<BudgetPosten> posten{
        {"Kita", d("320"), Rhythmus::monatlich, BudgetGruppe::needs, std::nullopt, std::nullopt, "", true, ""},
        {"Ohne Plan", d("5"), Rhythmus::monatlich, BudgetGruppe::needs, std::nullopt, std::nullopt, "", false, ""},
        {"Quartal", d("5"), Rhythmus::vierteljaehrlich, BudgetGruppe::needs, std::nullopt, std::nullopt, "", true, ""},
        {"Endet heute", d("7"), Rhythmus::monatlich, BudgetGruppe::needs, std::nullopt, heute, "", true, ""},
        {"Ab morgen", d("9"), Rhythmus::monatlich, BudgetGruppe::needs, tag(2026, 3, 15), std::nullopt, "", true, ""},
    };
    PlanEinstellungen e;
    e.budget = 0;
    const auto p = Monatsplan::erstellen({giro, karte}, {giro}, f, einnahmen, e, posten, heute);
    EXPECT_EQ(p.hauptgiro, "Konto_Bank_Giro_Kim.csv");
    // 1000 − 20 − 30 + 12.99 = 962.99; the card's booking stays out.
    EXPECT_EQ(p.saldo, d("962.99"));
    EXPECT_EQ(p.monatsSchluessel, "12026-03");
    // Incomes come first, then the allowance, own items and fixed costs, the last two sorted by
    // name. The checks by index below rely on this order.
    EXPECT_EQ(ids(p), (std::vector<std::string>{"e|Gehalt", "e|Kindergeld", "budget", "p|Endet heute", "p|Kita",
                                                "a|Allianz Hausrat", "a|Jahr", "a|Jetzt", "a|Netflix",
                                                "a|Quartal drei"}));
    const auto& allianz = p.zeilen[5];
    // Both March debits are added up: −20 − 30 = −50.
    EXPECT_EQ(allianz.gebucht, d("-50"));
    EXPECT_EQ(allianz.betrag, d("-50"));
    EXPECT_EQ(allianz.konto, "Bank Giro Kim");
    EXPECT_EQ(p.zeilen[8].gebucht, std::nullopt);  // a credit is no booked debit
    // An allowance of 0 keeps its row.
    EXPECT_EQ(p.zeilen[2].betrag, Dezimal());

    // Open: Kindergeld 255, allowance 0, own items −7 and −320, debits −50 × 4 (Allianz is booked).
    EXPECT_EQ(p.offenSumme({}), d("255") - d("7") - d("320") - d("200"));
    // Ticking takes a row out of the sum whatever its sign, so both the 255 and the −320 drop out.
    EXPECT_EQ(p.offenSumme({"e|Kindergeld", "p|Kita"}), -d("7") - d("200"));
    EXPECT_EQ(p.saldoAmMonatsende({}), d("962.99") + d("255") - d("527"));
    // The salary is already booked and needs no tick, while Kindergeld is done only once its id is
    // ticked.
    EXPECT_TRUE(p.zeilen[0].erledigt({}));
    EXPECT_FALSE(p.zeilen[1].erledigt({}));
    EXPECT_TRUE(p.zeilen[1].erledigt({"e|Kindergeld"}));
}

TEST(MonatsplanErstellen, OhneGirokonto) {
    PlanEinstellungen e;
    FixeAusgaben f;
    f.posten = {fix("Allianz", Rhythmus::monatlich, n - 1)};
    const auto p = Monatsplan::erstellen({}, {}, f, {}, e, {}, heute);
    EXPECT_EQ(p.hauptgiro, "");
    EXPECT_EQ(p.saldo, Dezimal());
    // Without a current account the fixed cost gets no row. The allowance remains, with the
    // default of 2200 entered as a debit.
    ASSERT_EQ(p.zeilen.size(), 1u);
    EXPECT_EQ(p.zeilen[0], (PlanZeile{"budget", "Haushaltsgeld (Budget)", "Budget", PlanZeile::Art::budget,
                                      d("-2200"), std::nullopt, ""}));
    EXPECT_EQ(PlanZeile::rawValue(PlanZeile::Art::einnahme), "einnahme");
}
