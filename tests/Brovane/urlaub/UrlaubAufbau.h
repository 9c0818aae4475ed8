/*
 * Sets up the files, then the store, for tests that need a real folder on disk. The constructor
 * writes the CSV files and the settings before it creates the store, so the first load already
 * finds them, and it returns only after waiting for that load and the task writes. Widgets get
 * their surroundings from umgebung(), whose callbacks work on the members of the same Aufbau. The
 * file readers look at the disk and not at the store's memory, so a test can check what was really
 * written.
 */
#pragma once
// A store on a temporary shared folder with vacation files, a cached holiday file
// (Baden-Württemberg 2025 and 2026, no network), tasks, a fixed today and a
// recording presenter for questions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Brovane/ansicht/Meldung.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "Brovane/urlaub/UrlaubAnsicht.h"
#include "core/ordner/TilomaOrdner.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/Testbild.h"

namespace urlaubhilfe {

// A UTF-8 byte order mark and CRLF, byte for byte, because tests compare the whole file with this
// header plus rows.
inline const std::string kopfUrlaub = "\xEF\xBB\xBFVon;Bis;Tage;Jahr;Name\r\n";
inline const std::string kopfJahre = "\xEF\xBB\xBFJahr;Kontingent;Notiz\r\n";

// The test picks the id, so two tasks with the same title can still be told apart.
inline Aufgabe aufgabe(std::string id, std::string titel, std::vector<std::string> tags, bool erledigt = false) {
    Aufgabe a{.id = std::move(id), .titel = std::move(titel)};
    a.tags = std::move(tags);
    a.erledigt = erledigt;
    return Aufgabe::init(std::move(a), std::nullopt);
}

// Member order matters: the store is destroyed before the settings it points to, and the folder
// after both.
struct Aufbau {
    QApplication& app = testhilfe::qtAnwendung();
    testhilfe::TempOrdner tmp;
    QSettings einstellungen{qt((tmp / "einstellungen.ini").string()), QSettings::IniFormat};
    std::unique_ptr<TilomaDaten> tiloma;
    std::vector<Meldung> meldungen;
    // The button index given to every question; for deleting a vacation 0 goes ahead and 1 is
    // "Abbrechen".
    int antwort = 0;
    Tag heute{2025, 8, 1};

    // `urlaub` and `jahre`: the rows of the two files (without header); none: no file.
    Aufbau(std::optional<std::string> urlaub, std::optional<std::string> jahre, const std::vector<Aufgabe>& aufgaben = {}) {
        namespace fs = std::filesystem;
        Symbole::themaEinrichten();
        const fs::path wurzel = tmp / "Tiloma";
        fs::create_directories(wurzel);
        testhilfe::dateiSchreiben(wurzel / "Aufgaben.csv", "\xEF\xBB\xBFTitel;Id\r\n");
        const fs::path ordner = TilomaOrdner(wurzel).ordnerUrl("urlaub");
        fs::create_directories(ordner);
        // An empty string still creates the file, with the header alone; only nullopt leaves it
        // out.
        if (urlaub) testhilfe::dateiSchreiben(ordner / "Urlaub.csv", kopfUrlaub + *urlaub);
        if (jahre) testhilfe::dateiSchreiben(ordner / "UrlaubJahre.csv", kopfJahre + *jahre);
        fs::create_directories(tmp / "app");
        fs::copy_file(testhilfe::testdaten("feiertage/Feiertage-DE-BW-2025-2026.json"), tmp / "app" / "Feiertage.json");
        einstellungen.setValue("TilomaOrdner", qt(wurzel.string()));
        TilomaDaten::Umgebung u;
        u.einstellungen = &einstellungen;
        u.appOrdner = tmp / "app";
        tiloma = std::make_unique<TilomaDaten>(u);
        EXPECT_TRUE(testhilfe::warteBis([&] { return !tiloma->laedt() && tiloma->zuletztGelesen(); }));
        if (!aufgaben.empty()) tiloma->aufgabenSchreiben(aufgaben);
        tiloma->aufgabenAbwarten();
    }

    UrlaubUmgebung umgebung() {
        UrlaubUmgebung u;
        u.heute = [this] { return heute; };
        // Answers at once, inside the call, so a click returns with the question recorded and its
        // answer already handled.
        u.melder = [this](const Meldung& m, std::function<void(int)> zu) {
            meldungen.push_back(m);
            zu(antwort);
        };
        return u;
    }
    std::filesystem::path urlaubOrdner() const { return TilomaOrdner(*tiloma->ordnerURL()).ordnerUrl("urlaub"); }
    std::string urlaubDatei() const { return testhilfe::dateiLesen(urlaubOrdner() / "Urlaub.csv"); }
    std::string jahreDatei() const { return testhilfe::dateiLesen(urlaubOrdner() / "UrlaubJahre.csv"); }
    std::string aufgabenDatei() const {
        // Task writes may still be pending here, so wait before reading.
        tiloma->aufgabenAbwarten();
        return testhilfe::dateiLesen(TilomaOrdner(*tiloma->ordnerURL()).zielUrl("Aufgaben.csv"));
    }
};

// Lets deferred work (a form closing, deleted widgets) happen.
inline void ereignisse() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    // processEvents() alone does not run deleteLater() deletions posted outside an event loop, so
    // they are sent explicitly.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace urlaubhilfe

#include <QDir>
#include <QWidget>

namespace urlaubhilfe {

// Shows the widget at the size and saves its picture through the picture helper.
inline void bild(QWidget& w, const QString& name, QSize groesse = {1200, 760}) {
    w.resize(groesse);
    w.show();
    ereignisse();
    testhilfe::testbild(&w, name);
}

}  // namespace urlaubhilfe
