// The kind assignment of recurring debits: what each action writes into
// "FixeAusgabenArten", rows matched in place, and new kinds offered at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QInputDialog>
#include <QLocale>
#include <QMenu>
#include <QSettings>
#include <QStandardItemModel>
#include <QTreeView>

#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/budget/FixeAusgabenZuordnen.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/basis/CSV.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/Testbild.h"

namespace fs = std::filesystem;

namespace {

// Checks the assignment view against the CSV it writes: a test hands recurring debits to
// AppModell, triggers an action on the view and reads the table back from disk. Zuordnung provides
// the folder, the store and the account model, and its fix() replaces the debits shown. An item
// supplies the name and current values, while the row found or created for that name records the
// decision. Views are built after the store has finished its first read, some before and some
// after the debits are set, so both orders are covered.
FixPosten fixPosten(const std::string& name, const std::string& art, bool steuerlich = false) {
    FixPosten p;
    p.name = name;
    p.betrag = Dezimal(95);
    p.konto = "Giro";
    p.art = art;
    p.steuerlich = steuerlich;
    return p;
}

// The store and the account model are separate objects on the same settings and app folder. A
// test's view gets both by reference and is declared after this struct, so it is destroyed first.
struct Zuordnung {
    QApplication& app = testhilfe::qtAnwendung();
    testhilfe::TempOrdner tmp;
    QSettings einstellungen{qt((tmp / "einstellungen.ini").string()), QSettings::IniFormat};
    std::unique_ptr<TilomaDaten> daten;
    std::unique_ptr<AppModell> konten;

    explicit Zuordnung(const std::string& arten = {}) {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Symbole::themaEinrichten();
        fs::create_directories(tmp / "Tiloma" / "Auswertungen");
        testhilfe::dateiSchreiben(tmp / "Tiloma" / "Auswertungen" / "Einnahmen.csv", "Monat;Art;Betrag\r\n");
        // Without content no file is created, which lets a test check that the first action
        // creates it with its header.
        if (!arten.empty()) testhilfe::dateiSchreiben(datei(), arten);
        einstellungen.setValue("TilomaOrdner", qt((tmp / "Tiloma").string()));
        TilomaDaten::Umgebung u;
        u.einstellungen = &einstellungen;
        u.appOrdner = tmp / "app";
        u.feiertageBasis = "https://127.0.0.1:9";
        daten = std::make_unique<TilomaDaten>(u);
        EXPECT_TRUE(testhilfe::warteBis([&] { return !daten->laedt() && daten->zuletztGelesen(); }));
        AppModell::Umgebung ku;
        ku.einstellungen = &einstellungen;
        ku.appOrdner = tmp / "app";
        konten = std::make_unique<AppModell>(ku);
    }
    fs::path datei() const { return tmp / "Tiloma" / "Auswertungen" / "FixeAusgabenArten.csv"; }
    Tabelle tabelle() const { return CSV::lesen(testhilfe::dateiLesen(datei())); }
    // Puts the items straight into the account model, so no bookings are needed to derive them.
    // Open and rejected items are separate lists there, although the view shows them in one table.
    void fix(std::vector<FixPosten> offen, std::vector<FixPosten> abgelehnt = {}) {
        FixeAusgaben f;
        f.posten = std::move(offen);
        f.abgelehnte = std::move(abgelehnt);
        konten->fixSetzen(f);
    }
};

}  // namespace

// The view exists before any item does, so it first shows the placeholder and must then follow the
// model's change. With the filter on, "Strom" and the rejected "Lotto" remain, while "Miete"
// already has the kind "Wohnen" and appears as the third row once the filter is off.
TEST(FixeZuordnen, OhneDatenUndFilter) {
    Zuordnung z;
    FixeAusgabenZuordnen v(*z.daten, *z.konten);
    ASSERT_TRUE(v.findChild<KeinInhalt*>());
    // The view is never shown, so isVisible() would be false in any case. isVisibleTo asks whether
    // the placeholder would appear if the view did.
    EXPECT_TRUE(v.findChild<KeinInhalt*>()->isVisibleTo(&v));
    EXPECT_EQ(v.findChild<KeinInhalt*>()->titel(), "Keine Daten");
    const FixPosten weg = fixPosten("Lotto", "Nicht zugeordnet");
    z.fix({fixPosten("Strom", "Nicht zugeordnet"), fixPosten("Miete", "Wohnen")}, {weg});
    // Only the open ones at first, the rejected one among them.
    EXPECT_EQ(v.modell()->rowCount(), 2);
    EXPECT_EQ(v.modell()->index(1, FixeAusgabenZuordnen::knopfSpalte).data().toString(), "Zulassen");
    EXPECT_TRUE(v.modell()->item(1, 0)->font().strikeOut());
    v.filter()->setChecked(false);
    EXPECT_EQ(v.modell()->rowCount(), 3);
    const auto arten = v.arten();
    ASSERT_FALSE(arten.empty());
    EXPECT_EQ(arten.front(), "Nicht zugeordnet");
    // "Nicht zugeordnet" is pinned to the front, so the order is checked from the second entry on.
    // The list must not be empty for begin() + 1 to be valid.
    EXPECT_TRUE(std::is_sorted(arten.begin() + 1, arten.end()));
    EXPECT_NE(std::find(arten.begin(), arten.end(), "Wohnen"), arten.end());
}

TEST(FixeZuordnen, AblehnenOhneDateiLegtSieAn) {
    Zuordnung z;
    z.fix({fixPosten("Strom", "Nicht zugeordnet", true)});
    FixeAusgabenZuordnen v(*z.daten, *z.konten);
    v.ablehnenUmschalten(v.alle()[0]);
    const std::string text = testhilfe::dateiLesen(z.datei());
    EXPECT_NE(text.find("Stichwort;Art;Steuerlich;Ignorieren"), std::string::npos);
    const Tabelle t = z.tabelle();
    ASSERT_EQ(t.zeilen.size(), 1u);
    // The rejection sets the last cell. Kind and tax mark come from the item, because there was no
    // row yet that could have held them.
    EXPECT_EQ(t.zeilen[0], (Zeile{"Strom", "Nicht zugeordnet", "x", "x"}));
}

TEST(FixeZuordnen, ZeilenDesNamensWerdenErsetzt) {
    // Another case, the phone's decomposed "ü", and a keyword that is only part of the name.
    Zuordnung z("Stichwort;Art;Steuerlich;Ignorieren\r\nSTROM;Alt;;\r\nMu\u0308llabfuhr;Alt;x;\r\nVersich;Teil;;\r\n");
    z.fix({fixPosten("Strom", "Alt"), fixPosten("M\u00fcllabfuhr", "Alt", true), fixPosten("Versicherung Haus", "Teil")});
    FixeAusgabenZuordnen v(*z.daten, *z.konten);
    // A copy taken before the first write, so the three actions use the items as set above even if
    // a write refreshes the view's own list.
    const auto alle = v.alle();
    v.artSetzen(alle[0], "Energie");
    v.steuerlichSetzen(alle[1], false);
    v.artSetzen(alle[2], "Versicherung");
    const Tabelle t = z.tabelle();
    ASSERT_EQ(t.zeilen.size(), 4u);
    // The matched row is reused and takes over the item's spelling: "STROM" becomes "Strom". In
    // the next row the decomposed "ü" becomes the composed one and the tax mark is cleared while
    // the kind stays.
    EXPECT_EQ(t.zeilen[0], (Zeile{"Strom", "Energie", "", ""}));
    EXPECT_EQ(t.zeilen[1], (Zeile{"M\u00fcllabfuhr", "Alt", "", ""}));
    // A partial keyword may cover other names too, so its row is left alone and the full name gets
    // a row of its own: three rows become four.
    EXPECT_EQ(t.zeilen[2], (Zeile{"Versich", "Teil", "", ""}));
    EXPECT_EQ(t.zeilen[3], (Zeile{"Versicherung Haus", "Versicherung", "", ""}));
}

TEST(FixeZuordnen, NeueArtWirdSofortAngeboten) {
    Zuordnung z;
    z.fix({fixPosten("Haftpflicht", "Nicht zugeordnet")});
    FixeAusgabenZuordnen v(*z.daten, *z.konten);
    v.resize(900, 400);
    v.show();
    // The picker of the row: its last entry opens the dialog.
    const QModelIndex art = v.modell()->index(0, FixeAusgabenZuordnen::artSpalte);
    emit v.liste()->clicked(art);
    ASSERT_TRUE(v.menue());
    const auto aktionen = v.menue()->actions();
    ASSERT_FALSE(aktionen.isEmpty());
    EXPECT_EQ(aktionen.first()->text(), "Nicht zugeordnet");
    EXPECT_EQ(aktionen.last()->text(), "Neue Art…");
    // The dialog must not block: trigger() returns while it is open, and only then can the test
    // find it and fill it in.
    aktionen.last()->trigger();
    auto* d = v.findChild<QInputDialog*>("neueArtDialog");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "Neue Art");
    d->setTextValue("  Versicherung  ");
    testhilfe::testbild(&v, "liste");
    testhilfe::testbild(d, "neue-art");
    d->accept();
    QCoreApplication::processEvents();
    const auto arten = v.arten();
    EXPECT_NE(std::find(arten.begin(), arten.end(), "Versicherung"), arten.end());
    // Accepting does two things: the trimmed kind joins the offered list, and it is assigned to
    // the row whose picker was used.
    EXPECT_EQ(z.tabelle().zeilen.at(0), (Zeile{"Haftpflicht", "Versicherung", "", ""}));
    // Blank only: nothing written.
    const std::string vorher = testhilfe::dateiLesen(z.datei());
    v.artAnlegen("Haftpflicht", " \t ");
    EXPECT_EQ(testhilfe::dateiLesen(z.datei()), vorher);
}

TEST(FixeZuordnen, SteuerlichHakenDurchDasModell) {
    // The tick arrives as the model's own change; the write that follows rebuilds that model.
    Zuordnung z;
    // One item starts without the mark and one with it, so the tick is tested in both directions.
    z.fix({fixPosten("Strom", "Nicht zugeordnet"), fixPosten("Wasser", "Nicht zugeordnet", true)});
    FixeAusgabenZuordnen v(*z.daten, *z.konten);
    v.resize(900, 400);
    v.show();
    const struct {
        Qt::CheckState haken;
        const char* name;
        const char* steuerlich;
    } faelle[] = {{Qt::Checked, "Strom", "x"}, {Qt::Unchecked, "Wasser", ""}};
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        // Looked up by name in each round, because the previous write rebuilt the model and a row
        // number from before might no longer fit.
        const int r = v.zeileVon(f.name);
        ASSERT_GE(r, 0);
        ASSERT_TRUE(v.modell()->setData(v.modell()->index(r, FixeAusgabenZuordnen::steuerSpalte), f.haken, Qt::CheckStateRole));
        // The write comes after setData has returned, so the file is polled. It does not exist
        // before the first tick, and a missing row counts as not finished: for "Wasser" an empty
        // mark has to stand in a row that is really there.
        ASSERT_TRUE(testhilfe::warteBis([&] {
            if (!fs::exists(z.datei())) return false;
            for (const auto& zeile : z.tabelle().zeilen)
                if (zeile.at(0) == f.name) return zeile.at(2) == f.steuerlich;
            return false;
        }));
        QCoreApplication::processEvents();
    }
}
