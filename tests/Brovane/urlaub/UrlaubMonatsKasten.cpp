#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "Brovane/urlaub/UrlaubMonatsKasten.h"
#include "core/haushalt/UrlaubRechnung.h"
#include "tests/hilfe/QtUmgebung.h"

namespace {

using Band = UrlaubMonatsKasten::Band;

UrlaubMonatsKasten::Daten daten(std::int64_t jahr, std::vector<UrlaubEintrag> urlaube = {}) {
    UrlaubMonatsKasten::Daten d;
    d.jahr = jahr;
    d.eingebaut = UrlaubRechnung::feiertage(jahr);
    d.urlaube = std::move(urlaube);
    return d;
}

int leerVorne(const Terminkalender::Woche& w) {
    int n = 0;
    while (n < 7 && w.tage[static_cast<std::size_t>(n)] == 0) ++n;
    return n;
}

}  // namespace

// Week rows: blanks before day 1 (Monday none, Sunday six), four to six rows, and the
// ISO week of each row's first day of the month.
TEST(UrlaubMonatsKasten, Wochenzeilen) {
    testhilfe::qtAnwendung();
    struct Fall {
        std::int64_t jahr, monat;
        int leer;
        std::size_t zeilen;
        int ersteKw, letzteKw;
    };
    const Fall faelle[] = {
        {2025, 9, 0, 5, 36, 40},   // begins on a Monday
        {2025, 6, 6, 6, 22, 27},   // begins on a Sunday
        {2027, 2, 0, 4, 5, 8},     // February of a common year from a Monday
        {2025, 3, 5, 6, 9, 14},    // 31 days from a Saturday
        {2027, 1, 4, 5, 53, 4},    // the first row is week 53 of 2026
        {2025, 12, 0, 5, 49, 1},   // the last row (29 to 31) is week 1 of 2026
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::to_string(f.jahr) + "-" + std::to_string(f.monat));
        const auto d = daten(f.jahr);
        UrlaubMonatsKasten k(static_cast<int>(f.monat), d, {});
        const auto w = k.wochen();
        ASSERT_EQ(w.size(), f.zeilen);
        EXPECT_EQ(leerVorne(w.front()), f.leer);
        EXPECT_EQ(w.front().kw, f.ersteKw);
        EXPECT_EQ(w.back().kw, f.letzteKw);
    }
}

// Bands: Thursday to Tuesday gives two bands with rounded ends at the first and last
// day and at the row's edges; weekend days are faint. Two vacations that meet are two bands.
TEST(UrlaubMonatsKasten, Baender) {
    testhilfe::qtAnwendung();
    const auto d = daten(2025, {UrlaubEintrag({2025, 8, 7}, {2025, 8, 12}, 4, 2025, "Do bis Di"),
                                UrlaubEintrag({2025, 8, 19}, {2025, 8, 19}, 1, 2025, "Di"),
                                UrlaubEintrag({2025, 8, 20}, {2025, 8, 21}, 2, 2025, "Mi"),
                                UrlaubEintrag({2025, 12, 22}, {2025, 12, 31}, 4, 2025, "")});
    UrlaubMonatsKasten aug(8, d, {});
    struct Fall {
        std::int64_t tag;
        std::optional<Band> band;
    };
    const Fall faelle[] = {
        {6, std::nullopt},
        {7, Band{0.55, 9, 0}},   // Thursday, first day
        {8, Band{0.55, 0, 0}},
        {9, Band{0.2, 0, 0}},    // Saturday
        {10, Band{0.2, 0, 9}},   // Sunday, end of the row
        {11, Band{0.55, 9, 0}},  // Monday, start of the next row
        {12, Band{0.55, 0, 9}},  // Tuesday, last day
        {19, Band{0.55, 9, 9}},  // ends where the next vacation begins
        {20, Band{0.55, 9, 0}},
        {21, Band{0.55, 0, 9}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.tag);
        EXPECT_EQ(aug.band({2025, 8, f.tag}), f.band);
    }
    // 24 and 31 December and the Christmas holidays count not.
    UrlaubMonatsKasten dez(12, d, {});
    EXPECT_EQ(dez.band({2025, 12, 23})->deckkraft, 0.55);
    for (std::int64_t t : {24, 25, 26, 31}) EXPECT_EQ(dez.band({2025, 12, t})->deckkraft, 0.2) << t;
    EXPECT_FALSE(dez.feiertagName({2025, 12, 24}));
}

// Names behind a day: the region's holiday name before the built-in one, school
// holidays, the vacation; joined by " · ".
TEST(UrlaubMonatsKasten, Hilfetexte) {
    testhilfe::qtAnwendung();
    auto d = daten(2025, {UrlaubEintrag({2025, 6, 16}, {2025, 6, 27}, 10, 2025, "Sommer"),
                          UrlaubEintrag({2025, 6, 16}, {2025, 6, 30}, 3, 2025, "Später"),
                          UrlaubEintrag({2025, 8, 4}, {2025, 8, 8}, 5, 2025, "")});
    for (std::int64_t t = 10; t <= 20; ++t) d.ferien.tage[{2025, 6, t}].ferien = "Pfingstferien";
    d.ferien.tage[{2025, 6, 19}].feiertag = "Fronleichnam <b>";
    d.ferien.tage[{2025, 8, 8}].feiertag = "Friedensfest";
    UrlaubMonatsKasten juni(6, d, {});
    UrlaubMonatsKasten aug(8, d, {});
    UrlaubMonatsKasten jan(1, d, {});
    // The first vacation in the list decides.
    EXPECT_EQ(juni.hilfeText({2025, 6, 19}), "Fronleichnam <b> \u00b7 Pfingstferien \u00b7 Urlaub 10 Tage: Sommer");
    EXPECT_EQ(juni.hilfeText({2025, 6, 30}), "Urlaub 3 Tage: Später");
    EXPECT_EQ(juni.hilfeText({2025, 6, 2}), "");
    // Built-in holidays are named without the region's data.
    EXPECT_EQ(jan.hilfeText({2025, 1, 6}), "Heilige Drei Könige");
    EXPECT_TRUE(jan.istFeiertag({2025, 1, 6}));
    // A holiday only the region names counts not here; an unnamed vacation shows its days.
    EXPECT_EQ(aug.hilfeText({2025, 8, 8}), "Friedensfest \u00b7 Urlaub 5 Tage");
    EXPECT_EQ(aug.band({2025, 8, 8})->deckkraft, 0.2);
}

// A click on a day reports that day; blanks and the header report nothing.
TEST(UrlaubMonatsKasten, Klick) {
    testhilfe::qtAnwendung();
    const auto d = daten(2025);
    std::vector<Tag> geklickt;
    UrlaubMonatsKasten k(6, d, [&](const Tag& t) { geklickt.push_back(t); });
    k.resize(280, k.sizeHint().height());
    k.show();
    QTest::mouseClick(&k, Qt::LeftButton, {}, k.tagRect({2025, 6, 18}).center());
    QTest::mouseClick(&k, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(&k, Qt::LeftButton, {}, k.tagRect({2025, 6, 1}).center() - QPoint(k.tagRect({2025, 6, 1}).width() * 3, 0));
    ASSERT_EQ(geklickt.size(), 1u);
    EXPECT_EQ(geklickt[0], (Tag{2025, 6, 18}));
}
