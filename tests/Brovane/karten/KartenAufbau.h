/*
 * The files and settings are written first and the store is built on them last; the constructor
 * then waits until the first load has ended, so a test can build its view at once. Questions are
 * answered on the spot with `antwort`, which a test may change between two questions.
 */
#pragma once
// A store on a temporary shared folder with a cards table (or none) and a recording
// presenter for questions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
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
#include "core/ordner/TilomaOrdner.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/Testbild.h"

namespace kartenhilfe {

// BOM and header line with CR LF; tests append their rows directly.
inline const std::string kopf = "\xEF\xBB\xBFId;Card;Holder;Expires;Number;Type;Format;Color\r\n";

struct Aufbau {
    // First member, so the application exists before anything else here is built.
    QApplication& app = testhilfe::qtAnwendung();
    testhilfe::TempOrdner tmp;
    QSettings einstellungen{qt((tmp / "einstellungen.ini").string()), QSettings::IniFormat};
    std::unique_ptr<TilomaDaten> tiloma;
    std::vector<Meldung> meldungen;
    int antwort = 0;

    // `karten`: the whole file "Karten.csv"; none: no such file.
    explicit Aufbau(std::optional<std::string> karten) {
        namespace fs = std::filesystem;
        Symbole::themaEinrichten();
        const fs::path wurzel = tmp / "Tiloma";
        fs::create_directories(wurzel);
        testhilfe::dateiSchreiben(wurzel / "Aufgaben.csv", "\xEF\xBB\xBFTitel;Id\r\n");
        if (karten) {
            // `TilomaOrdner` decides where the table lies, so its parent folder may have to be
            // created first.
            const fs::path datei = TilomaOrdner(wurzel).zielUrl("Karten.csv");
            fs::create_directories(datei.parent_path());
            testhilfe::dateiSchreiben(datei, *karten);
        }
        einstellungen.setValue("TilomaOrdner", qt(wurzel.string()));
        TilomaDaten::Umgebung u;
        u.einstellungen = &einstellungen;
        u.appOrdner = tmp / "app";
        tiloma = std::make_unique<TilomaDaten>(u);
        // EXPECT, because gtest's ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(testhilfe::warteBis([&] { return !tiloma->laedt() && tiloma->zuletztGelesen(); }));
    }

    Melder melder() {
        return [this](const Meldung& m, std::function<void(int)> zu) {
            meldungen.push_back(m);
            zu(antwort);
        };
    }
    // Needs a store that has a folder, as the optional is read unchecked.
    std::filesystem::path kartenPfad() const { return TilomaOrdner(*tiloma->ordnerURL()).zielUrl("Karten.csv"); }
    std::string kartenDatei() const { return testhilfe::dateiLesen(kartenPfad()); }
};

inline void ereignisse() {
    // Handling one event can post further ones, hence several rounds. `processEvents` leaves out
    // objects marked with `deleteLater`, so these are deleted explicitly afterwards.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Shows the widget at the size and saves its picture through the picture helper.
inline void bild(QWidget& w, const QString& name, QSize groesse = {1200, 760}) {
    w.resize(groesse);
    w.show();
    ereignisse();
    testhilfe::testbild(&w, name);
}

}  // namespace kartenhilfe
