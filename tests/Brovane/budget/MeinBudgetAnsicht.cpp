// The phone's own budget, read only: the month page with what is left today and
// this week, the planning box, the empty state, and the two tables.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QSettings>
#include <QTableView>
#include <QTreeView>

#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/budget/MeinBudgetAnsicht.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/Testbild.h"

namespace {

// Puts a Tiloma folder holding the given JSON text into a temporary directory and loads it through
// a real `TilomaDaten`. Member order matters: `einstellungen` takes its path from `tmp`, and
// `daten`, declared last, is destroyed first, while the settings it was given a pointer to and the
// folder still exist.
struct Telefon {
    QApplication& app = testhilfe::qtAnwendung();
    testhilfe::TempOrdner tmp;
    QSettings einstellungen{qt((tmp / "einstellungen.ini").string()), QSettings::IniFormat};
    std::unique_ptr<TilomaDaten> daten;

    // Folder, files and the `TilomaOrdner` setting are in place before `TilomaDaten` is built. The
    // wait also has to succeed for broken JSON, since the empty-state test passes such text. It
    // uses `EXPECT_TRUE` because gtest's `ASSERT_` macros cannot be used in a constructor.
    explicit Telefon(const std::string& tilomaJson) {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Symbole::themaEinrichten();
        std::filesystem::create_directories(tmp / "Tiloma" / "Auswertungen");
        testhilfe::dateiSchreiben(tmp / "Tiloma" / "Auswertungen" / "Einnahmen.csv", "Monat;Art;Betrag\r\n");
        testhilfe::dateiSchreiben(tmp / "Tiloma" / "Tiloma.json", tilomaJson);
        einstellungen.setValue("TilomaOrdner", qt((tmp / "Tiloma").string()));
        TilomaDaten::Umgebung u;
        u.einstellungen = &einstellungen;
        u.appOrdner = tmp / "app";
        // Loopback address, so a request to this base stays on the machine.
        u.feiertageBasis = "https://127.0.0.1:9";
        daten = std::make_unique<TilomaDaten>(u);
        EXPECT_TRUE(testhilfe::warteBis([&] { return !daten->laedt() && daten->zuletztGelesen(); }));
    }
};

// Amounts are in cents, so -3000 is -30,00 €. Several entries are edge cases: an empty title, a
// category index 7 beyond the two in "out", a zero amount, two bookings on one date, and the id
// "x" used by both an income and an item.
const char* juli = R"({"budget": {
  "cats": {"out": [{"emoji": "🛒", "name": "Essen"}, {"emoji": "", "name": "Auto"}], "in": [{"emoji": "💶", "name": "Lohn"}]},
  "tx": [
    {"id": "1", "date": "2025-06-01", "amount": 200000, "title": "Lohn", "cat": 0},
    {"id": "2", "date": "2025-06-10", "amount": -50000, "title": "Einkauf", "cat": 0},
    {"id": "3", "date": "2025-07-01", "amount": 200000, "title": "Lohn", "cat": 0},
    {"id": "4", "date": "2025-07-05", "amount": -3000, "title": "", "cat": 1},
    {"id": "5", "date": "2025-07-05", "amount": -1000, "title": "Bäcker", "cat": 7},
    {"id": "6", "date": "2025-07-22", "amount": 0, "title": "Gutschein", "cat": 0}]},
 "budgetPlan": {"incomes": [{"id": "x", "name": "Lohn", "amount": 200000, "every": 1}],
  "items": [{"id": "x", "name": "Versicherung", "amount": 1000, "every": 3, "category": "insurance"},
            {"id": "b", "name": "Abo", "amount": 500, "every": 3, "category": "subscriptions"},
            {"id": "c", "name": "Wartung", "amount": 250, "every": 4, "category": "neu"}]}})";

// `isVisibleTo(w)` leaves out labels hidden somewhere below `w`, yet works even when `w` itself is
// not on screen.
QStringList seitenTexte(QWidget* w) {
    QStringList t;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->isVisibleTo(w)) t << l->text();
    return t;
}

// Fixed "today" handed to the view, so the expected texts don't depend on the clock.
Tag juli22() { return *Tag::init(2025, 7, 22); }

}  // namespace

TEST(MeinBudgetSeite, LaufenderUndVorigerMonat) {
    Telefon t(juli);
    MeinBudgetAnsicht a(*t.daten, {juli22});
    a.resize(1000, 900);
    a.show();
    ASSERT_TRUE(testhilfe::warteBis([&] { return a.budget().has_value(); }));
    EXPECT_EQ(a.monat(), "2025-07");
    const QStringList s = seitenTexte(a.seite());
    // Today counts: 22 to 31 July is 31 - 22 + 1 = 10 days, which hold one full week.
    EXPECT_TRUE(s.contains("Noch 10 Tage, 1 Wochen"));
    EXPECT_TRUE(s.contains("Heute noch"));
    // 1000/3, 500/3 and 250/4 add 333, 167 and 63 cents.
    EXPECT_TRUE(s.contains(QString("-5,63\u00a0€")));
    EXPECT_TRUE(s.contains("Versicherung"));
    EXPECT_TRUE(s.contains("neu"));  // a category the label table lacks stays as it is
    // The month's bookings, newest first; of equal dates the later in the file first.
    auto* liste = a.seite()->findChild<QTreeView*>("meinBudgetBuchungen");
    ASSERT_TRUE(liste);
    const QAbstractItemModel* m = liste->model();
    ASSERT_EQ(m->rowCount(), 4);
    EXPECT_EQ(m->index(0, 1).data().toString(), "Gutschein");
    EXPECT_EQ(m->index(1, 1).data().toString(), "Bäcker");
    EXPECT_EQ(m->index(1, 2).data().toString(), "ohne Kategorie");
    EXPECT_EQ(m->index(2, 1).data().toString(), " Auto");  // no title: the label, whose empty emoji leaves the blank
    // The zero amount in row 0 takes the same colour as the income of 1 July in row 3.
    EXPECT_EQ(m->index(0, 3).data(Qt::ForegroundRole).value<QColor>(), m->index(3, 3).data(Qt::ForegroundRole).value<QColor>());
    EXPECT_FALSE(a.laufender()->isEnabled());
    EXPECT_TRUE(a.voriger()->isEnabled());
    testhilfe::testbild(&a, "juli");

    a.voriger()->trigger();
    EXPECT_EQ(a.monat(), "2025-06");
    EXPECT_FALSE(seitenTexte(a.seite()).contains("Heute noch"));
    EXPECT_FALSE(a.voriger()->isEnabled());  // no bookings before June
    EXPECT_TRUE(a.laufender()->isEnabled());
    testhilfe::testbild(&a, "juni");
    a.laufender()->trigger();
    EXPECT_EQ(a.monat(), "2025-07");
}

TEST(MeinBudgetSeite, KeinBudgetGefunden) {
    // Valid JSON without "budget", unparsable text, and an array as the root must all end in the
    // same empty state.
    for (const char* datei : {R"({"budgetPlan": {}})", "{kaputt", R"([1, 2])"}) {
        Telefon t(datei);
        MeinBudgetAnsicht a(*t.daten, {juli22});
        MeinBudgetTabelle tab(*t.daten);
        // Waits on `geladen()`, because `budget()` is not expected to get a value here.
        ASSERT_TRUE(testhilfe::warteBis([&] { return a.geladen() && tab.geladen(); })) << datei;
        auto* leer = a.findChild<KeinInhalt*>();
        ASSERT_TRUE(leer) << datei;
        EXPECT_EQ(leer->titel(), "Kein Budget gefunden");
        EXPECT_EQ(tab.leer()->isVisibleTo(&tab), true);
        // Only the first text starts with `{"`, so the picture is taken once.
        if (std::string(datei).front() == '{' && std::string(datei)[1] == '"') {
            a.resize(700, 400);
            testhilfe::testbild(&a, "leer");
        }
    }
}

TEST(MeinBudgetSeite, TabellenDerBuchungenUndDerPlanung) {
    Telefon t(juli);
    MeinBudgetTabelle tab(*t.daten);
    tab.resize(1000, 500);
    tab.show();
    ASSERT_TRUE(testhilfe::warteBis([&] { return tab.budget().has_value(); }));
    // This table spans all months, hence six rows where the July page has four.
    QAbstractItemModel* m = tab.tabelle()->model();
    ASSERT_EQ(m->rowCount(), 6);
    EXPECT_EQ(m->index(0, 0).data().toString(), "2025-07-22");
    // Equal dates keep their file order; an empty title reads "–".
    EXPECT_EQ(m->index(1, 1).data().toString(), "–");
    EXPECT_EQ(m->index(2, 1).data().toString(), "Bäcker");
    EXPECT_EQ(m->index(2, 2).data().toString(), "ohne Kategorie");
    testhilfe::testbild(&tab, "buchungen");

    tab.teilSetzen(1);
    // Fetched again after the switch, as the old pointer need not be the table's model any more.
    m = tab.tabelle()->model();
    ASSERT_EQ(m->rowCount(), 4);
    const auto zeilen = MeinBudgetTabelle::planZeilen(tab.budget()->plan);
    // Both entries have the id "x" in the JSON; the prefixes "e" for the income and "a" for the
    // item keep their rows apart.
    EXPECT_EQ(zeilen[0].id, "ex");
    EXPECT_EQ(zeilen[1].id, "ax");
    // The full 1000 cents per booking, not the monthly share of 333 that the month page adds up.
    EXPECT_EQ(m->index(1, 2).data().toString(), QString("-10,00\u00a0€"));
    // The stored category key is shown here, without a label.
    EXPECT_EQ(m->index(1, 4).data().toString(), "insurance");
    testhilfe::testbild(&tab, "planung");
}
