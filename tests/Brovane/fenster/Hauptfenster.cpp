/*
 * Exercises the main window end to end with real widgets, a real settings file and a temporary
 * folder, while alerts and choosers are replaced by callbacks that answer at once. An entry string
 * such as "b:journal" goes in through a notification, a setter or the sidebar; the window stores
 * it under "haupt/eintrag", and the detail pane turns it into a route and a view. The right-hand
 * form pane is checked from the other side: state is set on the window or the accounts model, and
 * the form must follow. What a callback should answer has to be set before the action that
 * triggers it. Asynchronous loading is awaited with warteBis.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <chrono>
#include <thread>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Benachrichtigungen.h"
#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/fenster/BereichSeite.h"
#include "Brovane/fenster/DetailSpalte.h"
#include "Brovane/fenster/RechteSeite.h"
#include "Brovane/fenster/Hauptfenster.h"
#include "Brovane/vermoegen/BildFormatBlatt.h"
#include "Brovane/vermoegen/DepotImportBlatt.h"
#include "Brovane/vermoegen/VollImportBlatt.h"
#include "Brovane/fenster/SeitenleistenModell.h"
#include "Brovane/fenster/OrdnerFehlt.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/konten/ImportBlatt.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/Testbild.h"

using testhilfe::TempOrdner;
using testhilfe::warteBis;

namespace {

// A window on a store with its own settings and support folder; alerts and
// the folder chooser are recorded.
struct Fenster {
    // Member order matters: the application must exist before any widget, and `tmp` before the
    // settings file inside it. Destruction runs backwards, so the window goes before the store it
    // refers to, the store before the settings both point to, and the folder last.
    QApplication& app = testhilfe::qtAnwendung();
    TempOrdner tmp;
    QSettings einstellungen{qt((tmp / "einstellungen.ini").string()), QSettings::IniFormat};
    std::unique_ptr<TilomaDaten> tiloma;
    std::unique_ptr<Hauptfenster> fenster;
    std::vector<Meldung> meldungen;
    std::vector<QString> waehlerStart;
    // What the folder chooser returns the next time it is opened; empty stands for a cancelled
    // choice.
    std::optional<QString> waehlerAntwort;

    // `mitOrdner`: a shared folder "Tiloma" is set up and remembered before the start.
    explicit Fenster(bool mitOrdner, std::optional<QString> eintrag = std::nullopt) {
        if (mitOrdner) {
            std::filesystem::create_directories(tmp / "Tiloma");
            testhilfe::dateiSchreiben(tmp / "Tiloma" / "Journal.csv", "Datum;Text\n");
            einstellungen.setValue("TilomaOrdner", qt((tmp / "Tiloma").string()));
        }
        // The same key the window writes when the selection changes, so a value here acts like a
        // selection left by an earlier run. Without `eintrag` the key stays absent and the window
        // falls back to its default. It must be set before the window is built below.
        if (eintrag) einstellungen.setValue("haupt/eintrag", *eintrag);
        TilomaDaten::Umgebung u;
        u.einstellungen = &einstellungen;
        u.appOrdner = tmp / "app";
        tiloma = std::make_unique<TilomaDaten>(u);
        Hauptfenster::Umgebung f;
        f.einstellungen = &einstellungen;
        // Records the alert and immediately answers with button 0, so no test waits for a click.
        // Whatever the window does on dismissal has therefore already happened when the call that
        // raised the alert returns.
        f.melder = [this](const Meldung& m, std::function<void(int)> zu) {
            meldungen.push_back(m);
            zu(0);
        };
        // Answers inside the call with the value `waehlerAntwort` has at that moment; a test that
        // sets it after opening the chooser is too late.
        f.ordnerwaehler = [this](QWidget*, const QString& start, std::function<void(std::optional<QString>)> fertig) {
            waehlerStart.push_back(start);
            fertig(waehlerAntwort);
        };
        fenster = std::make_unique<Hauptfenster>(*tiloma, f);
        fenster->show();
        // Delivers the pending show and layout events, so that visibility and sizes are settled
        // before the first check.
        QApplication::processEvents();
    }
    // The view name the current route asks for; ansicht() gives the object name of the widget
    // really shown. Comparing both catches a route that changed without its view following.
    QString route() const { return fenster->detailSpalte()->route().ansichtName(); }
    QString ansicht() const { return fenster->detailSpalte()->ansicht()->objectName(); }
    // Goes through the shared notification instance instead of calling the window, so the window's
    // subscription is tested too. Events are processed afterwards, so callers can check the result
    // directly.
    void posten(const QVariant& v) {
        Benachrichtigungen::instanz().posten(Benachrichtigungen::zeigeEintragName, v);
        QApplication::processEvents();
    }
};

}  // namespace

// The folder is present but no selection is stored, so these are the defaults. The fixture never
// resizes the window, which makes 1200 x 760 the size it gives itself.
TEST(Hauptfenster, FrischesFensterZeigtAufgaben) {
    Fenster f(true);
    EXPECT_EQ(f.fenster->windowTitle(), "Brovane");
    EXPECT_EQ(f.fenster->size(), QSize(1200, 760));
    EXPECT_EQ(f.fenster->eintragRoh(), "b:aufgaben");
    EXPECT_EQ(f.route(), "BereichAnsicht");
    EXPECT_EQ(f.fenster->detailSpalte()->route().titel(), "Aufgaben");
    EXPECT_GE(f.fenster->seitenleiste()->width(), Hauptfenster::seitenleisteMinBreite);
    // "seitenleisteStart" missing: everything starts collapsed.
    EXPECT_FALSE(f.fenster->abschnittOffen(Hauptfenster::Abschnitt::applikationen));
    EXPECT_FALSE(f.fenster->abschnittOffen(Hauptfenster::Abschnitt::dokumente));
}

TEST(Hauptfenster, SeitenleisteStart) {
    // Only the exact text "auf" opens the sections; the capitalised "Auf" counts as closed, just
    // like "zu".
    for (const auto& [wert, offen] : std::vector<std::pair<QString, bool>>{{"auf", true}, {"Auf", false}, {"zu", false}}) {
        SCOPED_TRACE(utf8(wert));
        Fenster f(false);
        f.einstellungen.setValue("seitenleisteStart", wert);
        // The window in `f` was built before the value was written, so a second one on the same
        // store and settings is needed to start with it. The empty braces leave the remaining
        // hooks unset.
        Hauptfenster zweites(*f.tiloma, Hauptfenster::Umgebung{&f.einstellungen, [](const Meldung&, auto) {}, {}, {}, {}, {}, {}});
        EXPECT_EQ(zweites.abschnittOffen(Hauptfenster::Abschnitt::applikationen), offen);
        EXPECT_EQ(zweites.abschnittOffen(Hauptfenster::Abschnitt::dokumente), offen);
        EXPECT_EQ(zweites.abschnittOffen(Hauptfenster::Abschnitt::auswertungen), offen);
        EXPECT_EQ(zweites.abschnittOffen(Hauptfenster::Abschnitt::einstellungen), offen);
    }
}

// Every selection string reaches the detail pane through the notification.
TEST(Hauptfenster, ZeigeEintragWaehltUndRoutet) {
    Fenster f(true);
    // `route` is checked against both the route and the widget's object name. `titel` is compared
    // only when the view is a Platzhalter; for other views it has no effect on the result.
    struct Fall {
        QString eintrag;
        QString route;
        QString titel;
    };
    // The fixture sets no accounts model, and the account and depot entries land on "OrdnerFehlt"
    // although the folder exists. "l:../weg", whose name would lead out of its folder, gives an
    // empty route name but is still stored unchanged. "b:budget" has to stay last, because the
    // check after the loop expects it as the remaining selection.
    const std::vector<Fall> faelle = {
        {"b:journal", "BereichAnsicht", "Journal"},
        {"b:nebenkostenAuswertung", "KommtAnsicht", "Nebenkosten"},
        {"b:kontenUebersicht", "OrdnerFehlt", ""},
        {"k:Konto_Giro.csv", "OrdnerFehlt", ""},
        {"p:Depot_A.csv", "OrdnerFehlt", ""},
        {"a:heute", "AufgabenReiter", "Heute"},
        {"a:andere", "AufgabenAnsicht", "Ohne Kategorie"},
        {"c:Haus \u203A Garten", "AufgabenAnsicht", "Haus \u203A Garten"},
        {"v:plan", "KategoriePlanAnsicht", "Plan"},
        {"v:erledigt", "AufgabenReiter", "Erledigt"},
        {"v:wiederkehrend", "AufgabenReiter", "Wiederkehrend"},
        {"l:Einkauf", "DokumentAnsicht", "Einkauf.md"},
        {"l:../weg", "", ""},
        {"d:/irgendwo/Bericht.pdf", "DokumentAnsicht", "Bericht.pdf"},
        // A string that fits no rule is stored as it is; the pane shows the tasks area.
        {"x:unbekannt", "BereichAnsicht", "Aufgaben"},
        {"b:budget", "BereichAnsicht", "Budget"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(utf8(fall.eintrag));
        f.posten(fall.eintrag);
        EXPECT_EQ(f.fenster->eintragRoh(), fall.eintrag);
        EXPECT_EQ(f.einstellungen.value("haupt/eintrag").toString(), fall.eintrag);
        EXPECT_EQ(f.route(), fall.route);
        EXPECT_EQ(f.ansicht(), fall.route);
        if (auto* p = qobject_cast<Platzhalter*>(f.fenster->detailSpalte()->ansicht())) {
            EXPECT_EQ(p->titel(), fall.titel);
        }
    }
    // Objects that are not texts are ignored.
    f.posten(QVariant(42));
    f.posten(QVariant());
    EXPECT_EQ(f.fenster->eintragRoh(), "b:budget");
}

TEST(Hauptfenster, AuswahlUeberlebtNeustart) {
    Fenster f(true, "a:woche");
    EXPECT_EQ(f.route(), "AufgabenReiter");
    // Replaces the "a:woche" read at the start, so the new window below can only get "b:urlaub"
    // from what this call stored.
    f.fenster->eintragSetzen(Eintrag::bereich(Funktion::urlaub));
    // The first window is gone before the second is built, as in a restart; the store and the
    // settings live on.
    f.fenster.reset();
    Hauptfenster neu(*f.tiloma, Hauptfenster::Umgebung{&f.einstellungen, [](const Meldung&, auto) {}, {}, {}, {}, {}, {}});
    EXPECT_EQ(neu.eintragRoh(), "b:urlaub");
    // Writing no selection stores the tasks area.
    neu.eintragSetzen(std::nullopt);
    EXPECT_EQ(f.einstellungen.value("haupt/eintrag").toString(), "b:aufgaben");
}

// A view without identity keeps its widget when only its arguments change; one
// with identity is built afresh.
TEST(Hauptfenster, AnsichtBleibtOderWirdNeuGebaut) {
    Fenster f(true, "b:journal");
    // "b:journal" and "b:karten" both lead to BereichAnsicht, so the change of entry only changes
    // arguments and the same widget pointer must come back. The same holds for the search text,
    // which travels in the route.
    QWidget* vorher = f.fenster->detailSpalte()->ansicht();
    f.posten("b:karten");
    EXPECT_EQ(f.fenster->detailSpalte()->ansicht(), vorher);
    f.fenster->sucheSetzen("Milch");
    EXPECT_EQ(f.fenster->detailSpalte()->ansicht(), vorher);
    EXPECT_EQ(f.fenster->detailSpalte()->route().suche, "Milch");
    f.posten("d:/a.md");
    // Kept only to compare addresses; the widget behind it may be gone after the next post and
    // must not be used.
    QWidget* dokA = f.fenster->detailSpalte()->ansicht();
    f.posten("d:/b.md");
    EXPECT_NE(f.fenster->detailSpalte()->ansicht(), dokA);
}

TEST(Hauptfenster, SuchfeldFolgtDerAuswahl) {
    Fenster f(true);
    struct Fall {
        QString eintrag;
        QString prompt;
        bool importieren;
    };
    // Typed once before the loop; the check on suche() in each round shows that changing the
    // selection swaps the prompt but never clears the text.
    f.fenster->suchfeld()->setText("Miete");
    for (const auto& fall : std::vector<Fall>{{"k:Konto_Giro.csv", "Konto durchsuchen", true},
                                              {"b:kontenUebersicht", "Alle Konten durchsuchen", true},
                                              {"a:heute", "Suchen", false},
                                              {"x:", "Suchen", false}}) {
        SCOPED_TRACE(utf8(fall.eintrag));
        f.posten(fall.eintrag);
        EXPECT_EQ(f.fenster->suchfeld()->placeholderText(), fall.prompt);
        // isVisible() is true only if the parents are shown as well, so this relies on the fixture
        // having shown the window.
        EXPECT_EQ(f.fenster->importierenKnopf()->isVisible(), fall.importieren);
        EXPECT_EQ(f.fenster->suche(), "Miete");  // the text stays
    }
}

TEST(Hauptfenster, SeitenleisteUmschalten) {
    Fenster f(true);
    EXPECT_TRUE(f.fenster->seitenleiste()->isVisible());
    // Triggers the action itself, so the column state and the visibility of the sidebar are both
    // checked on the path the button and the shortcut share.
    f.fenster->seitenleisteKnopf()->trigger();
    EXPECT_EQ(f.fenster->spalten(), Hauptfenster::Spalten::nurDetail);
    EXPECT_FALSE(f.fenster->seitenleiste()->isVisible());
    f.fenster->seitenleisteKnopf()->trigger();
    EXPECT_EQ(f.fenster->spalten(), Hauptfenster::Spalten::alle);
    EXPECT_TRUE(f.fenster->seitenleiste()->isVisible());
    EXPECT_EQ(f.fenster->seitenleisteKnopf()->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
}

// Rows carry their entry: clicking one selects it, and the selection highlights its row.
TEST(Hauptfenster, ZeilenDerSeitenleiste) {
    Fenster f(true, "b:journal");
    SeitenleistenModell* m = f.fenster->seitenModell();
    // Looks the row up again at each use instead of keeping an index, which could go stale if the
    // model changes in between.
    const auto zeile = [m](const char* schluessel) {
        return m->finden(SeitenleistenModell::Zeilenart::funktion, schluessel);
    };
    auto* auswahl = f.fenster->seitenleiste()->selectionModel();
    EXPECT_EQ(auswahl->currentIndex(), zeile("journal"));
    EXPECT_EQ(zeile("journal").data(Hauptfenster::eintragRolle).toString(), "b:journal");
    // Changes the selection through the view's selection model, as a click would. ClearAndSelect
    // is needed so that the row becomes selected as well as current, and the old row is dropped.
    auswahl->setCurrentIndex(zeile("karten"), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(f.fenster->eintragRoh(), "b:karten");
    f.posten("x:nichts");
    // No row carries "x:nichts", so the highlight disappears. The next check matters as much:
    // clearing the highlight must not be written back as a new selection, or the entry would be
    // lost.
    EXPECT_TRUE(auswahl->selectedIndexes().isEmpty());
    EXPECT_EQ(f.fenster->eintragRoh(), "x:nichts");
    // Showing a selection inside a closed section leaves it closed.
    EXPECT_FALSE(f.fenster->seitenleiste()->isExpanded(m->index(0, 0)));
}

TEST(Hauptfenster, FormBereichSchliesstAlleGruende) {
    Fenster f(true);
    EXPECT_FALSE(f.fenster->blattOffen());
    f.fenster->seitenleisteAnpassenSetzen(SeitenleisteBereich::aufgaben);
    RechteSeite* seite = f.fenster->detailSpalte()->rechteSeite();
    // The form exists only while there is a reason to show it. An assertion stops the test here
    // because the following lines dereference the form.
    ASSERT_NE(seite->form(), nullptr);
    EXPECT_EQ(seite->form()->objectName(), "SeitenleisteAnpassen");
    // Runs the close action attached to the form. It has to reset the reason, here
    // seitenleisteAnpassen, and not just hide the widget; with the reason gone the pane has no
    // form left.
    SeiteSchliessen::fuer(seite->form()).aktion();
    EXPECT_EQ(f.fenster->seitenleisteAnpassen(), std::nullopt);
    EXPECT_EQ(seite->form(), nullptr);
    // Writing true does nothing.
    f.fenster->blattOffenSetzen(true);
    EXPECT_FALSE(f.fenster->blattOffen());
}

// Without a folder every entry shows the empty state, no form opens, and its
// button leads through the chooser to the chosen folder.
TEST(Hauptfenster, OhneOrdnerLeererZustand) {
    Fenster f(false);
    for (const QString e : {"b:aufgaben", "d:/doc/a.md", "k:Konto.csv", "b:kontenUebersicht"}) {
        f.posten(e);
        EXPECT_EQ(f.route(), "OrdnerFehlt") << utf8(e);
    }
    EXPECT_FALSE(f.fenster->neuLadenKnopf()->isEnabled());
    // The request is remembered although nothing opens; the last check of this test finds the form
    // once the folder has been chosen.
    f.fenster->seitenleisteAnpassenSetzen(SeitenleisteBereich::applikationen);
    EXPECT_EQ(f.fenster->detailSpalte()->rechteSeite()->form(), nullptr);

    auto* leer = qobject_cast<OrdnerFehlt*>(f.fenster->detailSpalte()->ansicht());
    ASSERT_NE(leer, nullptr);
    EXPECT_EQ(leer->knopf()->text(), "Ordner wählen…");
    // This folder is as empty as "tiloma" in FehlerMeldungUndAbbruchDerWahl, yet it is accepted.
    // The two differ in the spelling of the name, so the capital T matters here.
    std::filesystem::create_directories(f.tmp / "neu" / "Tiloma");
    f.waehlerAntwort = qt((f.tmp / "neu" / "Tiloma").string());
    // Selects an entry that leads to BereichAnsicht once a folder exists. `leer` is still clicked
    // afterwards, so the empty state must keep its widget when only the entry changes.
    f.posten("b:journal");
    leer->knopf()->click();
    EXPECT_EQ(f.waehlerStart.size(), 1u);
    EXPECT_FALSE(f.tiloma->zeigeOrdnerwahl());
    ASSERT_TRUE(f.tiloma->ordnerURL().has_value());
    EXPECT_EQ(f.route(), "BereichAnsicht");
    EXPECT_TRUE(f.fenster->neuLadenKnopf()->isEnabled());
    // The pending form shows now that the folder is there.
    EXPECT_NE(f.fenster->detailSpalte()->rechteSeite()->form(), nullptr);
}

TEST(Hauptfenster, FehlerMeldungUndAbbruchDerWahl) {
    Fenster f(false);
    std::filesystem::create_directories(f.tmp / "tiloma");
    f.waehlerAntwort = qt((f.tmp / "tiloma").string());
    // Setting the flag runs the whole chain before returning: the chooser opens and answers, the
    // store rejects the folder, the alert is recorded, and its answer clears the message. That is
    // why the checks follow without processing events.
    f.tiloma->zeigeOrdnerwahlSetzen(true);
    ASSERT_EQ(f.meldungen.size(), 1u);
    EXPECT_EQ(f.meldungen[0],
              (Meldung{"Brovane",
                       "In „tiloma“ liegen keine Tiloma-Dateien (Ordner.json, Tiloma.json, Aufgaben.csv …). Bitte den "
                       "Ordner „Tiloma“ in iCloud Drive wählen.",
                       "",
                       {"OK"}}));
    // Dismissing the alert clears the message.
    EXPECT_EQ(f.tiloma->fehler(), std::nullopt);
    EXPECT_FALSE(f.tiloma->ordnerURL().has_value());
    // A cancelled chooser changes nothing and shows nothing.
    f.waehlerAntwort.reset();
    f.tiloma->zeigeOrdnerwahlSetzen(true);
    EXPECT_FALSE(f.tiloma->zeigeOrdnerwahl());
    EXPECT_EQ(f.meldungen.size(), 1u);
}

// The accounts model's side of the window: blocked while the first accounts load, the import
// chooser hands its files to the model, and the model's message is shown and then cleared.
TEST(Hauptfenster, KontenModell) {
    testhilfe::qtAnwendung();
    TempOrdner tmp;
    QSettings einstellungen{qt((tmp / "einstellungen.ini").string()), QSettings::IniFormat};
    std::filesystem::create_directories(tmp / "Tiloma" / "Konten");
    einstellungen.setValue("MervaskOrdner", qt((tmp / "Tiloma").string()));
    TilomaDaten::Umgebung tu;
    tu.einstellungen = &einstellungen;
    tu.appOrdner = tmp / "app";
    TilomaDaten tiloma(tu);
    AppModell::Umgebung ku;
    ku.einstellungen = &einstellungen;
    ku.appOrdner = tmp / "app";
    // Holds back the reading for 300 ms so that the window is built while the first load is still
    // running. Without the delay the load could be over before the check for the disabled central
    // widget.
    ku.vorDemLesen = [] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); };
    AppModell konten(ku);

    std::vector<Meldung> meldungen;
    // Captured by reference in the file chooser below, so it can be filled later, just before the
    // import is triggered.
    std::vector<QString> antwort;
    Hauptfenster::Umgebung u;
    u.einstellungen = &einstellungen;
    u.konten = &konten;
    u.melder = [&](const Meldung& m, std::function<void(int)> zu) {
        meldungen.push_back(m);
        zu(0);
    };
    u.ordnerwaehler = [](QWidget*, const QString&, std::function<void(std::optional<QString>)> fertig) {
        fertig(std::nullopt);
    };
    u.dateiwaehler = [&](QWidget*, const QString&, std::function<void(std::vector<QString>)> fertig) {
        fertig(antwort);
    };
    Hauptfenster fenster(tiloma, u);
    EXPECT_FALSE(fenster.centralWidget()->isEnabled());
    ASSERT_TRUE(warteBis([&] { return !konten.laedt(); }));
    EXPECT_TRUE(fenster.centralWidget()->isEnabled());
    // The import button shows with the accounts.
    fenster.eintragRohSetzen("b:kontenUebersicht");
    EXPECT_TRUE(fenster.importierenKnopf()->isEnabled());

    // This file is never created, so the import must fail and report it by name. After the trigger
    // the chooser flag is down again, and dismissing the alert has cleared the model's message.
    antwort = {qt((tmp / "fehlt.csv").string())};
    fenster.importierenKnopf()->trigger();
    EXPECT_FALSE(konten.zeigeDateiwahl());
    ASSERT_EQ(meldungen.size(), 1u);
    EXPECT_EQ(meldungen[0].text, "Nicht importierbar:\n\u201Efehlt.csv\u201C: gibt es nicht mehr");
    EXPECT_FALSE(konten.fehlermeldung());

    // A full-import plan and a waiting screenshot each open their sheet in the form pane
    // (once the store has its folder); closing the pane drops them.
    tiloma.ordnerUebernehmen(tmp / "Tiloma");
    ASSERT_TRUE(warteBis([&] { return tiloma.ordnerURL().has_value(); }));
    RechteSeite* seite = fenster.detailSpalte()->rechteSeite();
    // A header without rows is enough for the sheet to open. The form appears and disappears
    // directly with the plan, without events being processed in between.
    VollPlan plan;
    plan.bereich = KontenOrdner::Bereich::konten;
    plan.dateiname = "Konto_SAP_Rente.csv";
    plan.quelle = "Bild";
    plan.ergebnis.kopf = {"Konto", "Datum", "Betrag"};
    konten.vollPlanSetzen(plan);
    ASSERT_NE(seite->form(), nullptr);
    EXPECT_NE(seite->findChild<VollImportBlatt*>(), nullptr);
    konten.vollPlanSetzen(std::nullopt);
    EXPECT_EQ(seite->form(), nullptr);
    // Encodes a real 4 x 4 white image as PNG in memory, so the import below gets a file that is a
    // valid picture and not just one with the right extension.
    const std::string png = [] {
        QImage bild(4, 4, QImage::Format_RGB32);
        bild.fill(Qt::white);
        QByteArray b;
        QBuffer puffer(&b);
        puffer.open(QIODevice::WriteOnly);
        bild.save(&puffer, "PNG");
        return b.toStdString();
    }();
    std::filesystem::create_directories(tmp / "wahl");
    testhilfe::dateiSchreiben(tmp / "wahl" / "rente.png", png);
    konten.dateienImportieren({tmp / "wahl" / "rente.png"});
    ASSERT_EQ(konten.wartendeBilder().size(), 1u);
    EXPECT_NE(seite->findChild<BildFormatBlatt*>(), nullptr);
    // Grabbing renders the sheet, so its painting code runs too. The picture goes to the temporary
    // folder and is not compared with anything.
    fenster.detailSpalte()->rechteSeite()->grab().save(qt((tmp / "bild.png").string()));
    // No plan is set at this point; the waiting image alone keeps the form open, so the pane
    // closes only if cancelling drops the images too.
    konten.alleImporteAbbrechen();
    EXPECT_EQ(seite->form(), nullptr);
}

// With every kind of import pending, the pane shows a full import, then a waiting image, then
// the portfolio plan, then the bank export; each shows once those before it are done.
TEST(Hauptfenster, FormBereichReihenfolgeDerImporte) {
    testhilfe::qtAnwendung();
    TempOrdner tmp;
    QSettings einstellungen{qt((tmp / "einstellungen.ini").string()), QSettings::IniFormat};
    std::filesystem::create_directories(tmp / "Tiloma" / "Konten");
    einstellungen.setValue("MervaskOrdner", qt((tmp / "Tiloma").string()));
    TilomaDaten::Umgebung tu;
    tu.einstellungen = &einstellungen;
    tu.appOrdner = tmp / "app";
    TilomaDaten tiloma(tu);
    AppModell::Umgebung ku;
    ku.einstellungen = &einstellungen;
    ku.appOrdner = tmp / "app";
    AppModell konten(ku);
    Hauptfenster::Umgebung u;
    u.einstellungen = &einstellungen;
    u.konten = &konten;
    u.melder = [](const Meldung&, std::function<void(int)> zu) { zu(0); };
    Hauptfenster fenster(tiloma, u);
    ASSERT_TRUE(warteBis([&] { return !konten.laedt(); }));
    tiloma.ordnerUebernehmen(tmp / "Tiloma");
    ASSERT_TRUE(warteBis([&] { return tiloma.ordnerURL().has_value(); }));
    RechteSeite* seite = fenster.detailSpalte()->rechteSeite();

    // The imports are set in the reverse of the order in which they must be shown: export, depot
    // plan, image, full import. A pane that simply showed the first one set would fail the checks
    // below.
    konten.importExportSetzen(Export::lesen("Umsaetze.csv", "Datum;Text;Betrag\r\n01.03.2024;Miete;-800,00\r\n"));
    DepotPlan depot;
    depot.dateiname = "Konto_SAP_Depot_Ulvard.csv";
    depot.stand = Tag{2025, 3, 14};
    depot.neu = {"RSU 2024 · 10 Stück"};
    konten.depotPlanSetzen(depot);
    konten.wartendeBilderSetzen({WartendesBild{"b1", "rente.png", "keinBild"}});
    VollPlan voll;
    voll.bereich = KontenOrdner::Bereich::konten;
    voll.dateiname = "Konto_SAP_Rente.csv";
    voll.quelle = "Bild";
    voll.ergebnis.kopf = {"Konto", "Datum", "Betrag"};
    konten.vollPlanSetzen(voll);

    // Names the form currently shown for the failure messages, or gives an empty text if there is
    // none.
    const auto zeigt = [&]() -> QString { return seite->form() ? seite->form()->objectName() : QString(); };
    EXPECT_NE(seite->findChild<VollImportBlatt*>(), nullptr);
    konten.vollPlanSetzen(std::nullopt);
    EXPECT_NE(seite->findChild<BildFormatBlatt*>(), nullptr) << zeigt().toStdString();
    konten.wartendeBilderSetzen({});
    auto* blatt = seite->findChild<DepotImportBlatt*>();
    ASSERT_NE(blatt, nullptr) << zeigt().toStdString();
    // The headings come from the plan above: Tag{2025, 3, 14} is shown as 14.03.2025, and the
    // single entry in `neu` gives the count in "Neu (1)".
    EXPECT_EQ(blatt->abschnitte(), (QStringList{"Portfolio \u00B7 Stand 14.03.2025", "Das Depot-Konto wird neu angelegt.",
                                                "Neu (1)"}));
    EXPECT_TRUE(fenster.blattOffen());
    fenster.resize(1200, 760);
    // The window was not shown until now; it is shown here before the picture is taken and the key
    // is sent.
    fenster.show();
    QApplication::processEvents();
    testhilfe::testbild(&fenster, "depot");
    // Return in the sheet runs its default "Übernehmen", although no dialog holds it.
    QTest::keyClick(blatt, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(konten.depotPlan().has_value());
    // The plan should already be gone after Return. Clearing it once more keeps the check for the
    // export sheet independent of the key press, since a failed EXPECT does not end the test.
    konten.depotPlanSetzen(std::nullopt);
    EXPECT_NE(seite->findChild<ImportBlatt*>(), nullptr) << zeigt().toStdString();
    konten.alleImporteAbbrechen();
    EXPECT_EQ(seite->form(), nullptr);
}

// The title block keeps its width while the subtitle changes, so the mode picker
// after it stays under the pointer; a long subtitle ends in "…" and shows whole as tooltip.
TEST(Hauptfenster, LeisteBleibtAmPlatz) {
    Fenster f(true);
    QWidget* ansicht = nullptr;
    // Supplies a simple view for this route name, so the test holds the widget whose title it
    // changes. It has to be registered before the entry is selected, because selecting is what
    // calls the function and fills `ansicht`.
    f.fenster->bereichRouten().registrieren("NebenkostenAnsicht", [&](const BereichAnsicht::Eingaben& e) {
        ansicht = new QWidget;
        ansicht->setObjectName("NebenkostenAnsicht");
        Leiste::titelSetzen(ansicht, e.titel, QStringLiteral("Juni"));
        return ansicht;
    });
    f.fenster->eintragSetzen(Eintrag::bereich(Funktion::nebenkosten));
    QApplication::processEvents();
    auto* seite = qobject_cast<BereichSeite*>(f.fenster->detailSpalte()->ansicht());
    ASSERT_NE(seite, nullptr);
    ASSERT_NE(ansicht, nullptr);
    QWidget* auswahl = seite->bereich()->modusAuswahl();
    ASSERT_TRUE(auswahl && auswahl->isVisible());
    // Events are processed first so that a pending layout change takes effect. The position is
    // mapped to the window, so a shift of any parent in between shows up as well.
    auto platz = [&] {
        QApplication::processEvents();
        return auswahl->mapTo(f.fenster.get(), QPoint(0, 0));
    };
    const QPoint vorher = platz();
    const QString lang = QStringLiteral("Juni 2025 · Strom 1.234,56 € · Wasser 456,78 € · Gas 789,01 € · Heizöl 99,00 €");
    // Covers no subtitle, one too long for its space and a short one. The picker must stay put in
    // all three, so the width may not depend on the text, not even when it is empty.
    for (const QString& untertitel : {QString(), lang, QStringLiteral("2025")}) {
        SCOPED_TRACE(untertitel.toStdString());
        Leiste::titelSetzen(ansicht, QStringLiteral("Nebenkosten"), untertitel);
        Leiste::geaendert(ansicht);
        EXPECT_EQ(platz(), vorher);
        // The bar hands back the whole subtitle even for `lang`; shortening affects only what the
        // label shows.
        EXPECT_EQ(f.fenster->ansichtLeiste()->untertitel(), untertitel);
    }
    Leiste::titelSetzen(ansicht, QStringLiteral("Nebenkosten"), lang);
    Leiste::geaendert(ansicht);
    QApplication::processEvents();
    QWidget* block = f.fenster->ansichtLeiste()->titelElement();
    EXPECT_EQ(block->toolTip(), QStringLiteral("Nebenkosten\n") + lang);
    bool gekuerzt = false;
    // The shortening is done in the label's text, not just while painting, so it can be read here.
    // `lang` ends in "€", so a label ending in U+2026 can only come from the shortening. One such
    // label is enough.
    for (QLabel* l : block->findChildren<QLabel*>()) gekuerzt |= l->text().endsWith(QChar(0x2026));
    EXPECT_TRUE(gekuerzt);
}
