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
#include "tests/Brovane/aufgaben/AufgabenLager.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/Testbild.h"

namespace blatthilfe {

inline const Tag heute{2026, 12, 16};

// The store's clock stands at noon of `heute` in Berlin, so what it dates (a finished
// repetition, the next due day) agrees with the editor's day at any hour the tests run.
inline TilomaDaten::Zeitpunkt mittagVonHeute() {
    using namespace std::chrono;
    return sys_days{year{2026} / December / 16} + hours{11};
}

struct Aufbau : aufgabenhilfe::Lager {
    explicit Aufbau(const std::vector<Aufgabe>& aufgaben, std::vector<std::vector<std::string>> projekte = {})
        : Lager(&aufgaben, mittagVonHeute) {
        tiloma->projekteSchreiben(Projektbaum{std::move(projekte)});
    }
};

inline void warten() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

inline void bild(QWidget& w, const QString& name) {
    w.show();
    warten();
    QString stamm = name;
    if (stamm.endsWith(QStringLiteral(".png"))) stamm.chop(4);
    const QString pfad = testhilfe::testbild(&w, stamm);
    std::cout << "Bild: " << pfad.toStdString() << "\n";
}

}  // namespace blatthilfe
