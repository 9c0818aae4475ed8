// The income and item forms of the budget analysis in a right-hand pane: when
// "Hinzufügen" may run, what it writes, and that the pane closes only after a write.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/budget/BudgetBlaetter.h"
#include "Brovane/fenster/RechteSeite.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/basis/CSV.h"
#include "core/ordner/TilomaOrdner.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/Testbild.h"

namespace {

// Drives the two entry forms the way a user would, inside a real RechteSeite on top of a real
// TilomaDaten, and then compares widget state with what was read back from disk. Lager sets up a
// temporary folder, the settings and the store, in that order, and builds a new pane for the form
// a test asks for. The pane's close callback merely clears a flag, so a test reads that flag to
// learn whether the form asked to close and sets it again before showing the next one. The day is
// fixed, so date defaults do not depend on the clock.
Tag heute() { return *Tag::init(2026, 12, 16); }

// A shared folder (or none) and a host whose pane shows one form until it is closed.
struct Lager {
    // Members are built in this order and destroyed in reverse: the application exists before any
    // widget, the folder before the settings file inside it, and the pane with its form goes away
    // before the store the form was given.
    QApplication& app = testhilfe::qtAnwendung();
    testhilfe::TempOrdner tmp;
    QSettings einstellungen{qt((tmp / "einstellungen.ini").string()), QSettings::IniFormat};
    std::unique_ptr<TilomaDaten> daten;
    bool offen = true;
    std::unique_ptr<RechteSeite> seite;

    // The items table and the folder setting are written before the store is built, so its first
    // read already finds them. An empty posten leaves the table absent, which is a case of its
    // own: the first add then has to create it.
    explicit Lager(bool mitOrdner = true, const std::string& posten = {}) {
        // Comes first because a default-constructed QLocale takes over the default at the moment
        // it is built. Without it the result could depend on the language of the machine running
        // the tests.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Symbole::themaEinrichten();
        std::filesystem::create_directories(tmp / "Tiloma" / "Auswertungen");
        if (!posten.empty()) testhilfe::dateiSchreiben(tmp / "Tiloma" / "Auswertungen" / "BudgetPosten.csv", posten);
        if (mitOrdner) einstellungen.setValue("TilomaOrdner", qt((tmp / "Tiloma").string()));
        TilomaDaten::Umgebung u;
        u.einstellungen = &einstellungen;
        u.appOrdner = tmp / "app";
        // The base lies on the local machine, so requests built on it do not leave it.
        u.feiertageBasis = "https://127.0.0.1:9";
        daten = std::make_unique<TilomaDaten>(u);
        // With a folder, being idle is not enough: a read must also have finished. EXPECT is used
        // because gtest's ASSERT macros return from the function and cannot stand in a
        // constructor.
        EXPECT_TRUE(testhilfe::warteBis([&] { return !daten->laedt() && (!mitOrdner || daten->zuletztGelesen()); }));
    }

    // The cast yields null if the pane shows another kind of form. Assigning the new pane destroys
    // the previous one, so form pointers from an earlier call are dangling afterwards.
    template <class Blatt>
    Blatt* zeigen(std::function<QWidget*()> bauen) {
        seite = std::make_unique<RechteSeite>(
            new QWidget, [this] { return offen; }, [this] { offen = false; },
            [bauen] { return RechteSeite::Seite{"blatt", bauen}; });
        seite->resize(900, 600);
        // isVisible() is true only when the ancestors are shown as well, so the checks on hints
        // and date fields depend on this call.
        seite->show();
        return qobject_cast<Blatt*>(seite->form());
    }
    BudgetEinnahmeBlatt* einnahme() {
        return zeigen<BudgetEinnahmeBlatt>([this] { return new BudgetEinnahmeBlatt(*daten); });
    }
    BudgetPostenBlatt* posten() {
        return zeigen<BudgetPostenBlatt>([this] { return new BudgetPostenBlatt(*daten, heute()); });
    }

    // Reads through a new TilomaOrdner and not through the store, so a value seen here really
    // reached the disk. It is empty while nothing has been saved.
    std::optional<BudgetEinstellungen> gespeichert() const {
        return BudgetEinstellungen::ausOrdner(TilomaOrdner(tmp / "Tiloma"));
    }
    std::filesystem::path postenDatei() const { return tmp / "Tiloma" / "Auswertungen" / "BudgetPosten.csv"; }
    Tabelle postenTabelle() const { return CSV::lesen(testhilfe::dateiLesen(postenDatei())); }
};

// As typed: the field's text changes (tabs included, which key clicks cannot send).
void tippen(QLineEdit* feld, const QString& text) {
    feld->setFocus();
    // setText emits textChanged but not textEdited, and the events processed next let queued
    // reactions run before the test looks at the button.
    feld->setText(text);
    QCoreApplication::processEvents();
}

}  // namespace

// One form goes through all cases, so the button and the hint have to switch back as well as on.
// The stored name has to be written before the form is built.
TEST(BudgetEinnahmeBlatt, WannHinzufuegenGeht) {
    Lager l;
    BudgetEinstellungen b = l.daten->budget();
    b.eigeneEinnahmen = {{"Steuererstattung", 80, true}};
    ASSERT_TRUE(l.daten->budgetSchreiben(b));
    BudgetEinnahmeBlatt* f = l.einnahme();
    ASSERT_TRUE(f);
    struct Fall {
        const char* name;
        const char* betrag;
        bool frei;
        bool doppelt;
    };
    // The duplicate hint depends on the name alone: it shows even with the amount 0, and it
    // ignores case and surrounding blanks. The last case must stay last, because its values remain
    // in the fields and are what Return saves: "1.250,50 €" becomes 1250.5.
    const Fall faelle[] = {
        {"   ", "100", false, false},           {"Bonus", "0", false, false},
        {"Bonus", "-5", false, false},          {"Bonus", "1e5", false, false},
        {"steuererstattung", "0", false, true}, {" Steuererstattung\t", "100", false, true},
        {"Bonus", "100", true, false},          {"\tBonus ", "1.250,50 €", true, false},
    };
    for (const Fall& c : faelle) {
        tippen(f->nameFeld(), c.name);
        tippen(f->betragFeld(), c.betrag);
        EXPECT_EQ(f->hinzufuegenKnopf()->isEnabled(), c.frei) << c.name << " / " << c.betrag;
        EXPECT_EQ(f->doppeltHinweis()->isVisible(), c.doppelt) << c.name;
    }
    testhilfe::testbild(l.seite.get(), "einnahme");

    // Return adds: the trimmed name after the stored ones, switched on; the pane closes.
    QTest::keyClick(f->nameFeld(), Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_TRUE(l.gespeichert());
    EXPECT_EQ(l.gespeichert()->eigeneEinnahmen,
              (std::vector<EigeneEinnahme>{{"Steuererstattung", 80, true}, {"Bonus", 1250.5, true}}));
    EXPECT_FALSE(l.offen);
}

TEST(BudgetEinnahmeBlatt, AbbrechenUndFehlschlagVerlierenNichts) {
    Lager l;
    BudgetEinnahmeBlatt* f = l.einnahme();
    tippen(f->nameFeld(), "Bonus");
    tippen(f->betragFeld(), "100");
    QTest::keyClick(f->nameFeld(), Qt::Key_Escape);
    EXPECT_FALSE(l.offen) << "Escape closes";
    EXPECT_FALSE(l.gespeichert()) << "and writes nothing";

    // "Budget.json" cannot be written: the store says why, the form stays with its values.
    l.offen = true;
    f = l.einnahme();
    // A non-empty directory takes the file's name, so it can neither be opened for writing nor
    // cleared away by a plain delete.
    std::filesystem::create_directories(l.tmp / "Tiloma" / "Auswertungen" / "Budget.json" / "x");
    tippen(f->nameFeld(), "Bonus");
    tippen(f->betragFeld(), "100");
    QTest::mouseClick(f->hinzufuegenKnopf(), Qt::LeftButton);
    EXPECT_TRUE(l.offen);
    ASSERT_TRUE(l.daten->fehler());
    // rfind with position 0 tests for a prefix. The reason that follows it may differ between
    // systems and is not compared.
    EXPECT_EQ(l.daten->fehler()->rfind("Budget.json konnte nicht geschrieben werden: ", 0), 0u);
    EXPECT_EQ(f->nameFeld()->text(), "Bonus");
    EXPECT_TRUE(f->hinzufuegenKnopf()->isEnabled());

    // Without a shared folder the form cannot add at all.
    Lager ohne(false);
    BudgetEinnahmeBlatt* g = ohne.einnahme();
    tippen(g->nameFeld(), "Bonus");
    tippen(g->betragFeld(), "100");
    EXPECT_FALSE(g->hinzufuegenKnopf()->isEnabled());
}

TEST(BudgetPostenBlatt, FelderUndGespeicherterPosten) {
    struct Fall {
        const char* name;
        int rhythmus;  // 0 monthly, 1 quarterly, 2 yearly
        bool mitAb;
        bool plan;
        QString schalter, datumTitel;
        bool hinweis;
        std::optional<Tag> ab;
    };
    // The switch and date captions follow the rhythm, and the hint belongs to a yearly item
    // without a date: a monthly one without a date shows none. The name of a case also names its
    // picture.
    const Fall faelle[] = {
        {"jaehrlich-ohne", 2, false, false, "Fälligkeit festlegen", "Erste Fälligkeit", true, std::nullopt},
        {"jaehrlich-maerz", 2, true, false, "Fälligkeit festlegen", "Erste Fälligkeit", false, Tag::init(2027, 3, 15)},
        {"monatlich-spaeter", 0, true, true, "Beginnt erst später", "Ab", false, Tag::init(2027, 3, 15)},
        {"monatlich", 0, false, false, "Beginnt erst später", "Ab", false, std::nullopt},
    };
    for (const Fall& c : faelle) {
        Lager l;
        BudgetPostenBlatt* f = l.posten();
        ASSERT_TRUE(f);
        EXPECT_FALSE(f->hinzufuegenKnopf()->isEnabled()) << "empty at first";
        EXPECT_EQ(f->abFeld()->date(), QDate(2026, 12, 16));
        tippen(f->nameFeld(), "  Waschmaschine Rate\t");
        tippen(f->betragFeld(), "49,90");
        f->rhythmusWahl()->setCurrentIndex(c.rhythmus);
        f->gruppeWahl()->setCurrentIndex(1);
        // The date is picked while the switch is on, then the switch gets its final state. In the
        // cases that end switched off, a chosen date of 15.03.2027 must therefore still not reach
        // the saved item.
        f->mitAbSchalter()->setChecked(true);
        f->abFeld()->setDate(QDate(2027, 3, 15));
        f->mitAbSchalter()->setChecked(c.mitAb);
        f->planSchalter()->setChecked(c.plan);
        tippen(f->notizFeld(), " vom Gehalt ");
        EXPECT_EQ(f->mitAbSchalter()->text(), c.schalter) << c.name;
        EXPECT_EQ(f->abTitel()->text(), c.datumTitel) << c.name;
        EXPECT_EQ(f->abFeld()->isVisible(), c.mitAb) << c.name;
        EXPECT_EQ(f->faelligHinweis()->isVisible(), c.hinweis) << c.name;
        testhilfe::testbild(l.seite.get(), c.name);
        QTest::mouseClick(f->hinzufuegenKnopf(), Qt::LeftButton);
        EXPECT_FALSE(l.offen) << c.name;

        const auto posten = BudgetPosten::ausTabelle(l.postenTabelle());
        ASSERT_EQ(posten.size(), 1u) << c.name;
        const BudgetPosten& p = posten[0];
        EXPECT_EQ(p.name, "Waschmaschine Rate");
        EXPECT_EQ(p.betrag, *Dezimal::lesen("49.90"));
        // Only the choices 0 and 2 occur in the cases, so anything but 0 stands for 12 months
        // here.
        EXPECT_EQ(p.rhythmus.monate(), c.rhythmus == 0 ? 1 : 12) << c.name;
        EXPECT_EQ(p.gruppe, BudgetGruppe::wants);
        EXPECT_EQ(p.ab, c.ab) << c.name;
        EXPECT_FALSE(p.bis);
        // Checked on the raw cell: the name loses its surrounding blanks when saved, the note
        // keeps them.
        EXPECT_EQ(l.postenTabelle().zeilen[0][6], " vom Gehalt ") << "the note as typed";
        EXPECT_EQ(p.plan, c.plan) << c.name;
        // No table before: only the header and the new row.
        EXPECT_EQ(l.postenTabelle().kopf, BudgetPosten::kopf());
        EXPECT_EQ(l.postenTabelle().zeilen.size(), 1u);
        if (c.plan) EXPECT_EQ(l.postenTabelle().zeilen[0][7], "x");
    }
}

TEST(BudgetPostenBlatt, TabelleDesTelefonsBleibt) {
    // The phone's column, a nameless row and columns in another order.
    Lager l(true,
            "Betrag;Name;Telefon;Rhythmus\r\n"
            "300;Kita;vom Handy;Monatlich\r\n"
            "50;;ohne Namen;Monatlich\r\n");
    // The store must know the old table before the first add, since the test is about extending an
    // existing table.
    ASSERT_TRUE(testhilfe::warteBis([&] { return l.daten->tabellen().count("BudgetPosten") > 0; }));
    // Adds the same item twice. Unlike the income form, this one accepts a name that is already
    // there.
    for (int i = 0; i < 2; ++i) {
        l.offen = true;
        BudgetPostenBlatt* f = l.posten();
        tippen(f->nameFeld(), "Kita");
        tippen(f->betragFeld(), "20");
        QTest::mouseClick(f->hinzufuegenKnopf(), Qt::LeftButton);
        EXPECT_FALSE(l.offen);
    }
    const Tabelle t = l.postenTabelle();
    // The missing columns come after the table's own, in the items' order.
    EXPECT_EQ(t.kopf, (Zeile{"Betrag", "Name", "Telefon", "Rhythmus", "Gruppe", "Ab", "Bis", "Notiz", "Plan",
                             "Stichwort"}));
    ASSERT_EQ(t.zeilen.size(), 4u) << "two items of one name after the old rows";
    EXPECT_EQ(t.zeilen[0][2], "vom Handy");
    EXPECT_EQ(t.zeilen[1][2], "ohne Namen");
    const auto posten = BudgetPosten::ausTabelle(t);
    // Four rows give three items: the nameless row stays in the table but is not read as an item.
    // Index 0 is the old "Kita" with 300, and 1 and 2 are the two new ones.
    ASSERT_EQ(posten.size(), 3u);
    EXPECT_EQ(posten[1].name, "Kita");
    EXPECT_EQ(posten[1].betrag, *Dezimal::lesen("20"));
    EXPECT_EQ(posten[2], posten[1]);

    // The table cannot be written: the store says why, the form stays.
    l.offen = true;
    BudgetPostenBlatt* f = l.posten();
    // The form is already open when its target turns into a non-empty directory, so the failure
    // happens at the write and not while the form is built.
    std::filesystem::remove(l.postenDatei());
    std::filesystem::create_directories(l.postenDatei() / "x");
    tippen(f->nameFeld(), "Rad");
    tippen(f->betragFeld(), "20");
    QTest::mouseClick(f->hinzufuegenKnopf(), Qt::LeftButton);
    EXPECT_TRUE(l.offen);
    ASSERT_TRUE(l.daten->fehler());
    EXPECT_EQ(l.daten->fehler()->rfind("BudgetPosten.csv konnte nicht geschrieben werden: ", 0), 0u)
        << *l.daten->fehler();
    EXPECT_EQ(f->nameFeld()->text(), "Rad");
}
