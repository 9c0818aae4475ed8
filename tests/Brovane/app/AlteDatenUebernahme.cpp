/*
 * Drives the takeover of files from a former support folder, from the offer at start or the menu
 * item through the folder chooser to the closing alert. `Programm` builds the whole `MervaskApp`
 * in a temporary folder and answers alerts and choosers at once from its fields, which a test sets
 * beforehand. The environment variable held by `Sandbox` decides whether there is an offer and a
 * visible menu item, so it is put in place before the program is built. The last test leaves the
 * app out and clicks real message boxes instead.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QTest>

#include <filesystem>
#include <memory>

#include "Brovane/app/AlteDatenModell.h"
#include "Brovane/app/AlteDatenUebernahme.h"
#include "Brovane/app/Befehle.h"
#include "Brovane/app/Einstellungen.h"
#include "Brovane/app/MervaskApp.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "core/ordner/AlteDaten.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/Testbild.h"

namespace fs = std::filesystem;
using testhilfe::TempOrdner;
using testhilfe::warteBis;

namespace {

// The number counts files that were really new in the program's folder, and one file has its own
// singular wording.
const char* const einDatei =
    "1 Datei übernommen (Sicherungen und Feiertage). Der alte Verlauf der Zeitmaschine bleibt im alten Ordner.";
const char* const zweiDateien =
    "2 Dateien übernommen (Sicherungen und Feiertage). Der alte Verlauf der Zeitmaschine bleibt im alten Ordner.";
const char* const nichtsNeu = "Keine neuen Dateien gefunden, alles war schon da.";

// The process runs "sandboxed" while the guard lives.
struct Sandbox {
    // The environment belongs to the whole process, so the destructor has to clear the variable
    // again or later tests would run as sandboxed too. Declared before a `Programm`, the guard
    // also outlives it.
    Sandbox() { qputenv(AlteDatenModell::sandboxVariable, "de.mervask.brovane"); }
    ~Sandbox() { qunsetenv(AlteDatenModell::sandboxVariable); }
};

// The program with its own settings, support folder and a home folder whose former support
// folder holds a backup; the chooser answers with `gewaehlt`, every alert is recorded and
// answered with `antwort`.
struct Programm {
    QApplication& qapp = testhilfe::qtAnwendung();
    TempOrdner tmp;
    QSettings einstellungen{qt((tmp / "einstellungen.ini").string()), QSettings::IniFormat};
    fs::path heim = tmp / "heim";
    fs::path alt = heim / "Library/Application Support/Mervask";
    // Alerts in the order they came. When the start makes its offer, that is entry 0 and the
    // result of the takeover is entry 1.
    std::vector<Meldung> meldungen;
    int antwort = 1;
    std::vector<QString> startOrdner;
    std::optional<QString> gewaehlt;
    // Declared last so that it is destroyed first: the app holds pointers to the settings and
    // callbacks that write into the fields above.
    std::unique_ptr<MervaskApp> app;

    explicit Programm(bool mitAltemOrdner = true) {
        Symbole::themaEinrichten();
        // Nothing answers on this loopback port, so a version check cannot add an alert of its own
        // to `meldungen`.
        einstellungen.setValue("updateAdresse", "https://127.0.0.1:1/version.json");
        // The comma operator runs left to right: the folder is made first, and the path on its
        // right is what gets passed on as the file to write.
        if (mitAltemOrdner) testhilfe::dateiSchreiben((fs::create_directories(alt / "Sicherungen"), alt / "Sicherungen" / "a.csv"), "a");
        // Needed for the case without a former folder, where the home would otherwise not exist.
        fs::create_directories(heim);
        MervaskApp::Umgebung u;
        u.tiloma.einstellungen = &einstellungen;
        u.tiloma.appOrdner = tmp / "app";
        u.einstellungen = &einstellungen;
        u.melder = [this](const Meldung& m, std::function<void(int)> zu) {
            meldungen.push_back(m);
            zu(antwort);
        };
        // The other folder chooser is answered as cancelled.
        u.ordnerwaehler = [](QWidget*, const QString&, std::function<void(std::optional<QString>)> fertig) {
            fertig(std::nullopt);
        };
        u.alteDaten.heim = heim;
        u.alteDatenWaehler = [this](QWidget*, const QString& start, std::function<void(std::optional<QString>)> fertig) {
            // The start folder is noted before the answer, so a test can tell both that the
            // chooser was opened and where.
            startOrdner.push_back(start);
            fertig(gewaehlt);
        };
        u.bildschirmfotos = std::optional<QString>();
        app = std::make_unique<MervaskApp>(u);
    }
    // A failed ASSERT leaves only this helper, not the test that called it.
    void starten() {
        app->fenster().show();
        ASSERT_TRUE(warteBis([this] { return app->gestartet(); }));
    }
    QAction* aktion(const QString& titel) { return app->befehle()->aktion(titel); }
    bool angeboten() const {
        for (const Meldung& m : meldungen)
            if (m.text == AlteDatenUebernahme::angebotTitel) return true;
        return false;
    }
};

}  // namespace

TEST(AlteDatenUebernahme, OhneSandboxWederAngebotNochMenue) {
    // Cleared explicitly, since the variable could have been set in the environment the tests were
    // started from.
    qunsetenv(AlteDatenModell::sandboxVariable);
    Programm p;
    p.starten();
    EXPECT_FALSE(p.angeboten());
    EXPECT_FALSE(p.app->alt().zeigeAngebot());
    QAction* a = p.aktion("Alte Daten übernehmen …");
    ASSERT_TRUE(a);
    // The item exists without the sandbox as well; it is merely hidden, so looking it up by title
    // still works.
    EXPECT_FALSE(a->isVisible());
    // The separator and "Ordner wählen…" stay.
    ASSERT_TRUE(p.aktion("Ordner wählen…"));
    EXPECT_TRUE(p.aktion("Ordner wählen…")->isVisible());
}

TEST(AlteDatenUebernahme, NichtUebernehmenFragtNieWieder) {
    Sandbox s;
    {
        // The inner scope ends the first program before the second one is built.
        Programm p;
        p.antwort = 1;
        p.starten();
        ASSERT_TRUE(p.angeboten());
        const Meldung& m = p.meldungen.front();
        EXPECT_EQ(m.informativ, AlteDatenUebernahme::angebotText);
        EXPECT_EQ(m.knoepfe, QStringList({"Übernehmen …", "Nicht übernehmen"}));
        // Declining is remembered just as accepting is. The model must also not move on to the
        // chooser, so `startOrdner` is still empty here.
        EXPECT_TRUE(p.einstellungen.value(AlteDatenModell::gefragtSchluessel).toBool());
        EXPECT_FALSE(p.app->alt().zeigeWahl());
        EXPECT_TRUE(p.startOrdner.empty());
        // The menu item is there all the same.
        QAction* a = p.aktion("Alte Daten übernehmen …");
        ASSERT_TRUE(a);
        // Qt emits this when a menu opens; the test never opens it, so it sends the signal itself.
        emit p.app->befehle()->menue("Datei")->aboutToShow();
        EXPECT_TRUE(a->isVisible());
        // Having declined the offer does not block the manual way. `gewaehlt` is empty, so the
        // chooser opens at the former folder and is then cancelled.
        a->trigger();
        ASSERT_EQ(p.startOrdner.size(), 1u);
        EXPECT_EQ(p.startOrdner[0], qt(p.alt.string()));
    }
    Programm zweiter;
    // This program has a fresh settings file, so the earlier answer is written in by hand, and
    // before the start. Its former folder exists, so only this key can keep the offer away.
    zweiter.einstellungen.setValue(AlteDatenModell::gefragtSchluessel, true);
    zweiter.starten();
    EXPECT_FALSE(zweiter.angeboten());
}

TEST(AlteDatenUebernahme, OhneAltenOrdnerKeinAngebotAberMenue) {
    Sandbox s;
    Programm p(false);
    p.starten();
    EXPECT_FALSE(p.angeboten());
    emit p.app->befehle()->menue("Datei")->aboutToShow();
    ASSERT_TRUE(p.aktion("Alte Daten übernehmen …"));
    EXPECT_TRUE(p.aktion("Alte Daten übernehmen …")->isVisible());
    p.aktion("Alte Daten übernehmen …")->trigger();
    // The chooser starts at home when there is no former folder.
    ASSERT_EQ(p.startOrdner.size(), 1u);
    EXPECT_EQ(p.startOrdner[0], QDir::homePath());
}

TEST(AlteDatenUebernahme, UebernehmenMeldetUndNimmtDenFeiertagsspeicher) {
    Sandbox s;
    Programm p;
    p.antwort = 0;  // "Übernehmen …"
    // The former holiday cache is of the store's region.
    FeiertagSpeicher::leer(FeiertagRegion{"DE", "DE-BW", "Baden-Württemberg"}).speichern(p.alt);
    fs::create_directories(p.alt / "Zeitmaschine");
    testhilfe::dateiSchreiben(p.alt / "Zeitmaschine" / "alt.csv", "z");
    testhilfe::dateiSchreiben(p.tmp / "app" / "Sicherungen" / "a.csv", "a");
    p.gewaehlt = qt(p.alt.string());
    EXPECT_FALSE(p.app->habit().feiertageSpeicher());
    p.starten();
    ASSERT_TRUE(warteBis([&] { return p.meldungen.size() >= 2; }));
    EXPECT_EQ(p.meldungen[1].titel, "Brovane");
    EXPECT_EQ(p.meldungen[1].informativ, einDatei);
    // The running program has to pick up the cache it just copied, without a restart; before the
    // start there was none.
    ASSERT_TRUE(p.app->habit().feiertageSpeicher());
    EXPECT_EQ(p.app->habit().feiertageSpeicher()->ort.region, "DE-BW");
    EXPECT_FALSE(fs::exists(p.tmp / "app" / "Zeitmaschine"));
    // Answering the alert clears the message in the model.
    EXPECT_FALSE(p.app->alt().meldung());

    // `a.csv` and the cache are in place by now, so these two make up the whole count. Repeating
    // the takeover afterwards finds nothing new.
    testhilfe::dateiSchreiben(p.alt / "Sicherungen" / "b.csv", "b");
    testhilfe::dateiSchreiben(p.alt / "Sicherungen" / "c.csv", "c");
    p.aktion("Alte Daten übernehmen …")->trigger();
    ASSERT_TRUE(warteBis([&] { return p.meldungen.size() >= 3; }));
    EXPECT_EQ(p.meldungen[2].informativ, zweiDateien);
    p.aktion("Alte Daten übernehmen …")->trigger();
    ASSERT_TRUE(warteBis([&] { return p.meldungen.size() >= 4; }));
    EXPECT_EQ(p.meldungen[3].informativ, nichtsNeu);

    // The program's own folder, or the home around it, is refused.
    for (const fs::path& eigener : {p.tmp / "app", p.tmp.pfad()}) {
        // Alerts pile up over the test, so the wait looks for growth and not for a fixed number.
        const auto vorher = p.meldungen.size();
        p.gewaehlt = qt(eigener.string());
        p.aktion("Alte Daten übernehmen …")->trigger();
        ASSERT_TRUE(warteBis([&] { return p.meldungen.size() > vorher; }));
        EXPECT_EQ(p.meldungen.back().informativ, AlteDaten::eigenerOrdnerText);
    }
    // Cancelled: nothing happens.
    const auto vorher = p.meldungen.size();
    p.gewaehlt.reset();
    p.aktion("Alte Daten übernehmen …")->trigger();
    // There is no condition to wait for when nothing should happen; the pause gives a late alert
    // time to show itself.
    QTest::qWait(50);
    EXPECT_EQ(p.meldungen.size(), vorher);
}

TEST(AlteDatenUebernahme, FehlschlagMitGrund) {
    Sandbox s;
    Programm p;
    p.antwort = 0;
    // Where the backups belong lies a file: the folder cannot be made.
    testhilfe::dateiSchreiben(p.tmp / "app" / "Sicherungen", "keine Mappe");
    p.gewaehlt = qt(p.alt.string());
    p.starten();
    ASSERT_TRUE(warteBis([&] { return p.meldungen.size() >= 2; }));
    EXPECT_EQ(p.meldungen[1].informativ,
              "Übernahme fehlgeschlagen: Sicherungen konnte nicht angelegt werden: Ein Teil des Pfads ist kein Ordner");
}

// The alerts as the platform shows them, each answered by a click.
TEST(AlteDatenUebernahme, Bilder) {
    testhilfe::qtAnwendung();
    Symbole::themaEinrichten();
    TempOrdner tmp;
    QSettings einstellungen{qt((tmp / "einstellungen.ini").string()), QSettings::IniFormat};
    TilomaDaten::Umgebung tu;
    tu.einstellungen = &einstellungen;
    tu.appOrdner = tmp / "app";
    TilomaDaten habit(tu);
    const fs::path alt = tmp / "heim" / "Library/Application Support/Mervask";
    testhilfe::dateiSchreiben((fs::create_directories(alt / "Sicherungen"), alt / "Sicherungen" / "a.csv"), "a");
    AlteDatenModell modell({&einstellungen, tmp / "heim"});
    QWidget fenster;
    fenster.resize(1200, 760);
    fenster.show();
    // Captured by reference in the chooser below, so a later step can change the answer.
    std::optional<QString> gewaehlt = qt(alt.string());
    // The first entry in the braces, the alert function, is left empty; real message boxes then
    // appear, and `box` can find them.
    new AlteDatenUebernahme(&fenster, modell, habit,
                            {{}, [&](QWidget*, const QString&, std::function<void(std::optional<QString>)> f) { f(gewaehlt); }});
    // The boxes are not handed out anywhere, so they are looked for among the visible top-level
    // windows. The result is null if none shows up in time, which is why callers assert it.
    auto box = [] {
        QMessageBox* b = nullptr;
        warteBis([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<QMessageBox*>(w); m && m->isVisible()) b = m;
            return b != nullptr;
        });
        return b;
    };
    // The button is picked by its visible text, so a changed label means no click and the box
    // stays open. Running the events afterwards lets the click's consequences arrive.
    auto klicken = [](QMessageBox* b, const QString& knopf) {
        for (QAbstractButton* k : b->buttons())
            if (k->text() == knopf) QTest::mouseClick(k, Qt::LeftButton);
        QApplication::processEvents();
    };

    // Stands for the offer a program start would make, as no app is running here.
    modell.zeigeAngebotSetzen(true);
    QMessageBox* angebot = box();
    ASSERT_TRUE(angebot);
    EXPECT_EQ(angebot->text(), AlteDatenUebernahme::angebotTitel);
    testhilfe::testbild(angebot, "angebot");
    klicken(angebot, "Übernehmen …");
    EXPECT_TRUE(einstellungen.value(AlteDatenModell::gefragtSchluessel).toBool());

    QMessageBox* ergebnis = box();
    ASSERT_TRUE(ergebnis);
    EXPECT_EQ(ergebnis->informativeText(), einDatei);
    testhilfe::testbild(ergebnis, "eine-datei");
    klicken(ergebnis, "OK");
    EXPECT_FALSE(modell.meldung());

    // The order counts: the second step changes nothing and relies on the takeover before it, and
    // the last one changes `gewaehlt` for good.
    const std::pair<std::function<void()>, const char*> weitere[] = {
        {[&] {
             testhilfe::dateiSchreiben(alt / "b.csv", "b");
             testhilfe::dateiSchreiben(alt / "c.csv", "c");
         },
         "zwei-dateien"},
        {[] {}, "nichts-neu"},
        {[&] { gewaehlt = qt(habit.appOrdner().string()); }, "eigener-ordner"},
    };
    for (const auto& [vorbereiten, name] : weitere) {
        vorbereiten();
        modell.waehlen();
        QMessageBox* b = box();
        ASSERT_TRUE(b) << name;
        testhilfe::testbild(b, name);
        klicken(b, "OK");
    }
}
