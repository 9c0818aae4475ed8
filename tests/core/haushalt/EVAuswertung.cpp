/*
 * Checks the monthly evaluation of household power, solar yield and car charging. Meter readings
 * become months, and each month's car share comes from an assumption before the charging log
 * starts and from the log afterwards. Further figures are derived from a month, and months are
 * summed over the last twelve. Most inputs are steady meters, so expected values can be read
 * straight from the monthly amounts.
 */
#include "core/haushalt/EVAuswertung.h"

#include <gtest/gtest.h>

#include "tests/hilfe/Zeitzone.h"

namespace {

using namespace testhilfe;

// Throws when the calendar has no such moment, so a mistyped date ends the test at once and no
// wrong moment slips in.
Zeitpunkt um(std::int64_t j, std::int64_t m, std::int64_t t, std::int64_t h = 0) {
    auto z = Kalender{}.datum(j, m, t, h, 0);
    if (!z) throw std::runtime_error("kein Moment");
    return *z;
}

// Meters by name with one reading per first of the month from `ab`, each month adding `proMonat`.
NebenkostenAuswertung monatlich(const std::vector<std::pair<std::string, double>>& zaehler, Kalender::JahrMonat ab,
                                int monate, Zeitpunkt jetzt) {
    // Meter ids start at 1 in list order, and the readings refer to them by that id. Readings are
    // cumulative and start at 0.
    NebenkostenAuswertung a;
    for (std::size_t i = 0; i < zaehler.size(); ++i)
        a.punkte.push_back({static_cast<std::int64_t>(i + 1), zaehler[i].first, "kWh", 0});
    Kalender::JahrMonat m = ab;
    // One reading more than there are months, because a month needs a reading at both ends.
    for (int k = 0; k <= monate; ++k, m = m.plusMonate(1)) {
        // This ab hides the parameter of the same name; m took over the parameter's value before
        // the loop.
        Ablesung ab{k, um(m.jahr, m.monat, 1), {}};
        for (std::size_t i = 0; i < zaehler.size(); ++i) ab.werte[static_cast<std::int64_t>(i + 1)] = zaehler[i].second * k;
        a.ablesungen.push_back(ab);
    }
    a.jetzt = jetzt;
    return a;
}

TEST(EVMonate, OhneStromzaehlerKeineMonate) {
    inBerlinUndUtc([] {
        // Grid and solar meters alone are not enough: without the "Strom" meter there is no total
        // and so no month.
        auto a = monatlich({{"Netzbezug", 100}, {"PV-Anlage", 50}}, {2025, 1}, 6, um(2025, 8, 1));
        EXPECT_TRUE(EVAuswertung::berechnen(a, EVAnnahme::standard()).monate.empty());
        EXPECT_TRUE(EVAuswertung::berechnen(NebenkostenAuswertung{}, EVAnnahme::standard()).monate.empty());
    });
}

TEST(EVMonate, ZaehlerWahlUndLuecken) {
    inBerlinUndUtc([] {
        // "Spvx" contains "pv" inside a word and must not be taken for the solar meter. In that
        // round no solar meter exists and the yield is 0.
        for (const char* solar : {"PV-Anlage", "Solar Dach", "Spvx"}) {
            auto a = monatlich({{"Spvx", 7}, {"Strom", 500}, {"Netzbezug", 300}, {solar, 400}}, {2025, 1}, 3,
                               um(2025, 3, 10));
            // The first reading covers only the last day of December: about 3 %, left out.
            a.ablesungen.insert(a.ablesungen.begin(), Ablesung{99, um(2024, 12, 31), {{2, -500.0 / 31}}});
            // No assumptions, and a log that starts long before the readings. The months therefore
            // count as not estimated, and without charges the car share is 0.
            auto e = EVAuswertung::berechnen(a, {{}, 2000, 1});
            // Inside the lambda ASSERT leaves only the lambda, not the whole test.
            ASSERT_EQ(e.monate.size(), 3u) << solar;
            // The id is year times 12 plus the month counted from 0, so January 2025 gives 2025 *
            // 12.
            EXPECT_EQ(e.monate[0].id(), 2025 * 12);
            EXPECT_NEAR(e.monate[0].gesamt, 500, 1e-9);
            EXPECT_NEAR(e.monate[0].netz, 300, 1e-9);
            EXPECT_NEAR(e.monate[0].pv, std::string(solar) == "Spvx" ? 0 : 400, 1e-9) << solar;
            EXPECT_TRUE(e.monate[1].vollstaendig());
            // The current month takes part; the log counts from 2000 on.
            EXPECT_EQ(e.monate[2].monat, 3);
            EXPECT_FALSE(e.monate[2].geschaetzt);
            EXPECT_EQ(e.monate[2].ev, 0);
        }
    });
}

TEST(EVMonate, AnnahmeVorDemLadelog) {
    inBerlinUndUtc([] {
        struct Fall {
            double gesamt;
            double ev;
        };
        // The assumption comes to 196 for these cars, but the car cannot use more than the month's
        // total: 150 stays 150. A negative total gives 0.
        for (Fall f : {Fall{150, 150}, Fall{250, 196}, Fall{-5, 0}}) {
            auto a = monatlich({{"Strom", f.gesamt}}, {2026, 9}, 3, um(2026, 12, 15));
            // The third car's large battery would show at once if the charges of "ioniq" were
            // matched by the start of the id.
            a.ev.autos = {{"i3", "BMW i3", 42, true}, {"ioniq", "Ioniq 6", 77, false}, {"ioniq2", "Ioniq 5", 1000, false}};
            // The log's charge in October is ignored there and counts from November.
            a.ev.ladungen = {{"ioniq", um(2026, 10, 5, 12), 50, ""}, {"ioniq", um(2026, 11, 5, 12), 10, ""}};
            auto e = EVAuswertung::berechnen(a, EVAnnahme::standard());
            ASSERT_EQ(e.monate.size(), 3u);
            for (int i = 0; i < 2; ++i) {
                EXPECT_TRUE(e.monate[i].geschaetzt);
                EXPECT_NEAR(e.monate[i].ev, f.ev, 1e-9) << f.gesamt;
            }
            EXPECT_FALSE(e.monate[2].geschaetzt);
            // From the log: 10 % of 77 kWh is 7.7.
            EXPECT_NEAR(e.monate[2].ev, f.gesamt > 0 ? 7.7 : 0, 1e-9);
            // A pattern in capitals never matches.
            auto gross = EVAuswertung::berechnen(a, {{{"I3", 1}, {"tesla", 3}}, 2026, 11});
            EXPECT_EQ(gross.monate[0].ev, 0);
        }
    });
}

TEST(EVMonat, AbgeleiteteWerte) {
    // Grid share is 300 / 500 = 0.6, so of the car's 200 kWh 120 come from the grid and 80 from
    // solar. Solar covers 500 - 300 = 200 of the use and leaves 200 over. Shiftable is the smaller
    // of 120 and that surplus, which saves 120 * (0.30 - 0.08) = 26.40.
    EVMonat m{2025, 5, 500, 300, 400, 200, 1, false};
    EXPECT_DOUBLE_EQ(m.netzAnteil(), 0.6);
    EXPECT_DOUBLE_EQ(m.haus(), 300);
    EXPECT_DOUBLE_EQ(m.evNetz(), 120);
    EXPECT_DOUBLE_EQ(m.evPV(), 80);
    EXPECT_DOUBLE_EQ(m.pvGedeckt(), 200);
    EXPECT_DOUBLE_EQ(m.ueberschuss(), 200);
    EXPECT_DOUBLE_EQ(m.verschiebbar(), 120);
    EXPECT_NEAR(m.ersparnis({0.30, 0.08}), 26.40, 1e-9);
    EXPECT_DOUBLE_EQ(m.netzKosten(0.30), 90);
    EXPECT_EQ(m.id(), 2025 * 12 + 4);

    // More grid than total use: the share is capped at 1 and the solar cover at 0. Coverage of
    // 0.9995 still passes as complete, 0.998 below does not.
    EVMonat ueber{2025, 5, 100, 300, 50, 40, 0.9995, false};
    EXPECT_EQ(ueber.netzAnteil(), 1);
    EXPECT_EQ(ueber.pvGedeckt(), 0);
    EXPECT_EQ(ueber.ueberschuss(), 50);
    EXPECT_TRUE(ueber.vollstaendig());
    // With a total of 0 the share is set to 0 instead of dividing, and the house share does not go
    // below 0.
    EVMonat null{2025, 5, 0, 30, 50, 40, 0.998, false};
    EXPECT_EQ(null.netzAnteil(), 0);
    EXPECT_EQ(null.evNetz(), 0);
    EXPECT_EQ(null.haus(), 0);
    EXPECT_FALSE(null.vollstaendig());
}

TEST(EVAuswertung, LetzteZwoelfMonateUndSumme) {
    std::vector<EVMonat> monate;
    for (int i = 0; i < 14; ++i) monate.push_back({2024 + i / 12, i % 12 + 1, 500, 300, 400, 200, 1, false});
    auto zwoelf = EVAuswertung::letzteZwoelfMonate(monate);
    ASSERT_EQ(zwoelf.size(), 12u);
    // Fourteen months run from January 2024 to February 2025, so the last twelve begin at index 2.
    EXPECT_EQ(zwoelf.front().id(), monate[2].id());
    EXPECT_EQ(zwoelf.back().id(), monate[13].id());
    auto s = EVAuswertung::summe(zwoelf);
    EXPECT_EQ(s.monate, 12);
    EXPECT_DOUBLE_EQ(s.gesamt, 6000);
    EXPECT_DOUBLE_EQ(s.verschiebbar, 1440);
    EXPECT_DOUBLE_EQ(s.haus, 3600);
    EXPECT_DOUBLE_EQ(s.ueberschuss, 2400);
    EXPECT_DOUBLE_EQ(s.evNetz, 1440);

    // Complete are the indices 0, 3, 6, 9 and 12. All five remain, so incomplete months are
    // dropped first and the last twelve taken afterwards; the other order would lose index 0.
    for (int i = 0; i < 14; ++i) monate[i].abgedeckt = (i % 3 == 0) ? 1 : 0.5;
    EXPECT_EQ(EVAuswertung::letzteZwoelfMonate(monate).size(), 5u);
    EXPECT_EQ(EVAuswertung::summe({}), EVAuswertung::Summe{});
}

}  // namespace
