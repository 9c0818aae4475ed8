/*
 * Exercises Dezimal by reading text, calculating, rounding and writing text. Most cases build
 * their values with d() and compare with ==, so they rest on the reading that the first test
 * checks directly. The later tests work at the edge of 38 digits, where results lose places
 * instead of overflowing, and check that written text reads back as the same value, partly by way
 * of Werte.
 */
#include <gtest/gtest.h>

#include "core/basis/Dezimal.h"
#include "core/basis/Werte.h"

namespace {
// Dereferences the result unchecked, so t must be text that Dezimal::lesen accepts; text to be
// refused needs a direct call to lesen.
Dezimal d(const char* t) { return *Dezimal::lesen(t); }
}  // namespace

TEST(Dezimal, LesenUndText) {
    struct Fall {
        const char* ein;
        const char* aus;
    } faelle[] = {{"0", "0"},     {"-0", "0"},           {"12.50", "12.5"}, {"+7", "7"},
                  {".5", "0.5"},  {"5.", "5"},           {"-0.001", "-0.001"}, {"1e3", "1000"},
                  {"1.5E-2", "0.015"}, {"00012.3400", "12.34"}};
    for (const auto& f : faelle) {
        auto wert = Dezimal::lesen(f.ein);
        ASSERT_TRUE(wert) << f.ein;
        EXPECT_EQ(wert->text(), f.aus) << f.ein;
    }
    // The whole text must be a number: a trailing space or an exponent without digits is refused,
    // and so is the decimal comma, which Werte::betrag accepts further down.
    for (const char* schlecht : {"", ".", "-", "1.2.3", "1,5", "abc", "1e", "12 "})
        EXPECT_FALSE(Dezimal::lesen(schlecht)) << schlecht;
    // 38 significant digits fit, 39 do not.
    EXPECT_TRUE(Dezimal::lesen(std::string(38, '9')));
    EXPECT_FALSE(Dezimal::lesen(std::string(39, '9')));
}

TEST(Dezimal, Rechnen) {
    EXPECT_EQ(d("0.1") + d("0.2"), d("0.3"));
    EXPECT_EQ(d("10") - d("0.01"), d("9.99"));
    EXPECT_EQ(d("-1.5") * d("100"), d("-150"));
    // A quotient that does not end stops at 20 places here, while 10 / 4 gives a plain 2.5.
    EXPECT_EQ(d("1") / d("3"), d("0.33333333333333333333"));
    EXPECT_EQ(d("10") / d("4"), d("2.5"));
    EXPECT_THROW(d("1") / d("0"), std::domain_error);
    EXPECT_EQ(d("1.50"), d("1.5"));
    EXPECT_LT(d("-2"), d("-1.99"));
    EXPECT_GT(d("100000000000000000000.1"), d("100000000000000000000"));
    // Values that compare equal must hash alike, or unordered containers would treat 1.50 and 1.5
    // as two keys.
    EXPECT_EQ(std::hash<Dezimal>()(d("1.50")), std::hash<Dezimal>()(d("1.5")));
    // Sums near the type's limit shed places instead of overflowing.
    const std::string neunen(37, '9');
    // 37 nines and .9, doubled, is a 1, 37 nines and .8, which makes 39 digits. Giving up the last
    // place turns it into 2·10^37.
    EXPECT_EQ((d((neunen + ".9").c_str()) + d((neunen + ".9").c_str())).gerundet(0), d(("2" + std::string(37, '0')).c_str()));
    // Two whole numbers have no places to give up, so here the sum does throw.
    EXPECT_THROW(d(std::string(38, '9').c_str()) + d(std::string(38, '9').c_str()), std::overflow_error);
}

TEST(Dezimal, Runden) {
    // Halves go away from zero on both sides of it.
    EXPECT_EQ(d("2.345").gerundet(2), d("2.35"));
    EXPECT_EQ(d("-2.345").gerundet(2), d("-2.35"));
    EXPECT_EQ(d("2.344").gerundet(2), d("2.34"));
    // abgerundet goes towards minus infinity, so -1.2 becomes -2; abgeschnitten below drops the
    // places, so -1.8 becomes -1.
    EXPECT_EQ(d("-1.2").abgerundet(), d("-2"));
    EXPECT_EQ(d("1.8").abgerundet(), d("1"));
    EXPECT_EQ(d("-1.8").abgeschnitten(), d("-1"));
    EXPECT_EQ(d("5").text(2), "5.00");
    EXPECT_EQ(d("-0.004").text(2), "0.00");
    EXPECT_EQ(d("1234.5").ganzzahl(), 1234);
    EXPECT_EQ(Dezimal::ausDouble(0.1)->text(), "0.1");
    EXPECT_FALSE(Dezimal::ausDouble(1.0 / 0.0));
}

TEST(Dezimal, RundenAmRandDerStellen) {
    // The half-way test must not overflow for 38 places (UBSan watches).
    const std::string nullen37(37, '0'), nullen38(38, '0');
    struct Fall {
        std::string wert;
        int stellen;
        std::string erwartet;
    } faelle[] = {
        {"0.90271262627302712627373027126273020101", 0, "1"},
        {"-0.90271262627302712627373027126273020101", 0, "-1"},
        {"0.49999999999999999999999999999999999999", 0, "0"},
        {"0.5", 0, "1"},
        {"0.9" + nullen37, 0, "1"},
        {"0.99999999999999999999999999999999999999", 1, "1"},
        {"1" + std::string(36, '0') + ".5", 0, "1" + std::string(35, '0') + "1"},  // 38 digits, last a half
    };
    for (const auto& f : faelle) EXPECT_EQ(d(f.wert.c_str()).gerundet(f.stellen), d(f.erwartet.c_str())) << f.wert;

    // 0.(38 zeros)9… is 9·10^-39 and rounds to the last place the type holds.
    const std::string klein = "0," + nullen38 + "9" + nullen37;
    EXPECT_EQ(Werte::betrag(klein), Dezimal::ausMantisse(1, 38));
    EXPECT_EQ(Werte::betrag("0," + nullen38 + "9" + std::string(36, '0') + "1"), Dezimal::ausMantisse(1, 38));
    // 10^37 already takes 38 digits, so the .9 has no room and the sum rounds up to 10^37 + 1.
    EXPECT_EQ(d(("1" + nullen37).c_str()) + d("0.9"), d(("1" + std::string(36, '0') + "1").c_str()));
    // Division compares the remainder of a large divisor without overflow: 9/9.5 at no places.
    EXPECT_EQ(d(("9" + nullen37).c_str()) / d(("95" + std::string(36, '0')).c_str()), d("1"));
}

TEST(Dezimal, WasGeschriebenWirdLiestSichZurueck) {
    const std::string neunen38(38, '9'), neunen37(37, '9');
    std::vector<Dezimal> werte{d(neunen38.c_str()),
                               -d(neunen38.c_str()),
                               d(neunen37.c_str()),
                               d(("0." + neunen38).c_str()),
                               d(("1234567890123456789012345678901234.5678")),
                               Dezimal::ausMantisse(1, 38),
                               d("0"),
                               d("-12.5")};
    for (const auto& w : werte) {
        EXPECT_EQ(Dezimal::lesen(w.text()), w) << w.text();
        // 40 is more places than the type holds; the padding zeros must not keep the text from
        // being read.
        for (int stellen : {0, 2, 5, 40}) {
            const auto t = w.text(stellen);
            EXPECT_EQ(Dezimal::lesen(t), w.gerundet(stellen)) << t;
        }
        EXPECT_EQ(Werte::betrag(Werte::euroText(w)), Werte::gerundet(w)) << Werte::euroText(w);
    }
    // Trailing zeros cost no digits; a digit beyond the 38th still does.
    EXPECT_EQ(Dezimal::lesen(neunen38 + "." + std::string(100, '0')), d(neunen38.c_str()));
    EXPECT_FALSE(Dezimal::lesen(neunen38 + ".01"));
    EXPECT_FALSE(Dezimal::lesen("1." + std::string(60, '0') + "1"));
    EXPECT_EQ(Dezimal::lesen("1.000e5"), d("100000"));
    EXPECT_EQ(Dezimal::lesen("1.0200"), d("1.02"));
}
