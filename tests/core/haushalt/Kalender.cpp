/*
 * Checks the conversion between calendar fields and moments in time in the current time zone, plus
 * month arithmetic that needs no zone. datum() and monatsAnfang() give an empty result for what
 * does not exist, and jahrMonat() leads back from a moment to its month.
 */
#include "core/haushalt/Kalender.h"

#include <gtest/gtest.h>

#include "tests/hilfe/Zeitzone.h"

namespace {

using namespace testhilfe;

using namespace std::chrono;

TEST(Kalender, BautKeinenMomentFuerUnmoeglicheTageUndZeiten) {
    Kalender k;
    EXPECT_FALSE(k.datum(2025, 2, 30));
    EXPECT_FALSE(k.datum(2025, 13, 1));
    EXPECT_FALSE(k.datum(2025, 3, 14, 24, 0));
    EXPECT_FALSE(k.datum(2025, 3, 14, 25, 0));
    EXPECT_FALSE(k.datum(2025, 3, 14, 7, 60));
    EXPECT_FALSE(k.datum(2025, 3, 14, -1, 0));
    // Extreme years must be refused without overflowing on the way.
    EXPECT_FALSE(k.datum(INT64_MAX, 1, 1));
    EXPECT_FALSE(k.datum(INT64_MIN, 1, 1));
    EXPECT_TRUE(k.datum(2024, 2, 29, 23, 59));
    // A typo year still has a moment.
    auto alt = k.datum(225, 3, 14);
    ASSERT_TRUE(alt);
    EXPECT_EQ(k.jahrMonat(*alt), (Kalender::JahrMonat{225, 3}));
}

TEST(Kalender, MonateFolgenDerZone) {
    Kalender k;
    // The same Kalender serves both zones, so it must not hold on to the zone it was built under.
    for (const char* zone : {berlin, utc}) {
        Zeitzone z(zone);
        auto maerz = *k.monatsAnfang({2024, 3});
        auto april = *k.monatsAnfang({2024, 4});
        auto juni = *k.monatsAnfang({2024, 6});
        // March has 31 days, 744 hours, less the skipped one: 743. June has no change, so 30 days
        // give 720.
        auto juli = *k.monatsAnfang({2024, 7});
        // The clock change on 31 March takes an hour out of March in Berlin.
        EXPECT_EQ(april - maerz, hours(std::string(zone) == berlin ? 743 : 744)) << zone;
        EXPECT_EQ(juli - juni, hours(720)) << zone;
        EXPECT_EQ(k.jahrMonat(maerz), (Kalender::JahrMonat{2024, 3})) << zone;
        EXPECT_EQ(k.jahrMonat(april - seconds(1)), (Kalender::JahrMonat{2024, 3})) << zone;
    }
    Zeitzone z(utc);
    EXPECT_EQ(*k.datum(1970, 1, 2, 0, 0), sys_seconds(hours(24)));
}

TEST(Kalender, MonatsSchritte) {
    EXPECT_EQ((Kalender::JahrMonat{2024, 1}.plusMonate(-1)), (Kalender::JahrMonat{2023, 12}));
    EXPECT_EQ((Kalender::JahrMonat{2024, 12}.plusMonate(1)), (Kalender::JahrMonat{2025, 1}));
    // 27 months are two years and three months: back to March 2022, then across the year's start
    // to December 2021.
    EXPECT_EQ((Kalender::JahrMonat{2024, 3}.plusMonate(-27)), (Kalender::JahrMonat{2021, 12}));
    EXPECT_EQ((Kalender::JahrMonat{2024, 3}.plusMonate(0)), (Kalender::JahrMonat{2024, 3}));
}

}  // namespace
