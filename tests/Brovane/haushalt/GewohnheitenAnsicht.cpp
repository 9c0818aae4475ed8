/*
 * Checks the weekly habit grid through its model, not its painting: habit list and log go in as
 * semicolon-separated text, and the tests read cells back by row, column and role. A fixed clock
 * passed to the view decides which week it opens on, so results do not depend on the day of the
 * run. Week paging and search are driven on the view itself, and the model is read again
 * afterwards. The last test takes a picture of the whole widget.
 */
#include "Brovane/haushalt/GewohnheitenAnsicht.h"

#include <QTableView>

#include "tests/Brovane/haushalt/HaushaltLager.h"

using namespace haushaltshilfe;

namespace {

QDateTime um(int j, int m, int t) { return QDateTime(QDate(j, m, t), QTime(10, 0)); }

// The view is built on a reference into `lager`, so `lager` must stay declared first: members are
// destroyed in reverse order and the view goes before its data.
struct Raster {
    Tabellen lager;
    std::unique_ptr<GewohnheitenAnsicht> ansicht;
    Raster(std::string_view liste, std::string_view log, QDateTime jetzt = um(2025, 3, 5), const QString& suche = {})
        : lager(TilomaDaten::Tabellen{{"GewohnheitenListe", tabelle(liste)}, {"Gewohnheiten", tabelle(log)}}) {
        ansicht = std::make_unique<GewohnheitenAnsicht>(*lager.tiloma, suche, [jetzt] { return jetzt; });
    }
    // State (0 none, 1 done, 2 open) and value text of a habit's day, 0 = first column.
    std::pair<int, QString> zelle(int zeile, int tag) const {
        // Column 0 holds the name, so day 0 (Monday) is column 1 and day 6 (Sunday) column 7;
        // column 8 is the streak.
        const auto i = ansicht->modell()->index(zeile, tag + 1);
        return {i.data(GewohnheitenModell::zustandRolle).toInt(), i.data(GewohnheitenModell::wertRolle).toString()};
    }
    QStringList namen() const {
        QStringList n;
        for (int r = 0; r < ansicht->modell()->rowCount(); ++r) n << ansicht->modell()->index(r, 0).data().toString();
        return n;
    }
};

// Each row serves a case: a full one, one with an umlaut and no streak, one without an emoji.
constexpr std::string_view liste = "Name;Emoji;Streak\nLaufen;🏃;5\nÜbung;💪;\nDauerlauf;;3\n";

}  // namespace

TEST(GewohnheitenAnsicht, WocheBeginntAmMontagUndBlaettert) {
    // Sunday 9 March 2025: the week began on Monday 3 March.
    Raster r(liste, "Date;Habit;Value;Note;Completed\n", um(2025, 3, 9));
    EXPECT_EQ(r.ansicht->woche(), QDate(2025, 3, 3));
    EXPECT_EQ(r.ansicht->modell()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Mo. 3.");
    EXPECT_EQ(r.ansicht->modell()->headerData(8, Qt::Horizontal, Qt::DisplayRole).toString(), "Serie");

    // Seven days back from 3 March crosses the month end: 24 February to 2 March.
    r.ansicht->wocheVerschieben(-7);
    const auto tage = r.ansicht->tage();
    ASSERT_EQ(tage.size(), 7u);
    EXPECT_EQ(tage.front(), QDate(2025, 2, 24));
    EXPECT_EQ(tage.back(), QDate(2025, 3, 2));
    r.ansicht->dieseWoche();
    EXPECT_EQ(r.ansicht->woche(), QDate(2025, 3, 3));
    // Month and day are padded to two digits, which is why the log date "2025-3-7" in the next
    // test finds no day.
    EXPECT_EQ(GewohnheitenAnsicht::schluessel(QDate(2025, 3, 4)), "2025-03-04");
}

TEST(GewohnheitenAnsicht, ErledigtWertUndPunkt) {
    // Monday 3 March 2025 onwards; one row per day of "Laufen".
    Raster r(liste,
             "Date;Habit;Value;Note;Completed\n"
             "2025-03-03;Laufen;2;;Yes\n"
             "2025-03-04;Laufen;1;;YES\n"
             "2025-03-05;Laufen;x;; yes\n"
             "2025-03-06;Laufen;;;true\n"
             "2025-3-7;Laufen;1;;yes\n"
             "2025-03-08;laufen;1;;yes\n"
             "2025-03-09;Laufen;2.5;;1\n"
             "2025-03-09;Laufen\n");
    EXPECT_EQ(r.zelle(0, 0), std::make_pair(1, QString("2")));
    // Upper and lower case do not matter in "YES", and a value of 1 gives no text.
    EXPECT_EQ(r.zelle(0, 1), std::make_pair(1, QString()));
    // The blank before "yes" leaves the day open, and "x" is no number, so no text appears.
    EXPECT_EQ(r.zelle(0, 2), std::make_pair(2, QString()));
    // Neither "true" here nor "1" on Sunday counts as completed; a row without a yes still marks
    // the day as open.
    EXPECT_EQ(r.zelle(0, 3), std::make_pair(2, QString()));
    // The date must equal the key exactly, and the name too.
    EXPECT_EQ(r.zelle(0, 4).first, 0);
    EXPECT_EQ(r.zelle(0, 5).first, 0);
    // A short row is ignored; the value goes in the locale's form.
    EXPECT_EQ(r.zelle(0, 6), std::make_pair(2, QString("2,5")));
    EXPECT_EQ(r.ansicht->modell()->index(0, 0).data().toString(), "🏃 Laufen");
    EXPECT_EQ(r.ansicht->modell()->index(0, 8).data().toString(), "🔥 5");
    // An empty streak cell shows the flame alone; no emoji leaves the leading blank.
    EXPECT_EQ(r.ansicht->modell()->index(1, 8).data().toString(), "🔥 ");
    EXPECT_EQ(r.ansicht->modell()->index(2, 0).data().toString(), " Dauerlauf");
}

TEST(GewohnheitenAnsicht, SpaltenNachNamenOderPosition) {
    // By name, in any order.
    Raster benannt(liste, "Habit;Date;Completed;Value\nLaufen;2025-03-04;yes;3\n");
    EXPECT_EQ(benannt.zelle(0, 1), std::make_pair(1, QString("3")));
    // Unknown header: date 0, habit 1, value 2, completed 4; a row needs five cells.
    Raster positionen(liste,
                      "a;b;c;d;e\n"
                      "2025-03-05;Laufen;4;;yes\n"
                      "2025-03-06;Laufen;4;yes\n");
    EXPECT_EQ(positionen.zelle(0, 2), std::make_pair(1, QString("4")));
    // With four cells the "yes" sits at index 3, so the row is dropped and the day stays at state
    // 0.
    EXPECT_EQ(positionen.zelle(0, 3).first, 0);
}

TEST(GewohnheitenAnsicht, SucheUndFehlendeTabellen) {
    Raster r(liste, "Date;Habit;Value;Note;Completed\n", um(2025, 3, 5), "ubung");
    // The search ignores case and the umlaut's dots.
    EXPECT_EQ(r.namen(), QStringList{"💪 Übung"});
    r.ansicht->sucheSetzen("lauf");
    // A match inside the name is enough, and hits keep the order of the list.
    EXPECT_EQ(r.namen(), (QStringList{"🏃 Laufen", " Dauerlauf"}));
    r.ansicht->sucheSetzen("  ");
    // Blanks alone count as no search.
    EXPECT_EQ(r.namen().size(), 3);

    Tabellen ohne;
    GewohnheitenAnsicht leer(*ohne.tiloma, {}, [] { return um(2025, 3, 5); });
    EXPECT_EQ(leer.modell()->rowCount(), 0);
    // The columns stand without any data: name, seven days and streak.
    EXPECT_EQ(leer.modell()->columnCount(), 9);
}

TEST(GewohnheitenAnsicht, BildDerWoche) {
    Lager lager;
    GewohnheitenAnsicht ansicht(*lager.tiloma, {}, [] { return QDateTime(QDate(2026, 12, 15), QTime(12, 0)); });
    ansicht.resize(900, 420);
    ansicht.show();
    // 15 December 2026 is a Tuesday, so the week starts one day earlier.
    EXPECT_EQ(ansicht.woche(), QDate(2026, 12, 14));
    EXPECT_EQ(ansicht.modell()->rowCount(), 5);
    testhilfe::testbild(&ansicht, "woche");
}
