/*
 * Tests how TilomaDaten takes its region and folder from the settings, accepts or refuses a chosen
 * folder, and loads tasks from it. Each test builds an Umgebung with its own temporary settings
 * file and passes it to the store. Loading finishes through the Qt event loop, so the tests watch
 * the geladen signal with a spy and wait before they look at loaded data.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <memory>

#include "Brovane/Text.h"
#include "Brovane/TilomaDaten.h"
#include "core/AufgabenCSV.h"
#include "core/CSV.h"
#include "hilfe/QtUmgebung.h"
#include "hilfe/TestHilfe.h"

namespace fs = std::filesystem;
using testhilfe::dateiLesen;
using testhilfe::dateiSchreiben;
using testhilfe::TempOrdner;

namespace {

std::vector<Aufgabe> aufgabenListe(int anzahl, std::vector<std::string> kategorien = {}) {
    std::vector<Aufgabe> aus;
    for (int i = 0; i < anzahl; ++i)
        aus.push_back(Aufgabe{.id = "A" + std::to_string(i), .titel = "Aufgabe " + std::to_string(i),
                              .kategorien = kategorien});
    return aus;
}

// Written with the program's own CSV writer, so the test data follows its format without repeating
// it here.
std::string aufgabenZeilen(int anzahl, std::vector<std::string> kategorien = {}) {
    return CSV::schreiben(AufgabenCSV::schreiben(aufgabenListe(anzahl, std::move(kategorien))));
}

// A store over temporary settings and support folder.
struct Umgebung {
    // Declared before the settings and so destroyed after them: QSettings may still write its file
    // when it is destroyed.
    TempOrdner heim;
    std::unique_ptr<QSettings> einstellungen;

    Umgebung() {
        testhilfe::qtAnwendung();
        einstellungen = std::make_unique<QSettings>(qt((heim / "einstellungen.ini").string()), QSettings::IniFormat);
    }

    TilomaDaten::Umgebung umgebung(std::chrono::milliseconds intervall = std::chrono::milliseconds(5000)) {
        TilomaDaten::Umgebung u;
        // A bare pointer: the Umgebung must outlive every store built from it, so tests declare it
        // first.
        u.einstellungen = einstellungen.get();
        u.appOrdner = heim / "Mervask";
        u.pruefIntervall = intervall;
        return u;
    }
};

bool warteAufLaden(TilomaDaten& daten, QSignalSpy& spy, int anzahl = 1) {
    // Needs both enough signals and no load in progress; gives false after ten seconds. The spy
    // must exist before the awaited signal is sent.
    return QTest::qWaitFor([&] { return spy.count() >= anzahl && !daten.laedt(); }, 10000);
}

}  // namespace

TEST(TilomaDaten, RegionAusEinstellungenOderStandard) {
    Umgebung u;
    {
        // The block ends this store before the setting changes; the second one reads the new value
        // when it is built.
        TilomaDaten daten(u.umgebung());
        EXPECT_EQ(daten.bundesland(), "DE-BW");
        EXPECT_FALSE(daten.ordnerURL());
        EXPECT_FALSE(daten.pruefTimer());
    }
    u.einstellungen->setValue("FeiertagRegion", "DE-HH");
    TilomaDaten daten(u.umgebung());
    EXPECT_EQ(daten.bundesland(), "DE-HH");
}

TEST(TilomaDaten, OrdnerwahlLehntFremdenOrdnerAbUndRichtetTilomaEin) {
    Umgebung u;
    TempOrdner basis;
    // Both folders are empty and differ only in the case of one letter, so the name alone decides.
    // This needs a file system that distinguishes case.
    fs::create_directories(basis / "tiloma");
    fs::create_directories(basis / "Tiloma");

    TilomaDaten daten(u.umgebung());
    QSignalSpy geladen(&daten, &TilomaDaten::geladen);
    daten.ordnerUebernehmen(basis / "tiloma");
    EXPECT_EQ(daten.fehler(), "In \u201Etiloma\u201C liegen keine Tiloma-Dateien (Ordner.json, Tiloma.json, "
                              "Aufgaben.csv \u2026). Bitte den Ordner \u201ETiloma\u201C in iCloud Drive w\u00e4hlen.");
    EXPECT_FALSE(daten.ordnerURL());

    fs::path gewaehlt;
    // Set only after the refusal, so gewaehlt shows what the accepted folder reports.
    daten.onOrdnerGewaehltSetzen([&](const fs::path& p) { gewaehlt = p; });
    daten.ordnerUebernehmen(basis / "Tiloma");
    EXPECT_EQ(daten.ordnerURL(), basis / "Tiloma");
    EXPECT_EQ(gewaehlt, basis / "Tiloma");
    // The folder was empty, so this file was created by adopting it.
    EXPECT_TRUE(fs::exists(basis / "Tiloma" / "Ordner.json"));
    EXPECT_EQ(u.einstellungen->value("TilomaOrdner").toString(), qt((basis / "Tiloma").string()));
    ASSERT_TRUE(warteAufLaden(daten, geladen));

    // The refused folder leaves the adopted one in place.
    daten.ordnerUebernehmen(basis / "tiloma");
    EXPECT_EQ(daten.ordnerURL(), basis / "Tiloma");
}

TEST(TilomaDaten, StelltOrdnerWiederHerUndLaedtAufgaben) {
    Umgebung u;
    TempOrdner tiloma;
    fs::create_directories(tiloma / "Aufgaben");
    dateiSchreiben(tiloma / "Aufgaben" / "Aufgaben.csv", aufgabenZeilen(3));
    // Must be stored before the store is built, since no folder is chosen by hand in this test.
    u.einstellungen->setValue("TilomaOrdner", qt(tiloma.pfad().string()));

    TilomaDaten daten(u.umgebung());
    QSignalSpy geladen(&daten, &TilomaDaten::geladen);
    EXPECT_EQ(daten.ordnerURL(), tiloma.pfad());
    ASSERT_TRUE(warteAufLaden(daten, geladen));
    // Stops the test on a wrong count, because the next line reads index 2.
    ASSERT_EQ(daten.aufgaben().size(), 3u);
    EXPECT_EQ(daten.aufgaben()[2].titel, "Aufgabe 2");
    EXPECT_TRUE(daten.tabellen().count("Aufgaben"));
    EXPECT_TRUE(daten.zuletztGelesen());
    EXPECT_TRUE(daten.pruefTimer());
    // The stand is keyed by the full path of the file, while the tables above use the bare name
    // "Aufgaben".
    EXPECT_TRUE(daten.stand().count((tiloma / "Aufgaben" / "Aufgaben.csv").string()));
}
