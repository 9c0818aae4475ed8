#pragma once
// A store on a copy of the household fixture (meters, charges, habits, journal),
// with the clock of the household views fixed on 15 December 2026, 12:00.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QLocale>
#include <QSettings>
#include <QTimeZone>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/ordner/TilomaOrdner.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/Testbild.h"

namespace haushaltshilfe {

inline std::chrono::system_clock::time_point moment(int j, int m, int t, int h = 12, int min = 0) {
    const QDateTime d(QDate(j, m, t), QTime(h, min));
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(d.toMSecsSinceEpoch()));
}

inline std::chrono::system_clock::time_point jetzt() { return moment(2026, 12, 15); }

struct Lager {
    QApplication& app = testhilfe::qtAnwendung();
    testhilfe::TempOrdner tmp;
    QSettings einstellungen{qt((tmp / "einstellungen.ini").string()), QSettings::IniFormat};
    std::unique_ptr<TilomaDaten> tiloma;

    // `dateien`: files of the folder replaced (text) or removed (nothing), by path in the folder.
    explicit Lager(const std::map<std::string, std::optional<std::string>>& dateien = {}) {
        namespace fs = std::filesystem;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Symbole::themaEinrichten();
        fs::copy(testhilfe::testdaten("haushalt"), tmp / "Tiloma", fs::copy_options::recursive);
        fs::remove(tmp / "Tiloma" / "ev_referenz.py");
        for (const auto& [pfad, inhalt] : dateien) {
            if (inhalt)
                testhilfe::dateiSchreiben(tmp / "Tiloma" / pfad, *inhalt);
            else
                fs::remove(tmp / "Tiloma" / pfad);
        }
        einstellungen.setValue("TilomaOrdner", qt((tmp / "Tiloma").string()));
        TilomaDaten::Umgebung u;
        u.einstellungen = &einstellungen;
        u.appOrdner = tmp / "app";
        u.ruheIntervall = std::chrono::milliseconds(300);  // fixtures are written just before
        u.feiertageBasis = "https://127.0.0.1:9";
        tiloma = std::make_unique<TilomaDaten>(u);
        EXPECT_TRUE(testhilfe::warteBis([&] { return !tiloma->laedt() && tiloma->zuletztGelesen(); }));
    }

    std::filesystem::path ordner() const { return *tiloma->ordnerURL(); }
    std::filesystem::path ort(std::string_view name) const { return TilomaOrdner(ordner()).zielUrl(name); }
    std::optional<Tabelle> tabelle(const std::string& name) const {
        auto it = tiloma->tabellen().find(name);
        if (it == tiloma->tabellen().end()) return std::nullopt;
        return it->second;
    }
};

// A store without a shared folder, holding only the tables a test gives it.
struct Tabellen {
    QApplication& app = testhilfe::qtAnwendung();
    testhilfe::TempOrdner tmp;
    QSettings einstellungen{qt((tmp / "einstellungen.ini").string()), QSettings::IniFormat};
    std::unique_ptr<TilomaDaten> tiloma;

    explicit Tabellen(TilomaDaten::Tabellen t = {}) {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Symbole::themaEinrichten();
        TilomaDaten::Umgebung u;
        u.einstellungen = &einstellungen;
        u.appOrdner = tmp / "app";
        u.ruheIntervall = std::chrono::milliseconds(300);  // fixtures are written just before
        u.feiertageBasis = "https://127.0.0.1:9";
        tiloma = std::make_unique<TilomaDaten>(u);
        tiloma->tabellenSetzen(std::move(t));
    }
};

// A table from CSV text with ";" between cells.
inline Tabelle tabelle(std::string_view csv) { return Tabelle::ausDaten(csv); }

}  // namespace haushaltshilfe

namespace haushaltshilfe {

// The pane title and subtitle a view set for itself.
inline QString titel(const QWidget* w) { return w->property("brovaneLeisteTitel").toString(); }
inline QString untertitel(const QWidget* w) { return w->property("brovaneLeisteUntertitel").toString(); }

}  // namespace haushaltshilfe
