/*
 * Tests the calendar from its grid to its drag and drop. Month rows and ranges come first, then
 * the tasks placed on days, the marked days and the sorted list, then the text that carries
 * dragged ids, and last the drop, which turns a target day into a distance in days. The final test
 * runs a whole cycle: a drop is judged, the tasks are moved along their chain, edited further and
 * moved back. Tasks are recognised by title, which the helper sets equal to the id.
 */
#include <gtest/gtest.h>

#include "core/aufgaben/Kalendertage.h"
#include "core/aufgaben/Kette.h"
#include "core/aufgaben/Terminkalender.h"

namespace {

Aufgabe aufgabe(std::string id, std::optional<Tag> datum, std::optional<Tag> bis = {}, std::string uhrzeit = {},
                std::optional<std::string> vorgaenger = {}) {
    return {.id = id, .titel = id, .datum = datum, .bis = bis, .uhrzeit = std::move(uhrzeit),
            .vorgaenger = std::move(vorgaenger)};
}

std::vector<std::string> titel(const std::vector<const Aufgabe*>& l) {
    std::vector<std::string> r;
    for (const Aufgabe* a : l) r.push_back(a->titel);
    return r;
}

}  // namespace

TEST(Terminkalender, WochenWieNcal) {
    // February 2027: four full rows.
    auto feb = Terminkalender::wochen(2027, 2);
    // The rows are indexed next, so a wrong count has to end the test here.
    ASSERT_EQ(feb.size(), 4u);
    EXPECT_EQ(feb[0].tage[0], 1);
    EXPECT_EQ(feb[3].tage[6], 28);
    // March 2026 starts on a Sunday: six blanks, six rows.
    auto maerz = Terminkalender::wochen(2026, 3);
    ASSERT_EQ(maerz.size(), 6u);
    EXPECT_EQ(maerz[0].tage, (std::array<int, 7>{0, 0, 0, 0, 0, 0, 1}));
    // A row's number is that of its whole week: the row holding only 1 March starts on Monday 23
    // February, in week 9.
    EXPECT_EQ(maerz[0].kw, 9);
    // January 2027 starts in week 53, whose Monday is 28 December 2026.
    auto jan = Terminkalender::wochen(2027, 1);
    // An ISO week belongs to the year of its Thursday. 1 January 2027 is a Friday, so its Thursday
    // is 31 December 2026 and the week is still counted in 2026.
    EXPECT_EQ(jan[0].kw, 53);
    EXPECT_EQ(Terminkalender::wochenMontag(2027, 1, jan[0]), (Tag{2026, 12, 28}));
    // The opposite case: the Thursday of this week is 1 January 2026, so late December already
    // counts as week 1.
    EXPECT_EQ(Kalendertage::isoWoche(Tag{2025, 12, 29}), 1);
}

TEST(Terminkalender, BereichGleichheitTitelUndSpanne) {
    const Tag t{2026, 3, 2};
    // Both ranges are built from the same Monday; the kind of range is part of equality.
    EXPECT_NE(KalenderBereich::woche(t), KalenderBereich::einTag(t));
    EXPECT_EQ(KalenderBereich::imMonat(3), KalenderBereich::imMonat(3));
    EXPECT_EQ(KalenderBereich::ganzesJahr().titel(2026), "Termine 2026");
    EXPECT_EQ(KalenderBereich::imMonat(3).titel(2026), "März 2026");
    EXPECT_EQ(KalenderBereich::woche(Tag{2025, 12, 29}).titel(2026), "KW 1 · 29. Dez. – 4. Jan.");
    EXPECT_EQ(KalenderBereich::einTag(t).titel(2026), "Montag, 2. März 2026");
    // The second day of the span is the last one inside the range, here 29 February because 2028
    // is a leap year.
    EXPECT_EQ(KalenderBereich::imMonat(2).spanne(2028).second, (Tag{2028, 2, 29}));
    // The given day is used only if it lies in the year shown: for 2027, 5 May 2026 gives way to 1
    // January 2027, while for 2026 it is kept.
    EXPECT_EQ(Terminkalender::neuerTag(KalenderBereich::ganzesJahr(), 2027, Tag{2026, 5, 5}), (Tag{2027, 1, 1}));
    EXPECT_EQ(Terminkalender::neuerTag(KalenderBereich::ganzesJahr(), 2026, Tag{2026, 5, 5}), (Tag{2026, 5, 5}));
}

TEST(Terminkalender, EintraegeMarkierteUndListe) {
    // Two years long, to reach past both the year's map and the limit on marked days.
    Aufgabe lang = aufgabe("lang", Tag{2026, 1, 1}, Tag{2028, 1, 1});
    Aufgabe fertig = aufgabe("fertig", Tag{2026, 6, 1});
    // Done tasks are not filtered out: this one is still expected on its day below.
    fertig.erledigt = true;
    std::vector<Aufgabe> liste = {aufgabe("wende", Tag{2025, 12, 30}, Tag{2026, 1, 2}),
                                  aufgabe("rueckwaerts", Tag{2026, 5, 5}, Tag{2026, 5, 1}),
                                  lang,
                                  fertig,
                                  aufgabe("b", Tag{2026, 5, 5}, {}, "10:00"),
                                  aufgabe("a", Tag{2026, 5, 5}, {}, "9:30"),
                                  aufgabe("Z", Tag{2026, 5, 5}),
                                  aufgabe("x", Tag{2026, 5, 5})};
    // Each call covers one year, so a task across New Year is split: "wende" is found on 31
    // December in the map for 2025 and on 2 January in the one for 2026.
    auto e26 = Terminkalender::eintraegeNachTag(liste, 2026);
    auto e25 = Terminkalender::eintraegeNachTag(liste, 2025);
    EXPECT_EQ(titel(e25[Tag{2025, 12, 31}]), (std::vector<std::string>{"wende"}));
    EXPECT_EQ(titel(e26[Tag{2026, 1, 2}]), (std::vector<std::string>{"wende", "lang"}));
    EXPECT_EQ(titel(e26[Tag{2026, 5, 4}]), (std::vector<std::string>{"lang"}));  // an end before the start covers the start only
    EXPECT_EQ(titel(e26[Tag{2026, 6, 1}]), (std::vector<std::string>{"lang", "fertig"}));

    auto mark = Terminkalender::markierteTage(liste, IdMenge{"lang"});
    // Marking stops after maxTage days. 1 June 2027 is the 517th day of "lang" and lies within its
    // span, yet is no longer marked.
    EXPECT_EQ(mark.size(), Terminkalender::maxTage);
    EXPECT_FALSE(mark.contains(Tag{2027, 6, 1}));

    // Listed by its real span; untimed first, 9:30 before 10:00, upper case before lower case.
    EXPECT_EQ(titel(Terminkalender::termineImBereich(liste, Tag{2027, 6, 1}, Tag{2027, 6, 7})),
              (std::vector<std::string>{"lang"}));
    // "lang" began in January and leads although "Z" sorts before "l". Times are ordered by the
    // clock: compared as text, "10:00" would come before "9:30".
    EXPECT_EQ(titel(Terminkalender::termineImBereich(liste, Tag{2026, 5, 5}, Tag{2026, 5, 5})),
              (std::vector<std::string>{"lang", "Z", "rueckwaerts", "x", "a", "b"}));
    EXPECT_EQ(titel(Terminkalender::termineImBereich(liste, Tag{2025, 12, 29}, Tag{2026, 1, 4})),
              (std::vector<std::string>{"wende", "lang"}));

    EXPECT_EQ(Terminkalender::datumText(aufgabe("t", Tag{2026, 2, 3}, {}, "9:30")), "Di., 3. Feb., 9:30");
    // With an end day the text names both days and drops the time.
    EXPECT_EQ(Terminkalender::datumText(aufgabe("t", Tag{2026, 2, 3}, Tag{2026, 2, 5}, "9:30")),
              "Di., 3. Feb. – Do., 5. Feb.");
}

TEST(Terminkalender, Ziehdaten) {
    using T = std::vector<std::string>;
    // Only the entry with the prefix is read, and the empty pieces left by the trailing commas do
    // not become ids.
    EXPECT_EQ(Terminkalender::idsAusZiehdaten(T{"x", "mervask-aufgaben:A,B,,"}), (IdMenge{"A", "B"}));
    EXPECT_FALSE(Terminkalender::idsAusZiehdaten(T{"A,B"}));
    EXPECT_FALSE(Terminkalender::idsAusZiehdaten(T{"mervask-aufgaben:"}));
    // Oversized data is refused as a whole; this single id alone has 1,048,576 characters.
    EXPECT_FALSE(Terminkalender::idsAusZiehdaten(T{"mervask-aufgaben:" + std::string(1 << 20, 'a')}));
    EXPECT_EQ(Terminkalender::ziehdaten({"A", "B"}), "mervask-aufgaben:A,B");
}

TEST(Terminkalender, AblegenUndZurueck) {
    const std::vector<Aufgabe> liste = {aufgabe("A", Tag{2026, 3, 3}), aufgabe("B", Tag{2026, 3, 4}, {}, {}, "A"),
                                        aufgabe("C", Tag{2026, 3, 5}), aufgabe("D", std::nullopt)};
    // A has a follower outside the set: ask.
    auto v = Terminkalender::ablegen({"A"}, Tag{2026, 3, 10}, {}, liste);
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->frage);
    EXPECT_EQ(v->tage, 7);
    // A with its follower selected: no question, the whole selection moves.
    v = Terminkalender::ablegen({"A"}, Tag{2026, 3, 10}, {"A", "B", "C"}, liste);
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->frage);
    EXPECT_EQ(v->ids, (IdMenge{"A", "B", "C"}));
    // An unselected task moves alone.
    v = Terminkalender::ablegen({"C"}, Tag{2026, 3, 1}, {"A", "B"}, liste);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->ids, (IdMenge{"C"}));
    EXPECT_EQ(v->tage, -4);
    // Nothing is to be done in these three cases: the target is the task's own day, the task has
    // no day to measure from, or the id is not in the list.
    EXPECT_FALSE(Terminkalender::ablegen({"A"}, Tag{2026, 3, 3}, {}, liste));
    EXPECT_FALSE(Terminkalender::ablegen({"D"}, Tag{2026, 3, 3}, {}, liste));
    EXPECT_FALSE(Terminkalender::ablegen({"unbekannt"}, Tag{2026, 3, 9}, {}, liste));

    // Undo restores both days by id and keeps what changed since.
    const auto nachher = Kette::verschiebenMitNachfolgern({"A"}, 7, Kette::Modus::nurWennNoetig, liste);
    // A goes from 3 to 10 March, past B on the 4th, so B has to follow and lands on the 11th.
    EXPECT_EQ(nachher[1].datum, (Tag{2026, 3, 11}));
    auto jetzt = nachher;
    jetzt[0].titel = "A neu";
    jetzt.push_back(aufgabe("E", Tag{2026, 4, 1}));
    const auto zurueck = Terminkalender::verschiebungZurueck(liste, nachher, jetzt);
    // Five records, as the later task E stays; the check also guards the index 4 below.
    ASSERT_EQ(zurueck.size(), 5u);
    EXPECT_EQ(zurueck[0].datum, (Tag{2026, 3, 3}));
    EXPECT_EQ(zurueck[0].titel, "A neu");
    EXPECT_EQ(zurueck[1].datum, (Tag{2026, 3, 4}));
    EXPECT_EQ(zurueck[4].id, "E");
}
