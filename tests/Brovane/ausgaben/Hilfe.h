#pragma once
// What the tests of the spending, income and fixed-cost views share: a store
// with given tables (or a folder), German texts and the pane title a view set.
#include <QApplication>
#include <QLocale>
#include <QSettings>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/basis/Tabelle.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/Testbild.h"

namespace ausgabenhilfe {

struct Lager {
    QApplication& app = testhilfe::qtAnwendung();
    testhilfe::TempOrdner tmp;
    QSettings einstellungen{qt((tmp / "einstellungen.ini").string()), QSettings::IniFormat};
    std::unique_ptr<TilomaDaten> tiloma;

    // `dateien`: files of a shared folder by path in it; none: a store without folder.
    explicit Lager(const std::optional<std::map<std::string, std::string>>& dateien = std::nullopt) {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Symbole::themaEinrichten();
        if (dateien) {
            std::filesystem::create_directories(tmp / "Tiloma");
            for (const auto& [pfad, inhalt] : *dateien) {
                std::filesystem::create_directories((tmp / "Tiloma" / pfad).parent_path());
                testhilfe::dateiSchreiben(tmp / "Tiloma" / pfad, inhalt);
            }
            einstellungen.setValue("TilomaOrdner", qt((tmp / "Tiloma").string()));
        }
        TilomaDaten::Umgebung u;
        u.einstellungen = &einstellungen;
        u.appOrdner = tmp / "app";
        u.ruheIntervall = std::chrono::milliseconds(300);  // fixtures are written just before
        u.feiertageBasis = "https://127.0.0.1:9";
        tiloma = std::make_unique<TilomaDaten>(u);
        if (dateien) {
            EXPECT_TRUE(testhilfe::warteBis([&] { return !tiloma->laedt() && tiloma->zuletztGelesen(); }));
        }
    }
    std::filesystem::path ordner() const { return tmp / "Tiloma"; }
};

inline Tabelle tabelle(std::string_view csv) { return Tabelle::ausDaten(csv); }

// The view at the size of the window's pictures, laid out, saved through the kit.
inline void bild(QWidget* w, const QString& name) {
    w->resize(1200, 760);
    w->show();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    testhilfe::testbild(w, name);
}

inline QString titel(const QWidget* w) { return w->property("brovaneLeisteTitel").toString(); }
inline QString untertitel(const QWidget* w) { return w->property("brovaneLeisteUntertitel").toString(); }

}  // namespace ausgabenhilfe
