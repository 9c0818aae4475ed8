/*
 * Checks the conversion between text and double in both directions. lesen takes a text only as a
 * whole and gives nullopt for anything left over, and kurz writes a text from which lesen gets the
 * same double back.
 */
#include "core/haushalt/Zahltext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

TEST(Zahltext, Lesen) {
    struct Fall {
        const char* text;
        std::optional<double> wert;
    };
    // A value too large for a double, such as 1e400, is refused and does not become infinity.
    const Fall faelle[] = {
        {"1234.5", 1234.5}, {"-3", -3.0},          {"+2.5", 2.5},          {".5", 0.5},
        {"1e3", 1000.0},    {"2.5E-1", 0.25},      {"", std::nullopt},     {"1.234.5", std::nullopt},
        {"nan", std::nullopt}, {"inf", std::nullopt}, {"-infinity", std::nullopt}, {"0x10", std::nullopt},
        {"1e400", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt}, {"+-1", std::nullopt},
        {"37.9 kWh", std::nullopt}, {"1,5", std::nullopt},
    };
    for (const Fall& f : faelle) EXPECT_EQ(Zahltext::lesen(f.text), f.wert) << f.text;
}

TEST(Zahltext, KurzLiestSichZurueck) {
    EXPECT_EQ(Zahltext::kurz(37.9), "37.9");
    EXPECT_EQ(Zahltext::kurz(0), "0.0");
    EXPECT_EQ(Zahltext::kurz(77), "77.0");
    // The fixed seed repeats the same values in each run; odd i makes them negative.
    std::mt19937_64 zufall(1);
    std::uniform_real_distribution<double> exponent(-300, 300);
    for (int i = 0; i < 2000; ++i) {
        double x = std::pow(10.0, exponent(zufall)) * (i % 2 ? -1 : 1);
        EXPECT_EQ(Zahltext::lesen(Zahltext::kurz(x)), x) << Zahltext::kurz(x);
    }
}

}  // namespace
