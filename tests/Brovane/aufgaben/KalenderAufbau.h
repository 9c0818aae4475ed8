#pragma once
// A store on a copy of the task fixture for the calendar and category tests, with
// a recording presenter for questions and a place for pictures.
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
#include "Brovane/aufgaben/AufgabenAnsicht.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/ordner/TilomaOrdner.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"

namespace kalenderhilfe {

inline Aufgabe aufgabe(std::string id, std::string titel, std::optional<Tag> datum,
                       std::vector<std::string> kategorien = {}) {
    return Aufgabe::init(Aufgabe{.id = std::move(id), .titel = std::move(titel), .datum = datum,
                                 .kategorien = std::move(kategorien)},
                         std::nullopt);
}

struct Aufbau {
    QApplication& app = testhilfe::qtAnwendung();
    testhilfe::TempOrdner tmp;
    QSettings einstellungen{qt((tmp / "einstellungen.ini").string()), QSettings::IniFormat};
    std::unique_ptr<TilomaDaten> tiloma;
    QUndoStack undo;
    std::vector<Meldung> meldungen;
    int antwort = 0;
    Tag heute{2026, 3, 16};

    explicit Aufbau(const std::vector<Aufgabe>& aufgaben, bool mitAufgaben = true) {
        Symbole::themaEinrichten();
        std::filesystem::copy(testhilfe::testdaten("aufgaben"), tmp / "Tiloma", std::filesystem::copy_options::recursive);
        einstellungen.setValue("TilomaOrdner", qt((tmp / "Tiloma").string()));
        TilomaDaten::Umgebung u;
        u.einstellungen = &einstellungen;
        u.appOrdner = tmp / "app";
        u.feiertageBasis = "https://127.0.0.1:9";
        tiloma = std::make_unique<TilomaDaten>(u);
        EXPECT_TRUE(testhilfe::warteBis([&] { return !tiloma->laedt() && tiloma->zuletztGelesen(); }));
        if (mitAufgaben) tiloma->aufgabenSchreiben(aufgaben);
        tiloma->aufgabenAbwarten();
    }

    AufgabenUmgebung umgebung() {
        AufgabenUmgebung u;
        u.undo = &undo;
        u.einstellungen = &einstellungen;
        u.heute = [this] { return heute; };
        u.melder = [this](const Meldung& m, std::function<void(int)> zu) {
            meldungen.push_back(m);
            zu(antwort);
        };
        return u;
    }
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

// Shows the widget at the size, saves its picture in the working folder and names the path.
inline void bild(QWidget& w, const QString& name, QSize groesse = {1100, 640}) {
    w.resize(groesse);
    w.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    const QString pfad = QDir::current().filePath(name);
    EXPECT_TRUE(w.grab().save(pfad));
    std::cout << "Bild: " << pfad.toStdString() << "\n";
}

}  // namespace kalenderhilfe
