/*
 * Gives the sheet and view tests a temporary home with a settings file and the folders "Konten"
 * and "Depots", and builds models on it. A test makes an Umgebung and asks modell() for a model,
 * with the shared folder or without it. The models work on the settings object owned here, so the
 * Umgebung has to be declared before them and outlive them. The free functions look at a finished
 * widget: they take its picture or collect the texts it shows.
 */
#pragma once
// An accounts model over temporary settings and a shared folder "Tiloma", for the import sheets.
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QSettings>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "Brovane/ansicht/Text.h"
#include "Brovane/konten/AppModell.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/Testbild.h"

namespace blatthilfe {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Umgebung {
    testhilfe::TempOrdner heim;
    // Built from heim, so heim has to stay declared above it.
    fs::path tiloma = heim / "Tiloma";
    std::unique_ptr<QSettings> einstellungen;

    Umgebung() {
        testhilfe::qtAnwendung();
        einstellungen = std::make_unique<QSettings>(qt((heim / "einstellungen.ini").string()), QSettings::IniFormat);
        fs::create_directories(tiloma / "Konten");
        fs::create_directories(tiloma / "Depots");
    }
    fs::path konten() const { return tiloma / "Konten"; }

    AppModell::Umgebung umgebung(SapOCR::Erkenner erkenner = {}) {
        AppModell::Umgebung u;
        u.einstellungen = einstellungen.get();
        u.appOrdner = heim / "Mervask";
        // One hour outlasts the longest wait in ruhig, which is about 208 seconds with its
        // default.
        u.beobachterIntervall = 3600s;
        u.erkenner = std::move(erkenner);
        return u;
    }
    std::unique_ptr<AppModell> modell(bool mitOrdner = true, SapOCR::Erkenner erkenner = {}) {
        // The bookmark has to be in the settings before the model is built on them. Without a
        // folder nothing is waited for, and the test feeds the model by hand.
        if (mitOrdner) einstellungen->setValue(AppModell::lesezeichenSchluessel, qt(tiloma.string()));
        auto m = std::make_unique<AppModell>(umgebung(std::move(erkenner)));
        if (mitOrdner) ruhig(*m);
        return m;
    }
    // True once a first read is done and no load is running after a further 400 ms of events. A
    // load that is under way after that pause starts another round, up to 20; a round that takes
    // longer than ms gives false.
    static bool ruhig(AppModell& m, int ms = 10000) {
        for (int i = 0; i < 20; ++i) {
            if (!QTest::qWaitFor([&] { return !m.laedt() && m.zuletztGelesen(); }, ms)) return false;
            QTest::qWait(400);
            if (!m.laedt()) return true;
        }
        return false;
    }
};

// Saves what the widget shows as the test's picture.
inline void bildSichern(QWidget& w, const char* name) {
    w.show();
    QTest::qWait(50);
    testhilfe::testbild(&w, QString::fromUtf8(name));
}

// The visible group boxes' titles, top to bottom.
inline QStringList gruppen(QWidget& w) {
    // findChildren follows the object tree, so the order is the one in which the boxes were added.
    // isVisibleTo also works while w itself is not shown.
    QStringList titel;
    for (QGroupBox* g : w.findChildren<QGroupBox*>())
        if (g->isVisibleTo(&w)) titel.push_back(g->title());
    return titel;
}

// Compares the whole label text, not a part of it; hidden labels do not count.
inline bool zeigtText(QWidget& w, const QString& text) {
    for (QLabel* l : w.findChildren<QLabel*>())
        if (l->isVisibleTo(&w) && l->text() == text) return true;
    return false;
}

}  // namespace blatthilfe
