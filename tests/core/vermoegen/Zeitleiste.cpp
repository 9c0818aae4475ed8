/*
 * Checks a yearly money timeline, the change between two amounts, monthly compounding, and the
 * effects of inflation and tax. Amounts go in as decimal text through d and come back as exact
 * decimals, while rates are doubles, so most results are compared after rounding to two places.
 * Each calculation stands alone and shares no state with the others. Input that leaves the decimal
 * range or is not a number ends the timeline early or gives std::nullopt.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/vermoegen/Zeitleiste.h"

namespace {

// The text must parse, because the optional is dereferenced unchecked.
Dezimal d(const char* t) { return *Dezimal::lesen(t); }

}  // namespace

TEST(Zeitleiste, ZieleUndSperren) {
    const std::vector<Ziel> ziele{{"a", "A", d("1200")}, {"b", "B", d("600")}};
    // 2025: 1000 + 500 - 1200 = 300, too little for B. 2026: 300 + 500 - 600 = 200. 2027: 200 +
    // 500 = 700.
    EXPECT_EQ(Zeitleiste::berechnen(d("1000"), d("500"), 0.0, 2025, 2027, ziele, {}),
              (std::vector<ZeitleistenJahr>{{2025, d("300"), {"A"}}, {2026, d("200"), {"B"}}, {2027, d("700"), {}}}));

    // Exactly affordable goals are paid, down to 0.
    const auto genau = Zeitleiste::berechnen(d("700"), d("500"), 0.0, 2025, 2025, ziele, {});
    EXPECT_EQ(genau, (std::vector<ZeitleistenJahr>{{2025, d("0"), {"A"}}}));

    // The first lock takes 1000 in 2026 and again in 2027, which cancels the yearly 1000; in 2028
    // the balance grows again. Zero and negative durations take nothing.
    const std::vector<Sperre> sperren{{d("1000"), 2026, 2}, {d("5"), 2025, 0}, {d("7"), 2025, -3}};
    const auto gesperrt = Zeitleiste::berechnen(d("0"), d("1000"), 0.0, 2025, 2028, {}, sperren);
    ASSERT_EQ(gesperrt.size(), 4u);
    EXPECT_EQ(gesperrt[0].verfuegbar, d("1000"));
    EXPECT_EQ(gesperrt[1].verfuegbar, d("1000"));
    EXPECT_EQ(gesperrt[2].verfuegbar, d("1000"));
    EXPECT_EQ(gesperrt[3].verfuegbar, d("2000"));

    // Growth already applies in the first year: 100.01 × 1.05 = 105.0105, rounded to 105.01.
    const auto wachstum = Zeitleiste::berechnen(d("100.01"), d("0"), 0.05, 2025, 2025, {}, {});
    ASSERT_EQ(wachstum.size(), 1u);
    EXPECT_EQ(wachstum[0].verfuegbar, d("105.01"));

    EXPECT_TRUE(Zeitleiste::berechnen(d("1"), d("1"), 0.0, 2026, 2025, {}, {}).empty());
    EXPECT_EQ(Zeitleiste::berechnen(d("1"), d("1"), 0.0, 0, 999999, {}, {}).size(), 1000u);
}

TEST(Zeitleiste, EndetVorDemJahrAusserhalbDesBereichs) {
    // Growth of 1e30 per year leaves the decimal within a few years; NaN at once.
    const auto gross = Zeitleiste::berechnen(d("1"), d("0"), 1e30, 2025, 2100, {}, {});
    EXPECT_GE(gross.size(), 1u);
    EXPECT_LT(gross.size(), 5u);
    EXPECT_TRUE(Zeitleiste::berechnen(d("1"), d("0"), std::nan(""), 2025, 2030, {}, {}).empty());
    // Ten locks of 38 digits add up to 39 digits, so not even the first year is returned.
    const std::vector<Sperre> riesig(10, Sperre{d("99999999999999999999999999999999999999"), 2025, 5});
    EXPECT_TRUE(Zeitleiste::berechnen(d("1"), d("0"), 0.0, 2025, 2030, {}, riesig).empty());
}

TEST(Zeitleiste, Entwicklung) {
    EXPECT_EQ(Entwicklung::zwischen(d("200"), d("250")), (Entwicklung{d("50"), d("25")}));
    // There is no percentage from a base of zero.
    EXPECT_EQ(Entwicklung::zwischen(d("0"), d("250")), (Entwicklung{d("250"), std::nullopt}));
    EXPECT_EQ(Entwicklung::zwischen(d("300"), d("200")), (Entwicklung{d("-100"), d("-33.33")}));
    // The percentage divides by the signed base: 100 / -200 = -50 %.
    EXPECT_EQ(Entwicklung::zwischen(d("-200"), d("-100")), (Entwicklung{d("100"), d("-50")}));
}

TEST(Zeitleiste, Fortschreibung) {
    // With zero months the start value comes back unrounded, with all three decimals.
    EXPECT_EQ(Fortschreibung::wert(d("123.456"), d("5"), 0.05, 0), d("123.456"));
    EXPECT_EQ(Fortschreibung::wert(d("0"), d("100"), 0.0, 12), d("1200"));
    const double faktor = std::pow(1.05, 0.08333333333333333) - 1.0 + 1.0;
    double erwartet = 1000.0;
    // Each month grows first and then adds the 50, so the newest payment earns nothing yet.
    // Rounding happens once, at the end.
    for (int i = 0; i < 24; ++i) erwartet = erwartet * faktor + 50.0;
    EXPECT_EQ(Fortschreibung::wert(d("1000"), d("50"), 0.05, 24), Dezimal::ausDouble(erwartet)->gerundet(2));
    // At most 12,000 months are computed.
    EXPECT_EQ(Fortschreibung::wert(d("0"), d("1"), 0.0, std::numeric_limits<std::int64_t>::max()), d("12000"));
    EXPECT_EQ(Fortschreibung::wert(d("1"), d("0"), 1e300, 12), std::nullopt);
    EXPECT_EQ(Fortschreibung::wert(d("1"), d("0"), std::nan(""), 12), std::nullopt);

    struct Fall {
        Tag start, referenz;
        std::int64_t monate;
    };
    // The 18th birthday of 20 May 2010 is 20 May 2028, 38 full months after 15 March 2025. A
    // birthday on 29 February falls on the 28th in 2026. Past birthdays, impossible dates and an
    // overflowing year give 0.
    for (const Fall f : {Fall{{2010, 5, 20}, {2025, 3, 15}, 38}, Fall{{2010, 5, 10}, {2025, 3, 15}, 37},
                         Fall{{2008, 2, 29}, {2026, 2, 28}, 0}, Fall{{2008, 2, 29}, {2026, 1, 27}, 1},
                         Fall{{2008, 2, 29}, {2030, 1, 1}, 0}, Fall{{2008, 13, 1}, {2000, 1, 1}, 0},
                         Fall{{2008, 1, 0}, {2000, 1, 1}, 0},
                         Fall{{std::numeric_limits<std::int64_t>::max(), 1, 1}, {2000, 1, 1}, 0}})
        EXPECT_EQ(Fortschreibung::monateBisAchtzehn(f.start, f.referenz), f.monate)
            << f.start.description() << " " << f.referenz.description();
    EXPECT_EQ(Fortschreibung::wertBisAchtzehn(d("0"), d("10"), 0.0, {2010, 5, 20}, {2025, 3, 15}), d("380"));
}

TEST(Zeitleiste, InflationUndSteuer) {
    EXPECT_EQ(Inflation::heutigerWert(d("1000.005"), 0, 0.02), d("1000.005"));
    EXPECT_EQ(Inflation::heutigerWert(d("1000"), 10, 0.02), d("820.35"));
    // At -1 the divisor 1 + rate would be zero.
    EXPECT_EQ(Inflation::heutigerWert(d("1000"), 10, -1.0), std::nullopt);
    EXPECT_EQ(Inflation::heutigerWert(d("1000"), 10, std::nan("")), std::nullopt);
    EXPECT_EQ(Steuer::netto(d("1000"), 0.25), d("750"));
    EXPECT_EQ(Steuer::netto(d("99.99"), 0.333), d("66.69"));
    EXPECT_EQ(Steuer::netto(d("1000"), std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(Steuer::netto(d("99999999999999999999999999999999999999"), -1e20), std::nullopt);
}
