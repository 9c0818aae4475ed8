/*
 * Tests the verdict on a series of (day, value) points measured against a target. With "up" or
 * "down" the latest value and the slope within a time window decide; with "max" or "min" it is the
 * average. The cases check verdict and German sentence together, then the window's edge, number
 * formatting and raw names. The last test compares the slope with Python's own linear regression,
 * so it needs python3 on the path.
 */
#include "core/haushalt/Verlaufstrend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>

#include "tests/hilfe/TestHilfe.h"

namespace {

using U = Verlaufstrend::Urteil;
using Punkte = std::vector<std::pair<double, double>>;

TEST(Verlaufstrend, UrteileUndTexte) {
    // Given out of order on purpose: the current value is 8, from the latest day, not the last one
    // listed. The slope is -1/7 per day, or -1 per week, so the 3 left to a target of 5 take 21
    // days.
    const Punkte drei = {{14, 8}, {0, 10}, {7, 9}};
    struct Fall {
        Punkte punkte;
        const char* richtung;
        double ziel;
        U urteil;
        const char* text;
    };
    // A limit is judged from a single value and counts as met when hit exactly, while a direction
    // needs a slope. A rise of 0.001 a day still reads as sideways, 0.0011 does not; there the
    // 1.9989 left over 0.0011 gives 1817.2 days, rounded up to 1818. Directions are
    // case-sensitive, so "Down" counts as none.
    const Fall faelle[] = {
        {{}, "down", 5, U::keineAussage, "Noch keine Werte."},
        {{{0, 80}}, "down", 75, U::keineAussage, "Zu wenige Werte für eine Tendenz."},
        {{{0, 80}}, "max", 75, U::falsch, "Im Schnitt 80, über dem Höchstwert 75 (5 zu viel)."},
        {{{0, 80}}, "max", 80, U::richtig, "Im Schnitt 80, unter dem Höchstwert 80."},
        {{{0, 80}}, "min", 80, U::richtig, "Im Schnitt 80, über dem Mindestwert 80."},
        {{{0, 80}}, "min", 82.25, U::falsch, "Im Schnitt 80, unter dem Mindestwert 82,2 (2,2 zu wenig)."},
        {drei, "down", 5, U::richtig, "Richtige Richtung: -1 pro Woche, noch 3 bis zum Ziel (etwa 21 Tage so weiter)."},
        {drei, "up", 12, U::falsch, "Falsche Richtung: -1 pro Woche, noch 4 bis zum Ziel."},
        {drei, "down", 8, U::richtig, "Ziel 8 erreicht."},
        {drei, "up", 8, U::richtig, "Ziel 8 erreicht."},
        {{{0, 10}, {1, 10.001}}, "up", 12, U::keineAussage, "Seitwärts, noch 2 bis zum Ziel."},
        {{{0, 10}, {1, 10.0011}}, "up", 12, U::richtig,
         "Richtige Richtung: 0 pro Woche, noch 2 bis zum Ziel (etwa 1818 Tage so weiter)."},
        {drei, "Down", 5, U::keineAussage, "Kein Ziel mit Richtung hinterlegt."},
        {drei, "", 5, U::keineAussage, "Kein Ziel mit Richtung hinterlegt."},
        {{{0, 1234.5}, {1, 1234.5}}, "max", 1e6, U::richtig, "Im Schnitt 1.234,5, unter dem Höchstwert 1.000.000."},
        // Beyond 64 bits the day count is left out.
        {{{0, 0}, {1, 1}}, "up", 1e300, U::richtig, nullptr},
    };
    for (const Fall& f : faelle) {
        auto t = Verlaufstrend::berechnen(f.punkte, f.richtung, f.ziel, 14);
        EXPECT_EQ(t.urteil, f.urteil) << f.richtung << " " << f.ziel;
        if (f.text) {
            EXPECT_EQ(t.text, f.text);
        }
    }
    auto weit = Verlaufstrend::berechnen({{0, 0}, {1, 1}}, "up", 1e300, 14);
    // rfind from position 0 is a prefix test. One per day makes 7 per week, and the remaining
    // amount is still written out in full.
    EXPECT_EQ(weit.text.rfind("Richtige Richtung: 7 pro Woche, noch 1.000", 0), 0u) << weit.text;
    EXPECT_EQ(weit.text.find("Tage"), std::string::npos);
    EXPECT_TRUE(weit.text.ends_with(" bis zum Ziel.")) << weit.text;

    auto t = Verlaufstrend::berechnen(drei, "down", 5, 14);
    EXPECT_NEAR(*t.steigungProTag, -1.0 / 7, 1e-12);
    EXPECT_DOUBLE_EQ(*t.durchschnitt, 9);
    auto leer = Verlaufstrend::berechnen({}, "max", 5, 14);
    EXPECT_EQ(leer.steigungProTag, std::nullopt);
    EXPECT_EQ(leer.durchschnitt, std::nullopt);
}

TEST(Verlaufstrend, Fenster) {
    // 15 days before the latest point is outside, 14 days is inside.
    auto ohne = Verlaufstrend::berechnen({{0, 100}, {1, 10}, {8, 9}, {15, 8}}, "down", 5, 14);
    EXPECT_NEAR(*ohne.steigungProTag, -1.0 / 7, 1e-12);
    EXPECT_DOUBLE_EQ(*ohne.durchschnitt, 9);
    // Day 1 lies exactly 14 days before day 15 and counts, so the average is (100 + 9 + 8) / 3 =
    // 39.
    auto mit = Verlaufstrend::berechnen({{1, 100}, {8, 9}, {15, 8}}, "down", 5, 14);
    EXPECT_DOUBLE_EQ(*mit.durchschnitt, 39);
    // Only the latest day in the window: no slope; the current value is the last given.
    auto tag = Verlaufstrend::berechnen({{0, 1}, {30, 7}, {30, 6}}, "up", 10, 14);
    EXPECT_EQ(tag.steigungProTag, std::nullopt);
    EXPECT_EQ(tag.text, "Zu wenige Werte für eine Tendenz.");
    // Reaching the target is decided before the slope is needed. With 7 as the current value it
    // would not be reached.
    EXPECT_EQ(Verlaufstrend::berechnen({{0, 1}, {30, 7}, {30, 6}}, "down", 6, 14).text, "Ziel 6 erreicht.");
    // Days that are not numbers neither crash nor hang.
    auto nan = Verlaufstrend::berechnen({{NAN, 1}, {0, 2}, {NAN, 3}, {1, 4}}, "up", 10, 14);
    EXPECT_TRUE(nan.durchschnitt);
}

TEST(Verlaufstrend, ZahlText) {
    struct Fall {
        double wert;
        const char* text;
    };
    // Rounds to one decimal and drops a trailing ",0". Ties go to the even digit and are judged on
    // the decimal number as written, not its binary value: 0.05 is stored slightly above the tie
    // yet gives "0", and 0.35 slightly below it yet gives "0,4". 999.95 carries over into a new
    // thousands group, and 1e21 shows that the digits do not pass through a 64-bit integer.
    const Fall faelle[] = {
        {1234.5, "1.234,5"}, {3.0, "3"},     {-1.0, "-1"},       {0.25, "0,2"},  {0.35, "0,4"},
        {0.05, "0"},         {0.15, "0,2"},  {2.25, "2,2"},      {-2.25, "-2,2"}, {9.96, "10"},
        {999.85, "999,8"}, {999.95, "1.000"},   {999.96, "1.000"}, {1e21, "1.000.000.000.000.000.000.000"}, {0.0, "0"},
        {123456.0, "123.456"}, {1e-7, "0"},
    };
    for (const Fall& f : faelle) EXPECT_EQ(Verlaufstrend::zahlText(f.wert), f.text) << f.wert;
}

TEST(Verlaufstrend, Rohwerte) {
    // Each verdict must survive the way to its raw name and back; an unknown spelling, even just a
    // capital letter, gives none.
    for (U u : {U::richtig, U::falsch, U::keineAussage})
        EXPECT_EQ(Verlaufstrend::urteilAusRohwert(Verlaufstrend::rohwert(u)), u);
    EXPECT_EQ(Verlaufstrend::rohwert(U::keineAussage), "keineAussage");
    EXPECT_EQ(Verlaufstrend::urteilAusRohwert("Richtig"), std::nullopt);
}

TEST(Verlaufstrend, SteigungWiePython) {
    // The fixed seed makes each run use the same series.
    std::mt19937_64 zufall(4711);
    std::uniform_real_distribution<double> tag(0, 60), wert(-500, 500);
    std::vector<double> steigungen;
    // One python run for all series: each line prints one slope.
    std::ostringstream skript;
    // 17 significant digits carry a double through text unchanged, so both sides work on the same
    // points.
    skript.precision(17);
    skript << "import statistics\n";
    for (int runde = 0; runde < 20; ++runde) {
        // Lengths run from 3 to 136 points, with days in random order.
        Punkte punkte(3 + runde * 7);
        for (auto& p : punkte) p = {tag(zufall), wert(zufall)};
        // A window wider than the series: every point counts.
        auto t = Verlaufstrend::berechnen(punkte, "up", 1e9, 1000);
        ASSERT_TRUE(t.steigungProTag);
        steigungen.push_back(*t.steigungProTag);
        std::ostringstream x, y;
        x.precision(17);
        y.precision(17);
        for (std::size_t i = 0; i < punkte.size(); ++i) {
            x << (i ? "," : "") << punkte[i].first;
            y << (i ? "," : "") << punkte[i].second;
        }
        // One line per series, in the order of the stored slopes, so line i below belongs to slope
        // i.
        skript << "print(repr(statistics.linear_regression([" << x.str() << "], [" << y.str() << "]).slope))\n";
    }
    testhilfe::TempOrdner ordner;
    testhilfe::dateiSchreiben(ordner / "steigung.py", skript.str());
    std::istringstream ausgabe(testhilfe::befehlAusgabe("python3 " + (ordner / "steigung.py").string()));
    for (std::size_t i = 0; i < steigungen.size(); ++i) {
        std::string zeile;
        // Missing output, for example when the script fails, stops the test here instead of
        // reaching stod with an empty line.
        ASSERT_TRUE(std::getline(ausgabe, zeile)) << i;
        double python = std::stod(zeile);
        // The tolerance is relative for steep slopes and never below 1e-9, so slopes near 0 do not
        // demand impossible precision.
        EXPECT_NEAR(steigungen[i], python, 1e-9 * std::max(1.0, std::fabs(python))) << i;
    }
}

}  // namespace
