/*
 * Drives the table view on a temporary copy of a sample folder and compares what the view shows,
 * what the store holds and the bytes of the file. An edit goes from the view through the store to
 * the file; a change from outside is written to the file by the test, which then waits for the
 * store to read it. The views of a test share one undo stack, so steps left by one case are still
 * there in the next unless cleared. The last part checks typed numbers against the code that reads
 * their columns.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <QUndoStack>
#include <filesystem>
#include <functional>
#include <random>
#include <tuple>
#include <memory>
#include <string>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/dokumente/TabellenAnsicht.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "Brovane/ausgaben/AusgabenMonateAnsicht.h"
#include "Brovane/haushalt/GewohnheitenAnsicht.h"
#include "Brovane/haushalt/GewohnheitenEntwicklung.h"
#include "Brovane/haushalt/JournalAnsicht.h"
#include "core/aufgaben/AufgabenCSV.h"
#include "core/basis/CSV.h"
#include "core/basis/Zahleingabe.h"
#include "core/basis/Zahlenzelle.h"
#include "core/budget/AusgabenJahre.h"
#include "core/budget/BudgetPlanDatei.h"
#include "core/budget/BudgetPosten.h"
#include "core/budget/Einnahmenprognose.h"
#include "core/haushalt/NebenkostenAuswertung.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/Testbild.h"

namespace fs = std::filesystem;
using testhilfe::dateiLesen;
using testhilfe::dateiSchreiben;
using testhilfe::warteBis;

namespace {

// The store on a copy of the lived-in folder.
struct Tabellen : ::testing::Test {
    // The order of these members matters. They are destroyed in reverse: the undo stack before the
    // store its steps change, the store before the settings it holds a raw pointer to, and the
    // folder with the files last.
    testhilfe::TempOrdner tmp;
    std::unique_ptr<QSettings> einstellungen;
    std::unique_ptr<TilomaDaten> daten;
    QUndoStack undo;

    // The application has to exist before the store, whose reading is waited for while events run.
    // A failed wait here ends the setup fatally, and googletest then skips the test body, so the
    // tests may rely on the tables being loaded.
    void SetUp() override {
        testhilfe::qtAnwendung();
        fs::copy(testhilfe::testdaten("rundgang/Tiloma"), tmp / "Tiloma", fs::copy_options::recursive);
        einstellungen = std::make_unique<QSettings>(QString::fromStdString((tmp / "e.ini").string()), QSettings::IniFormat);
        TilomaDaten::Umgebung u;
        u.einstellungen = einstellungen.get();
        u.appOrdner = tmp / "app";
        daten = std::make_unique<TilomaDaten>(u);
        daten->ordnerUebernehmen(tmp / "Tiloma");
        // Both halves are needed: a store that is not loading has not necessarily loaded yet, so
        // the wait also asks for a table that the folder is known to hold.
        ASSERT_TRUE(warteBis([&] { return !daten->laedt() && daten->tabellen().count("Karten"); }));
    }

    // Builds a view without showing it. The fixed size gives the layout room for clicks and
    // pictures; tests that ask for visibility or send mouse events call show() themselves. The
    // pointer to the common undo stack is what lets a test undo the view's edits from outside.
    std::unique_ptr<TabellenAnsicht> ansicht(const std::string& name, const QString& suche = {}) {
        auto a = std::make_unique<TabellenAnsicht>(*daten, QString::fromStdString(name), name, suche, &undo);
        a->resize(1200, 760);
        return a;
    }
    fs::path karten() const { return tmp / "Tiloma" / "Karten" / "Karten.csv"; }
    // Gives a reference into the store, not a snapshot. A test that compares before and after must
    // copy the table first, as the "vorher" variables do. A name the store does not have throws
    // from at().
    const Tabelle& tabelle(const std::string& name) const { return daten->tabellen().at(name); }
    // Three rounds, because handling one event may post another that is picked up in the next
    // round. This lets deferred work of the view run, but it does not wait for time to pass; for a
    // reading of the folder use neuGelesen().
    static void warten() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // The store reads the folder again and has done.
    void neuGelesen() {
        // The old time stamp is taken before the reload starts. Without comparing it, the wait
        // could end at once on the previous reading, and the test would go on with the old table.
        const auto vorher = daten->zuletztGelesen();
        daten->neuLaden();
        ASSERT_TRUE(warteBis([&] { return !daten->laedt() && daten->zuletztGelesen() != vorher; }));
    }
};

}  // namespace

// Pasted rows go above the first selected row, or to the end when nothing is selected. With three
// cards, an empty selection gives position 3 and the selection {1, 2} gives position 1.
TEST_F(Tabellen, ZeilenEinfuegen) {
    struct Fall {
        std::set<std::size_t> auswahl;
        std::size_t position;  // of the first new row
    };
    // Three lines, but two rows: the middle one has just empty cells and is dropped. The first is
    // shorter than the header and gets filled up with empty cells; the last has ten cells, more
    // than the eight columns, and its eighth cell must still land in column 7.
    const std::string text = "a\tb\n\t\n1\t2\t3\t4\t5\t6\t7\t8\t9\t10\n";
    for (const Fall& f : {Fall{{}, 3}, Fall{{1, 2}, 1}}) {
        SCOPED_TRACE(f.position);
        const Tabelle vorher = tabelle("Karten");
        auto a = ansicht("Karten");
        a->auswahlSetzen(f.auswahl);
        QApplication::clipboard()->setText(QString::fromStdString(text));
        a->einfuegen();
        warten();
        const Tabelle& nachher = tabelle("Karten");
        ASSERT_EQ(nachher.zeilen.size(), vorher.zeilen.size() + 2);
        const Zeile& erste = nachher.zeilen[f.position];
        EXPECT_EQ(erste.size(), vorher.kopf.size());
        EXPECT_EQ(erste[0], "a");
        EXPECT_EQ(erste[2], "");
        EXPECT_EQ(nachher.zeilen[f.position + 1][7], "8");
        // The selection stays on the same positions.
        EXPECT_EQ(a->auswahl(), f.auswahl);
        // The next case counts on three rows again, so this undo is also its starting point.
        undo.undo();
        EXPECT_EQ(tabelle("Karten"), vorher);
    }
    // A QUndoStack normally offers an undone step for redo. Here an undone step must not come
    // back.
    EXPECT_FALSE(undo.canRedo());
}

// An added row is only shown until a cell of it gets content; then it is written where it
// stands, and the next cell typed lands in it, not in a neighbour.
TEST_F(Tabellen, NeueZeileErstMitInhaltGeschrieben) {
    struct Fall {
        std::set<std::size_t> auswahl;
        std::size_t position;
    };
    // The bytes of the file, not the parsed table, so that a rewrite with the same content but
    // other quotes or line ends would show up too.
    const std::string original = dateiLesen(karten());
    // Unlike pasted rows, an added row goes below the last selected one: {0, 1} gives position 2,
    // where a paste would go to 0. Without a selection it goes to the end, at 3.
    for (const Fall& f : {Fall{{}, 3}, Fall{{0, 1}, 2}}) {
        SCOPED_TRACE(f.position);
        const Tabelle vorher = tabelle("Karten");
        auto a = ansicht("Karten");
        a->show();
        a->auswahlSetzen(f.auswahl);
        a->zeileHinzufuegen();
        QAbstractItemModel* m = a->tabellenAnsicht()->model();
        EXPECT_EQ(a->neueZeile(), f.position);
        // Three stored rows and the one that is just shown. The store still has three, as the
        // comparison with the copy below proves.
        ASSERT_EQ(m->rowCount(), 4);
        EXPECT_EQ(a->tabellenAnsicht()->currentIndex().row(), static_cast<int>(f.position));
        EXPECT_EQ(a->auswahl(), f.auswahl);
        // Blanks are no content: still nothing written, no step to undo.
        ASSERT_TRUE(m->setData(m->index(static_cast<int>(f.position), 2), "  "));
        EXPECT_EQ(dateiLesen(karten()), original);
        EXPECT_EQ(tabelle("Karten"), vorher);
        EXPECT_EQ(undo.count(), 0);

        // The first real content turns the shown row into a stored one: neueZeile() becomes empty
        // while the row count stays 4, since the row is now counted as part of the table.
        ASSERT_TRUE(m->setData(m->index(static_cast<int>(f.position), 1), "Neu1"));
        EXPECT_FALSE(a->neueZeile());
        EXPECT_EQ(m->rowCount(), 4);
        ASSERT_TRUE(m->setData(m->index(static_cast<int>(f.position), 2), "Neu2"));
        const Tabelle& t = tabelle("Karten");
        ASSERT_EQ(t.zeilen.size(), 4u);
        // The blanks typed into column 2 before are gone, replaced by the second text. The Id cell
        // stays empty; the view makes up no value for it.
        EXPECT_EQ(t.zeilen[f.position], (Zeile{"", "Neu1", "Neu2", "", "", "", "", ""}));
        // Maps an old position to its new one. For position 2 the old rows 0 and 1 stay where they
        // were and the old row 2 is now at 3.
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(t.zeilen[i < f.position ? i : i + 1], vorher.zeilen[i]);
        // Read without waiting: a cell edit has reached the file by the time setData returns.
        EXPECT_EQ(CSV::lesen(dateiLesen(karten())).zeilen, t.zeilen);
        EXPECT_EQ(undo.undoText(), "Zelle ändern");
        // Two steps lie on the stack. The first text was recorded as adding the row, the second as
        // changing a cell, so the row goes away with the second undo and not with the first.
        undo.undo();
        EXPECT_EQ(undo.undoText(), "Zeile hinzufügen");
        undo.undo();
        EXPECT_EQ(dateiLesen(karten()), original);
        // The next case again expects a count of 0 before anything is written.
        undo.clear();
    }
}

// Left empty, the added row goes and nothing is written; until then it keeps its place under
// its row when the phone adds one above.
TEST_F(Tabellen, LeereNeueZeileVergehtOhneSchreiben) {
    auto a = ansicht("Karten");
    a->show();
    a->auswahlSetzen({0});
    a->zeileHinzufuegen();
    EXPECT_EQ(a->neueZeile(), 1u);
    const std::string datei = dateiLesen(karten());
    // The header with its line end, so the phone's card can be put in as the first data row. The 2
    // is the length of "\r\n".
    const std::string kopf = datei.substr(0, datei.find("\r\n") + 2);
    const std::string telefon = kopf + "9F9E8B2A-7C65-4E4D-9F3A-5B9C4D0E1F99;Tankstelle;Jonas;;000981;Barcode;;red\r\n" +
                                datei.substr(kopf.size());
    dateiSchreiben(karten(), telefon);
    neuGelesen();
    // The empty row was at 1, below Payback. The new card at 0 pushes Payback to 1 and the empty
    // row to 2, which makes five rows shown: four from the file and the empty one.
    EXPECT_EQ(a->neueZeile(), 2u);
    QTableView* v = a->tabellenAnsicht();
    EXPECT_EQ(v->model()->rowCount(), 5);
    EXPECT_EQ(v->model()->index(1, 1).data().toString(), "Payback");
    // Moving the current cell to another row is what drops the empty one. It happens after the
    // event loop has run, hence the wait before the check.
    v->selectionModel()->setCurrentIndex(v->model()->index(0, 1), QItemSelectionModel::ClearAndSelect);
    warten();
    EXPECT_FALSE(a->neueZeile());
    EXPECT_EQ(v->model()->rowCount(), 4);
    // Byte for byte what the phone wrote: neither showing the empty row nor dropping it has
    // touched the file.
    EXPECT_EQ(dateiLesen(karten()), telefon);
    EXPECT_EQ(undo.count(), 0);
}

// A file that exists but does not read is not replaced; the store says which and why, and
// what was typed stays: in the cell's editor, and in the added row.
TEST_F(Tabellen, UnlesbareDateiBleibtUndDasGetippteAuch) {
    // The byte 0xE4 followed by an ASCII letter is not valid UTF-8. The literal is split because
    // "c" is a hex digit and would otherwise be read as part of the escape.
    const std::string inhalt = dateiLesen(karten()) + "9;B\xe4" "ckerei;Jonas;;1;QR;;red\r\n";
    dateiSchreiben(karten(), inhalt);
    auto a = ansicht("Karten");
    a->show();
    QTableView* v = a->tabellenAnsicht();
    QAbstractItemModel* m = v->model();
    // setData reports success although nothing could be written. The failure is seen in the
    // store's message and in the editor that comes back, not in the return value.
    ASSERT_TRUE(m->setData(m->index(1, 1), "Rossmann"));
    EXPECT_EQ(dateiLesen(karten()), inhalt);
    EXPECT_EQ(daten->fehler(), "Karten.csv konnte nicht geschrieben werden: Die Datei ist nicht als UTF-8 lesbar.");
    // The editor is opened again from the event loop, so it cannot be looked for before this.
    warten();
    auto* feld = v->findChild<QLineEdit*>();
    ASSERT_TRUE(feld);
    EXPECT_EQ(feld->text(), "Rossmann");
    EXPECT_EQ(v->currentIndex(), m->index(1, 1));
    // Closes the reopened editor, so that the added row below starts without one.
    QTest::keyClick(feld, Qt::Key_Escape);

    a->zeileHinzufuegen();
    ASSERT_TRUE(a->neueZeile());
    const int neu = static_cast<int>(*a->neueZeile());
    ASSERT_TRUE(m->setData(m->index(neu, 1), "Neu1"));
    EXPECT_EQ(dateiLesen(karten()), inhalt);
    // The row is still the pending one: it turns into a stored row when the write succeeds, not
    // when text is typed. Its text is kept in the view meanwhile, and no undo step is made for a
    // write that failed.
    EXPECT_EQ(a->neueZeile(), static_cast<std::size_t>(neu));
    EXPECT_EQ(m->index(neu, 1).data().toString(), "Neu1");
    EXPECT_EQ(undo.count(), 0);
}

// The filter, with its optional column, and the search both have to match a row.
TEST_F(Tabellen, FilterUndSuche) {
    struct Fall {
        std::optional<std::size_t> spalte;
        QString filter;
        QString suche;
        QString untertitel;
    };
    auto a = ansicht("Karten");
    a->show();
    EXPECT_EQ(a->filterSpalteAuswahl()->itemText(0), "Alle Spalten");
    // Column 0 is entry 2 of the list, so an entry's index is not a column number. filterSetzen
    // takes the column number.
    EXPECT_EQ(a->filterSpalteAuswahl()->itemText(2), "Id");
    // Blanks alone filter nothing, and upper and lower case are the same. "anna" in column 2
    // leaves two rows, and the search for "dm" on top leaves one. "Jonas" in column 1 finds
    // nothing, because that name stands in column 2.
    for (const Fall& f : {Fall{std::nullopt, "", "", "3 von 3 Zeilen"}, Fall{std::nullopt, "   ", "", "3 von 3 Zeilen"},
                          Fall{1, "PAY", "", "1 von 3 Zeilen"}, Fall{2, "anna", "", "2 von 3 Zeilen"},
                          Fall{2, "anna", "dm", "1 von 3 Zeilen"}, Fall{std::nullopt, "BIBLIOTHEK", "", "1 von 3 Zeilen"},
                          Fall{1, "Jonas", "", "0 von 3 Zeilen"}, Fall{std::nullopt, "", "nirgends", "0 von 3 Zeilen"}}) {
        SCOPED_TRACE(f.filter.toStdString());
        a->sucheSetzen(f.suche);
        a->filterSetzen(f.spalte, f.filter);
        EXPECT_EQ(a->zeilenText(), f.untertitel);
        // The first word of the text is the number of shown rows: "2 von 3 Zeilen" gives 2, which
        // the model must agree with.
        EXPECT_EQ(a->tabellenAnsicht()->model()->rowCount(), f.untertitel.section(' ', 0, 0).toInt());
    }
    a->sucheSetzen({});
    a->filterSetzen(2, "anna");
    testhilfe::testbild(a.get(), "karten-gefiltert");
}

// Edits, deleted rows and undo change the table under a set filter: the filter sees each new text.
TEST_F(Tabellen, FilterFolgtJederAenderung) {
    // The methods used here take positions in the table, not in the filtered view, so row 1 can be
    // edited while no row is shown. zeilen() gives the table positions of the shown rows.
    auto a = ansicht("Karten");
    a->filterSetzen(std::nullopt, "rossmann");
    EXPECT_EQ(a->zeilenText(), "0 von 3 Zeilen");
    a->zelleSichern(1, 1, "Rossmann", *a->tabelle());
    EXPECT_EQ(a->zeilen(), (std::vector<std::size_t>{1}));
    // Row 0 is hidden by the filter and still deleted. The matching row moves from 1 to 0, and the
    // filter result has to move with it.
    a->auswahlSetzen({0});
    a->loeschen();
    warten();
    EXPECT_EQ(a->zeilen(), (std::vector<std::size_t>{0}));
    a->zelleSichern(1, 2, "ROSSMANN Nord", *a->tabelle());
    EXPECT_EQ(a->zeilen(), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(a->zeilenText(), "2 von 2 Zeilen");
    // Undone in reverse: the second text goes (1 of 2), the deleted row returns (1 of 3), then the
    // first text goes (0 of 3). Read right after each undo, so the filter may not lag behind.
    for (const char* erwartet : {"1 von 2 Zeilen", "1 von 3 Zeilen", "0 von 3 Zeilen"}) {
        undo.undo();
        EXPECT_EQ(a->zeilenText(), erwartet);
    }
}

// In a table that cannot be written, the actions for adding and deleting are hidden, the context
// menu is empty, and cutting and the delete key do nothing. Copying still works.
TEST_F(Tabellen, NurLesenKopiertNur) {
    auto a = ansicht("EVLadungen");
    a->show();
    ASSERT_TRUE(a->tabelle());
    EXPECT_FALSE(a->beschreibbar());
    EXPECT_TRUE(a->findChild<QWidget*>("NurLesen")->isVisible());
    EXPECT_FALSE(a->loeschenAktion()->isVisible());
    EXPECT_FALSE(a->hinzufuegenAktion()->isVisible());
    const Tabelle vorher = tabelle("EVLadungen");
    a->auswahlSetzen({0, 1});
    EXPECT_TRUE(a->kontextEintraege({0, 1}).isEmpty());
    // Emptied first, so that an empty clipboard after cutting proves that cutting did not even
    // copy.
    QApplication::clipboard()->clear();
    a->ausschneiden();
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
    a->tabellenAnsicht()->setFocus();
    QTest::keyClick(a->tabellenAnsicht(), Qt::Key_Delete);
    a->kopieren();
    warten();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("i3\tBMW i3\t37.9"));
    EXPECT_EQ(tabelle("EVLadungen"), vorher);
    testhilfe::testbild(a.get(), "evladungen");
}

// Deletes by key with all rows selected and checks that undo gives back the file byte for byte.
// The menu text depends on the number of rows: one gives "Zeile löschen", three give "Zeilen
// löschen".
TEST_F(Tabellen, LoeschenUndRueckgaengigGenau) {
    const std::string original = dateiLesen(karten());
    auto a = ansicht("Karten");
    a->show();
    EXPECT_FALSE(a->loeschenAktion()->isEnabled());
    EXPECT_EQ(a->kontextEintraege({1}), QStringList{"Zeile löschen"});
    EXPECT_EQ(a->kontextEintraege({0, 1, 2}), QStringList{"Zeilen löschen"});
    a->tabellenAnsicht()->setFocus();
    a->tabellenAnsicht()->selectAll();
    EXPECT_EQ(a->auswahl(), (std::set<std::size_t>{0, 1, 2}));
    EXPECT_TRUE(a->loeschenAktion()->isEnabled());
    QTest::keyClick(a->tabellenAnsicht(), Qt::Key_Backspace);
    // The selection is empty at once, before the events run; otherwise it would point at rows that
    // are gone.
    EXPECT_TRUE(a->auswahl().empty());
    warten();
    EXPECT_TRUE(tabelle("Karten").zeilen.empty());
    EXPECT_EQ(undo.undoText(), "Zeilen löschen");
    undo.undo();
    EXPECT_EQ(dateiLesen(karten()), original);
    EXPECT_FALSE(undo.canRedo());
}

// Undo takes back its own change and not the state of the whole file: "dm" returns in place of
// "Rossmann", and the card added in between stays.
TEST_F(Tabellen, TelefonZeileUeberlebtRueckgaengig) {
    auto a = ansicht("Karten");
    const QModelIndex i = a->tabellenAnsicht()->model()->index(1, 1);
    ASSERT_TRUE(a->tabellenAnsicht()->model()->setData(i, "Rossmann"));
    EXPECT_EQ(tabelle("Karten").zeilen[1][1], "Rossmann");
    // The phone appends a card; the store reads it.
    std::string datei = dateiLesen(karten());
    datei += "9F9E8B2A-7C65-4E4D-9F3A-5B9C4D0E1F99;Tankstelle;Jonas;;000981;Barcode;;red\r\n";
    dateiSchreiben(karten(), datei);
    neuGelesen();
    EXPECT_EQ(a->tabellenAnsicht()->model()->rowCount(), 4);
    undo.undo();
    const Tabelle& t = tabelle("Karten");
    // The reversal merges as the store merges: rows as a multiset, the disk's first.
    QStringList namen;
    // Sorted, since the order after the merge is not what is tested. The sort is case-sensitive,
    // which puts "dm" behind the names with capitals.
    for (const Zeile& z : t.zeilen) namen << QString::fromStdString(z[1]);
    namen.sort();
    EXPECT_EQ(namen, (QStringList{"Bibliothek", "Payback", "Tankstelle", "dm"}));
    EXPECT_NE(dateiLesen(karten()).find("Tankstelle"), std::string::npos);
}

// A change from outside keeps the selected rows where they stand now, and "Zeile löschen" with them.
TEST_F(Tabellen, AenderungVonAussenBehaeltDieAuswahl) {
    struct Fall {
        const char* wie;
        // Gets the text of the file and returns it with the change made from outside.
        std::function<std::string(const std::string&)> aendern;
        std::set<std::size_t> danach;
    };
    // The offsets at which the first and the second data row begin, the header being skipped. Row
    // 1, the selected one, therefore begins at the second offset.
    const auto zeilen = [](const std::string& datei) {
        const auto erste = datei.find('\n') + 1;
        const auto zweite = datei.find('\n', erste) + 1;
        return std::make_pair(erste, zweite);
    };
    // Row 1 is selected in each case. A row at the end leaves it at 1, a row above moves it to 2,
    // and when it is itself removed nothing stays selected, not even the row that takes its place.
    const Fall faelle[] = {
        {"angehängt", [](const std::string& d) { return d + "X9;Neu;;;;;;\r\n"; }, {1}},
        {"davor eingefügt",
         [&](const std::string& d) { return d.substr(0, zeilen(d).first) + "X9;Neu;;;;;;\r\n" + d.substr(zeilen(d).first); },
         {2}},
        {"gelöscht",
         [&](const std::string& d) {
             // Leaves out the text from the start of row 1 to the start of row 2, line end
             // included.
             const auto [erste, zweite] = zeilen(d);
             const auto dritte = d.find('\n', zweite) + 1;
             return d.substr(0, zweite) + d.substr(dritte);
         },
         {}},
    };
    const std::string original = dateiLesen(karten());
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.wie);
        // Each case starts from the original file and a new view, so no change of an earlier case
        // shifts the positions.
        dateiSchreiben(karten(), original);
        neuGelesen();
        auto a = ansicht("Karten");
        a->auswahlSetzen({1});
        // An own change keeps it.
        a->zelleSichern(1, 2, "Rundgang", *a->tabelle());
        // The text written before also marks the row: the check at the end finds it again at the
        // new position, which shows that the same row is selected and not just some row.
        EXPECT_EQ(a->auswahl(), std::set<std::size_t>{1});
        dateiSchreiben(karten(), f.aendern(dateiLesen(karten())));
        neuGelesen();
        EXPECT_EQ(a->auswahl(), f.danach);
        EXPECT_EQ(a->loeschenAktion()->isEnabled(), !f.danach.empty());
        // The table widget has a selection of its own, in shown rows. Translated to table
        // positions through zeilen(), it must agree with auswahl().
        std::set<std::size_t> gezeigt;
        for (const QModelIndex& i : a->tabellenAnsicht()->selectionModel()->selectedRows())
            gezeigt.insert(a->zeilen()[static_cast<std::size_t>(i.row())]);
        EXPECT_EQ(gezeigt, f.danach);
        if (!f.danach.empty()) {
            EXPECT_EQ(a->tabelle()->zeilen[*f.danach.begin()][2], "Rundgang");
        }
    }
}

// The layouts of a lived-in folder: the incomes read by position under "Datum;Art;Einnahmen", the
// spending's amounts with "." before two decimals, meter columns with "." or "," before theirs.
TEST_F(Tabellen, ZahlenInGelebtenTabellen) {
    const fs::path ordner = tmp / "Tiloma";
    // The third column is not called "Betrag" here, so its amounts cannot be found by that
    // heading.
    dateiSchreiben(ordner / "Auswertungen" / "Einnahmen.csv",
                   "Datum;Art;Einnahmen\r\n12024 Jul;Gehalt;3.700,00 €\r\n12024 Aug;Gehalt;3.700,00 €\r\n");
    dateiSchreiben(ordner / "Ausgaben" / "Ausgaben.csv",
                   "Date;Amount;Category;Note\r\n2025-01-04;-9.42;Lebensmittel;REWE\r\n2025-01-05;-45.90;Kleidung;Jacke\r\n");
    dateiSchreiben(ordner / "Nebenkosten" / "Nebenkosten.csv",
                   "Datum;Strom (kWh);Wasser (m³)\r\n2024-12-31;8123,4;161.288\r\n2025-06-30;8400,1;170.5\r\n");
    neuGelesen();
    struct Fall {
        const char* tabelle;
        std::size_t zeile, spalte;
        const char* getippt;
        const char* danach;  // nullptr: refused
    };
    // "." separates thousands in the incomes, so "1.500" is 1500 there. In the spending and the
    // water column it is the decimal point, so the same form could mean two values and is refused.
    // What is accepted takes the decimals of its column: "171,25" becomes "171.250", and "8455"
    // becomes "8455,0". The cases build on one another, and their results are what the sums below
    // count.
    const Fall faelle[] = {
        {"Einnahmen", 1, 2, "1.500", "1.500,00 €"},
        {"Einnahmen", 1, 2, "abc", nullptr},
        {"Ausgaben", 0, 1, "-1.500", nullptr},
        {"Ausgaben", 0, 1, "-1500", "-1500.00"},
        {"Nebenkosten", 1, 2, "161.288", nullptr},
        {"Nebenkosten", 1, 2, "8.455", nullptr},
        {"Nebenkosten", 1, 2, "171,25", "171.250"},
        {"Nebenkosten", 1, 1, "8455", "8455,0"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.tabelle) + " " + f.getippt);
        auto a = ansicht(f.tabelle);
        const std::string vorher = tabelle(f.tabelle).zeilen[f.zeile][f.spalte];
        QAbstractItemModel* m = a->tabellenAnsicht()->model();
        m->setData(m->index(static_cast<int>(f.zeile), static_cast<int>(f.spalte)), QString::fromUtf8(f.getippt), Qt::EditRole);
        warten();
        // Refused text must leave the stored cell as it was, down to the characters.
        EXPECT_EQ(tabelle(f.tabelle).zeilen[f.zeile][f.spalte], f.danach ? f.danach : vorher);
    }
    // What the views count: August's income, January's spending, the water of the half year.
    EXPECT_EQ(Einnahmenprognose::monatsSummen(tabelle("Einnahmen")).at(2024).at(8), Dezimal(1500));
    // The spending was entered as negative amounts and is summed as a positive one: 1500.00 from
    // the cell just typed and 45.90 from the second row.
    EXPECT_EQ(AusgabenJahre::ausTabelle(tabelle("Ausgaben")).jahresSumme(2025), *Dezimal::lesen("1545.90"));
    const auto neben = NebenkostenAuswertung::ausTabelle(tabelle("Nebenkosten"), Kalender{}, std::chrono::system_clock::now());
    ASSERT_TRUE(neben);
    // 171.250 less 161.288 is 9.962. The readings are floating-point values, hence the tolerance.
    EXPECT_NEAR(neben->ablesungen[1].werte.at(2) - neben->ablesungen[0].werte.at(2), 9.962, 1e-9);
}

// A column headed "Journal" is not offered for display, and "Importance" is treated as a flag.
// flagSpalte takes the position in the table, the same that spaltenIndex returns.
TEST_F(Tabellen, AufgabenOhneJournalMitMarken) {
    auto a = ansicht("Aufgaben");
    ASSERT_TRUE(a->tabelle());
    const auto spalten = a->sichtbareSpalten();
    EXPECT_TRUE(std::none_of(spalten.begin(), spalten.end(), [](const auto& s) { return s.second == "Journal"; }));
    const auto wichtig = tabelle("Aufgaben").spaltenIndex("Importance");
    ASSERT_TRUE(wichtig);
    EXPECT_TRUE(a->flagSpalte(*wichtig));
    EXPECT_FALSE(a->flagSpalte(0));
}

// Without a table the view shows a notice, the row text is empty and not "0 von 0 Zeilen", and the
// column list keeps a single entry. Adding a row does nothing and leaves no undo step.
TEST_F(Tabellen, FehlendeTabelle) {
    auto a = ansicht("Gibtsnicht");
    a->show();
    EXPECT_FALSE(a->tabelle());
    EXPECT_TRUE(a->findChild<QWidget*>("DateiNichtGefunden")->isVisible());
    EXPECT_EQ(a->zeilenText(), "");
    EXPECT_EQ(a->filterSpalteAuswahl()->count(), 1);
    a->zeileHinzufuegen();
    EXPECT_EQ(undo.count(), 0);
}

TEST_F(Tabellen, DoppelklickOeffnetZelle) {
    auto a = ansicht("Karten");
    a->show();
    QTableView* v = a->tabellenAnsicht();
    const QModelIndex i = v->model()->index(1, 1);
    // Press and release, then the second press that the system reports as a double-click.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
    // The editor is created inside the table view, so it can be found as a child once the
    // double-click has opened it.
    auto* feld = v->findChild<QLineEdit*>();
    ASSERT_TRUE(feld);
    EXPECT_EQ(feld->text(), "dm");
}

// Changing one cell may rewrite its own row and nothing else. The neighbours are written in forms
// a plain rewrite would lose: a byte order mark, quotes that are not needed, a doubled quote
// inside a cell, and a file with commas and "\n" line ends.
TEST_F(Tabellen, ZelleAendertNurIhreZeile) {
    struct Fall {
        std::string tabelle;
        fs::path datei;
        std::string inhalt;
        std::string erwartet;
    };
    const std::string bom = "\xEF\xBB\xBF";
    const std::vector<Fall> faelle = {
        {"Karten", karten(),
         bom + "Id;Card;Holder;Expires;Number;Type;Format;Color\r\n1;\"Payback\";Anna;;47;Barcode;ean13;blue\r\n"
               "2;dm;Anna;;42;Barcode;code128;pink\r\n3;\"Biblio\"\"thek\";Jonas;;88;QR;;green\r\n",
         bom + "Id;Card;Holder;Expires;Number;Type;Format;Color\r\n1;\"Payback\";Anna;;47;Barcode;ean13;blue\r\n"
               "2;Rossmann;Anna;;42;Barcode;code128;pink\r\n3;\"Biblio\"\"thek\";Jonas;;88;QR;;green\r\n"},
        {"Journal", tmp / "Tiloma" / "Journal" / "Journal.csv",
         "Date,Category,Level,Note\n2026-12-14,\"Sport\",4,\"Lauf, lang\"\n2026-12-12,Sport,3,Yoga\n2026-12-10,\"Ruhe\",1,\"\"\n",
         "Date,Category,Level,Note\n2026-12-14,\"Sport\",4,\"Lauf, lang\"\n2026-12-12,Rossmann,3,Yoga\n2026-12-10,\"Ruhe\",1,\"\"\n"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.tabelle);
        dateiSchreiben(f.datei, f.inhalt);
        // The store has to read the prepared file before the view is built on its table.
        neuGelesen();
        auto a = ansicht(f.tabelle);
        QAbstractItemModel* m = a->tabellenAnsicht()->model();
        ASSERT_TRUE(m->setData(m->index(1, 1), "Rossmann"));
        EXPECT_EQ(dateiLesen(f.datei), f.erwartet);
        undo.undo();
        EXPECT_EQ(dateiLesen(f.datei), f.inhalt);
    }
}

// The quotes keep the line break inside one cell, so the clipboard holds two rows and not three.
// They go above the selected row 1, and "dm" moves from 1 to 3.
TEST_F(Tabellen, TabulatorTextMitZeilenumbruchUeberDerAuswahl) {
    // As LibreOffice copies two rows, one cell holding a line break.
    QApplication::clipboard()->setText("X1\tTankstelle\t\"Jonas\nund Anna\"\r\nX2\tBaumarkt\tAnna\r\n");
    auto a = ansicht("Karten");
    a->auswahlSetzen({1});
    a->einfuegen();
    warten();
    const Tabelle& t = tabelle("Karten");
    ASSERT_EQ(t.zeilen.size(), 5u);
    EXPECT_EQ(t.zeilen[1][1], "Tankstelle");
    EXPECT_EQ(t.zeilen[1][2], "Jonas\nund Anna");
    EXPECT_EQ(t.zeilen[2][1], "Baumarkt");
    EXPECT_EQ(t.zeilen[3][1], "dm");
    EXPECT_EQ(undo.undoText(), "Zeilen einfügen");
}

// A number typed into a cell is stored in the form its column holds, which the code reading the
// column reads back as the value typed; what it would read otherwise is refused and the cell stays.
TEST_F(Tabellen, ZahlenspaltenSchreibenIhreForm) {
    struct Fall {
        const char* tabelle;
        const char* spalte;
        const char* getippt;
        const char* danach;  // nullptr: refused, the cell stays
    };
    // Money takes at most two decimals, so "12,345" is refused, and "0.500,00" is refused for its
    // grouping. Signs depend on the column: incomes accept "-480", budget items refuse "-5" but
    // may be left empty. "Every" and "Level" want whole numbers. "Category" and "Uhrzeit" hold
    // text, so "1.500" stays exactly as typed there.
    const Fall faelle[] = {
        {"Einnahmen", "Betrag", "1.500", "1.500,00 €"},
        {"Einnahmen", "Betrag", "1500,5", "1.500,50 €"},
        {"Einnahmen", "Betrag", "-480", "-480,00 €"},
        {"Einnahmen", "Betrag", "abc", nullptr},
        {"Einnahmen", "Betrag", "0.500,00", nullptr},
        {"Einnahmen", "Betrag", "12,345", nullptr},
        {"BudgetPosten", "Betrag", "2.400", "2.400,00 €"},
        {"BudgetPosten", "Betrag", "", ""},
        {"BudgetPosten", "Betrag", "-5", nullptr},
        {"Ausgaben", "Amount", "-1.500", nullptr},
        {"Ausgaben", "Amount", "-1500", "-1500.00"},
        {"Ausgaben", "Amount", "-1.500,00 €", "-1500.00"},
        {"Ausgaben", "Amount", "-9,42", "-9.42"},
        {"Ausgaben", "Category", "1.500", "1.500"},
        {"BudgetPlan", "Amount", "3.850,5", "3850.50"},
        {"BudgetPlan", "Amount", "0", nullptr},
        {"BudgetPlan", "Every", "3", "3"},
        {"BudgetPlan", "Every", "1,5", nullptr},
        {"Gewohnheiten", "Value", "2,5", "2.5"},
        {"Gewohnheiten", "Value", "1.000", nullptr},
        {"Journal", "Level", "3", "3"},
        {"Journal", "Level", "2,5", nullptr},
        {"Nebenkosten", "Strom (kWh)", "71.500", nullptr},
        {"Nebenkosten", "Strom (kWh)", "71500", "71500,0"},
        {"Nebenkosten", "Strom (kWh)", "1,2345", nullptr},
        {"Nebenkosten", "Wasser (m³)", "130,5", "130,50"},
        {"Nebenkosten", "Gas (m³)", "1e5", nullptr},
        {"Nebenkosten", "Uhrzeit", "1.500", "1.500"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.tabelle) + " " + f.spalte + " " + f.getippt);
        auto a = ansicht(f.tabelle);
        const auto spalte = tabelle(f.tabelle).spaltenIndex(f.spalte);
        ASSERT_TRUE(spalte);
        // Read anew for each case, because accepted cases before it have changed the same first
        // row.
        const std::string vorher = Tabelle::zelle(tabelle(f.tabelle).zeilen[0], *spalte);
        QAbstractItemModel* m = a->tabellenAnsicht()->model();
        // setData returns true when the stored text really changes. It is false for a refused
        // text, and also for an accepted one that leaves the cell as it was.
        EXPECT_EQ(m->setData(m->index(0, static_cast<int>(*spalte)), QString::fromUtf8(f.getippt), Qt::EditRole),
                  f.danach != nullptr && vorher != f.danach);
        warten();
        EXPECT_EQ(Tabelle::zelle(tabelle(f.tabelle).zeilen[0], *spalte), f.danach ? f.danach : vorher);
        // A refusal must come with a reason, since that is what the user gets to see.
        if (!f.danach) {
            EXPECT_FALSE(a->zahlRegel(*spalte)->pruefen(QString::fromUtf8(f.getippt)).fehler.isEmpty());
        }
    }
}

namespace {

// A number column of a shared table and the code that reads it: the value its row's cell gives.
struct Zahlenspalte {
    const char* tabelle;
    const char* kopf;
    // Reads the first row of the table it is given and returns nothing if the reader finds no
    // value there. The second argument is the column; most readers find theirs by themselves and
    // ignore it.
    std::function<std::optional<Dezimal>(const Tabelle&, std::size_t)> lesen;
    // Its reader takes "." for the decimal point: "1.500" is 1,5 there.
    bool punkt = false;
};

// Brings values that are read as floating point to the decimal type the typed number has, so that
// both can be compared. A missing value stays missing.
std::optional<Dezimal> ausDouble(std::optional<double> d) { return d ? Dezimal::ausDouble(*d) : std::nullopt; }

// Built once, at the first call, and alive until the program ends, so the returned reference stays
// valid. The entries run the program's own readers instead of parsing the cell again, so a column
// whose reader changes its rules fails the random test.
const std::vector<Zahlenspalte>& zahlenspalten() {
    using T = const Tabelle&;
    static const std::vector<Zahlenspalte> s = {
        {"Einnahmen", "Betrag",
         [](T t, std::size_t) -> std::optional<Dezimal> {
             // Sums by year and then by month. The table has one row, so the first sum is that
             // row's amount.
             const auto summen = Einnahmenprognose::monatsSummen(t);
             if (summen.empty() || summen.begin()->second.empty()) return std::nullopt;
             return summen.begin()->second.begin()->second;
         }},
        {"BudgetPosten", "Betrag",
         [](T t, std::size_t) -> std::optional<Dezimal> {
             const auto p = BudgetPosten::ausTabelle(t);
             return p.empty() ? std::nullopt : std::optional<Dezimal>(p[0].betrag);
         }},
        {"Ausgaben", "Amount",
         [](T t, std::size_t) -> std::optional<Dezimal> {
             const auto v = AusgabenMonateAnsicht::vorbereiten(t);
             if (v.zeilen.empty()) return std::nullopt;
             // The yearly spending counts the same value.
             const AusgabenJahre j = AusgabenJahre::ausTabelle(t);
             // The yearly spending counts a negative amount as positive and a positive one as
             // nothing. "-1500.00" gives 1500 there, negated again to -1500 for the comparison; an
             // income gives 0. The two readers thus check each other.
             const Dezimal jahr = j.zeilen.empty() ? Dezimal() : -j.zeilen[0].betrag(j.jahre[0]);
             EXPECT_EQ(jahr, v.zeilen[0].betrag.istNegativ() ? v.zeilen[0].betrag : Dezimal());
             return v.zeilen[0].betrag;
         },
         true},
        {"BudgetPlan", "Amount",
         [](T t, std::size_t) -> std::optional<Dezimal> {
             const auto e = BudgetPlanDatei::eintraege(t);
             // The entry keeps whole cents, and the 2 puts the decimal point back: 385050 becomes
             // 3850.50.
             return e.empty() ? std::nullopt : std::optional<Dezimal>(Dezimal::ausMantisse(e[0].cent, 2));
         },
         true},
        {"BudgetPlan", "Every",
         [](T t, std::size_t) -> std::optional<Dezimal> {
             const auto e = BudgetPlanDatei::eintraege(t);
             return e.empty() ? std::nullopt : std::optional<Dezimal>(Dezimal(e[0].alle));
         }},
        {"Gewohnheiten", "Value",
         [](T t, std::size_t) -> std::optional<Dezimal> {
             // Built from the log alone, without the list of habits. The row under test is then
             // the one entry of the log.
             const auto ix = GewohnheitenIndex::aus(nullptr, &t);
             if (ix.log.empty()) return std::nullopt;
             // 1 is the habit's plain "done": no value under its symbol.
             return ausDouble(ix.log.begin()->second.wert.value_or(1.0));
         },
         true},
        {"GewohnheitenListe", "Target",
         [](T t, std::size_t) -> std::optional<Dezimal> {
             // Looks up the target under the first cell of the same row, so the row finds itself.
             const auto z = GewohnheitenEntwicklung::ziel(&t, t.zeilen[0][0]);
             return z ? ausDouble(z->zielwert) : std::nullopt;
         },
         true},
        {"Journal", "Level",
         [](T t, std::size_t s) -> std::optional<Dezimal> {
             const auto l = JournalAnsicht::stufeLesen(Tabelle::zelle(t.zeilen[0], s));
             // This reader gets the cell text directly and would accept any column. The check
             // makes sure that the journal view takes its level from this very column.
             EXPECT_TRUE(JournalAnsicht::spalten(t) && JournalAnsicht::spalten(t)->stufe == s);
             return l ? std::optional<Dezimal>(*l) : std::nullopt;
         }},
        {"Aufgaben", "Duration",
         [](T t, std::size_t) -> std::optional<Dezimal> {
             // A task without a duration gives no value, which is different from a duration of 0.
             const auto a = AufgabenCSV::lesen(t, {});
             return a.empty() || !a[0].dauerMinuten ? std::nullopt : std::optional<Dezimal>(*a[0].dauerMinuten);
         }},
        {"Aufgaben", "Color",
         [](T t, std::size_t) -> std::optional<Dezimal> {
             const auto a = AufgabenCSV::lesen(t, {});
             return a.empty() || !a[0].farbe ? std::nullopt : std::optional<Dezimal>(*a[0].farbe);
         }},
    };
    return s;
}

// Reads a meter column through the evaluation of the readings. The values of a reading are kept
// under the column's position, so one function serves all meter columns; a cell that gives no
// value has no entry.
std::optional<Dezimal> zaehlerLesen(const Tabelle& t, std::size_t spalte) {
    const auto a = NebenkostenAuswertung::ausTabelle(t, Kalender{}, std::chrono::system_clock::now());
    if (!a || a->ablesungen.empty()) return std::nullopt;
    const auto& w = a->ablesungen[0].werte;
    const auto it = w.find(static_cast<std::int64_t>(spalte));
    return it == w.end() ? std::nullopt : ausDouble(it->second);
}

// Texts a user may type: numbers in German, English and mixed forms, with blanks, signs and the
// euro sign, and texts of the same characters at random.
QString zufallsText(std::mt19937& zufall) {
    // Both bounds can occur, so an index into an array goes up to its length minus one.
    auto zahl = [&](int von, int bis) { return std::uniform_int_distribution<int>(von, bis)(zufall); };
    std::string t;
    // About a third of the texts are loose characters, up to nine of them or none at all. The
    // entries are strings because the euro sign and the Unicode minus take several bytes in UTF-8.
    if (zahl(0, 2) == 0) {
        static const char* zeichen[] = {"0", "1", "5", "9", ".", ",", "-", "+", " ", "e", "a", "€", "\xE2\x88\x92"};
        for (int n = zahl(0, 9); n > 0; --n) t += zeichen[zahl(0, 12)];
        return QString::fromStdString(t);
    }
    // Half of the numbers stay below 1000 and have no room for a separator; the others have up to
    // eight digits.
    std::string ganz = std::to_string(zahl(0, 1) ? zahl(0, 999) : zahl(0, 99'999'999));
    const char* art[] = {"", ".", ","};
    const char* gruppe = art[zahl(0, 2)];
    // Separators are put in from the right, so the places further left stay valid: "1234567"
    // becomes "1234.567" and then "1.234.567".
    if (*gruppe)
        for (int i = static_cast<int>(ganz.size()) - 3; i > 0; i -= 3) ganz.insert(static_cast<std::size_t>(i), gruppe);
    std::string bruch;
    for (int n = zahl(0, 4); n > 0; --n) bruch += static_cast<char>('0' + zahl(0, 9));
    if (zahl(0, 3) == 0) t += zahl(0, 1) ? "-" : "\xE2\x88\x92";
    t += ganz;
    // The decimal sign is chosen independently of the separator, so both can be the same, as in
    // "1.234.56". Such texts have to be refused or read correctly as well.
    if (!bruch.empty()) t += std::string(art[zahl(1, 2)]) + bruch;
    if (zahl(0, 5) == 0) t += " €";
    if (zahl(0, 7) == 0) t = " " + t + " ";
    return QString::fromStdString(t);
}

}  // namespace

// Random texts typed into every number column of the shared tables: what is stored reads back,
// by the code that reads that column, as the value a German reader takes from the text; or the
// cell refuses with a reason, as it must where the column's own reader takes the text otherwise.
TEST_F(Tabellen, ZahlenspaltenZufall) {
    // A new seed for each run. It is part of the trace, so a failure can be repeated by setting
    // this value.
    const unsigned saat = std::random_device{}();
    SCOPED_TRACE("Saat " + std::to_string(saat));
    std::mt19937 zufall(saat);
    // Tried first in each column, whatever the seed: the ambiguous forms, the empty text and texts
    // that are no number in German writing.
    const QStringList kleinste = {"1.500", "-1.500", "8.455", "71.500", "161.288", "abc", "", "1.500,00", "-9.42", "1e5"};

    std::vector<std::tuple<std::string, std::size_t, std::function<std::optional<Dezimal>(const Tabelle&, std::size_t)>, bool>>
        spalten;
    for (const Zahlenspalte& z : zahlenspalten()) {
        const Tabelle& t = tabelle(z.tabelle);
        // The incomes are read by position, so the column is given by its number and not looked up
        // by its heading.
        const auto i = std::string(z.tabelle) == "Einnahmen" ? std::optional<std::size_t>(2) : t.spaltenIndex(z.kopf);
        ASSERT_TRUE(i) << z.tabelle << " " << z.kopf;
        spalten.emplace_back(z.tabelle, *i, z.lesen, z.punkt);
    }
    const Tabelle& neben = tabelle("Nebenkosten");
    // The first two columns hold no meter values. The meters come from the header itself, so a
    // further meter column is tested without a change here.
    for (std::size_t i = 2; i < neben.kopf.size(); ++i) spalten.emplace_back("Nebenkosten", i, zaehlerLesen, true);

    for (const auto& [name, spalte, lesen, punkt] : spalten) {
        auto a = ansicht(name);
        const auto regel = a->zahlRegel(spalte);
        ASSERT_TRUE(regel) << name << " " << spalte;
        const Tabelle& t = tabelle(name);
        for (int n = 0; n < 600; ++n) {
            const QString text = n < kleinste.size() ? kleinste[n] : zufallsText(zufall);
            SCOPED_TRACE(name + " " + t.kopf[spalte] + " „" + text.toStdString() + "“");
            // Gives the text the cell would store, or nothing if it refuses. The test puts the
            // text into a table of its own, so the store's table stays the same for all 600 texts.
            const std::optional<QString> gespeichert = a->zellText(spalte, text);
            // The value a German reader takes from the text, with the column's unit allowed. The
            // stored form is measured against this, not against the typed characters.
            const auto gemeint = Zahleingabe::lesen(text.toStdString(), regel->einheit.toStdString());
            if (!gespeichert) {
                EXPECT_FALSE(regel->pruefen(text).fehler.isEmpty());
                continue;
            }
            // An empty cell may come only from a text that the rule itself counts as empty, never
            // from a number that got lost.
            if (gespeichert->isEmpty()) {
                EXPECT_TRUE(regel->istLeer(text));
                continue;
            }
            ASSERT_TRUE(gemeint) << gespeichert->toStdString();
            // Where the reader takes "." for the decimal point, a text such as "1.500" must have
            // been refused above. Accepted here, it would be stored as one of two possible values.
            if (punkt) {
                EXPECT_FALSE(Zahlenzelle::mehrdeutig(text.toStdString(), regel->einheit.toStdString()));
            }
            Tabelle eine;
            eine.kopf = t.kopf;
            eine.zeilen = {t.zeilen[0]};
            // A row can be shorter than the header; it is filled up so that the cell exists.
            eine.zeilen[0].resize(std::max(eine.zeilen[0].size(), spalte + 1));
            eine.zeilen[0][spalte] = gespeichert->toStdString();
            const auto gelesen = lesen(eine, spalte);
            ASSERT_TRUE(gelesen) << gespeichert->toStdString();
            // Compared as decimals, so differing zeros do not matter: "171,25" typed and "171.250"
            // stored are the same value.
            EXPECT_EQ(*gelesen, *gemeint) << gespeichert->toStdString() << " liest sich als " << gelesen->text();
        }
    }
}
