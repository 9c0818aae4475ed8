/*
 * Checks how holiday periods with text dates become a lookup from a day to its names. The cases
 * fill a FeiertagSpeicher directly, pass it to FeiertagKalender::ausSpeicher and ask info() about
 * days inside, at the edges of and outside the periods. Public and school holidays stay separate
 * in TagInfo, so one day can carry a name of each kind.
 */
#include <gtest/gtest.h>

#include "core/haushalt/FeiertagKalender.h"

// GoogleTest finds this overload by argument-dependent lookup and prints both names when a
// comparison fails; "-" stands for an absent one.
inline void PrintTo(const TagInfo& i, std::ostream* os) {
    *os << "{" << i.feiertag.value_or("-") << ", " << i.ferien.value_or("-") << "}";
}

namespace {

// Dereferences the optional unchecked, so pass only dates that exist in the calendar.
Tag tag(std::int64_t j, std::int64_t m, std::int64_t t) { return *Tag::init(j, m, t); }

// Sets the lists directly instead of merging them with jahrEinfuegen, so order, overlaps and
// unreadable dates reach the calendar as written.
FeiertagSpeicher speicher(std::vector<FeiertagSpanne> feiertage, std::vector<FeiertagSpanne> ferien) {
    auto s = FeiertagSpeicher::leer(FeiertagRegion::standard());
    s.feiertage = std::move(feiertage);
    s.ferien = std::move(ferien);
    return s;
}

}  // namespace

// Covers month and year ends and the leap rule: 2000 is divisible by 400 and has a 29 February,
// 2100 is not and goes straight to 1 March.
TEST(FeiertagKalender, Folgetag) {
    const std::vector<std::pair<Tag, Tag>> faelle = {
        {tag(2024, 2, 28), tag(2024, 2, 29)}, {tag(2024, 2, 29), tag(2024, 3, 1)},
        {tag(2100, 2, 28), tag(2100, 3, 1)},  {tag(2000, 2, 28), tag(2000, 2, 29)},
        {tag(2025, 4, 30), tag(2025, 5, 1)},  {tag(2025, 1, 31), tag(2025, 2, 1)},
        {tag(2025, 12, 31), tag(2026, 1, 1)}, {tag(2025, 6, 14), tag(2025, 6, 15)},
    };
    for (const auto& [von, nach] : faelle) EXPECT_EQ(von.folgetag(), nach) << von.description();
}

TEST(FeiertagKalender, TageUndNamen) {
    const auto k = FeiertagKalender::ausSpeicher(speicher(
        {{"2025-12-25", "2025-12-25", "1. Weihnachtstag"},
         {"2026-01-01", "2026-01-01", "Neujahr"},
         // Unreadable or reversed periods mark nothing.
         {"2026-02-30", "2026-03-01", "Kaputt"},
         {"gestern", "2026-03-01", "Kaputt"},
         {"2026-03-05", "2026-03-01", "Rueckwaerts"}},
        {{"2025-12-22", "2026-01-06", "Weihnachtsferien"},
         {"2026-01-05", "2026-01-09", "Verlaengert"}}));
    using I = TagInfo;
    const std::vector<std::pair<Tag, TagInfo>> faelle = {
        {tag(2025, 12, 21), I{}},
        {tag(2025, 12, 22), I{std::nullopt, "Weihnachtsferien"}},
        {tag(2025, 12, 25), I{"1. Weihnachtstag", "Weihnachtsferien"}},
        {tag(2025, 12, 31), I{std::nullopt, "Weihnachtsferien"}},
        {tag(2026, 1, 1), I{"Neujahr", "Weihnachtsferien"}},
        {tag(2026, 1, 4), I{std::nullopt, "Weihnachtsferien"}},
        // Where two school-holiday periods overlap, the later one in the list names the day.
        {tag(2026, 1, 5), I{std::nullopt, "Verlaengert"}},
        {tag(2026, 1, 6), I{std::nullopt, "Verlaengert"}},
        {tag(2026, 1, 9), I{std::nullopt, "Verlaengert"}},
        {tag(2026, 1, 10), I{}},
        {tag(2026, 3, 1), I{}},
        {tag(2026, 3, 3), I{}},
    };
    for (const auto& [t, info] : faelle) EXPECT_EQ(k.info(t), info) << t.description();
    // 16 days, 3 more of the second period; the public holidays lie inside them.
    EXPECT_EQ(k.tage.size(), 19u);
}

TEST(FeiertagKalender, GrenzenUndOhneSpeicher) {
    // Over 400 days: only the first 400 are marked.
    const auto k = FeiertagKalender::ausSpeicher(speicher({}, {{"2020-01-01", "2022-12-31", "Lang"}}));
    EXPECT_EQ(k.tage.size(), 400u);
    // The first day counts as one, so the 400th is 399 days later: 366 days of 2020 plus 33 give 3
    // February 2021.
    const Tag letzter = tag(2020, 1, 1).plusTage(399);
    EXPECT_EQ(k.info(letzter).ferien, "Lang");
    EXPECT_EQ(k.info(letzter.folgetag()), TagInfo{});

    // Dates in other common notations are read as well.
    const auto d = FeiertagKalender::ausSpeicher(speicher({{"03.10.2025", "3.10.2025", "Einheit"}}, {}));
    EXPECT_EQ(d.info(tag(2025, 10, 3)).feiertag, "Einheit");

    const auto leer = FeiertagKalender::ausSpeicher(std::nullopt);
    EXPECT_TRUE(leer.tage.empty());
    EXPECT_EQ(leer.info(tag(2025, 12, 25)), TagInfo{});
}
