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
#include "tests/Brovane/aufgaben/AufgabenLager.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/Testbild.h"

namespace kalenderhilfe {

inline Aufgabe aufgabe(std::string id, std::string titel, std::optional<Tag> datum,
                       std::vector<std::string> kategorien = {}) {
    return Aufgabe::init(Aufgabe{.id = std::move(id), .titel = std::move(titel), .datum = datum,
                                 .kategorien = std::move(kategorien)},
                         std::nullopt);
}

struct Aufbau : aufgabenhilfe::Lager {
    Tag heute{2026, 3, 16};

    explicit Aufbau(const std::vector<Aufgabe>& aufgaben, bool mitAufgaben = true)
        : Lager(mitAufgaben ? &aufgaben : nullptr) {}

    AufgabenUmgebung umgebung() {
        AufgabenUmgebung u;
        u.undo = &undo;
        u.einstellungen = &einstellungen;
        u.heute = [this] { return heute; };
        u.melder = melder();
        return u;
    }
};

// Shows the widget at the size, saves it as the test's picture and names the path.
inline void bild(QWidget& w, const QString& name, QSize groesse = {1100, 640}) {
    w.resize(groesse);
    w.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    QString stamm = name;
    if (stamm.endsWith(QStringLiteral(".png"))) stamm.chop(4);
    const QString pfad = testhilfe::testbild(&w, stamm);
    std::cout << "Bild: " << pfad.toStdString() << "\n";
}

}  // namespace kalenderhilfe
