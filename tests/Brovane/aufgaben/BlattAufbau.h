#pragma once
// A store on a copy of the task fixture for the editor's tests, and a picture helper.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QUndoStack>
#include <QWidget>
#include <filesystem>
#include <iostream>
#include <memory>

#include "Brovane/ansicht/Meldung.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/ordner/TilomaOrdner.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"

namespace blatthilfe {

inline const Tag heute{2026, 12, 16};

struct Aufbau {
    QApplication& app = testhilfe::qtAnwendung();
    testhilfe::TempOrdner tmp;
    QSettings einstellungen{qt((tmp / "einstellungen.ini").string()), QSettings::IniFormat};
    std::unique_ptr<TilomaDaten> tiloma;
    QUndoStack undo;
    std::vector<Meldung> meldungen;
    int antwort = 0;

    explicit Aufbau(const std::vector<Aufgabe>& aufgaben, std::vector<std::vector<std::string>> projekte = {}) {
        namespace fs = std::filesystem;
        Symbole::themaEinrichten();
        fs::copy(testhilfe::testdaten("aufgaben"), tmp / "Tiloma", fs::copy_options::recursive);
        einstellungen.setValue("TilomaOrdner", qt((tmp / "Tiloma").string()));
        TilomaDaten::Umgebung u;
        u.einstellungen = &einstellungen;
        u.appOrdner = tmp / "app";
        u.feiertageBasis = "https://127.0.0.1:9";
        tiloma = std::make_unique<TilomaDaten>(u);
        EXPECT_TRUE(testhilfe::warteBis([&] { return !tiloma->laedt() && tiloma->zuletztGelesen(); }));
        tiloma->aufgabenSchreiben(aufgaben);
        tiloma->aufgabenAbwarten();
        tiloma->projekteSchreiben(Projektbaum{std::move(projekte)});
    }

    Melder melder() {
        return [this](const Meldung& m, std::function<void(int)> zu) {
            meldungen.push_back(m);
            zu(antwort);
        };
    }
    std::filesystem::path ort(std::string_view name) const { return TilomaOrdner(*tiloma->ordnerURL()).zielUrl(name); }
    // The task file once the store's writes asked for so far are on disk.
    std::string datei() const {
        tiloma->aufgabenAbwarten();
        return testhilfe::dateiLesen(ort("Aufgaben.csv"));
    }
    const Aufgabe* finden(const std::string& id) const {
        for (const Aufgabe& a : tiloma->aufgaben())
            if (a.id == id) return &a;
        return nullptr;
    }
};

inline void warten() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

inline void bild(QWidget& w, const QString& name) {
    w.show();
    warten();
    const QString pfad = QDir::current().filePath(name);
    EXPECT_TRUE(w.grab().save(pfad));
    std::cout << "Bild: " << pfad.toStdString() << "\n";
}

}  // namespace blatthilfe
