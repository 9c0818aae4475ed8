/*
 * Tests the balance of a pension contract: its internal rate of return and the totals taken from
 * an account. The rate is checked against a Python script that gets the same flows as text, and
 * then against inputs that have no finite rate. Auswerten runs on accounts built from short rows
 * and must pass the right flows on to zinsfussBerechnen. In the flows, money paid in is negative
 * and money paid out is positive.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/konten/Konto.h"
#include "core/vermoegen/Rentenbilanz.h"
#include "tests/hilfe/TestHilfe.h"

namespace {

// Dereferences the optional unchecked, so pass just dates that exist; d below expects readable
// numbers in the same way.
Tag tag(int j, int m, int t) { return *Tag::init(j, m, t); }
Dezimal d(const char* t) { return *Dezimal::lesen(t); }

// An account with rows of date (empty: undated), kind and amount.
struct R {
    const char* datum;
    const char* art;
    const char* betrag;
};
Konto konto(std::initializer_list<R> zeilen) {
    Tabelle t = Konto::neueTabelle();
    // The cells follow the column order of Konto::neueTabelle; if that order changes, this row
    // must change with it.
    for (const R& r : zeilen) t.zeilen.push_back({"LV", r.datum, "", r.art, "", r.betrag, "EUR", "", ""});
    return Konto::ausTabelle("Konto_LV_Rente_Test.csv", std::move(t));
}

// The reference rate of the python script: exact decimal arithmetic, the same bracket and steps.
std::optional<double> referenz(const std::vector<Rentenbilanz::Fluss>& fluesse, const Tag& start) {
    testhilfe::TempOrdner ordner;
    std::ostringstream text;
    // 17 significant digits bring a double through text unchanged, so the script works on the same
    // amounts.
    text.precision(17);
    // Each line holds the days since start and the amount; a flow before start gets a negative day
    // count.
    for (const auto& f : fluesse) text << (f.datum.tageszahl() - start.tageszahl()) << ' ' << f.betrag << '\n';
    testhilfe::dateiSchreiben(ordner / "fluesse.txt", text.str());
    const std::string aus = testhilfe::befehlAusgabe("python3 '" + testhilfe::testdaten("vermoegen/zinsfuss.py").string() +
                                                     "' < '" + (ordner / "fluesse.txt").string() + "'");
    // The script prints a word starting with "keiner" when there is no rate; otherwise its output
    // is the number.
    if (aus.starts_with("keiner")) return std::nullopt;
    return std::stod(aus);
}

std::vector<Rentenbilanz::Fluss> monatlich(int jahre, double beitrag, double auszahlung) {
    std::vector<Rentenbilanz::Fluss> f;
    // Contributions fall on the first of each month from January 1995: m = 13 gives 1 February
    // 1996.
    for (int m = 0; m < jahre * 12; ++m) f.push_back({tag(1995 + m / 12, 1 + m % 12, 1), -beitrag});
    // The payout comes one month after the last contribution: 30 years mean 360 contributions and
    // a payout on 1 January 2025.
    f.push_back({tag(1995 + jahre, 1, 1), auszahlung});
    return f;
}

}  // namespace

TEST(Rentenbilanz, ZinsfussWieReferenz) {
    const Tag s = tag(2020, 1, 1);
    struct Fall {
        const char* name;
        std::vector<Rentenbilanz::Fluss> fluesse;
    };
    // Two flows may share a day. The set also covers a negative rate, a flow before the start and
    // a rate above 100 % (1000 to 2500 in a year). With payments in and none out, no rate can
    // bring the sum to zero.
    const std::vector<Fall> faelle = {
        {"5 %", {{s, -1000}, {s, -1000}, {tag(2021, 1, 1), 2100}}},
        {"0 %", {{s, -1000}, {s, -1000}, {tag(2021, 1, 1), 2000}}},
        {"Verlust", {{s, -5000}, {tag(2022, 6, 30), -5000}, {tag(2030, 3, 1), 7000}}},
        {"30 Jahre monatlich", monatlich(30, 150, 95000)},
        {"vor dem Start", {{tag(2019, 1, 1), -1000}, {s, -1000}, {tag(2025, 1, 1), 2600}}},
        {"mehr als verdoppelt in einem Jahr", {{s, -1000}, {tag(2021, 1, 1), 2500}}},
        {"nur Einzahlungen", {{s, -1000}, {tag(2021, 1, 1), -1000}}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const auto ist = Rentenbilanz::zinsfussBerechnen(f.fluesse, s);
        const auto soll = referenz(f.fluesse, s);
        // Both must agree on whether a rate exists; stopping here also keeps *soll from being read
        // when it is empty.
        ASSERT_EQ(ist.has_value(), soll.has_value());
        if (ist) EXPECT_NEAR(*ist, *soll, 1e-9);
    }
    // The exponent is 365.25 / 366, so the rate is about 0.0499 and the tolerance has to allow for
    // that.
    EXPECT_NEAR(*Rentenbilanz::zinsfussBerechnen(faelle[0].fluesse, s), 0.05, 2e-4);  // 366 days, not 365.25
    EXPECT_NEAR(*Rentenbilanz::zinsfussBerechnen(faelle[1].fluesse, s), 0.0, 1e-12);
    EXPECT_LT(*Rentenbilanz::zinsfussBerechnen(faelle[2].fluesse, s), 0.0);
    EXPECT_FALSE(Rentenbilanz::zinsfussBerechnen({}, s));
}

TEST(Rentenbilanz, ZinsfussNieNaN) {
    const Tag s = tag(2020, 1, 1);
    // At −0.9 a flow 400 years out is worth 1e400: no finite value, so no rate.
    EXPECT_FALSE(Rentenbilanz::zinsfussBerechnen({{s, -1000}, {tag(2420, 1, 1), 2000}}, s));
    // Two flows of -1e308 add up beyond the range of a double.
    EXPECT_FALSE(Rentenbilanz::zinsfussBerechnen({{s, -1e308}, {s, -1e308}, {tag(2021, 1, 1), 1e308}}, s));
    EXPECT_FALSE(Rentenbilanz::zinsfussBerechnen({{s, NAN}, {tag(2021, 1, 1), 100}}, s));
    // The order of the flows changes at most the last bits.
    auto f = monatlich(10, 100, 15000);
    const double vorwaerts = *Rentenbilanz::zinsfussBerechnen(f, tag(1995, 1, 1));
    std::reverse(f.begin(), f.end());
    EXPECT_NEAR(*Rentenbilanz::zinsfussBerechnen(f, tag(1995, 1, 1)), vorwaerts, 1e-12);
}

TEST(Rentenbilanz, Auswerten) {
    const auto b = Rentenbilanz::auswerten(konto({
        {"01.01.12020 (Mi)", "Beitrag", "1.000,00 €"},
        {"", "Beitrag", "5.000,00 €"},  // undated: nowhere
        {"01.01.12020 (Mi)", "Beitrag", "1.000,00 €"},
        {"15.06.12020 (Mo)", "Erstattung", "-200,00 €"},
        {"01.03.12020 (So)", "Zinsen", "50,00 €"},
        {"01.01.12021 (Fr)", "Auszahlung", "-2.100,00 €"},
        {"", "Auszahlung", "-9.999,00 €"},
    }));
    ASSERT_TRUE(b);
    // 1000 + 1000 - 200 refunded = 1800. The interest row changes neither this sum nor the flows
    // below.
    EXPECT_EQ(b->einzahlungen, d("1800"));
    // The payout is negative in the account but kept as a positive amount; the undated 9,999 is
    // not added.
    EXPECT_EQ(b->auszahlung, d("2100"));
    EXPECT_EQ(b->beginn, tag(2020, 1, 1));
    EXPECT_EQ(b->ende, tag(2021, 1, 1));
    // Counts the dated contribution rows; the refund lowers the sum but not this count.
    EXPECT_EQ(b->beitraege, 2);
    // The signs are the reverse of those in the account.
    const std::vector<Rentenbilanz::Fluss> fluesse = {
        {tag(2020, 1, 1), -1000}, {tag(2020, 1, 1), -1000}, {tag(2020, 6, 15), 200}, {tag(2021, 1, 1), 2100}};
    // Exact equality is intended: the same flows in the same order must give the same bits.
    EXPECT_EQ(b->zinsfuss, Rentenbilanz::zinsfussBerechnen(fluesse, tag(2020, 1, 1)));
    // Paid out 2100 for 1800 paid in, a gain of 300.
    EXPECT_NEAR(*b->rendite(), 300.0 / 1800.0, 1e-15);
    EXPECT_NEAR(b->jahre(), 366 / 365.25, 1e-15);
    // The yearly figure is the plain return divided by the years, without compounding.
    EXPECT_NEAR(*b->renditeProJahr(), 300.0 / 1800.0 / (366 / 365.25), 1e-15);

    // Open contract, contributions not above 0, payouts only: no balance.
    EXPECT_FALSE(Rentenbilanz::auswerten(konto({{"01.01.12020 (Mi)", "Beitrag", "1.000,00 €"}})));
    // 100 paid in and 100 refunded leave 0, and there is no return on 0.
    EXPECT_FALSE(Rentenbilanz::auswerten(konto({{"01.01.12020 (Mi)", "Beitrag", "100,00 €"},
                                                {"02.01.12020 (Do)", "Erstattung", "-100,00 €"},
                                                {"01.01.12021 (Fr)", "Auszahlung", "-50,00 €"}})));
    EXPECT_FALSE(Rentenbilanz::auswerten(konto({{"01.01.12021 (Fr)", "Auszahlung", "-50,00 €"}})));
    // The undated contribution does not count, which leaves a payout alone.
    EXPECT_FALSE(Rentenbilanz::auswerten(konto({{"", "Beitrag", "100,00 €"}, {"01.01.12021 (Fr)", "Auszahlung", "-50,00 €"}})));
}

TEST(Rentenbilanz, RenditeAmSelbenTag) {
    Rentenbilanz b;
    b.einzahlungen = d("1000");
    b.auszahlung = d("1100");
    // Beginning and end on one day give a duration of 0: the total return 100 / 1000 still exists,
    // but the yearly one would divide by 0.
    b.beginn = b.ende = tag(2024, 5, 1);
    EXPECT_NEAR(*b.rendite(), 0.1, 1e-15);
    EXPECT_FALSE(b.renditeProJahr());
    b.einzahlungen = d("0");
    EXPECT_FALSE(b.rendite());
}
