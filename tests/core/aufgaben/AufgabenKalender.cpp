/*
 * Pins down the calendar rules on small hand-made lists: which tasks a day shows and in what
 * order, how many weeks the month grid has, and when the overflow text appears. aufgabenNachTag
 * and ueberfaellige are given the same list and the same today, and eintraege then joins their two
 * results for one day.
 */
#include <gtest/gtest.h>

#include "core/aufgaben/AufgabenKalender.h"

namespace {

// The id doubles as the title, so the expected lists further down can be read as names.
Aufgabe aufgabe(std::string id, std::optional<Tag> datum, std::string uhrzeit = {}, bool erledigt = false) {
    return {.id = id, .titel = id, .datum = datum, .uhrzeit = std::move(uhrzeit), .erledigt = erledigt};
}

std::vector<std::string> titel(const std::vector<const Aufgabe*>& l) {
    std::vector<std::string> r;
    for (const Aufgabe* a : l) r.push_back(a->titel);
    return r;
}

const Tag montag{2026, 3, 2};

}  // namespace

TEST(AufgabenKalender, TageskarteUndUeberfaellige) {
    const Tag heute{2026, 3, 4};
    Aufgabe termin = aufgabe("termin", Tag{2026, 3, 2});
    termin.termin = true;
    // "fertig" is done and "ohne" has no day, so neither may turn up below. "9:30" has no leading
    // zero: compared as plain text it would land after "10:00".
    std::vector<Aufgabe> liste = {aufgabe("gestern", Tag{2026, 3, 3}), aufgabe("fertig", Tag{2026, 3, 4}, "", true),
                                  aufgabe("ohne", std::nullopt), termin, aufgabe("b 10", heute, "10:00"),
                                  aufgabe("a 9", heute, "9:30"), aufgabe("Z", heute), aufgabe("a", heute)};
    const auto karte = AufgabenKalender::aufgabenNachTag(liste, heute);
    const auto ueber = AufgabenKalender::ueberfaellige(liste, heute);
    EXPECT_EQ(titel(ueber), (std::vector<std::string>{"gestern", "termin"}));
    // The past appointment is missing from its day, the overdue task stands there and under today.
    EXPECT_TRUE(AufgabenKalender::eintraege(karte, ueber, Tag{2026, 3, 2}, heute).empty());
    EXPECT_EQ(titel(AufgabenKalender::eintraege(karte, ueber, Tag{2026, 3, 3}, heute)),
              (std::vector<std::string>{"gestern"}));
    // Untimed first, 9:30 before 10:00, same time by lower-cased title, then the overdue ones.
    EXPECT_EQ(titel(AufgabenKalender::eintraege(karte, ueber, heute, heute)),
              (std::vector<std::string>{"a", "Z", "a 9", "b 10", "gestern", "termin"}));
}

TEST(AufgabenKalender, Monatsraster) {
    struct Fall {
        Tag heute;
        int zeilen;
    };
    // The grid starts on the Monday of today's week and has to reach today + 30. From Friday the
    // 6th that is cell 4 + 30 = 34, the last one of five rows; from Saturday the 7th it is cell
    // 35, which opens a sixth.
    for (const Fall& f : {Fall{montag, 5}, Fall{Tag{2026, 3, 6}, 5}, Fall{Tag{2026, 3, 7}, 6}, Fall{Tag{2026, 3, 8}, 6}}) {
        const auto r = AufgabenKalender::monatsraster(f.heute);
        EXPECT_EQ(r.zeilen, f.zeilen) << f.heute.description();
        EXPECT_EQ(r.start, montag);
    }
    const auto r = AufgabenKalender::monatsraster(montag);
    EXPECT_EQ(r.zelle(4, 6), (Tag{2026, 4, 5}));  // today + 34
    EXPECT_TRUE(r.imBereich(Tag{2026, 4, 1}, montag));
    EXPECT_FALSE(r.imBereich(Tag{2026, 4, 2}, montag));  // today + 31
    const auto sonntag = AufgabenKalender::monatsraster(Tag{2026, 3, 8});
    EXPECT_EQ(sonntag.zelle(0, 6), (Tag{2026, 3, 8}));
    // Yesterday has a cell, because the week starts on Monday, but it lies before the range.
    EXPECT_FALSE(sonntag.imBereich(Tag{2026, 3, 7}, Tag{2026, 3, 8}));
}

TEST(AufgabenKalender, Mehrzeile) {
    // Four is taken off the count: 12 leaves 8, and 4 leaves nothing to announce.
    EXPECT_EQ(AufgabenKalender::mehrText(4), "");
    EXPECT_EQ(AufgabenKalender::mehrText(5), "+ 1 weitere");
    EXPECT_EQ(AufgabenKalender::mehrText(12), "+ 8 weitere");
}
