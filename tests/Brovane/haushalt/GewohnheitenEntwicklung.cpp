/*
 * Checks the habit chart view on two levels. The static readers for points, goal and section run
 * on small tables written inline; the widget runs on a store and is judged by its charts, labels
 * and titles. The store helper has to exist first, since it also brings up the application and the
 * German locale on which the expected texts depend.
 */
#include "Brovane/haushalt/GewohnheitenEntwicklung.h"

#include <QChartView>
#include <QLabel>

#include "tests/Brovane/haushalt/HaushaltLager.h"

using namespace haushaltshilfe;

namespace {

// Searches all descendants and skips labels with empty text, so a null result means that no such
// label shows anything.
QLabel* labelMit(const QWidget& w, const QString& name) {
    for (QLabel* l : w.findChildren<QLabel*>())
        if (l->objectName() == name && !l->text().isEmpty()) return l;
    return nullptr;
}

}  // namespace

TEST(GewohnheitenEntwicklung, PunkteLesen) {
    // Three of the nine rows survive. A month without zeros, a doubled dash, a decimal comma and
    // blanks around the value are accepted; a date without a day, the dotted form, 30 February, a
    // habit in other case or with blanks, and a value that is no number drop the row.
    const Tabelle t = tabelle(
        "Date;Habit;Value\n"
        "2025-3-7;Gewicht;72,4\n"
        "2025-03;Gewicht;70\n"
        "07.03.2025;Gewicht;70\n"
        "2025--03-06; Gewicht ;71\n"
        "2025--03-06;Gewicht; 72.4 \n"
        "2025-02-30;Gewicht;1\n"
        "2025-03-06;gewicht;1\n"
        "2025-03-06;Gewicht;x\n"
        "2025-03-06;Gewicht;73\n");
    const auto p = GewohnheitenEntwicklung::punkte(&t, "Gewicht");
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].datum, QDate(2025, 3, 6).startOfDay());
    // Same day: table order kept.
    EXPECT_DOUBLE_EQ(p[0].wert, 72.4);
    EXPECT_DOUBLE_EQ(p[1].wert, 73);
    EXPECT_EQ(p[2].datum, QDate(2025, 3, 7).startOfDay());
    EXPECT_DOUBLE_EQ(p[2].wert, 72.4);
    EXPECT_TRUE(GewohnheitenEntwicklung::punkte(nullptr, "Gewicht").empty());
    EXPECT_TRUE(GewohnheitenEntwicklung::punkte(&t, "Kalorien").empty());
}

TEST(GewohnheitenEntwicklung, ZielUndUrteil) {
    const Tabelle liste = tabelle("Name;Target;Goal\nGewicht;78;down\nGewicht;60;up\nKalorien;x;max\n");
    const auto z = GewohnheitenEntwicklung::ziel(&liste, "Gewicht");
    ASSERT_TRUE(z);
    // Two rows name "Gewicht" and the first one wins: 78 down, not 60 up.
    EXPECT_EQ(*z, (GewohnheitenEntwicklung::Ziel{78, "down", ""}));
    EXPECT_FALSE(GewohnheitenEntwicklung::ziel(&liste, "Kalorien"));
    EXPECT_FALSE(GewohnheitenEntwicklung::ziel(&liste, "gewicht"));

    const Tabelle werte = tabelle("Date;Habit;Value\n2025-03-01;Gewicht;80\n2025-03-08;Gewicht;79\n2025-03-15;Gewicht;78,5\n");
    const auto a = GewohnheitenEntwicklung::abschnitt(&werte, &liste, "Gewicht");
    ASSERT_TRUE(a.trend);
    // 80, 79, 78.5 falls towards the goal of 78 with direction "down", hence the favourable
    // verdict.
    EXPECT_EQ(a.trend->urteil, Verlaufstrend::Urteil::richtig);
}

TEST(GewohnheitenEntwicklung, NurKalorienUndZielText) {
    Tabellen t({{"Gewohnheiten", tabelle("Date;Habit;Value\n2025-03-01;Kalorien;2100\n2025-03-02;Kalorien;2300\n")},
                {"GewohnheitenListe", tabelle("Name;Target;Goal\nKalorien;2200;max\n")}});
    GewohnheitenEntwicklung e(*t.tiloma);
    e.resize(1000, 760);
    e.show();
    EXPECT_FALSE(e.diagramm("Gewicht"));
    ASSERT_TRUE(e.diagramm("Kalorien"));
    const QLabel* leer = labelMit(e, "KeineWerte");
    ASSERT_TRUE(leer);
    EXPECT_EQ(leer->text(), "Noch keine Werte für „Gewicht“.");
    ASSERT_TRUE(labelMit(e, "Urteil"));
    // The mean of 2100 and 2300 is exactly the maximum of 2200, so equality still counts as within
    // the limit.
    EXPECT_EQ(labelMit(e, "Urteil")->text(), "Im Schnitt 2.200, unter dem Höchstwert 2.200.");
    // Without a unit the goal text keeps its trailing blank.
    EXPECT_TRUE(e.diagramm("Kalorien")->accessibleName().endsWith("Ziel 2.200 "));
    EXPECT_EQ(titel(&e), "Gewohnheiten");
    EXPECT_EQ(untertitel(&e), "Entwicklung");
    testhilfe::testbild(&e, "entwicklung");

    // A goal row whose target does not read: chart without rule, and the hint.
    t.tiloma->tabellenSetzen({{"Gewohnheiten", tabelle("Date;Habit;Value\n2025-03-01;Gewicht;80\n")},
                              {"GewohnheitenListe", tabelle("Name;Target;Goal\nGewicht;;down\n")}});
    // No events are processed after the tables are replaced: the open view has to follow the store
    // within the call.
    ASSERT_TRUE(e.diagramm("Gewicht"));
    ASSERT_TRUE(labelMit(e, "KeinZiel"));
}

TEST(GewohnheitenEntwicklung, BildMitFixture) {
    Lager lager;
    GewohnheitenEntwicklung e(*lager.tiloma);
    e.resize(1200, 760);
    e.show();
    ASSERT_TRUE(e.diagramm("Gewicht"));
    ASSERT_TRUE(e.diagramm("Kalorien"));
    testhilfe::testbild(&e, "fixture");
}
