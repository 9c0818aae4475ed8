/*
 * Tests the switcher that shows one area of the program in one of its modes, first through its
 * static functions, then as a live widget in a window with a toolbar. Rahmen supplies that window
 * and an in-memory store, which the switcher reads through callbacks; a test changes the store's
 * members and calls datenGeaendert() to have them seen. Views registered as factories count or
 * record their builds, which shows when content is kept and when it is built anew. The tests at
 * the end cover the search filter and the task palette on their own.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>
#include <QTimer>
#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMainWindow>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <random>
#include <string>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Ansichtsstand.h"
#include "Brovane/ansicht/Aufgabenpalette.h"
#include "Brovane/ansicht/Benachrichtigungen.h"
#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/ansicht/EinstellungenReiter.h"
#include "Brovane/ansicht/Hinweisleiste.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/KommtAnsicht.h"
#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/ansicht/Suchfilter.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/ZahlText.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/Testbild.h"

using Modus = BereichAnsicht::Modus;

namespace {

// Keeps the order in which the modes are offered, so a mere reordering of the picker fails the
// comparison too.
QStringList segmente(Funktion f) {
    QStringList s;
    for (Modus m : BereichAnsicht::angeboteneModi(f)) s << BereichAnsicht::modusTitel(f, m);
    return s;
}

// A window with a toolbar whose pane hosts the switcher, as the main window does.
struct Rahmen {
    // Members are initialised in this order: the application has to exist before the window, and
    // the temporary folder before the settings file in it. On destruction the window goes before
    // the routes, tables and settings that its views may still refer to.
    QApplication& app = testhilfe::qtAnwendung();
    testhilfe::TempOrdner tmp;
    QSettings einstellungen{qt((tmp / "e.ini").string()), QSettings::IniFormat};
    BereichAnsicht::Routen routen;
    std::map<std::string, Tabelle> tabellen;
    std::map<std::string, std::string> lesefehler;
    // Empty at first, so the details mode has no file to describe until a test sets a folder.
    std::optional<std::filesystem::path> ordner;
    QMainWindow fenster;
    QToolBar* leiste;
    QWidget* bereich;
    AnsichtLeiste* host;
    // Null until zeigen() has run; inhalt() must not be called before that.
    BereichAnsicht* ansicht = nullptr;

    Rahmen() {
        Symbole::themaEinrichten();
        fenster.resize(1100, 640);
        leiste = fenster.addToolBar("Werkzeugleiste");
        leiste->setMovable(false);
        leiste->addAction("Seitenleiste");
        // The stretching spacer parts the left side of the toolbar from the right one. Its action
        // is also the anchor before which the host's title element is inserted.
        auto* abstand = new QWidget;
        abstand->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        QAction* mitte = leiste->addWidget(abstand);
        QAction* rechts = leiste->addAction("Neu laden");
        bereich = new QWidget;
        new QVBoxLayout(bereich);
        bereich->layout()->setContentsMargins(0, 0, 0, 0);
        fenster.setCentralWidget(bereich);
        host = new AnsichtLeiste(bereich, leiste, mitte, rechts);
        leiste->insertWidget(mitte, host->titelElement());
    }

    // The callbacks look into the members when they are called, so a test can change tabellen,
    // lesefehler or ordner later without a new Quelle. A found table is handed out as a copy, an
    // unknown name gives nullopt, and read errors are looked up apart from the tables.
    BereichAnsicht::Quelle quelle() {
        return {[this] { return ordner; },
                [this](const std::string& n) -> std::optional<Tabelle> {
                    auto it = tabellen.find(n);
                    return it == tabellen.end() ? std::nullopt : std::optional<Tabelle>(it->second);
                },
                &einstellungen,
                [this](const std::string& n) -> std::optional<std::string> {
                    auto it = lesefehler.find(n);
                    return it == lesefehler.end() ? std::nullopt : std::optional<std::string>(it->second);
                }};
    }

    // Meant to be called once per Rahmen: a second call would put another switcher into the layout
    // beside the first. A factory for the first content has to be registered before.
    void zeigen(Funktion f) {
        ansicht = new BereichAnsicht(routen, quelle(), f, QString());
        bereich->layout()->addWidget(ansicht);
        fenster.show();
        fertig();
    }
    // The first round of events lets queued work of a switch finish before the host is updated;
    // the second delivers what the update itself has queued. Toolbar texts and titles are read
    // after this.
    void fertig() {
        QApplication::processEvents();
        host->aktualisieren();
        QApplication::processEvents();
    }
    QString inhalt() const { return ansicht->inhalt()->objectName(); }
    // Hidden actions are left out, so an absent text means that the button is not on show, not
    // that its action is gone.
    std::vector<QString> leistenTexte() const {
        std::vector<QString> v;
        for (QAction* a : host->aktionen())
            if (a->isVisible()) v.push_back(a->text());
        return v;
    }
    bool zaehlerSichtbar() const {
        const auto t = leistenTexte();
        return std::find(t.begin(), t.end(), QString("Zähler")) != t.end();
    }
    // Asks for the mode by notification instead of modusSetzen(), so the handling of the payload
    // is tested as well. The QVariant lets a test send something that is no text.
    void modus(const QVariant& v) {
        Benachrichtigungen::instanz().posten(Benachrichtigungen::zeigeModusName, v);
        fertig();
    }
    // Prints where the picture was written; no pixels are compared here.
    void foto(const QString& name) {
        const QString datei = testhilfe::testbild(&fenster, name);
        std::printf("Bild: %s\n", qPrintable(datei));
    }
};

}  // namespace

// Modes and picker labels of every area.
TEST(BereichAnsicht, ModiAllerBereiche) {
    const QStringList ansichtTabelleDetails = {"Ansicht", "Tabelle", "Details"};
    const QStringList nurAnsicht = {"Ansicht"};
    const std::map<Funktion::Fall, QStringList> erwartet = {
        {Funktion::ausgaben, {"Monat", "Jahre", "Tabelle", "Details"}},
        {Funktion::nebenkosten, {"Ansicht", "Ablesungen", "Jahre", "EV", "Tabelle", "Details"}},
        {Funktion::gewohnheiten, {"Ansicht", "Entwicklung", "Tabelle", "Details"}},
        {Funktion::journal, ansichtTabelleDetails},
        {Funktion::aufgaben, nurAnsicht},
        {Funktion::karten, ansichtTabelleDetails},
        {Funktion::passwoerter, nurAnsicht},
        {Funktion::kalender, nurAnsicht},
        {Funktion::urlaub, nurAnsicht},
        {Funktion::einnahmen, ansichtTabelleDetails},
        {Funktion::budget, nurAnsicht},
        {Funktion::nebenkostenAuswertung, {"Ansicht", "Tabelle"}},
        {Funktion::fixeAusgaben, {"Ansicht", "Jahre", "Tabelle", "Details"}},
        {Funktion::ausgabenPlan, nurAnsicht},
        {Funktion::vermoegen, {"Übersicht", "Rente", "Lebensversicherung", "Kredite", "Depots"}},
        {Funktion::essensVorschlaege, ansichtTabelleDetails},
        {Funktion::ausgabenVorschlaege, ansichtTabelleDetails},
        {Funktion::projekte, nurAnsicht},
        {Funktion::einnahmenArten, ansichtTabelleDetails},
        {Funktion::fixeAusgabenZuordnen, nurAnsicht},
        {Funktion::fixeAusgabenArten, ansichtTabelleDetails},
        {Funktion::fixeAusgabenWoerter, ansichtTabelleDetails},
        {Funktion::budgetPosten, ansichtTabelleDetails},
        {Funktion::einstellungenBereich, nurAnsicht},
        {Funktion::kontenUebersicht, {"Ansicht", "Tabelle"}},
    };
    // Guards the at() below: an area added without an entry in the map stops the test here instead
    // of throwing there.
    ASSERT_EQ(erwartet.size(), Funktion::anzahl);
    for (Funktion f : Funktion::allCases()) {
        SCOPED_TRACE(std::string(f.rawValue()));
        EXPECT_EQ(segmente(f), erwartet.at(f));
    }
    // The raw name has to survive the round trip, because a notification names the mode by it.
    for (Modus m : BereichAnsicht::alleModi()) EXPECT_EQ(BereichAnsicht::modusAus(BereichAnsicht::rohwert(m)), m);
    // Raw names are case-sensitive, so "jahre" is none although "Jahre" is. "Monat" is merely the
    // label that one area gives to a mode and must not be read back as one.
    EXPECT_EQ(BereichAnsicht::modusAus("jahre"), std::nullopt);
    EXPECT_EQ(BereichAnsicht::modusAus("Monat"), std::nullopt);
}

TEST(BereichAnsicht, Routen) {
    const std::filesystem::path ordner = "/ordner/Tiloma";
    struct Fall {
        Funktion f;
        Modus m;
        // The habits file picked by the user. It matters for the rows of the habits area: in table
        // mode "GewohnheitenListe" becomes the table to show. The rows of other areas pass a fixed
        // value.
        std::string gewohnheiten;
        bool mitOrdner;
        QString ansicht;
        // Stays nullopt where the route names no table for the view, as for the yearly view of the
        // fixed costs.
        std::optional<std::string> tabelle;
    } faelle[] = {
        {Funktion::ausgaben, Modus::jahre, "Gewohnheiten", true, "AusgabenJahreAnsicht", "Ausgaben"},
        {Funktion::fixeAusgaben, Modus::jahre, "Gewohnheiten", true, "FixeAusgabenJahre", {}},
        {Funktion::nebenkosten, Modus::jahre, "Gewohnheiten", true, "NebenkostenJahreAnsicht", "Nebenkosten"},
        {Funktion::nebenkosten, Modus::ablesungen, "Gewohnheiten", true, "NebenkostenAnsicht", "Nebenkosten"},
        {Funktion::nebenkosten, Modus::ev, "Gewohnheiten", true, "NebenkostenEVAnsicht", {}},
        {Funktion::nebenkosten, Modus::tabelle, "Gewohnheiten", true, "TabellenAnsicht", "Nebenkosten"},
        {Funktion::nebenkosten, Modus::ansicht, "Gewohnheiten", true, "NebenkostenAnsicht", "Nebenkosten"},
        {Funktion::gewohnheiten, Modus::entwicklung, "Gewohnheiten", true, "GewohnheitenEntwicklung", {}},
        {Funktion::gewohnheiten, Modus::tabelle, "GewohnheitenListe", true, "TabellenAnsicht", "GewohnheitenListe"},
        {Funktion::vermoegen, Modus::rente, "Gewohnheiten", true, "RenteAnsicht", {}},
        {Funktion::vermoegen, Modus::lebensversicherung, "Gewohnheiten", true, "LVAuswertungAnsicht", {}},
        {Funktion::vermoegen, Modus::kredite, "Gewohnheiten", true, "KreditAnsicht", {}},
        {Funktion::vermoegen, Modus::depots, "Gewohnheiten", true, "DepotsUebersicht", {}},
        {Funktion::vermoegen, Modus::ansicht, "Gewohnheiten", true, "ZeitstrahlAnsicht", {}},
        // Table-only areas show their table whatever the mode.
        {Funktion::essensVorschlaege, Modus::details, "Gewohnheiten", true, "TabellenAnsicht", "EssensVorschläge"},
        {Funktion::budgetPosten, Modus::jahre, "Gewohnheiten", true, "TabellenAnsicht", "BudgetPosten"},
        {Funktion::fixeAusgaben, Modus::tabelle, "Gewohnheiten", true, "TabellenAnsicht", "FixeAusgabenArten"},
        // Without a folder, the details fall through to the later rules.
        {Funktion::journal, Modus::details, "Gewohnheiten", false, "JournalAnsicht", "Journal"},
        {Funktion::einnahmen, Modus::ansicht, "Gewohnheiten", true, "EinnahmenAnsicht", "Einnahmen"},
        {Funktion::einstellungenBereich, Modus::ansicht, "Gewohnheiten", true, "EinstellungenReiter", {}},
        {Funktion::nebenkostenAuswertung, Modus::ansicht, "Gewohnheiten", true, "", {}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(std::string(f.f.rawValue()) + " " + utf8(BereichAnsicht::rohwert(f.m)));
        const auto r = BereichAnsicht::route(f.f, f.m, f.gewohnheiten, f.mitOrdner ? std::optional(ordner) : std::nullopt);
        EXPECT_EQ(r.ansicht, f.ansicht);
        EXPECT_EQ(r.tabelle, f.tabelle);
    }
    const auto details = BereichAnsicht::route(Funktion::fixeAusgaben, Modus::details, "Gewohnheiten", ordner);
    EXPECT_EQ(details.ansicht, "DokumentDetails");
    // Compares the file name alone, so the place of the file below the folder is left open. The
    // details describe FixeAusgabenArten, the same table that this area shows in table mode.
    EXPECT_EQ(details.datei.filename(), "FixeAusgabenArten.csv");
    EXPECT_EQ(BereichAnsicht::route(Funktion::gewohnheiten, Modus::details, "GewohnheitenListe", ordner).datei.filename(),
              "GewohnheitenListe.csv");
    EXPECT_TRUE(BereichAnsicht::route(Funktion::einnahmen, Modus::ansicht, "", ordner).hinweisleiste);
    // Ansicht and Ablesungen both lead to NebenkostenAnsicht with the same table, so this flag is
    // what tells the two modes apart.
    EXPECT_TRUE(BereichAnsicht::route(Funktion::nebenkosten, Modus::ablesungen, "", ordner).ablesungen);
}

TEST(BereichAnsicht, MonatsTitelUndZahlText) {
    testhilfe::qtAnwendung();
    // A default-constructed QLocale holds the current default. That default is shared by the whole
    // process, so it is kept here and put back at the end for the tests that follow.
    const QLocale vorher;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // A month outside 1 to 12 carries over into the neighbouring year: 2025-13 is one past
    // December and gives Januar 2026, 2025-0 is one before January and gives Dezember 2024. Text
    // that does not yield exactly two numbers, like 2025-03-01 with its three, comes back
    // unchanged.
    const std::pair<const char*, const char*> titel[] = {
        {"2025-03", "März 2025"},
        {"2025--03", "März 2025"},
        {"2025-13", "Januar 2026"},
        {"2025-0", "Dezember 2024"},
        {"+2025-+3", "März 2025"},
        {"2025-03-01", "2025-03-01"},
        {"2025", "2025"},
        {"abc", "abc"},
        {"2025-März", "2025-März"},
        {"2025-123456789012345678901234567890", "2025-123456789012345678901234567890"},
        // Pieces that are no number drop out; two numbers remain.
        {"x-2025-3", "März 2025"},
        // A year beyond the date type.
        {"9223372036854775807-12", "9223372036854775807-12"},
        {"2025-9223372036854775807", "2025-9223372036854775807"},
    };
    for (const auto& [k, t] : titel) EXPECT_EQ(BereichAnsicht::monatsTitel(QString::fromUtf8(k)), QString::fromUtf8(t)) << k;

    // n is an upper limit of decimals, not a fixed count: 1234.5 with 2 gives 1.234,5 and 12.0
    // with 1 gives 12. A negative n acts like 0. Unlike in the euro texts, exact halves go to the
    // even neighbour, so 2.5 gives 2 and 3.5 gives 4. A value that rounds to zero loses its sign,
    // as -0.4 does.
    struct Zahl {
        double wert;
        int n;
        const char* text;
    } zahlen[] = {
        {1234.567, 2, "1.234,57"}, {1234.5, 2, "1.234,5"}, {12.0, 1, "12"},     {2.5, 0, "2"},
        {3.5, 0, "4"},             {0.5, 3, "0,5"},        {2.5, -4, "2"},      {-1234.5, 0, "-1.234"},
        {0.125, 2, "0,12"},        {0.135, 2, "0,14"},     {999.995, 2, "1.000"}, {1e21, 0, "1.000.000.000.000.000.000.000"},
        {0.0, 2, "0"},             {-0.4, 0, "0"},         {1234567.0, 0, "1.234.567"}, {0.001, 2, "0"},
    };
    for (const auto& z : zahlen) EXPECT_EQ(zahlText(z.wert, z.n), QString::fromUtf8(z.text)) << z.wert << " " << z.n;
    QLocale::setDefault(vorher);
}

// Picker, meter button, file picker and placeholders in the toolbar of a window.
TEST(BereichAnsicht, WerkzeugleisteUndUmschalten) {
    Rahmen r;
    r.zeigen(Funktion::nebenkosten);
    EXPECT_EQ(r.ansicht->modusAuswahl()->segmente(),
              (QStringList{"Ansicht", "Ablesungen", "Jahre", "EV", "Tabelle", "Details"}));
    // Pickers stand in the toolbar as actions with a text of their own: Darstellung is the mode
    // picker, Zähler the meter button.
    EXPECT_EQ(r.leistenTexte(), (std::vector<QString>{"Darstellung", "Zähler"}));
    EXPECT_EQ(r.host->titel(), "Nebenkosten");
    EXPECT_EQ(r.inhalt(), "NebenkostenAnsicht");
    EXPECT_EQ(r.ansicht->zaehlerKnopf()->toolTip(), "Zähler anlegen, Emoji, Farben");

    r.modus(QString("Jahre"));
    EXPECT_EQ(r.ansicht->modus(), Modus::jahre);
    EXPECT_EQ(r.inhalt(), "NebenkostenJahreAnsicht");
    // Index 2 is Jahre in the segment list above, so the picker has followed a mode that did not
    // come from a click on it.
    EXPECT_EQ(r.ansicht->modusAuswahl()->gewaehlt(), 2);
    // Table mode hides the meter button; objects that are no text or no offered mode change nothing.
    r.modus(QString("Tabelle"));
    EXPECT_EQ(r.leistenTexte(), (std::vector<QString>{"Darstellung"}));
    r.modus(QVariant(3));
    // Rente is a real mode, but this area does not offer it; the next request fails on its
    // lower-case spelling.
    r.modus(QString("Rente"));
    r.modus(QString("tabelle"));
    EXPECT_EQ(r.ansicht->modus(), Modus::tabelle);
    r.modus(QString("Details"));
    EXPECT_EQ(r.inhalt(), "NebenkostenAnsicht");  // no folder: the details give way to the standard view
    EXPECT_EQ(r.leistenTexte(), (std::vector<QString>{"Darstellung", "Zähler"}));

    // The meter pane stays open across areas; another area starts in its first mode.
    r.ansicht->zaehlerKnopf()->trigger();
    EXPECT_TRUE(r.ansicht->zaehlerEinstellungen());
    r.ansicht->funktionSetzen(Funktion::journal);
    r.fertig();
    EXPECT_EQ(r.ansicht->modus(), Modus::ansicht);
    EXPECT_TRUE(r.ansicht->zaehlerEinstellungen());
    EXPECT_EQ(r.host->titel(), "Journal");
    // The same request switched Nebenkosten above, but Journal does not offer Jahre and has to
    // stay as it is.
    r.modus(QString("Jahre"));
    EXPECT_EQ(r.ansicht->modus(), Modus::ansicht);

    // One-mode and table-only areas show no picker; table-only ones show their table.
    r.ansicht->funktionSetzen(Funktion::urlaub);
    r.fertig();
    EXPECT_TRUE(r.leistenTexte().empty());
    r.ansicht->funktionSetzen(Funktion::fixeAusgabenWoerter);
    r.fertig();
    EXPECT_TRUE(r.leistenTexte().empty());
    EXPECT_EQ(r.inhalt(), "TabellenAnsicht");
    // Sets the mode directly, past the picker that this area lacks; the table has to stay even so.
    r.ansicht->modusSetzen(Modus::details);
    r.fertig();
    EXPECT_EQ(r.inhalt(), "TabellenAnsicht");

    // Habits: the file picker in table mode decides what the details describe, and stays.
    r.ordner = r.tmp.pfad();
    r.ansicht->funktionSetzen(Funktion::gewohnheiten);
    r.ansicht->modusSetzen(Modus::tabelle);
    r.fertig();
    EXPECT_EQ(r.leistenTexte(), (std::vector<QString>{"Darstellung", "Datei"}));
    r.ansicht->dateiAuswahl()->waehlen(1);
    // Stands for the user's click: the signal carries the chosen index to the switcher.
    emit r.ansicht->dateiAuswahl()->gewaehltGeaendert(1);
    r.ansicht->modusSetzen(Modus::details);
    r.fertig();
    EXPECT_EQ(r.inhalt(), "DokumentDetails");
    EXPECT_EQ(r.ansicht->aktuelleRoute().datei.filename(), "GewohnheitenListe.csv");
    // Leaving the area and coming back resets the mode to Ansicht but keeps the picked file, so
    // the file must not be tied to the mode or to the content widget.
    r.ansicht->funktionSetzen(Funktion::ausgaben);
    r.ansicht->funktionSetzen(Funktion::gewohnheiten);
    EXPECT_EQ(r.ansicht->gewohnheitenDatei(), "GewohnheitenListe");
    EXPECT_EQ(r.ansicht->modus(), Modus::ansicht);
}

// A registered view is built with the store's table and is built again when the tables change.
TEST(BereichAnsicht, RegistrierteAnsichtBekommtTabelle) {
    Rahmen r;
    std::vector<BereichAnsicht::Eingaben> gebaut;
    // Each Eingaben is copied into gebaut, so the input of the first build can still be examined
    // after the second one.
    r.routen.registrieren("NebenkostenJahreAnsicht", [&](const BereichAnsicht::Eingaben& e) {
        gebaut.push_back(e);
        auto* w = new QLabel("Jahre");
        w->setObjectName("NebenkostenJahreAnsicht");
        // Title and subtitle are attached to the widget, not to the host, so they apply while this
        // widget is the content.
        Leiste::titelSetzen(w, "Nebenkosten", "Jahre");
        return w;
    });
    Tabelle t;
    t.kopf = {"Datum", "Strom"};
    r.tabellen["Nebenkosten"] = t;
    r.zeigen(Funktion::nebenkosten);
    r.modus(QString("Jahre"));
    ASSERT_EQ(gebaut.size(), 1u);
    EXPECT_EQ(gebaut[0].tabellenName, "Nebenkosten");
    ASSERT_TRUE(gebaut[0].tabelle);
    EXPECT_EQ(gebaut[0].tabelle->kopf, t.kopf);
    EXPECT_EQ(r.host->untertitel(), "Jahre");
    r.tabellen.clear();
    // Builds at once, without a round of events in between. A plain QLabel does not follow the
    // store, so it is replaced even though mode and route are the same, and the factory runs
    // although there is no table to pass.
    r.ansicht->datenGeaendert();
    ASSERT_EQ(gebaut.size(), 2u);
    EXPECT_FALSE(gebaut[1].tabelle);
    // Its title leaves with it.
    r.modus(QString("EV"));
    EXPECT_EQ(r.host->untertitel(), "");
}

namespace {

// Deriving from FolgtDenDaten is what makes the difference to a plain QLabel: the switcher leaves
// such a view in place when the tables change.
class FolgendeAnsicht : public QLabel, public FolgtDenDaten {
public:
    using QLabel::QLabel;
};

}  // namespace

// A view that follows the store stays through changes of the tables and through the
// registration of other views; a new factory for its own view builds it again.
TEST(BereichAnsicht, FolgendeAnsichtBleibtBeiFremderRegistrierung) {
    Rahmen r;
    int gebaut = 0;
    auto fabrik = [&](const BereichAnsicht::Eingaben&) -> QWidget* {
        ++gebaut;
        auto* w = new FolgendeAnsicht("Aufgaben");
        w->setObjectName("AllesAnsicht");
        return w;
    };
    r.routen.registrieren("AllesAnsicht", fabrik);
    r.zeigen(Funktion::aufgaben);
    ASSERT_EQ(gebaut, 1);
    QWidget* erste = r.ansicht->inhalt();
    // This area does not show KartenAnsicht, so registering it must not count as a change of the
    // view on display.
    r.routen.registrieren("KartenAnsicht", [](const BereichAnsicht::Eingaben&) { return new QLabel("Karten"); });
    r.ansicht->datenGeaendert();
    r.fertig();
    EXPECT_EQ(gebaut, 1);
    EXPECT_EQ(r.ansicht->inhalt(), erste);
    // The factory is the same as before, so it is the act of registering that calls for a rebuild,
    // not a different function. The rebuild is checked after the next datenGeaendert().
    r.routen.registrieren("AllesAnsicht", fabrik);
    r.ansicht->datenGeaendert();
    r.fertig();
    EXPECT_EQ(gebaut, 2);
    EXPECT_NE(r.ansicht->inhalt(), erste);
    EXPECT_EQ(r.inhalt(), "AllesAnsicht");
}

// A table whose file is there but does not read: every view of it, the area's own view
// (which follows the store) as the table editor of it, says so in its place, and nothing
// of the view that could write the table is there until the table reads again.
TEST(BereichAnsicht, UnlesbareTabelleStattAnsicht) {
    Rahmen r;
    int gebaut = 0;
    r.routen.registrieren("KartenAnsicht", [&](const BereichAnsicht::Eingaben&) -> QWidget* {
        ++gebaut;
        auto* w = new FolgendeAnsicht("Karten");
        w->setObjectName("KartenAnsicht");
        return w;
    });
    r.tabellen["Karten"] = Tabelle();
    r.zeigen(Funktion::karten);
    EXPECT_EQ(r.inhalt(), "KartenAnsicht");
    const std::string text = "Karten.csv kann nicht gelesen werden: Die Datei ist nicht als UTF-8 lesbar.";
    r.tabellen.clear();
    // An unreadable table is told by two things together: the store hands out no table of that
    // name, and it has an error text for it.
    r.lesefehler["Karten"] = text;
    for (const char* modus : {"Ansicht", "Tabelle"}) {
        SCOPED_TRACE(modus);
        // The area is already in the Ansicht mode in the first round, so only the second one has
        // to switch.
        if (std::string(modus) == "Tabelle") r.modus(QString("Tabelle"));
        r.ansicht->datenGeaendert();
        r.fertig();
        EXPECT_EQ(r.inhalt(), "Lesefehler");
        auto* k = qobject_cast<KeinInhalt*>(r.ansicht->inhalt());
        ASSERT_TRUE(k);
        // The store's message is shown word for word as the title of the placeholder.
        EXPECT_EQ(utf8(k->titel()), text);
        EXPECT_EQ(r.host->titel(), "Karten");
    }
    r.modus(QString("Ansicht"));
    // Takes away the error alone; the table is still absent. A table that is merely absent does
    // not keep the view from being built.
    r.lesefehler.clear();
    r.ansicht->datenGeaendert();
    r.fertig();
    EXPECT_EQ(r.inhalt(), "KartenAnsicht");
}

namespace {

// What the store holds for the probe view below.
struct ProbeDaten {
    QStringList segmente;
    QStringList zeilen;
    // Minimum height of the scrolled page in pixels; what exceeds the viewport becomes its scroll
    // range.
    int hoehe = 0;
    // A stored setting shown by a picker of its own.
    int einstellung = 0;
    // The content arrives a moment after the view is built (a background evaluation).
    bool spaet = false;
};

// A view that the switcher builds anew on every change of the store: a picker of the view's
// own choice in the toolbar, a picker of a stored setting, a list and a scrolled page.
class Probe : public QWidget {
public:
    explicit Probe(const ProbeDaten& d) {
        setObjectName("JournalAnsicht");
        Leiste::titelSetzen(this, "Probe");
        wahl = new SegmentAuswahl("Wahl");
        // Marks this picker as one whose choice is carried over to the next build. The Einstellung
        // picker below gets no such mark, because it has to show the value of the new data.
        Ansichtsstand::wahlBehalten(wahl);
        Leiste::hinzufuegen(this, wahl, Leiste::Platz::navigation);
        // gezeigt follows the signal and not the picker's index. A choice restored without the
        // signal would move the picker but leave the content on another segment, which the
        // comparison in the simulation catches.
        connect(wahl, &SegmentAuswahl::gewaehltGeaendert, this, [this](int i) { gezeigt = wahl->segmente().value(i); });
        auto* l = new QVBoxLayout(this);
        einstellung = new SegmentAuswahl("Einstellung", this);
        einstellung->segmenteSetzen({"A", "B"}, d.einstellung);
        l->addWidget(einstellung);
        liste = new QListView(this);
        liste->setFixedHeight(150);
        liste->setModel(new QStringListModel(liste));
        l->addWidget(liste);
        flaeche = new QScrollArea(this);
        flaeche->setWidgetResizable(true);
        seite = new QWidget;
        flaeche->setWidget(seite);
        l->addWidget(flaeche, 1);
        // Copies the data, because the timer may fire after the constructor has returned and the
        // test has changed its own copy.
        auto fuellen = [this, d] {
            wahl->segmenteSetzen(d.segmente);
            // Runs after segmenteSetzen(), so a choice signalled from within that call would be
            // overwritten here. The restored choice has to arrive later to count.
            gezeigt = d.segmente.value(0);
            // Setting the list resets the model, which clears selection and current row; a row
            // restored before this would be lost.
            static_cast<QStringListModel*>(liste->model())->setStringList(d.zeilen);
            seite->setMinimumHeight(d.hoehe);
        };
        // When filled late, the view starts without segments, rows and page height, so there is
        // nothing to restore into until the timer fires. With this as context object, the call is
        // dropped if the view is deleted first.
        if (d.spaet)
            QTimer::singleShot(40, this, fuellen);
        else
            fuellen();
    }
    SegmentAuswahl* wahl;
    SegmentAuswahl* einstellung;
    QListView* liste;
    QScrollArea* flaeche;
    QWidget* seite;
    // The segment whose content the view shows.
    QString gezeigt;
};

}  // namespace

// Simulation over random stores and choices: a reload keeps the chosen segment, row and
// scroll positions; a segment or row that is gone falls back to the first segment and no
// row; a stored setting shows what the store holds now, not what the old view showed.
TEST(BereichAnsicht, NeuLadenBehaeltWahlUndRollstand) {
    Rahmen r;
    ProbeDaten daten;
    // Captures daten by reference, so each build shows the store as it is at that moment.
    r.routen.registrieren("JournalAnsicht", [&](const BereichAnsicht::Eingaben&) -> QWidget* { return new Probe(daten); });
    r.zeigen(Funktion::journal);
    r.fenster.resize(1100, 640);
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Seeded by the round, so a failing seed from the trace can be run again with the same
        // choices.
        std::mt19937 zufall(seed);
        auto wuerfel = [&](int von, int bis) { return std::uniform_int_distribution<int>(von, bis)(zufall); };
        // Also sets spaet back to false, so the first view of a round is filled at once and can be
        // clicked straight away.
        daten = ProbeDaten{};
        for (int i = 0, n = wuerfel(2, 5); i < n; ++i) daten.segmente << QString("Segment %1").arg(i);
        // Few texts: the same text on several rows.
        for (int i = 0, n = wuerfel(12, 50); i < n; ++i) daten.zeilen << QString("Zeile %1").arg(wuerfel(0, 7));
        daten.hoehe = wuerfel(900, 3000);
        daten.einstellung = wuerfel(0, 1);
        // This rebuild may still carry over choices of the previous round; the clicks and
        // scrolling below replace them.
        r.ansicht->datenGeaendert();
        auto* alt = dynamic_cast<Probe*>(r.ansicht->inhalt());
        ASSERT_TRUE(alt);
        r.fertig();

        // The user clicks a segment and a row and scrolls both the list and the page.
        const int segment = wuerfel(0, static_cast<int>(daten.segmente.size()) - 1);
        // The buttons bear the text of their segment as object name, which is what findChild()
        // matches.
        ASSERT_TRUE(alt->wahl->findChild<QAbstractButton*>(daten.segmente[segment]));
        QTest::mouseClick(alt->wahl->findChild<QAbstractButton*>(daten.segmente[segment]), Qt::LeftButton);
        const int zeile = wuerfel(0, static_cast<int>(daten.zeilen.size()) - 1);
        const QModelIndex zi = alt->liste->model()->index(zeile, 0);
        // The row has to be in sight first, because the click goes to the centre of its rectangle
        // and would miss the viewport otherwise.
        alt->liste->scrollTo(zi);
        QTest::mouseClick(alt->liste->viewport(), Qt::LeftButton, {}, alt->liste->visualRect(zi).center());
        ASSERT_EQ(alt->liste->currentIndex().row(), zeile);
        QScrollBar* listeRolle = alt->liste->verticalScrollBar();
        // Scrolled after the click, so the chosen row may be out of sight again. Row and scroll
        // position therefore have to be restored independently of each other.
        listeRolle->setValue(wuerfel(0, listeRolle->maximum()));
        QScrollBar* seitenRolle = alt->flaeche->verticalScrollBar();
        ASSERT_GT(seitenRolle->maximum(), 0);
        // Starts at 1 so that the expected value differs from the 0 of a fresh view, which a
        // failed restore would show too. The assertion above makes sure that the range is not
        // empty.
        seitenRolle->setValue(wuerfel(1, seitenRolle->maximum()));
        // Kept as plain numbers, since the old view and its scroll bars are replaced by the
        // reload.
        const int listeWert = listeRolle->value();
        const int seitenWert = seitenRolle->value();
        const QString text = daten.zeilen[zeile];
        // Counts the equal rows before the chosen one. With the rows a, b, a, a and row 3 chosen
        // it is 2, so the third a is the one to find again.
        const auto vorkommen = std::count(daten.zeilen.begin(), daten.zeilen.begin() + zeile, text);

        // The store changes: rows come before the chosen one, the chosen segment or row may be gone.
        const QString gewaehlt = daten.segmente[segment];
        const bool segmentWeg = wuerfel(0, 2) == 0;
        const bool zeileWeg = wuerfel(0, 2) == 0;
        // There are at least two segments, so one is left to fall back on.
        if (segmentWeg) daten.segmente.removeAt(segment);
        // Shifts the index of every segment, so a restore by index instead of text would land on a
        // neighbour.
        if (wuerfel(0, 1)) daten.segmente.prepend("Neu");
        if (zeileWeg) {
            // Gone with every row of its text: a row is known by its text and its place among equals.
            const auto weg = daten.zeilen.removeAll(text);
            // One new row for each removed one keeps the list as long as before, so its saved
            // scroll value stays within reach.
            for (qsizetype i = 0; i < weg; ++i) daten.zeilen << "Ersatz";
        }
        // New rows go in at or before the chosen index, so each pushes the chosen row down by one:
        // row 5 ends up at 8 after three of them. Their texts cannot equal the chosen one.
        for (int i = 0, n = wuerfel(0, 4); i < n; ++i)
            daten.zeilen.insert(wuerfel(0, std::min(zeile, static_cast<int>(daten.zeilen.size()))), QString("Neu %1").arg(i));
        // The page can only grow, so the saved scroll value stays within its range.
        daten.hoehe += wuerfel(0, 400);
        daten.einstellung = wuerfel(0, 1);
        daten.spaet = wuerfel(0, 1);
        r.ansicht->datenGeaendert();
        auto* neu = dynamic_cast<Probe*>(r.ansicht->inhalt());
        ASSERT_TRUE(neu);
        // Probe does not follow the store, so a reload has to replace it.
        ASSERT_NE(neu, alt);

        const QString segmentErwartet = segmentWeg ? daten.segmente.value(0) : gewaehlt;
        int zeileErwartet = -1;
        // gesehen counts the equal rows met so far, and the match is the one with exactly
        // vorkommen before it. The increment stands behind the text comparison, so other rows do
        // not count. If the row is gone, the loop is skipped and -1 remains.
        for (int i = 0, gesehen = 0; !zeileWeg && i < daten.zeilen.size() && zeileErwartet < 0; ++i)
            if (daten.zeilen[i] == text && gesehen++ == vorkommen) zeileErwartet = i;
        // Puts the whole state into one string, so that waiting and comparing use the same measure
        // and a failure shows all six parts side by side.
        auto stand = [&] {
            const auto gewaehlteZeilen = neu->liste->selectionModel()->selectedRows();
            return QString("%1|%2|%3|%4|%5|%6")
                .arg(neu->wahl->segmente().value(neu->wahl->gewaehlt()), neu->gezeigt)
                .arg(gewaehlteZeilen.isEmpty() ? -1 : gewaehlteZeilen.first().row())
                .arg(neu->liste->verticalScrollBar()->value())
                .arg(neu->flaeche->verticalScrollBar()->value())
                .arg(neu->einstellung->gewaehlt());
        };
        // %1 stands twice because the picker and the content shown have to agree on the segment.
        const QString erwartet = QString("%1|%1|%2|%3|%4|%5")
                                     .arg(segmentErwartet)
                                     .arg(zeileErwartet)
                                     .arg(listeWert)
                                     .arg(seitenWert)
                                     .arg(daten.einstellung);
        // Late content comes 40 ms after the build, so the state is awaited. The result is not
        // checked here, because the comparison below also shows which part differs.
        testhilfe::warteBis([&] { return stand() == erwartet; }, 3000);
        EXPECT_EQ(stand().toStdString(), erwartet.toStdString()) << "Segment|gezeigt|Zeile|Liste|Seite|Einstellung";
    }
}

// A click of the user ends the carrying over: what arrives later stays where the user put it.
TEST(BereichAnsicht, NeuLadenEndetMitDemKlickDesNutzers) {
    Rahmen r;
    ProbeDaten daten{{"Eins", "Zwei"}, {"a", "b", "c"}, 2000, 0, false};
    r.routen.registrieren("JournalAnsicht", [&](const BereichAnsicht::Eingaben&) -> QWidget* { return new Probe(daten); });
    r.zeigen(Funktion::journal);
    auto* alt = dynamic_cast<Probe*>(r.ansicht->inhalt());
    ASSERT_TRUE(alt);
    // Segment and scroll position give the reload something to carry over; both differ from the
    // fresh state checked at the end.
    QTest::mouseClick(alt->wahl->findChild<QAbstractButton*>("Zwei"), Qt::LeftButton);
    alt->flaeche->verticalScrollBar()->setValue(500);
    daten.spaet = true;
    r.ansicht->datenGeaendert();
    auto* neu = dynamic_cast<Probe*>(r.ansicht->inhalt());
    ASSERT_TRUE(neu);
    // Before the content is there, the user clicks the page.
    QTest::mouseClick(neu->flaeche->viewport(), Qt::LeftButton);
    // Two segments in the picker mean that the late filling has run.
    ASSERT_TRUE(testhilfe::warteBis([&] { return neu->wahl->anzahl() == 2; }, 3000));
    r.fertig();
    // Leaves time for a belated restore to show itself; checked at once, the values could still be
    // the fresh ones by chance.
    QTest::qWait(100);
    EXPECT_EQ(neu->wahl->gewaehlt(), 0);
    EXPECT_EQ(neu->flaeche->verticalScrollBar()->value(), 0);
}

TEST(BereichAnsicht, EinnahmenMitHinweisleiste) {
    Rahmen r;
    r.zeigen(Funktion::einnahmen);
    auto* h = r.ansicht->inhalt()->findChild<Hinweisleiste*>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->text(), "Einnahmen.csv wird bei jedem Laden aus den Giro-Konten ergänzt (fehlende Monate je Art).");
    // The hint bar sits inside the content, which has to keep the name of its route all the same.
    EXPECT_EQ(r.inhalt(), "EinnahmenAnsicht");
}

TEST(BereichAnsicht, EinstellungenReiter) {
    // Pairs a stored raw name with the table expected for it. fixeAusgabenArten is a real area but
    // none of the two tabs, so it falls back to the first one, as an empty setting does.
    const std::pair<QString, QString> faelle[] = {{"ausgabenVorschlaege", "AusgabenVorschläge"},
                                                  {"fixeAusgabenArten", "EssensVorschläge"},
                                                  {"", "EssensVorschläge"}};
    for (const auto& [roh, tabelle] : faelle) {
        SCOPED_TRACE(utf8(roh));
        // A new window for each case, because the setting has to be stored before zeigen() builds
        // the tabs.
        Rahmen r;
        r.einstellungen.setValue("einstellungenReiter", roh);
        r.zeigen(Funktion::einstellungenBereich);
        auto* reiter = qobject_cast<EinstellungenReiter*>(r.ansicht->inhalt());
        ASSERT_NE(reiter, nullptr);
        EXPECT_EQ(reiter->auswahl()->segmente(), (QStringList{"Essen-Vorschläge", "Ausgaben-Vorschläge"}));
        EXPECT_EQ(reiter->bereich()->aktuelleRoute().tabelle, utf8(tabelle));
        // Neither the tabs nor the switcher inside them may add anything to the toolbar.
        EXPECT_TRUE(r.leistenTexte().empty());
    }
    Rahmen r;
    r.zeigen(Funktion::einstellungenBereich);
    auto* reiter = qobject_cast<EinstellungenReiter*>(r.ansicht->inhalt());
    BereichAnsicht* vorher = reiter->bereich();
    // Choosing a tab stores the raw name of its area and puts a new switcher in place of the old
    // one, so a pointer from bereich() must not be kept across a change.
    emit reiter->auswahl()->gewaehltGeaendert(1);
    EXPECT_EQ(r.einstellungen.value("einstellungenReiter").toString(), "ausgabenVorschlaege");
    EXPECT_NE(reiter->bereich(), vorher);
    EXPECT_EQ(reiter->bereich()->funktion(), Funktion::ausgabenVorschlaege);
    r.fertig();
    r.foto("einstellungen-reiter");
}

TEST(BereichAnsicht, KommtAnsicht) {
    Rahmen r;
    // Placed into the pane by hand instead of through zeigen(); the host has to pick up its title
    // without a switcher around it.
    auto* k = new KommtAnsicht(Funktion::nebenkostenAuswertung);
    r.bereich->layout()->addWidget(k);
    r.fenster.show();
    r.fertig();
    EXPECT_EQ(k->inhalt()->titel(), "Nebenkosten");
    EXPECT_EQ(k->inhalt()->beschreibung(), "Kommt. Die Auswertung „Nebenkosten“ ist geplant.");
    EXPECT_EQ(r.host->titel(), "Nebenkosten");
    r.foto("kommt");
}

// The pictures of the switcher, one per mode.
TEST(BereichAnsicht, Bilder) {
    for (const auto& [f, name] : {std::pair{Funktion(Funktion::nebenkosten), "nebenkosten"},
                                  std::pair{Funktion(Funktion::vermoegen), "vermoegen"}}) {
        Rahmen r;
        r.zeigen(f);
        for (Modus m : BereichAnsicht::angeboteneModi(f)) {
            r.ansicht->modusSetzen(m);
            r.fertig();
            // Table mode hides the meter button and is left out. There is no folder here, so
            // Details shows the standard view and has the button for Nebenkosten as well.
            if (m != Modus::tabelle) {
                EXPECT_EQ(r.zaehlerSichtbar(), f == Funktion::nebenkosten);
            }
            r.foto(QString("bereich-%1-%2").arg(name, BereichAnsicht::modusTitel(f, m).toLower()));
        }
    }
}

TEST(Suchfilter, GetrimmtOhneGrossUndAkzente) {
    // A substring match that trims only the ends: "ZAHLER" hits the tail of Stromzähler, while the
    // space inside "a b" counts and misses "ab". An empty search matches even an empty field.
    struct Fall {
        const char* suche;
        const char* feld;
        bool passt;
    } faelle[] = {
        {"", "irgendwas", true},       {"   ", "", true},           {"  strom ", "Stromzähler", true},
        {"ZAHLER", "Stromzähler", true}, {"übersicht", "Ubersicht", true}, {"gas", "Stromzähler", false},
        {"é", "Café", true},            {"cafe", "Café", true},      {"a b", "ab", false},
    };
    for (const auto& f : faelle) {
        const Suchfilter s(QString::fromUtf8(f.suche));
        EXPECT_EQ(s.passt(std::string_view(f.feld)), f.passt) << f.suche << " / " << f.feld;
        // The overload for QString has to agree with the one for UTF-8 text.
        EXPECT_EQ(s.passt(QString::fromUtf8(f.feld)), f.passt);
    }
    // A search of nothing but blanks, tabs included, counts as no search.
    EXPECT_TRUE(Suchfilter(" \t").alles());
}

TEST(Aufgabenpalette, HellUndDunkel) {
    QApplication& app = testhilfe::qtAnwendung();
    // The palette belongs to the whole application, so it is kept here and put back at the end.
    const QPalette vorher = app.palette();
    ASSERT_EQ(Aufgabenpalette::aufgabenPalette().size(), 17u);
    EXPECT_EQ(Aufgabenpalette::farbAuswahl().size(), 6u);
    QPalette hell = vorher;
    hell.setColor(QPalette::Window, Qt::white);
    hell.setColor(QPalette::WindowText, Qt::black);
    app.setPalette(hell);
    EXPECT_EQ(Aufgabenpalette::farbe(0), QColor(58, 109, 240));
    // Index 6 repeats the colour of index 0, here and in the dark appearance below, so a colour
    // does not lead back to one index.
    EXPECT_EQ(Aufgabenpalette::farbe(6), Aufgabenpalette::farbe(0));
    EXPECT_EQ(Aufgabenpalette::farbe(16), QColor(122, 133, 145));
    // The 17 colours have the indices 0 to 16; anything outside gives nullopt instead of wrapping
    // round.
    EXPECT_EQ(Aufgabenpalette::farbe(17), std::nullopt);
    EXPECT_EQ(Aufgabenpalette::farbe(-1), std::nullopt);
    QPalette dunkel = vorher;
    dunkel.setColor(QPalette::Window, QColor(30, 30, 30));
    dunkel.setColor(QPalette::WindowText, Qt::white);
    app.setPalette(dunkel);
    // Asks for the same index as above: the colour is chosen by the palette in force at the call,
    // so a value kept from before would be out of date.
    EXPECT_EQ(Aufgabenpalette::farbe(0), QColor(109, 147, 255));
    EXPECT_EQ(Aufgabenpalette::farbe(6), Aufgabenpalette::farbe(0));
    EXPECT_EQ(Aufgabenpalette::farbAuswahl()[3], QColor(255, 98, 87));
    // A mid-grey window under white text is the dark appearance too.
    dunkel.setColor(QPalette::Window, QColor(140, 140, 140));
    // 140 is above the middle of 0 to 255, so a look at the window colour alone could take this
    // for light. The white text on it is what makes it dark.
    app.setPalette(dunkel);
    EXPECT_EQ(Aufgabenpalette::farbe(0), QColor(109, 147, 255));
    app.setPalette(vorher);
}
