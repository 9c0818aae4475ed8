/*
 * Pins down a calendar day type: which dates exist, weekdays, a running day count, adding days,
 * text, hashing and the way to and from system_clock. The tests build on each other: init decides
 * what a real day is, the count is walked day by day in both signs, and plusTage is held against a
 * plain loop. The last test depends on the local time zone of the process and sets none itself.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <ctime>
#include <limits>
#include <unordered_set>

#include "core/basis/Tag.h"

namespace {

// The day-by-day rule that plusTage must agree with.
Tag schrittweise(Tag t, std::int64_t n) {
    // A count of zero or less takes no step and returns the day unchanged, which is also what
    // plusTage gives for -5 below.
    for (std::int64_t i = 0; i < n; ++i) {
        if (t.tag == Tag::tageImMonat(t.jahr, t.monat)) {
            t.tag = 1;
            if (t.monat == 12) {
                t.monat = 1;
                ++t.jahr;
            } else {
                ++t.monat;
            }
        } else {
            ++t.tag;
        }
    }
    return t;
}

}  // namespace

TEST(Tag, InitPrueftDasDatum) {
    struct Fall {
        std::int64_t j, m, t;
        bool gibt;
    } faelle[] = {
        {2024, 2, 29, true}, {2023, 2, 29, false}, {1900, 2, 29, false}, {2000, 2, 29, true},
        {2024, 4, 31, false}, {2024, 4, 30, true}, {2024, 13, 1, false}, {2024, 0, 1, false},
        {2024, 1, 0, false}, {2024, 1, 31, true}, {2024, 12, 32, false}, {-4, 2, 29, true},
        {-100, 2, 29, false}, {89999, 12, 31, true},
    };
    // The Gregorian rule runs on through year zero: -4 is a leap year, while -100 is none because
    // it divides by 100 but not by 400.
    for (const auto& f : faelle) {
        auto t = Tag::init(f.j, f.m, f.t);
        EXPECT_EQ(t.has_value(), f.gibt) << f.j << "-" << f.m << "-" << f.t;
        if (t) {
            EXPECT_EQ(*t, (Tag{f.j, f.m, f.t}));
        }
    }
}

TEST(Tag, MonatslaengenUndSchaltjahre) {
    EXPECT_EQ(Tag::tageImMonat(2024, 2), 29);
    EXPECT_EQ(Tag::tageImMonat(2100, 2), 28);
    EXPECT_EQ(Tag::tageImMonat(2000, 2), 29);
    EXPECT_EQ(Tag::tageImMonat(2024, 9), 30);
    EXPECT_EQ(Tag::tageImMonat(2024, 12), 31);
    // A month outside 1 to 12 still yields 31, so the length alone proves nothing about the month;
    // init has to reject month 13 itself.
    EXPECT_EQ(Tag::tageImMonat(2024, 13), 31);
}

TEST(Tag, WochentagUndTageszahl) {
    struct Fall {
        Tag tag;
        int wochentag;
        std::int64_t zahl;
    } faelle[] = {
        {{2024, 1, 1}, 0, 19723},  {{2024, 3, 3}, 6, 19785},     {{1970, 1, 1}, 3, 0},
        {{1969, 12, 31}, 2, -1},   {{2000, 3, 1}, 2, 11017},     {{1, 1, 1}, 0, -719162},
        {{0, 3, 1}, 2, -719468},   {{-1, 12, 31}, 4, -719529},   {{2024, 2, 29}, 3, 19782},
    };
    // Weekdays run from 0 for Monday to 6 for Sunday, and 1 January 1970 counts as day 0. Negative
    // counts must not round towards zero: day -1 is a Wednesday, 2.
    for (const auto& f : faelle) {
        EXPECT_EQ(f.tag.wochentag(), f.wochentag) << f.tag.description();
        EXPECT_EQ(f.tag.tageszahl(), f.zahl) << f.tag.description();
        EXPECT_EQ(Tag::ausTageszahl(f.zahl), f.tag) << f.zahl;
    }
}

TEST(Tag, TageszahlUmkehrbarUndFortlaufend) {
    // Every day across several 400-year cycles, negative years included.
    Tag vorher = Tag::ausTageszahl(-1'000'000);
    // The range covers two million days, almost 14 cycles of 146,097 days. ASSERT stops at the
    // first break, which would otherwise be reported over and over.
    for (std::int64_t z = -1'000'000 + 1; z <= 1'000'000; z += 1) {
        Tag t = Tag::ausTageszahl(z);
        ASSERT_TRUE(Tag::init(t.jahr, t.monat, t.tag)) << z;
        ASSERT_EQ(t.tageszahl(), z);
        ASSERT_LT(vorher, t);
        ASSERT_EQ(t.wochentag(), (vorher.wochentag() + 1) % 7) << z;
        vorher = t;
    }
}

TEST(Tag, PlusTageWieSchrittweise) {
    const Tag start{2023, 12, 20};
    // From 20 December, 11 days reach the 31st and 12 cross into the new year; 366 end on 20
    // December 2024 because the leap day lies between.
    for (std::int64_t n : {0, 1, 11, 12, 40, 70, 366, 800, 1500})
        EXPECT_EQ(start.plusTage(n), schrittweise(start, n)) << n;
    EXPECT_EQ((Tag{2024, 2, 15}).plusTage(30), (Tag{2024, 3, 16}));
    EXPECT_EQ((Tag{2024, 2, 15}).plusTage(-5), (Tag{2024, 2, 15}));
    EXPECT_EQ((Tag{1899, 12, 31}).plusTage(60), schrittweise({1899, 12, 31}, 60));
}

TEST(Tag, PlusTageWeitInDieZukunft) {
    // Distant years must not loop day by day.
    Tag fern = (Tag{89999, 12, 31}).plusTage(1);
    EXPECT_EQ(fern, (Tag{90000, 1, 1}));
    EXPECT_EQ((Tag{2024, 1, 1}).plusTage(Tag{89999, 12, 31}.tageszahl() - Tag{2024, 1, 1}.tageszahl()),
              (Tag{89999, 12, 31}));
    // Near the end of the count the result stays a real day.
    Tag ende = (Tag{2024, 1, 1}).plusTage(std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(Tag::init(ende.jahr, ende.monat, ende.tag));
    EXPECT_GT(ende.jahr, 1'000'000'000'000'000);
}

TEST(Tag, TextUndVergleich) {
    EXPECT_EQ((Tag{2024, 3, 5}).description(), "05.03.2024");
    EXPECT_EQ((Tag{12, 11, 9}).description(), "09.11.0012");
    EXPECT_EQ((Tag{12024, 3, 5}).description(), "05.03.12024");
    EXPECT_LT((Tag{2023, 12, 31}), (Tag{2024, 1, 1}));
    EXPECT_LT((Tag{2024, 1, 31}), (Tag{2024, 2, 1}));
    std::unordered_set<Tag> menge{{2024, 1, 2}, {2024, 2, 1}, {2024, 1, 2}};
    EXPECT_EQ(menge.size(), 2u);
}

TEST(Tag, DatumIstMittagOrtszeit) {
    // TZ=Europe/Berlin: noon is 11:00 UTC in winter and 10:00 UTC in summer.
    using namespace std::chrono;
    auto winter = (Tag{2024, 1, 15}).datum();
    auto sommer = (Tag{2024, 7, 15}).datum();
    EXPECT_EQ(system_clock::to_time_t(winter) % 86400, 11 * 3600);
    EXPECT_EQ(system_clock::to_time_t(sommer) % 86400, 10 * 3600);
    EXPECT_EQ(Tag::aus(winter), (Tag{2024, 1, 15}));
    EXPECT_EQ(Tag::aus(sommer), (Tag{2024, 7, 15}));
    // Before 1970 the moment is floored, not truncated: 22:59:59 UTC is 23:59:59 in Berlin.
    EXPECT_EQ(Tag::aus(system_clock::from_time_t(-3601)), (Tag{1969, 12, 31}));
    // One millisecond before local midnight: cutting towards zero would give second -3600 and so
    // the wrong day, 1 January.
    EXPECT_EQ(Tag::aus(system_clock::from_time_t(-3600) - milliseconds(1)), (Tag{1969, 12, 31}));
    EXPECT_EQ(Tag::aus(system_clock::from_time_t(-3600)), (Tag{1970, 1, 1}));
    // 23:30 UTC on 31 March is already 1 April in Berlin.
    EXPECT_EQ(Tag::aus(system_clock::from_time_t(1711927800)), (Tag{2024, 4, 1}));
    EXPECT_EQ((Tag{2024, 2, 30}).datum(), system_clock::time_point::min());
    EXPECT_EQ((Tag{89999, 1, 1}).datum(), system_clock::time_point::min());
    // Far years give the far moment without overflowing on the way (UBSan watches).
    constexpr auto gross = std::numeric_limits<std::int64_t>::max(), klein = std::numeric_limits<std::int64_t>::min();
    // std::tm keeps the year as an int counted from 1900, so INT_MAX + 1900 and INT_MIN + 1900 are
    // the outermost years that fit, and INT_MIN itself does not. For klein, subtracting 1900 would
    // already overflow 64 bits.
    for (std::int64_t jahr : {gross, gross - 1000, klein, klein + 1000, std::int64_t{INT_MAX} + 1900,
                              std::int64_t{INT_MIN} + 1900, std::int64_t{INT_MIN}})
        EXPECT_EQ((Tag{jahr, 1, 1}).datum(), system_clock::time_point::min()) << jahr;
}
