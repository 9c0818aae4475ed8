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
#include <memory>
#include <string>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/dokumente/TabellenAnsicht.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/basis/CSV.h"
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
    testhilfe::TempOrdner tmp;
    std::unique_ptr<QSettings> einstellungen;
    std::unique_ptr<TilomaDaten> daten;
    QUndoStack undo;

    void SetUp() override {
        testhilfe::qtAnwendung();
        fs::copy(testhilfe::testdaten("rundgang/Tiloma"), tmp / "Tiloma", fs::copy_options::recursive);
        einstellungen = std::make_unique<QSettings>(QString::fromStdString((tmp / "e.ini").string()), QSettings::IniFormat);
        TilomaDaten::Umgebung u;
        u.einstellungen = einstellungen.get();
        u.appOrdner = tmp / "app";
        daten = std::make_unique<TilomaDaten>(u);
        daten->ordnerUebernehmen(tmp / "Tiloma");
        ASSERT_TRUE(warteBis([&] { return !daten->laedt() && daten->tabellen().count("Karten"); }));
    }

    std::unique_ptr<TabellenAnsicht> ansicht(const std::string& name, const QString& suche = {}) {
        auto a = std::make_unique<TabellenAnsicht>(*daten, QString::fromStdString(name), name, suche, &undo);
        a->resize(1200, 760);
        return a;
    }
    fs::path karten() const { return tmp / "Tiloma" / "Karten" / "Karten.csv"; }
    const Tabelle& tabelle(const std::string& name) const { return daten->tabellen().at(name); }
    static void warten() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // The store reads the folder again and has done.
    void neuGelesen() {
        const auto vorher = daten->zuletztGelesen();
        daten->neuLaden();
        ASSERT_TRUE(warteBis([&] { return !daten->laedt() && daten->zuletztGelesen() != vorher; }));
    }
};

}  // namespace

TEST_F(Tabellen, ZeilenEinfuegen) {
    struct Fall {
        std::set<std::size_t> auswahl;
        std::size_t position;  // of the first new row
    };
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
        undo.undo();
        EXPECT_EQ(tabelle("Karten"), vorher);
    }
    EXPECT_FALSE(undo.canRedo());
}

// An added row is only shown until a cell of it gets content; then it is written where it
// stands, and the next cell typed lands in it, not in a neighbour.
TEST_F(Tabellen, NeueZeileErstMitInhaltGeschrieben) {
    struct Fall {
        std::set<std::size_t> auswahl;
        std::size_t position;
    };
    const std::string original = dateiLesen(karten());
    for (const Fall& f : {Fall{{}, 3}, Fall{{0, 1}, 2}}) {
        SCOPED_TRACE(f.position);
        const Tabelle vorher = tabelle("Karten");
        auto a = ansicht("Karten");
        a->show();
        a->auswahlSetzen(f.auswahl);
        a->zeileHinzufuegen();
        QAbstractItemModel* m = a->tabellenAnsicht()->model();
        EXPECT_EQ(a->neueZeile(), f.position);
        ASSERT_EQ(m->rowCount(), 4);
        EXPECT_EQ(a->tabellenAnsicht()->currentIndex().row(), static_cast<int>(f.position));
        EXPECT_EQ(a->auswahl(), f.auswahl);
        // Blanks are no content: still nothing written, no step to undo.
        ASSERT_TRUE(m->setData(m->index(static_cast<int>(f.position), 2), "  "));
        EXPECT_EQ(dateiLesen(karten()), original);
        EXPECT_EQ(tabelle("Karten"), vorher);
        EXPECT_EQ(undo.count(), 0);

        ASSERT_TRUE(m->setData(m->index(static_cast<int>(f.position), 1), "Neu1"));
        EXPECT_FALSE(a->neueZeile());
        EXPECT_EQ(m->rowCount(), 4);
        ASSERT_TRUE(m->setData(m->index(static_cast<int>(f.position), 2), "Neu2"));
        const Tabelle& t = tabelle("Karten");
        ASSERT_EQ(t.zeilen.size(), 4u);
        EXPECT_EQ(t.zeilen[f.position], (Zeile{"", "Neu1", "Neu2", "", "", "", "", ""}));
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(t.zeilen[i < f.position ? i : i + 1], vorher.zeilen[i]);
        EXPECT_EQ(CSV::lesen(dateiLesen(karten())).zeilen, t.zeilen);
        EXPECT_EQ(undo.undoText(), "Zelle ändern");
        undo.undo();
        EXPECT_EQ(undo.undoText(), "Zeile hinzufügen");
        undo.undo();
        EXPECT_EQ(dateiLesen(karten()), original);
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
    const std::string kopf = datei.substr(0, datei.find("\r\n") + 2);
    const std::string telefon = kopf + "9F9E8B2A-7C65-4E4D-9F3A-5B9C4D0E1F99;Tankstelle;Jonas;;000981;Barcode;;red\r\n" +
                                datei.substr(kopf.size());
    dateiSchreiben(karten(), telefon);
    neuGelesen();
    EXPECT_EQ(a->neueZeile(), 2u);
    QTableView* v = a->tabellenAnsicht();
    EXPECT_EQ(v->model()->rowCount(), 5);
    EXPECT_EQ(v->model()->index(1, 1).data().toString(), "Payback");
    v->selectionModel()->setCurrentIndex(v->model()->index(0, 1), QItemSelectionModel::ClearAndSelect);
    warten();
    EXPECT_FALSE(a->neueZeile());
    EXPECT_EQ(v->model()->rowCount(), 4);
    EXPECT_EQ(dateiLesen(karten()), telefon);
    EXPECT_EQ(undo.count(), 0);
}

// A file that exists but does not read is not replaced; the store says which and why, and
// what was typed stays: in the cell's editor, and in the added row.
TEST_F(Tabellen, UnlesbareDateiBleibtUndDasGetippteAuch) {
    const std::string inhalt = dateiLesen(karten()) + "9;B\xe4" "ckerei;Jonas;;1;QR;;red\r\n";
    dateiSchreiben(karten(), inhalt);
    auto a = ansicht("Karten");
    a->show();
    QTableView* v = a->tabellenAnsicht();
    QAbstractItemModel* m = v->model();
    ASSERT_TRUE(m->setData(m->index(1, 1), "Rossmann"));
    EXPECT_EQ(dateiLesen(karten()), inhalt);
    EXPECT_EQ(daten->fehler(), "Karten.csv konnte nicht geschrieben werden: Die Datei ist nicht als UTF-8 lesbar.");
    warten();
    auto* feld = v->findChild<QLineEdit*>();
    ASSERT_TRUE(feld);
    EXPECT_EQ(feld->text(), "Rossmann");
    EXPECT_EQ(v->currentIndex(), m->index(1, 1));
    QTest::keyClick(feld, Qt::Key_Escape);

    a->zeileHinzufuegen();
    ASSERT_TRUE(a->neueZeile());
    const int neu = static_cast<int>(*a->neueZeile());
    ASSERT_TRUE(m->setData(m->index(neu, 1), "Neu1"));
    EXPECT_EQ(dateiLesen(karten()), inhalt);
    EXPECT_EQ(a->neueZeile(), static_cast<std::size_t>(neu));
    EXPECT_EQ(m->index(neu, 1).data().toString(), "Neu1");
    EXPECT_EQ(undo.count(), 0);
}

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
    EXPECT_EQ(a->filterSpalteAuswahl()->itemText(2), "Id");
    for (const Fall& f : {Fall{std::nullopt, "", "", "3 von 3 Zeilen"}, Fall{std::nullopt, "   ", "", "3 von 3 Zeilen"},
                          Fall{1, "PAY", "", "1 von 3 Zeilen"}, Fall{2, "anna", "", "2 von 3 Zeilen"},
                          Fall{2, "anna", "dm", "1 von 3 Zeilen"}, Fall{std::nullopt, "BIBLIOTHEK", "", "1 von 3 Zeilen"},
                          Fall{1, "Jonas", "", "0 von 3 Zeilen"}, Fall{std::nullopt, "", "nirgends", "0 von 3 Zeilen"}}) {
        SCOPED_TRACE(f.filter.toStdString());
        a->sucheSetzen(f.suche);
        a->filterSetzen(f.spalte, f.filter);
        EXPECT_EQ(a->zeilenText(), f.untertitel);
        EXPECT_EQ(a->tabellenAnsicht()->model()->rowCount(), f.untertitel.section(' ', 0, 0).toInt());
    }
    a->sucheSetzen({});
    a->filterSetzen(2, "anna");
    testhilfe::testbild(a.get(), "karten-gefiltert");
}

// Edits, deleted rows and undo change the table under a set filter: the filter sees each new text.
TEST_F(Tabellen, FilterFolgtJederAenderung) {
    auto a = ansicht("Karten");
    a->filterSetzen(std::nullopt, "rossmann");
    EXPECT_EQ(a->zeilenText(), "0 von 3 Zeilen");
    a->zelleSichern(1, 1, "Rossmann", *a->tabelle());
    EXPECT_EQ(a->zeilen(), (std::vector<std::size_t>{1}));
    a->auswahlSetzen({0});
    a->loeschen();
    warten();
    EXPECT_EQ(a->zeilen(), (std::vector<std::size_t>{0}));
    a->zelleSichern(1, 2, "ROSSMANN Nord", *a->tabelle());
    EXPECT_EQ(a->zeilen(), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(a->zeilenText(), "2 von 2 Zeilen");
    for (const char* erwartet : {"1 von 2 Zeilen", "1 von 3 Zeilen", "0 von 3 Zeilen"}) {
        undo.undo();
        EXPECT_EQ(a->zeilenText(), erwartet);
    }
}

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
    EXPECT_TRUE(a->auswahl().empty());
    warten();
    EXPECT_TRUE(tabelle("Karten").zeilen.empty());
    EXPECT_EQ(undo.undoText(), "Zeilen löschen");
    undo.undo();
    EXPECT_EQ(dateiLesen(karten()), original);
    EXPECT_FALSE(undo.canRedo());
}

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
    for (const Zeile& z : t.zeilen) namen << QString::fromStdString(z[1]);
    namen.sort();
    EXPECT_EQ(namen, (QStringList{"Bibliothek", "Payback", "Tankstelle", "dm"}));
    EXPECT_NE(dateiLesen(karten()).find("Tankstelle"), std::string::npos);
}

TEST_F(Tabellen, AenderungVonAussenLeertDieAuswahl) {
    auto a = ansicht("Karten");
    a->auswahlSetzen({1});
    // An own change keeps it.
    a->zelleSichern(1, 1, "Rossmann", *a->tabelle());
    EXPECT_EQ(a->auswahl(), std::set<std::size_t>{1});
    std::string datei = dateiLesen(karten());
    dateiSchreiben(karten(), datei + ";;;;;;;\r\n;;;;;x;;\r\n");
    neuGelesen();
    EXPECT_TRUE(a->auswahl().empty());
}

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
    auto* feld = v->findChild<QLineEdit*>();
    ASSERT_TRUE(feld);
    EXPECT_EQ(feld->text(), "dm");
}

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
        neuGelesen();
        auto a = ansicht(f.tabelle);
        QAbstractItemModel* m = a->tabellenAnsicht()->model();
        ASSERT_TRUE(m->setData(m->index(1, 1), "Rossmann"));
        EXPECT_EQ(dateiLesen(f.datei), f.erwartet);
        undo.undo();
        EXPECT_EQ(dateiLesen(f.datei), f.inhalt);
    }
}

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

// Cells of the columns the program reads as amounts or meter values take what the number field
// takes and are written in the column's form; a text the field refuses leaves the cell.
TEST_F(Tabellen, ZahlenspaltenLesenWieDasFeld) {
    struct Fall {
        const char* tabelle;
        const char* spalte;
        const char* getippt;
        const char* danach;  // nullptr: refused, the cell stays
    };
    const Fall faelle[] = {
        {"Einnahmen", "Betrag", "1.500", "1.500,00 €"},
        {"Einnahmen", "Betrag", "1500,5", "1.500,50 €"},
        {"Einnahmen", "Betrag", "viel", nullptr},
        {"Einnahmen", "Betrag", "0.500,00", nullptr},
        {"BudgetPosten", "Betrag", "2.400", "2.400,00 €"},
        {"BudgetPosten", "Betrag", "", ""},
        {"Nebenkosten", "Strom (kWh)", "71.500", "71500,0"},
        {"Nebenkosten", "Strom (kWh)", "1,2345", "1,2345"},
        {"Nebenkosten", "Wasser (m³)", "130,5", "130,50"},
        {"Nebenkosten", "Gas (m³)", "1e5", nullptr},
        {"Nebenkosten", "Uhrzeit", "1.500", "1.500"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.tabelle) + " " + f.spalte + " " + f.getippt);
        auto a = ansicht(f.tabelle);
        const auto spalte = tabelle(f.tabelle).spaltenIndex(f.spalte);
        ASSERT_TRUE(spalte);
        const std::string vorher = Tabelle::zelle(tabelle(f.tabelle).zeilen[0], *spalte);
        QAbstractItemModel* m = a->tabellenAnsicht()->model();
        m->setData(m->index(0, static_cast<int>(*spalte)), QString::fromUtf8(f.getippt), Qt::EditRole);
        warten();
        EXPECT_EQ(Tabelle::zelle(tabelle(f.tabelle).zeilen[0], *spalte), f.danach ? f.danach : vorher);
    }
}
