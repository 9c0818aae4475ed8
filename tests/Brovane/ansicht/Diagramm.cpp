/*
 * Tests the chart widget and its helpers for axis texts, ticks and colours. The helpers are
 * checked by value; the widget is given axis kinds, a title and series, then read back through its
 * axis texts, accessible name and hover text. Hovering is imitated by emitting the signals of the
 * Qt series inside the chart. Widget tests first call testhilfe::qtAnwendung, since Qt needs its
 * application before a widget is made. Several tests give one widget new data, so what the former
 * chart left behind would show up too.
 */
#include <gtest/gtest.h>

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QDate>
#include <QPieSeries>
#include <QPieSlice>
#include <QXYSeries>
#include <cmath>

#include "Brovane/ansicht/Diagramm.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/Testbild.h"

namespace {

// Stands between number and unit. Named because in a literal it looks like an ordinary space, yet
// compares as different.
const QString nbsp(QChar(0x00A0));

// Shown at the program's default window width, as a view would hold it.
void zeigen(Diagramm& d) {
    d.resize(600, 360);
    d.show();
    // The former axes' and series' items go with deferred deletes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Runs the pending show, resize and layout events, by now without the old items.
    QApplication::processEvents();
}

}  // namespace

TEST(Diagramm, AchsenTexte) {
    struct Fall {
        double wert;
        Achsenart art;
        QString text;
    };
    // Shortening starts with the millions: 999999 is written out, 1500000 becomes "1,5 Mio.".
    // Negative zero loses its sign, a year gets no grouping even with five digits, days count from
    // 1 January 1970, and a value that is not a number gives a dash without the unit.
    const Fall faelle[] = {
        {25000, Achsenart::zahl, "25.000"},
        {1500000, Achsenart::zahl, "1,5 Mio."},
        {-1250000, Achsenart::zahl, "-1,25 Mio."},
        {2000000000, Achsenart::zahl, "2 Mrd."},
        {999999, Achsenart::zahl, "999.999"},
        {0, Achsenart::zahl, "0"},
        {-0.0, Achsenart::zahl, "0"},
        {-500, Achsenart::zahl, "-500"},
        {0.25, Achsenart::zahl, "0,25"},
        {25000, Achsenart::euro, "25.000" + nbsp + "€"},
        {1500000, Achsenart::euro, "1,5 Mio." + nbsp + "€"},
        {2026, Achsenart::jahr, "2026"},
        {12026, Achsenart::jahr, "12026"},
        {0, Achsenart::tag, "1. Jan. 1970"},
        {std::nan(""), Achsenart::euro, "\u2013"},
    };
    for (const Fall& f : faelle) EXPECT_EQ(achsenText(f.wert, f.art), f.text) << f.wert;
    // Rounds to two decimals, 1234.567 to 1.234,57; the kind decides about the unit.
    EXPECT_EQ(wertText(1234.567, Achsenart::euro), "1.234,57" + nbsp + "€");
    EXPECT_EQ(wertText(1234.567, Achsenart::zahl), "1.234,57");
}

TEST(Diagramm, RundeTicks) {
    // The last tick lies at or beyond the largest value: with steps of 5000, 23000 needs the tick
    // at 25000.
    EXPECT_EQ(achsenTicks(0, 23000), (std::vector<double>{0, 5000, 10000, 15000, 20000, 25000}));
    // Across zero the step is left open. The ticks must enclose the range, hit zero exactly and be
    // multiples of 1000.
    const auto beide = achsenTicks(-1200, 3400);
    EXPECT_LE(beide.front(), -1200);
    EXPECT_GE(beide.back(), 3400);
    EXPECT_NE(std::find(beide.begin(), beide.end(), 0.0), beide.end()) << "zero is a tick";
    for (double t : beide) EXPECT_EQ(std::fmod(t, 1000), 0.0) << t;
    // One value alone still gives an axis around it; no range at all gives 0 to 1.
    const auto einer = achsenTicks(5, 5);
    EXPECT_GE(einer.size(), 2u);
    EXPECT_LE(einer.front(), 5);
    EXPECT_GE(einer.back(), 5);
    EXPECT_EQ(achsenTicks(std::nan(""), 3), (std::vector<double>{0, 1}));
    // A huge range must not make the list of ticks grow with it; 100 is only a generous limit.
    EXPECT_LE(achsenTicks(0, 1e300).size(), 100u);
}

TEST(Diagramm, FarbenWiederholenSich) {
    testhilfe::qtAnwendung();
    EXPECT_NE(diagrammFarbe(0), diagrammFarbe(1));
    // A negative index gives the first colour instead of counting back from the end; index 10 has
    // come round to the first again.
    EXPECT_EQ(diagrammFarbe(-3), diagrammFarbe(0));
    EXPECT_EQ(diagrammFarbe(10), diagrammFarbe(0));
}

TEST(Diagramm, LinieMitJahrenUndEuroachse) {
    testhilfe::qtAnwendung();
    Diagramm d;
    d.titelSetzen("Vermögen");
    d.xAchseSetzen(Achsenart::jahr);
    // The lists are the values and their x positions. No kind was set for the value axis, so the
    // euro labels expected below are the default.
    d.setzen(Diagramm::Art::linie, {{"Saldo", {18000, 21500.5, 1450000}, {2024, 2025, 2026}, {}}});
    zeigen(d);
    EXPECT_EQ(d.xAchsenTexte().front(), "2024");
    EXPECT_EQ(d.xAchsenTexte().back(), "2026");
    EXPECT_FALSE(d.xAchsenTexte().contains("2.025")) << "years without grouping";
    const QStringList werte = d.wertachsenTexte();
    // The axis begins at zero although the smallest value is 18000.
    EXPECT_EQ(werte.front(), "0" + nbsp + "€");
    EXPECT_TRUE(werte.contains("1 Mio." + nbsp + "€")) << werte.join(" | ").toStdString();
    // Title, series name, then each point in full with two decimals; the shortening to "Mio." is
    // for the axis only.
    EXPECT_EQ(d.accessibleName(), "Vermögen. Saldo: 2024 18.000,00" + nbsp + "€, 2025 21.500,50" + nbsp + "€, 2026 1.450.000,00" +
                                      nbsp + "€");

    // Hovering near a point names that point.
    auto* serie = qobject_cast<QXYSeries*>(d.chart()->series().front());
    ASSERT_TRUE(serie);
    // The pointer is not on a point: 2025.2 is nearest to 2025, and the text gives that point's
    // stored 21500.5, not the 30000 under the pointer.
    emit serie->hovered(QPointF(2025.2, 30000), true);
    EXPECT_EQ(d.hoverText(), "2025: 21.500,50" + nbsp + "€");
    emit serie->hovered(QPointF(2025.2, 30000), false);
    EXPECT_EQ(d.hoverText(), "");
    testhilfe::testbild(&d, "linie");

    // 34 years of a contract: about twelve marks asked, so every fifth year (2001..2034 with a
    // little room each side: 2000 to 2035), not a mark per decade.
    std::vector<double> jahre, betraege;
    for (int j = 2001; j <= 2034; ++j) {
        jahre.push_back(j);
        betraege.push_back(1000.0 * (j - 2000));
    }
    d.setzen(Diagramm::Art::linie, {{"Wert", betraege, jahre, {}}});
    // Read without another call of zeigen, so the labels must be up to date as soon as setzen
    // returns.
    EXPECT_EQ(d.xAchsenTexte(), (QStringList{"2000", "2005", "2010", "2015", "2020", "2025", "2030", "2035"}));
}

TEST(Diagramm, BalkenUndGestapelt) {
    testhilfe::qtAnwendung();
    Diagramm d;
    d.titelSetzen("Ausgaben");
    const QStringList monate = {"Jan", "Feb", "Mär"};
    // NaN stands for a missing value: "Ist" has none for March, and the accessible name below
    // leaves that month out of the series.
    d.setzen(Diagramm::Art::balken, {{"Plan", {1200, 1300, 1250}, {}, {}}, {"Ist", {1100, 1420.4, std::nan("")}, {}, {}}},
             monate);
    zeigen(d);
    EXPECT_EQ(d.xAchsenTexte(), monate);
    EXPECT_EQ(d.wertachsenTexte().front(), "0" + nbsp + "€") << "bars start at zero";
    EXPECT_EQ(d.accessibleName(), "Ausgaben. Plan: Jan 1.200,00" + nbsp + "€, Feb 1.300,00" + nbsp + "€, Mär 1.250,00" + nbsp +
                                      "€; Ist: Jan 1.100,00" + nbsp + "€, Feb 1.420,40" + nbsp + "€");
    auto* serie = qobject_cast<QAbstractBarSeries*>(d.chart()->series().front());
    ASSERT_TRUE(serie);
    // Set 1 is "Ist" and bar 1 is "Feb", so the hover text has to combine the right series with
    // the right category.
    emit serie->barSets().at(1)->hovered(true, 1);
    EXPECT_EQ(d.hoverText(), "Ist, Feb: 1.420,40" + nbsp + "€");
    testhilfe::testbild(&d, "balken");

    // Stacked: the axis holds the sums, below zero too.
    d.setzen(Diagramm::Art::gestapelt, {{"Zins", {300, 280}, {}, {}}, {"Tilgung", {700, 720}, {}, {}}, {"Sonder", {-1500, 0}, {}, {}}},
             {"2025", "2026"});
    zeigen(d);
    // Parts above and below zero stack apart: 2025 reaches 300 + 700 = 1000 upwards and -1500
    // downwards. An axis made from the net sum of -500 would miss the label at 1.000.
    const QStringList werte = d.wertachsenTexte();
    EXPECT_TRUE(werte.contains("0" + nbsp + "€"));
    EXPECT_TRUE(werte.contains("1.000" + nbsp + "€")) << werte.join(" | ").toStdString();
    EXPECT_TRUE(werte.front().startsWith("-")) << werte.join(" | ").toStdString();
    // All three parts share one stacked series, and the series of the bar chart before is gone.
    EXPECT_EQ(d.chart()->series().size(), 1);
    EXPECT_EQ(d.chart()->axes().size(), 2) << "the former axes are gone";
    testhilfe::testbild(&d, "gestapelt");
}

TEST(Diagramm, PunkteUndRing) {
    testhilfe::qtAnwendung();
    Diagramm d;
    d.wertachseSetzen(Achsenart::zahl);
    d.xAchseSetzen(Achsenart::tag);
    const double tag0 = 20454;  // 1 Jan 2026
    // Days 31 and 59 after 1 January are 1 February and 1 March, as 2026 has a February of 28
    // days.
    d.setzen(Diagramm::Art::punkte, {{"Zählerstand", {1234.5, 1310, 1402.25}, {tag0, tag0 + 31, tag0 + 59}, {}}});
    zeigen(d);
    // Without a title the text starts with the series name. Plain numbers keep only the decimals
    // they need: 1.234,5 but 1.310.
    EXPECT_TRUE(d.accessibleName().startsWith("Zählerstand: 1. Jan. 2026 1.234,5, 1. Feb. 2026 1.310, 1. März 2026 1.402,25"))
        << d.accessibleName().toStdString();
    testhilfe::testbild(&d, "punkte");

    // A ring of the shares; slices of nothing or less are left out.
    d.wertachseSetzen(Achsenart::euro);
    d.titelSetzen("Kategorien");
    d.setzen(Diagramm::Art::ring, {{"", {900, 300, 0, 600, -20}, {}, {}}}, {"Miete", "Essen", "Leer", "Auto", "Erstattung"});
    zeigen(d);
    auto* ring = qobject_cast<QPieSeries*>(d.chart()->series().front());
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->count(), 3);
    EXPECT_GT(ring->holeSize(), 0.0);
    // Shares refer to the slices shown, 900 + 300 + 600 = 1800, so 300 is 17 %. Were the -20 part
    // of the total, 900 would come out as 51 % instead of 50.
    EXPECT_EQ(d.accessibleName(), "Kategorien. Miete 900,00" + nbsp + "€ (50" + nbsp + "%), Essen 300,00" + nbsp + "€ (17" + nbsp +
                                      "%), Auto 600,00" + nbsp + "€ (33" + nbsp + "%)");
    emit ring->slices().at(0)->hovered(true);
    EXPECT_EQ(d.hoverText(), "Miete: 900,00" + nbsp + "€ (50" + nbsp + "%)");
    emit ring->slices().at(0)->hovered(false);
    // A slice must not stay pulled out once the pointer has left it.
    EXPECT_FALSE(ring->slices().at(0)->isExploded());
    // A ring has no axes, so no texts of the former point chart may remain.
    EXPECT_TRUE(d.wertachsenTexte().isEmpty());
    testhilfe::testbild(&d, "ring");
}

TEST(Diagramm, LangeReihenWerdenZusammengefasst) {
    testhilfe::qtAnwendung();
    Diagramm d;
    d.wertachseSetzen(Achsenart::zahl);
    std::vector<double> werte(100, 1.0);
    d.setzen(Diagramm::Art::linie, {{"Tage", werte, {}, {}}});
    // 100 values less the 76 only counted leaves 24 that are spelled out.
    EXPECT_TRUE(d.accessibleName().endsWith("und 76 weitere")) << d.accessibleName().toStdString();
}

TEST(Diagramm, ZeitachseMitMonaten) {
    testhilfe::qtAnwendung();
    // This axis kind counts milliseconds, where Achsenart::tag counts days. The start of day is
    // taken in local time, so labels must be made in local time as well.
    auto ms = [](int j, int m, int t) { return static_cast<double>(QDate(j, m, t).startOfDay().toMSecsSinceEpoch()); };
    Diagramm d;
    d.wertachseSetzen(Achsenart::zahl);
    d.xAchseSetzen(Achsenart::zeit);
    d.setzen(Diagramm::Art::linie, {{"Gewicht", {80, 79, 78.5}, {ms(2025, 1, 15), ms(2025, 3, 1), ms(2025, 6, 20)}, {}}});
    zeigen(d);
    // Marks stand on the first of a month. 1 January lies before the first value of 15 January, so
    // the labels begin with February.
    EXPECT_EQ(d.xAchsenTexte(), QStringList({"Feb 2025", "Mär 2025", "Apr 2025", "Mai 2025", "Jun 2025"}));
    EXPECT_EQ(d.accessibleName(), "Gewicht: 15. Jan. 2025 80, 1. März 2025 79, 20. Juni 2025 78,5");
    auto* serie = qobject_cast<QXYSeries*>(d.chart()->series().front());
    ASSERT_TRUE(serie);
    // 3 March is two days from the point of 1 March and far from the others; the height of 70 does
    // not matter.
    emit serie->hovered(QPointF(ms(2025, 3, 3), 70), true);
    EXPECT_EQ(d.hoverText(), "1. März 2025: 79");
    testhilfe::testbild(&d, "monate");

    // Two years: every sixth month, on January and July.
    d.setzen(Diagramm::Art::linie, {{"", {1, 2, 3}, {ms(2024, 1, 1), ms(2025, 1, 1), ms(2026, 1, 1)}, {}}});
    zeigen(d);
    EXPECT_EQ(d.xAchsenTexte(), QStringList({"Jan 2024", "Jul 2024", "Jan 2025", "Jul 2025", "Jan 2026"}));

    // A few days: their dates, none twice.
    d.setzen(Diagramm::Art::linie, {{"", {1, 2}, {ms(2025, 3, 3), ms(2025, 3, 5)}, {}}});
    zeigen(d);
    EXPECT_EQ(d.xAchsenTexte(), QStringList({"3. März 2025", "4. März 2025", "5. März 2025"}));
    // One day alone still has its label.
    d.setzen(Diagramm::Art::linie, {{"", {1}, {ms(2025, 3, 3)}, {}}});
    zeigen(d);
    EXPECT_EQ(d.xAchsenTexte(), QStringList({"3. März 2025"}));
}
