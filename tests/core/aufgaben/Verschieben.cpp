/*
 * Tests moving tasks by days, from single dates up to lists. Date arithmetic has to follow the
 * calendar across leap days, year ends and clock changes, and a day that cannot be represented
 * leaves the date as it was. On lists, a start day carries its end day along, and the distance to
 * a target is measured from the earliest start day among the chosen tasks.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/aufgaben/Verschieben.h"

TEST(Verschieben, TagVerschieben) {
    struct Fall {
        Tag tag;
        std::int64_t n;
        Tag erwartet;
    };
    // The smallest value is written as -gross - 1 below, because its positive counterpart does not
    // fit the type.
    constexpr auto gross = std::numeric_limits<std::int64_t>::max();
    const Fall faelle[] = {
        {{2024, 1, 31}, 1, {2024, 2, 1}},
        {{2024, 3, 1}, -1, {2024, 2, 29}},
        {{2023, 3, 1}, -1, {2023, 2, 28}},
        {{2023, 12, 31}, 1, {2024, 1, 1}},
        {{2024, 1, 1}, -1, {2023, 12, 31}},
        {{2024, 3, 31}, 1, {2024, 4, 1}},    // summer time begins
        {{2024, 3, 30}, 1, {2024, 3, 31}},
        {{2024, 10, 27}, 1, {2024, 10, 28}},  // and ends
        {{2024, 10, 28}, -1, {2024, 10, 27}},
        {{2024, 2, 29}, 365, {2025, 2, 28}},
        {{2024, 5, 20}, 0, {2024, 5, 20}},
        {{2024, 5, 20}, gross, {2024, 5, 20}},  // no such day
        {{2024, 5, 20}, -gross - 1, {2024, 5, 20}},
        {{9999, 12, 31}, 1, {9999, 12, 31}},
        {{1, 1, 1}, -1, {1, 1, 1}},
        {{1, 1, 1}, 365, {2, 1, 1}},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(Verschieben::tagVerschieben(f.tag, f.n), f.erwartet) << f.tag.description() << " + " << f.n;
}

TEST(Verschieben, UmTageUndTageBis) {
    const std::vector<Aufgabe> liste{
        {.id = "a", .titel = "t", .datum = Tag{2024, 3, 10}, .bis = Tag{2024, 3, 12}},
        {.id = "b", .titel = "t", .bis = Tag{2024, 3, 12}},
        {.id = "c", .titel = "t", .datum = Tag{2024, 3, 1}},
        {.id = "a", .titel = "zweite", .datum = Tag{2024, 6, 8}},
    };
    // Both records with the id "a" move, not just the first: 10 March becomes the 13th with its
    // end on the 15th, and 8 June becomes the 11th.
    auto moved = Verschieben::umTage({"a", "b"}, 3, liste);
    EXPECT_EQ(moved[0].datum, (Tag{2024, 3, 13}));
    EXPECT_EQ(moved[0].bis, (Tag{2024, 3, 15}));
    EXPECT_EQ(moved[1], liste[1]);  // an end day alone does not move
    EXPECT_EQ(moved[2], liste[2]);
    EXPECT_EQ(moved[3].datum, (Tag{2024, 6, 11}));
    EXPECT_EQ(Verschieben::umTage({"a"}, 0, liste), liste);

    const std::vector<Aufgabe> juni{{.id = "x", .titel = "t", .datum = Tag{2024, 6, 8}},
                                    {.id = "y", .titel = "t", .datum = Tag{2024, 6, 5}},
                                    {.id = "z", .titel = "t", .bis = Tag{2024, 5, 1}}};
    // The earliest start counts: y on 5 June is 4 days after the target, so -4. z has only an end
    // day, and its earlier date is ignored.
    EXPECT_EQ(Verschieben::tageBis({"x", "y", "z"}, Tag{2024, 6, 1}, juni), -4);
    EXPECT_EQ(Verschieben::tageBis({"x"}, Tag{2024, 6, 8}, juni), 0);
    EXPECT_EQ(Verschieben::tageBis({"x"}, Tag{2025, 6, 8}, juni), 365);
    // Neither id supplies a start day, z having none and q being unknown. That is no distance at
    // all, as opposed to the 0 of a task already on the target.
    EXPECT_EQ(Verschieben::tageBis({"z", "q"}, Tag{2024, 6, 1}, juni), std::nullopt);
}
