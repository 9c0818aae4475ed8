/*
 * Rearranges the sidebar through the settings tab and the customizing form, and checks that both
 * agree with the stored settings and the sidebar model. A test finds a row by its key, presses an
 * arrow, check box or button in it, calls fertig() and then compares settings, lists and model.
 * Steps within a test build on one another: later expectations count on the order, hidden entries
 * and categories that earlier clicks left behind.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/fenster/DetailSpalte.h"
#include "Brovane/fenster/GespeicherteListen.h"
#include "Brovane/fenster/ReihenfolgeListe.h"
#include "Brovane/fenster/SeitenleisteAnpassen.h"
#include "Brovane/fenster/SeitenleisteEinstellungen.h"
#include "core/programm/Reihenfolge.h"
#include "tests/Brovane/fenster/KontenFenster.h"

using namespace kontenfenster;
using Art = SeitenleistenModell::Zeilenart;
using Namen = std::vector<std::string>;

namespace {

// Rows carry their key as object name, so findChild reaches them at whatever depth. An unknown key
// gives null.
QWidget* zeile(ReihenfolgeListe* l, const char* schluessel) { return l->findChild<QWidget*>(schluessel); }

// Searches inside one row, since the arrow buttons of different rows share their names. The row is
// used without a null check, so the key must be in the list.
QToolButton* knopf(ReihenfolgeListe* l, const char* schluessel, const char* name) {
    return zeile(l, schluessel)->findChild<QToolButton*>(name);
}

// Seeds two top-level categories and one nested under Haus. The spelling without spaces matters,
// because AufgabenEintraegeUndKategorien compares the file character by character after adding to
// it.
void aufgabenOrdner(const fs::path& t) {
    testhilfe::dateiSchreiben(t / "Aufgaben" / "Projekte.json", R"({"pfade":[["Haus"],["Arbeit"],["Haus","Keller"]]})");
}

}  // namespace

TEST(SeitenleisteEinstellungen, ListenPfeileUndZuruecksetzen) {
    Fenster f(nullptr);
    SeitenleisteEinstellungen tab(*f.fenster->listen());
    tab.resize(520, 1500);
    tab.show();
    f.fertig();
    EXPECT_EQ(tab.gruppenListe(), (Namen{"tiloma", "listen", "auswertungen", "einstellungen"}));
    ReihenfolgeListe* gruppen = tab.liste(0);
    EXPECT_EQ(zeile(gruppen, "listen")->findChild<QLabel*>("Titel")->text(), "Dokumente");
    // The first key cannot go up and the last cannot go down. As the first must be able to go
    // down, each list needs at least two rows.
    for (int i = 0; i < 4; ++i) {
        ReihenfolgeListe* l = tab.liste(i);
        const Namen s = l->schluessel();
        ASSERT_FALSE(s.empty());
        EXPECT_FALSE(knopf(l, s.front().c_str(), "Nach oben")->isEnabled());
        EXPECT_TRUE(knopf(l, s.front().c_str(), "Nach unten")->isEnabled());
        EXPECT_FALSE(knopf(l, s.back().c_str(), "Nach unten")->isEnabled());
    }
    speichern(tab, "SeitenleisteEinstellungen.png");

    knopf(gruppen, "listen", "Nach oben")->click();
    f.fertig();
    EXPECT_EQ(f.einstellungen.value("gruppenReihenfolge").toString(), "listen,tiloma,auswertungen,einstellungen");
    // The documents header of the sidebar follows the same order.
    EXPECT_EQ(f.modell().gruppen().front().rawValue(), "listen");
    EXPECT_EQ(gruppen->schluessel().front(), "listen");
    // And a move from the sidebar shows here.
    f.modell().gruppeVerschieben(Gruppe(Gruppe::listen), 1);
    f.fertig();
    EXPECT_EQ(gruppen->schluessel(), (Namen{"tiloma", "listen", "auswertungen", "einstellungen"}));

    tab.findChild<QPushButton*>("Zuruecksetzen")->click();
    f.fertig();
    for (const char* k : {"gruppenReihenfolge", "reihenfolgeTiloma", "reihenfolgeAuswertungen", "reihenfolgeEinstellungen"})
        EXPECT_EQ(f.einstellungen.value(k).toString(), "") << k;
    // Keeps the order that holds after the reset, then moves the second key up. The stored text
    // must have one comma-separated part per application, so a single step writes the whole order.
    const Namen apps = tab.liste(1)->schluessel();
    knopf(tab.liste(1), apps[1].c_str(), "Nach oben")->click();
    f.fertig();
    EXPECT_EQ(f.einstellungen.value("reihenfolgeTiloma").toString().split(',').size(), static_cast<qsizetype>(apps.size()));

    // A row dragged within its list stores the whole new order.
    ReihenfolgeListe* auswertungen = tab.liste(2);
    const Namen vorher = auswertungen->schluessel();
    // Takes row 3 out and puts it before row 0, so rows 0,1,2,3,4 become 3,0,1,2,4.
    ASSERT_TRUE(auswertungen->model()->moveRow(QModelIndex(), 3, QModelIndex(), 0));
    f.fertig();
    const Namen erwartet{vorher[3], vorher[0], vorher[1], vorher[2], vorher[4]};
    EXPECT_EQ(utf8(f.einstellungen.value("reihenfolgeAuswertungen").toString()), Reihenfolge::text(erwartet));
    EXPECT_EQ(tab.liste(2)->schluessel(), erwartet);
}

TEST(SeitenleisteAnpassen, ApplikationenAusblendenUndStandard) {
    Fenster f(nullptr, {2024, 3, 20}, true, true);
    f.fenster->seitenleisteAnpassenSetzen(SeitenleisteBereich::applikationen);
    f.fertig();
    auto* form = f.fenster->findChild<SeitenleisteAnpassen*>();
    ASSERT_TRUE(form);
    // "seitenleisteStart=auf" shows as "Aufgeklappt".
    EXPECT_EQ(form->start()->gewaehlt(), 1);
    ReihenfolgeListe* l = form->liste();
    zeile(l, "journal")->findChild<QCheckBox*>("Ausblenden")->setChecked(true);
    f.fertig();
    EXPECT_EQ(f.einstellungen.value("ausgeblendeteApplikationen").toString(), "journal");
    EXPECT_FALSE(f.modell().finden(Art::funktion, "journal").isValid());
    // The form keeps listing it, dimmed, with its toggle on.
    EXPECT_TRUE(zeile(form->liste(), "journal")->findChild<QCheckBox*>("Ausblenden")->isChecked());
    f.fenster->resize(1200, 800);
    f.fertig();
    speichern(*f.fenster, "SeitenleisteAnpassenApplikationen.png");

    form->findChild<QPushButton*>("Standard")->click();
    f.fertig();
    EXPECT_EQ(f.einstellungen.value("ausgeblendeteApplikationen").toString(), "");
    // The window began with this setting on auf. In the applications area Standard puts it to zu,
    // which is index 0 of the choice.
    EXPECT_EQ(f.einstellungen.value("seitenleisteStart").toString(), "zu");
    EXPECT_EQ(form->start()->gewaehlt(), 0);
    EXPECT_TRUE(f.modell().finden(Art::funktion, "journal").isValid());
    // "OK" closes the pane.
    form->findChild<QPushButton*>("OK")->click();
    f.fertig();
    EXPECT_FALSE(f.fenster->seitenleisteAnpassen());
}

TEST(SeitenleisteAnpassen, AufgabenEintraegeUndKategorien) {
    Fenster f(aufgabenOrdner, {2024, 3, 20}, true, true);
    f.fenster->seitenleisteAnpassenSetzen(SeitenleisteBereich::aufgaben);
    f.fertig();
    auto* form = f.fenster->findChild<SeitenleisteAnpassen*>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->eintraege(), (Namen{"heute", "woche", "tage30", "wichtig", "wiederkehrend", "kategorien"}));
    zeile(form->liste(), "heute")->findChild<QCheckBox*>("Ausblenden")->setChecked(true);
    f.fertig();
    EXPECT_EQ(f.einstellungen.value("ausgeblendeteAufgabenEintraege").toString(), "heute");
    EXPECT_FALSE(f.modell().finden(Art::band, "heute").isValid());
    // wichtig is fourth and changes places with tage30. The stored order still names heute, hidden
    // just before, so a hidden entry does not lose its place.
    knopf(form->liste(), "wichtig", "Nach oben")->click();
    f.fertig();
    EXPECT_EQ(f.einstellungen.value("reihenfolgeAufgabenEintraege").toString(),
              "heute,woche,wichtig,tage30,wiederkehrend,kategorien");

    // New top-level category: trimmed, appended, field cleared; blank does nothing.
    QPushButton* anlegen = form->findChild<QPushButton*>("Anlegen");
    form->neueKategorieFeld()->setText(" \t ");
    EXPECT_FALSE(anlegen->isEnabled());
    form->neueKategorieFeld()->setText("  Garten ");
    EXPECT_TRUE(anlegen->isEnabled());
    anlegen->click();
    f.fertig();
    EXPECT_EQ(form->neueKategorieFeld()->text(), "");
    // Appended to the file as it is, in its layout.
    EXPECT_EQ(testhilfe::dateiLesen(f.tiloma / "Aufgaben" / "Projekte.json"),
              R"({"pfade":[["Haus"],["Arbeit"],["Haus","Keller"],["Garten"]]})");
    // Sorting keeps the tree together: Haus, Arbeit, Garten become Arbeit, Garten, Haus, and
    // Haus/Keller stays directly behind its parent.
    form->findChild<QToolButton*>("AZ")->click();
    f.fertig();
    EXPECT_EQ(f.daten->projekte().pfade,
              (std::vector<std::vector<std::string>>{{"Arbeit"}, {"Garten"}, {"Haus"}, {"Haus", "Keller"}}));
    // Four paths but three rows, as Keller belongs below Haus and is not counted at the root.
    EXPECT_EQ(form->kategorienListe()->model()->rowCount(), 3);
    f.fenster->resize(1200, 900);
    f.fertig();
    speichern(*f.fenster, "SeitenleisteAnpassenAufgaben.png");

    form->findChild<QPushButton*>("Standard")->click();
    f.fertig();
    EXPECT_EQ(f.einstellungen.value("ausgeblendeteAufgabenEintraege").toString(), "");
    EXPECT_EQ(f.einstellungen.value("reihenfolgeAufgabenEintraege").toString(), "");
    // In the tasks area Standard clears the hidden entries and their order but leaves the start
    // setting alone, unlike in the applications area.
    EXPECT_EQ(f.einstellungen.value("seitenleisteStart").toString(), "auf");
}
