/*
 * Checks the calendar arithmetic behind vacation counts: Easter and the holidays that hang on it,
 * working days in a range, and steps across month and year ends. The working-day count asks a
 * callback whether a day is a holiday, so a test can swap the built-in set for its own.
 */
#include <gtest/gtest.h>

#include "core/haushalt/UrlaubRechnung.h"

using namespace UrlaubRechnung;

TEST(UrlaubRechnung, OsternUndFeiertage) {
    struct Fall {
        std::int64_t jahr;
        Tag ostern;
    } faelle[] = {{2024, {2024, 3, 31}}, {2025, {2025, 4, 20}}, {2026, {2026, 4, 5}},
                  {2008, {2008, 3, 23}}, {2285, {2285, 3, 22}}};
    for (const auto& f : faelle) EXPECT_EQ(ostersonntag(f.jahr), f.ostern) << f.jahr;

    const auto f2025 = feiertage(2025);
    EXPECT_EQ(f2025.size(), 12u);
    // With Easter on 20 April, the movable days lie at -2, +1, +39, +50 and +60 days.
    EXPECT_EQ(f2025.at(Tag{2025, 4, 18}), "Karfreitag");
    EXPECT_EQ(f2025.at(Tag{2025, 4, 21}), "Ostermontag");
    EXPECT_EQ(f2025.at(Tag{2025, 5, 29}), "Christi Himmelfahrt");
    EXPECT_EQ(f2025.at(Tag{2025, 6, 9}), "Pfingstmontag");
    EXPECT_EQ(f2025.at(Tag{2025, 6, 19}), "Fronleichnam");
    EXPECT_EQ(f2025.at(Tag{2025, 12, 26}), "2. Weihnachtstag");
    // Ascension Day on 1 May: one day, one name.
    EXPECT_EQ(feiertage(2008).size(), 11u);
    EXPECT_TRUE(feiertage(2008).count(Tag{2008, 5, 1}));
}

TEST(UrlaubRechnung, Arbeitstage) {
    const auto eingebaut = eingebauteFeiertage();
    EXPECT_EQ(arbeitstage({2025, 12, 22}, {2026, 1, 6}, eingebaut), 6);
    // Four days before Good Friday and four after Easter Monday; a reversed range gives 0.
    EXPECT_EQ(arbeitstage({2025, 4, 14}, {2025, 4, 25}, eingebaut), 8);
    EXPECT_EQ(arbeitstage({2025, 4, 25}, {2025, 4, 14}, eingebaut), 0);
    // Only the first 800 days count.
    EXPECT_EQ(arbeitstage({2020, 1, 1}, {2023, 12, 31}, eingebaut), 550);
    // 10 March 2022 is the 800th day from 1 January 2020, so this range gives the same count as
    // the longer one.
    EXPECT_EQ(arbeitstage({2020, 1, 1}, {2022, 3, 10}, eingebaut), 550);

    const FeiertagTest keine = [](const Tag&) { return false; };
    // 24 and 31 December are never working days; 2025-12-24 is a Wednesday.
    EXPECT_FALSE(istArbeitstag({2025, 12, 24}, keine));
    EXPECT_FALSE(istArbeitstag({2025, 12, 31}, keine));
    EXPECT_TRUE(istArbeitstag({2025, 12, 23}, keine));
    // A Saturday.
    EXPECT_FALSE(istArbeitstag({2025, 12, 27}, keine));
    EXPECT_FALSE(istArbeitstag({2025, 12, 23}, [](const Tag&) { return true; }));
}

TEST(UrlaubRechnung, TageZaehlen) {
    EXPECT_EQ(vortag({2024, 3, 1}), (Tag{2024, 2, 29}));
    // 2100 is no leap year, although it is divisible by 4.
    EXPECT_EQ(vortag({2100, 3, 1}), (Tag{2100, 2, 28}));
    EXPECT_EQ(vortag({2025, 1, 1}), (Tag{2024, 12, 31}));
    EXPECT_EQ(vortag({2025, 5, 1}), (Tag{2025, 4, 30}));
    EXPECT_EQ(tagePlus({2025, 3, 1}, -1), vortag({2025, 3, 1}));
    EXPECT_EQ(tagePlus({2024, 2, 28}, 1), (Tag{2024, 2, 29}));
    // January and February 2025 take 59 of the 60 days, so the last one lands on 1 March.
    EXPECT_EQ(tagePlus({2024, 12, 31}, 60), (Tag{2025, 3, 1}));
    EXPECT_EQ(tagePlus({2024, 12, 31}, 0), (Tag{2024, 12, 31}));
}
