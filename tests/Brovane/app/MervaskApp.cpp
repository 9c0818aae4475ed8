/*
 * Runs the whole application against a temporary folder and checks its start, menus, screenshot
 * series and the way its models follow the chosen folder. A Programm writes the settings first,
 * then builds the MervaskApp with replacements for alerts, folder chooser, date and quitting;
 * zeigen() must come next, because menus and models are ready only after the start task. Tests
 * then trigger commands by their menu title and look at the recorded alerts, the models or the
 * files. Where no update is wanted, the address points to a dead local port, so the check at start
 * stays silent.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLayout>
#include <QLineEdit>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTest>
#include <QUndoStack>

#include "Brovane/ansicht/Benachrichtigungen.h"
#include "Brovane/app/AktualisierungsPruefung.h"
#include "Brovane/app/Befehle.h"
#include "Brovane/fenster/DetailSpalte.h"
#include "Brovane/app/MervaskApp.h"
#include "Brovane/aufgaben/SammelAktionZiel.h"
#include "Brovane/ansicht/Text.h"
#include "tests/hilfe/HttpsServer.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"

using namespace std::chrono_literals;
using testhilfe::HttpsServer;
using testhilfe::TempOrdner;
using testhilfe::warteBis;

namespace {

// Started on first use and shared until the test program ends. Each Programm calls it for the CA
// file, even when its update address points elsewhere.
HttpsServer& server() {
    static HttpsServer s(testhilfe::testdaten("aktualisierung"));
    return s;
}

// The application with its own settings and support folder, recorded alerts and
// a fixed day.
struct Programm {
    // Comes first so that the QApplication exists before any other member.
    QApplication& qapp = testhilfe::qtAnwendung();
    TempOrdner tmp;
    // Declared after tmp and before app: the settings file lies in tmp and the application holds a
    // pointer to these settings, so both must outlive it.
    QSettings einstellungen{qt((tmp / "einstellungen.ini").string()), QSettings::IniFormat};
    std::vector<Meldung> meldungen;
    // A pointer, so that a test can end the program early with reset() and go on checking.
    std::unique_ptr<MervaskApp> app;
    Tag heute = *Tag::init(2024, 12, 31);
    bool beendet = false;

    // fotos names the folder for the screenshot series; without it no series runs.
    explicit Programm(const QString& updateAdresse, bool mitOrdner = false,
                      std::optional<QString> fotos = std::nullopt) {
        // All settings are written before the MervaskApp is built below, so that it finds them at
        // start.
        einstellungen.setValue("updateAdresse", updateAdresse);
        if (mitOrdner) {
            std::filesystem::create_directories(tmp / "Tiloma");
            einstellungen.setValue("TilomaOrdner", qt((tmp / "Tiloma").string()));
        }
        MervaskApp::Umgebung u;
        u.tiloma.einstellungen = &einstellungen;
        u.tiloma.appOrdner = tmp / "app";
        u.tiloma.ruheIntervall = 300ms;
        u.einstellungen = &einstellungen;
        // Records the alert and answers at once with button 1, so no test waits for a person. The
        // answer arrives while the caller is still inside the melder.
        u.melder = [this](const Meldung& m, std::function<void(int)> zu) {
            meldungen.push_back(m);
            zu(1);
        };
        // Answers like a cancelled dialog, at once.
        u.ordnerwaehler = [](QWidget*, const QString&, std::function<void(std::optional<QString>)> fertig) {
            fertig(std::nullopt);
        };
        u.bildschirmfotos = fotos;
        // The pauses between shots shrink to a millisecond, which lets the whole series run inside
        // a test.
        u.fotoOptionen.anfang = 1ms;
        u.fotoOptionen.nachEintrag = 1ms;
        u.fotoOptionen.nachModus = 1ms;
        // Only sets a flag; really quitting would end the QApplication that later tests share.
        u.fotoOptionen.beenden = [this] { beendet = true; };
        u.updateCaDatei = qt(server().caDatei().string());
        // Reads the member on each call, so a test can move the day while the program runs.
        u.heute = [this] { return heute; };
        app = std::make_unique<MervaskApp>(u);
    }
    void zeigen() {
        app->fenster().show();
        // A failed ASSERT ends zeigen() only; the calling test carries on with the failure
        // recorded.
        ASSERT_TRUE(warteBis([this] { return app->gestartet(); }));
        // The window is usable once the accounts model has loaded.
        ASSERT_TRUE(warteBis([this] { return !app->konten().laedt(); }));
    }
    // Gives null when no command has this title, so callers check it where that can happen.
    QAction* aktion(const QString& titel) { return app->befehle()->aktion(titel); }
};

QString adr(const std::string& pfad) { return qt(server().basis() + pfad); }

// A focused task list that records the bulk actions it is handed.
struct Aufgabenliste : QLineEdit, SammelAktionZiel {
    // Kept in order of arrival, so a test can compare the whole sequence at once.
    std::vector<Sammelaktion> erhalten;
    void sammelAktion(const Sammelaktion& a) override { erhalten.push_back(a); }
};

}  // namespace

// At start a newer version is announced; the start task ends after its alert.
TEST(MervaskApp, StartPrueftAufUpdates) {
    Programm p(adr("/neu/version.json"));
    p.zeigen();
    // No waiting is needed: zeigen() returns after the start task, which includes this alert.
    ASSERT_EQ(p.meldungen.size(), 1u);
    EXPECT_EQ(p.meldungen[0].text, "Neue Version von Brovane");
    // Only the beginning is compared, because the installed version that follows changes with the
    // build.
    EXPECT_TRUE(p.meldungen[0].informativ.startsWith("Verfügbar: Version 99.0. Installiert: Version "));

    // With the server down the start is silent; the menu item says why.
    Programm still("https://127.0.0.1:1/version.json");
    still.zeigen();
    EXPECT_TRUE(still.meldungen.empty());
    still.aktion("Nach Updates suchen …")->trigger();
    // The check started from the menu runs in the background, so its alert has to be awaited.
    ASSERT_TRUE(warteBis([&] { return !still.meldungen.empty(); }));
    EXPECT_EQ(still.meldungen[0],
              (Meldung{"", "Prüfung nicht möglich",
                       "Die Versionsdatei war nicht erreichbar:\nhttps://127.0.0.1:1/version.json", {}}));
}

TEST(MervaskApp, MenuesUndIhrZustand) {
    Programm ohne("https://127.0.0.1:1/version.json");
    ohne.zeigen();
    struct Fall {
        QString titel;
        QKeySequence taste;
        bool aktivOhneOrdner;
    };
    // Each row holds title, shortcut and whether the command is enabled without a folder. Only the
    // three that work on the folder's content are off; the task commands stay on, since they look
    // for a focused list when triggered.
    const std::vector<Fall> faelle = {
        {"Neues Konto…", QKeySequence(Qt::CTRL | Qt::Key_N), false},
        {"Importieren…", QKeySequence(Qt::CTRL | Qt::Key_I), false},
        {"Ordner wählen…", {}, true},
        {"Einstellungen…", QKeySequence(Qt::CTRL | Qt::Key_Comma), true},
        {"Neu laden", QKeySequence(Qt::CTRL | Qt::Key_R), false},
        {"Bildschirmfoto sichern…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), true},
        {"Erledigt", QKeySequence(Qt::CTRL | Qt::Key_Return), true},
        {"Wichtig", QKeySequence(Qt::CTRL | Qt::Key_1), true},
        {"Dringlich", QKeySequence(Qt::CTRL | Qt::Key_2), true},
        {"Datum: heute", QKeySequence(Qt::CTRL | Qt::Key_T), true},
        {"Datum: morgen", {}, true},
        {"Datum: in einer Woche", {}, true},
        {"Datum entfernen", {}, true},
        {"Löschen…", QKeySequence(Qt::CTRL | Qt::Key_Delete), true},
        {"Über Brovane", {}, true},
        {"Nach Updates suchen …", {}, true},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(utf8(f.titel));
        QAction* a = ohne.aktion(f.titel);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->shortcut(), f.taste);
        EXPECT_EQ(a->isEnabled(), f.aktivOhneOrdner);
    }
    // Not sandboxed: the item is not shown.
    QAction* alteDaten = ohne.aktion("Alte Daten übernehmen …");
    // Both a missing and a hidden item are accepted.
    EXPECT_TRUE(!alteDaten || !alteDaten->isVisible());
    QStringList menues;
    for (QAction* m : ohne.app->fenster().menuBar()->actions()) menues << m->text();
    EXPECT_EQ(menues, (QStringList{"Datei", "Bearbeiten", "Ansicht", "Aufgaben", "Fenster", "Hilfe"}));

    // "Ordner wählen…" asks the window for the chooser.
    ohne.aktion("Ordner wählen…")->trigger();
    // (the recorded chooser cancels at once and resets the request)
    EXPECT_FALSE(ohne.app->habit().zeigeOrdnerwahl());

    // A second program with a folder, to see the commands that were off above switched on.
    Programm mit("https://127.0.0.1:1/version.json", true);
    mit.zeigen();
    EXPECT_TRUE(mit.aktion("Neu laden")->isEnabled());
    // After the start task the accounts model has the folder too.
    ASSERT_TRUE(mit.aktion("Neues Konto…")->isEnabled());
    mit.aktion("Neues Konto…")->trigger();
    // The command only raises a request in the accounts model; showing the dialog is up to the
    // window.
    EXPECT_TRUE(mit.app->konten().zeigeNeuesKonto());
    mit.aktion("Importieren…")->trigger();
    EXPECT_TRUE(mit.app->konten().zeigeDateiwahl());
}

TEST(MervaskApp, AufgabenMenueGehtAnDieFokussierteListe) {
    Programm p("https://127.0.0.1:1/version.json", true);
    p.zeigen();
    // Without a focused task list nothing happens.
    p.aktion("Erledigt")->trigger();

    auto* liste = new Aufgabenliste;
    // addWidget gives the list a parent in the window, which then owns and deletes it.
    p.app->fenster().detailSpalte()->layout()->addWidget(liste);
    p.app->fenster().activateWindow();
    liste->setFocus();
    QApplication::processEvents();
    // The commands find their target through the focus, so without it none of the actions below
    // would arrive.
    ASSERT_EQ(SammelAktionZiel::fokussiert(), liste);

    using F = Sammelaktion::Fall;
    // The last day of the year makes "morgen" cross into 2025: 31 December plus one day is 1
    // January 2025.
    p.heute = *Tag::init(2024, 12, 31);
    p.aktion("Erledigt")->trigger();
    p.aktion("Wichtig")->trigger();
    p.aktion("Dringlich")->trigger();
    p.aktion("Datum: heute")->trigger();
    p.aktion("Datum: morgen")->trigger();
    // In the leap year 2024 one day after 28 February is the 29th, so seven days lead to 6 March;
    // without the leap day it would be the 7th.
    p.heute = *Tag::init(2024, 2, 28);
    p.aktion("Datum: in einer Woche")->trigger();
    p.aktion("Datum entfernen")->trigger();
    p.aktion("Löschen…")->trigger();
    const std::vector<Sammelaktion> erwartet = {
        Sammelaktion::erledigt(true),
        Sammelaktion::ohneWert(F::wichtigUmschalten),
        Sammelaktion::ohneWert(F::dringlichUmschalten),
        Sammelaktion::datum(*Tag::init(2024, 12, 31)),
        Sammelaktion::datum(*Tag::init(2025, 1, 1)),
        Sammelaktion::datum(*Tag::init(2024, 3, 6)),
        Sammelaktion::datum(std::nullopt),
        Sammelaktion::ohneWert(F::loeschen),
    };
    // Comparing the whole list also shows that each command sent exactly one action, in the order
    // triggered.
    EXPECT_EQ(liste->erhalten, erwartet);
}

// Without a build date its line is left out entirely; with one it stands before the homepage, and
// the day has no leading zero.
TEST(MervaskApp, UeberTexte) {
    EXPECT_EQ(Befehle::credits(std::nullopt),
              "Die Desktop-App zu Tiloma (iOS)<br>Homepage: <a href=\"https://www.mervask.de\">mervask.de</a><br>"
              "Kontakt: <a href=\"mailto:kontakt@mervask.de\">kontakt@mervask.de</a>");
    EXPECT_TRUE(Befehle::credits(QDate(2026, 3, 7)).contains("<br>Gebaut am 7. März 2026<br>Homepage: "));
    // An empty path and a missing file both give no date instead of a wrong one.
    EXPECT_EQ(Befehle::baudatum(""), std::nullopt);
    EXPECT_EQ(Befehle::baudatum("/gibt/es/nicht"), std::nullopt);
}

// The series runs beside the start task and ends the program after the last shot.
TEST(MervaskApp, BildschirmfotoSerie) {
    // Declared before q, so the target folder outlives the program that writes into it.
    TempOrdner ziel;
    Programm q("https://127.0.0.1:1/version.json", true, qt((ziel / "bilder").string()));
    // The list shot shows a list the folder holds.
    testhilfe::dateiSchreiben(q.tmp / "Tiloma" / "Listen" / "Wocheneinkauf.md", "- Brot\n");
    QStringList listen;
    // Connected before zeigen(), because the series starts with the program and could otherwise
    // pass the list view unnoticed.
    auto verbindung = QObject::connect(&Benachrichtigungen::instanz(), &Benachrichtigungen::MervaskZeigeEintrag,
                                       [&](const QVariant& v) {
                                           // Other views are announced through the same signal;
                                           // the prefix "l:" picks out the lists.
                                           if (v.toString().startsWith("l:")) listen << v.toString();
                                       });
    q.zeigen();
    // Some seconds for 26 views under the sanitizers on a busy machine; a bound, not a target.
    ASSERT_TRUE(warteBis([&] { return q.beendet; }, 120000));
    // The sender is a singleton that outlives this test, while the lambda refers to the local
    // listen.
    QObject::disconnect(verbindung);
    EXPECT_EQ(listen, QStringList{"l:Wocheneinkauf"});
    // One file per view: a view that was skipped, or two that shared a file name, would lower the
    // number.
    EXPECT_EQ(QDir(qt((ziel / "bilder").string())).entryList(QDir::Files).size(), 26);
    EXPECT_TRUE(QImage(qt((ziel / "bilder" / "konten.png").string())).size() == QSize(1200, 760));
    // The window is left on the view the series showed last.
    EXPECT_EQ(q.app->fenster().eintragRoh(), "b:vermoegen");
}

// A program closed during the series takes the series with it: no later step reaches its window.
TEST(MervaskApp, BildschirmfotoSerieEndetMitDemProgramm) {
    TempOrdner ziel;
    Programm q("https://127.0.0.1:1/version.json", true, qt((ziel / "bilder").string()));
    q.zeigen();
    const QDir bilder(qt((ziel / "bilder").string()));
    // The first file proves that the series is under way, so the program is really closed in the
    // middle of it.
    ASSERT_TRUE(warteBis([&] { return !bilder.entryList(QDir::Files).isEmpty(); }));
    q.app.reset();
    const auto zahl = bilder.entryList(QDir::Files).size();
    // Runs the event loop for at least 100 ms. With pauses of 1 ms, a step that survived would
    // have time to write another picture.
    for (int i = 0; i < 20; ++i) QTest::qWait(5);
    EXPECT_EQ(bilder.entryList(QDir::Files).size(), zahl);
    // The flag is set after the last shot only, so it must still be false.
    EXPECT_FALSE(q.beendet);
}

TEST(MervaskApp, WiderrufenUeberDasMenue) {
    Programm p("https://127.0.0.1:1/version.json");
    p.zeigen();
    // push() calls redo() at once, so redo() does nothing here and the counter rises through
    // undo() alone.
    struct Schritt : QUndoCommand {
        int& zurueck;
        explicit Schritt(int& z) : QUndoCommand("Aufgabe gelöscht"), zurueck(z) {}
        void undo() override { ++zurueck; }
        void redo() override {}
    };
    int zurueck = 0;
    QAction* widerrufen = nullptr;
    // Found by its shortcut, because its text changes with the step on top of the stack.
    for (QAction* a : p.app->befehle()->menue("Bearbeiten")->actions())
        if (a->shortcut() == QKeySequence(QKeySequence::Undo)) widerrufen = a;
    ASSERT_NE(widerrufen, nullptr);
    EXPECT_FALSE(widerrufen->isEnabled());
    // The stack takes ownership of the step.
    p.app->fenster().undoStapel()->push(new Schritt(zurueck));
    EXPECT_EQ(widerrufen->text(), "Widerrufen Aufgabe gelöscht");
    widerrufen->trigger();
    EXPECT_EQ(zurueck, 1);
}

// After the start task the accounts model follows the store's folder, then every folder the store adopts.
TEST(MervaskApp, KontenFolgenDemOrdnerDesSpeichers) {
    Programm p("https://127.0.0.1:1/version.json", true);
    p.zeigen();
    const std::filesystem::path tiloma = p.tmp / "Tiloma";
    EXPECT_EQ(p.app->konten().ordnerURL(), tiloma);
    // Taking over the folder also creates "Konten" inside it.
    EXPECT_TRUE(std::filesystem::is_directory(tiloma / "Konten"));
    // The accounts model remembers the folder under a key of its own, apart from the store's
    // "TilomaOrdner".
    EXPECT_EQ(p.einstellungen.value("MervaskOrdner").toString(), qt(tiloma.string()));
    EXPECT_TRUE(warteBis([&] { return p.app->konten().zuletztGelesen().has_value(); }));

    const std::filesystem::path neu = p.tmp / "Neu" / "Tiloma";
    std::filesystem::create_directories(neu);
    p.app->habit().ordnerUebernehmen(neu);
    // Checked without waiting: the accounts must have switched by the time ordnerUebernehmen()
    // returns.
    EXPECT_EQ(p.app->konten().ordnerURL(), neu);
    // The backups stay in the application's own folder and do not move along with the data.
    EXPECT_EQ(p.app->konten().kontenOrdner()->sicherungen, p.tmp / "app" / "Sicherungen");
}

// The documents follow the store's lists and notes folders, and report user folders to "Git-Ordner.txt".
TEST(MervaskApp, DokumenteFolgenDemOrdnerDesSpeichers) {
    Programm p("https://127.0.0.1:1/version.json", true);
    const std::filesystem::path tiloma = p.tmp / "Tiloma";
    // Created before the start, so the notes folder is there when the documents first look for it.
    std::filesystem::create_directories(tiloma / "Notizen");
    p.zeigen();
    DokumenteModell& d = p.app->dokumente();
    EXPECT_EQ(d.listenOrdner(), tiloma / "Listen");
    EXPECT_EQ(d.notizenOrdner(), tiloma / "Notizen");
    EXPECT_EQ(d.verknuepfungen().back().id, "notizen");

    std::filesystem::create_directories(p.tmp / "Akten");
    d.verknuepfen(p.tmp / "Akten");
    // Read directly after verknuepfen(), so the report has to be written within that call.
    const std::string text = testhilfe::dateiLesen(tiloma / "Git-Ordner.txt");
    EXPECT_NE(text.find((p.tmp / "Akten").string()), std::string::npos) << text;
    // The notes folder is linked by the program itself and must not appear among the user's
    // folders.
    EXPECT_EQ(text.find("Notizen"), std::string::npos) << text;

    const std::filesystem::path neu = p.tmp / "Neu" / "Tiloma";
    std::filesystem::create_directories(neu);
    p.app->habit().ordnerUebernehmen(neu);
    EXPECT_EQ(d.listenOrdner(), neu / "Listen");
    // Switching folders writes the report again at the new place, without another call to
    // verknuepfen().
    EXPECT_TRUE(std::filesystem::exists(neu / "Git-Ordner.txt"));
}
