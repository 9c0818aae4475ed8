// The table editor over 20,000 rows of 10 columns. Targets: a filter keystroke and a
// page scrolled and painted under 16 ms each, one cell edit written under 100 ms.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <memory>

#include "Brovane/dokumente/TabellenAnsicht.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "bench/QtBenchHilfe.h"
#include "core/ordner/TilomaOrdner.h"

namespace {

// Measures three things a user does in the table editor: typing a filter letter, scrolling one
// page and writing one cell. Aufbau writes a generated table into a temporary folder, has
// TilomaDaten load it and shows the view; aufbau() builds this on first use and all three
// benchmarks share it. What one benchmark leaves behind is therefore seen by the next, such as the
// scroll position or the edited cell.
struct Aufbau {
    // Members are initialised in the order they are declared, so Qt's application exists before
    // the other members. The comma expression drops the call's result and stores true.
    bool app = (benchhilfe::qtAnwendung(), true);
    QTemporaryDir tmp;
    std::unique_ptr<QSettings> einstellungen;
    std::unique_ptr<TilomaDaten> daten;
    std::unique_ptr<TabellenAnsicht> ansicht;

    Aufbau() {
        const std::filesystem::path ordner = std::filesystem::path(tmp.path().toStdString()) / "Tiloma";
        std::filesystem::create_directories(ordner);
        einstellungen = std::make_unique<QSettings>(tmp.filePath("e.ini"), QSettings::IniFormat);
        TilomaDaten::Umgebung u;
        u.einstellungen = einstellungen.get();
        u.appOrdner = std::filesystem::path(tmp.path().toStdString()) / "app";
        daten = std::make_unique<TilomaDaten>(u);
        daten->ordnerUebernehmen(ordner);
        warten();
        Tabelle t;
        t.kopf = {"Date", "Category", "Level", "Note", "A", "B", "C", "D", "E", "F"};
        for (int z = 0; z < 20'000; ++z) {
            // Row 30 gets "2026-01-3", "Kategorie 30", level "0" and then "Wert 210" to "Wert
            // 215". These four cells and the six added below must match the ten names in kopf.
            Zeile r = {"2026-01-" + std::to_string(z % 28 + 1), "Kategorie " + std::to_string(z % 40), std::to_string(z % 5),
                       "Notiz über Übungen Nummer " + std::to_string(z)};
            for (int s = 0; s < 6; ++s) r.push_back("Wert " + std::to_string(z * 7 + s));
            t.zeilen.push_back(std::move(r));
        }
        TilomaOrdner(ordner).tabelleSchreiben(t, "Journal");
        // The table was written through a separate TilomaOrdner, so daten reads the folder again,
        // and the view is built only once that has ended.
        daten->neuLaden();
        warten();
        ansicht = std::make_unique<TabellenAnsicht>(*daten, "Journal", "Journal", QString());
        ansicht->resize(1200, 760);
        ansicht->show();
        QCoreApplication::processEvents();
    }
    void warten() {
        while (daten->laedt()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

Aufbau& aufbau() {
    static Aufbau a;
    return a;
}

void BM_FilterTaste(benchmark::State& state) {
    Aufbau& a = aufbau();
    int n = 0;
    for (auto _ : state) {
        // Alternating the two texts changes the filter in every round; the same text twice would
        // leave nothing new to filter.
        a.ansicht->filterSetzen(std::nullopt, (++n % 2) ? "übung" : "übun");
        benchmark::DoNotOptimize(a.ansicht->zeilen().size());
    }
    // Takes the filter off again, as the view is shared.
    a.ansicht->filterSetzen(std::nullopt, {});
}
BENCHMARK(BM_FilterTaste)->Unit(benchmark::kMillisecond);

void BM_SeiteBlaettern(benchmark::State& state) {
    Aufbau& a = aufbau();
    QScrollBar* s = a.ansicht->tabellenAnsicht()->verticalScrollBar();
    int wert = 0;
    for (auto _ : state) {
        // Wraps around before the end: with a maximum of 100 and a page step of 30 the values are
        // 30, 60, 90, 20. The lower bound of 1 prevents a modulo by zero when nothing can be
        // scrolled.
        wert = (wert + s->pageStep()) % std::max(s->maximum(), 1);
        s->setValue(wert);
        QPixmap bild = a.ansicht->tabellenAnsicht()->viewport()->grab();
        benchmark::DoNotOptimize(bild);
    }
}
BENCHMARK(BM_SeiteBlaettern)->Unit(benchmark::kMillisecond);

void BM_ZelleSchreiben(benchmark::State& state) {
    Aufbau& a = aufbau();
    QAbstractItemModel* m = a.ansicht->tabellenAnsicht()->model();
    int n = 0;
    // The counter makes each text differ from the one before, so every round is a real change.
    for (auto _ : state) m->setData(m->index(5, 3), QString("Geändert %1").arg(++n));
}
BENCHMARK(BM_ZelleSchreiben)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
