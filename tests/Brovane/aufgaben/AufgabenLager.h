#pragma once
// A store on a copy of the task fixture, with the tasks of a test written into it, a
// recording presenter for questions and the task file as the store left it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QUndoStack>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Brovane/ansicht/Meldung.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/ordner/TilomaOrdner.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"

namespace aufgabenhilfe {

struct Lager {
    QApplication& app = testhilfe::qtAnwendung();
    testhilfe::TempOrdner tmp;
    QSettings einstellungen{qt((tmp / "einstellungen.ini").string()), QSettings::IniFormat};
    std::unique_ptr<TilomaDaten> tiloma;
    QUndoStack undo;
    std::vector<Meldung> meldungen;
    int antwort = 0;

    // Without `aufgaben` the fixture's own tasks stay; without `uhr` the store reads the system clock.
    explicit Lager(const std::vector<Aufgabe>* aufgaben, TilomaDaten::Uhr uhr = {}) {
        namespace fs = std::filesystem;
        Symbole::themaEinrichten();
        fs::copy(testhilfe::testdaten("aufgaben"), tmp / "Tiloma", fs::copy_options::recursive);
        einstellungen.setValue("TilomaOrdner", qt((tmp / "Tiloma").string()));
        TilomaDaten::Umgebung u;
        u.einstellungen = &einstellungen;
        u.appOrdner = tmp / "app";
        u.ruheIntervall = std::chrono::milliseconds(300);  // fixtures are written just before
        u.feiertageBasis = "https://127.0.0.1:9";
        u.uhr = std::move(uhr);
        tiloma = std::make_unique<TilomaDaten>(u);
        EXPECT_TRUE(testhilfe::warteBis([&] { return !tiloma->laedt() && tiloma->zuletztGelesen(); }));
        if (aufgaben) tiloma->aufgabenSchreiben(*aufgaben);
        tiloma->aufgabenAbwarten();
    }

    // Records each question and answers it with `antwort`.
    Melder melder() {
        return [this](const Meldung& m, std::function<void(int)> zu) {
            meldungen.push_back(m);
            zu(antwort);
        };
    }
    // Where the store writes a file of the folder plan.
    std::filesystem::path ort(std::string_view name) const {
        return TilomaOrdner(*tiloma->ordnerURL()).zielUrl(name);
    }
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

}  // namespace aufgabenhilfe
