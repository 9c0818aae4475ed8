// An open linked folder of 10,000 files listed again after a watcher tick: the folder
// read, the sidebar rows built into their item model. Target: under 50 ms.
#include <benchmark/benchmark.h>

#include <QSettings>
#include <QStandardItem>
#include <QStandardItemModel>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/QtBenchHilfe.h"
#include "Brovane/dokumente/DokumenteModell.h"
#include "Brovane/fenster/DokumenteZeilen.h"
#include "Brovane/speicher/TilomaDaten.h"

namespace fs = std::filesystem;

namespace {

// Times the rebuilding of the sidebar rows for one opened folder. Aufbau fills a temporary folder
// with small files, gives it to DokumenteModell as a linked folder and marks it open in
// DokumenteZeilen. Each round then counts a change in DokumenteModell, empties the item model and
// has DokumenteZeilen fill in the rows below a new heading.
struct Aufbau {
    bool app = (benchhilfe::qtAnwendung(), true);
    // The process id keeps runs at the same time out of each other's folder.
    fs::path tmp = fs::temp_directory_path() / ("brovane-bench-dok-" + std::to_string(::getpid()));
    std::unique_ptr<QSettings> einstellungen;
    std::unique_ptr<DokumenteModell> dok;
    TilomaDaten daten;
    std::unique_ptr<DokumenteZeilen> zeilen;

    Aufbau() {
        const fs::path listen = tmp / "Listen";
        fs::create_directories(listen);
        const char* endungen[] = {".md", ".csv", ".pdf", ".jpg", ".txt"};
        // The endings take turns, 2,000 files each: file 7 is "Datei 7.pdf", as 7 % 5 is 2.
        for (int i = 0; i < 10000; ++i)
            std::ofstream(listen / ("Datei " + std::to_string(i) + endungen[i % 5])) << "x";
        einstellungen = std::make_unique<QSettings>(QString::fromStdString((tmp / "e.ini").string()), QSettings::IniFormat);
        dok = std::make_unique<DokumenteModell>(DokumenteModell::Umgebung{einstellungen.get(), tmp / "app", {},
                                                                          std::chrono::milliseconds(1000)});
        dok->listenOrdnerSetzen(listen);
        zeilen = std::make_unique<DokumenteZeilen>(*dok, daten);
        zeilen->offenSetzen(listen, true);
    }
    ~Aufbau() {
        // zeilen was built on *dok and so goes first; both are gone before their folder is
        // removed.
        zeilen.reset();
        dok.reset();
        std::error_code ec;
        // With the error code, a failed removal does not throw out of the destructor.
        fs::remove_all(tmp, ec);
    }
};

void BM_OffenerOrdnerNachWaechterTakt(benchmark::State& state) {
    Aufbau a;
    QStandardItemModel modell;
    std::size_t zeilenAnzahl = 0;
    for (auto _ : state) {
        a.dok->aenderungZaehlen();
        modell.clear();
        // clear() deleted the last round's heading with its rows, so a new one is needed;
        // appendRow() hands it to the model.
        auto* kopf = new QStandardItem(QStringLiteral("Dokumente"));
        modell.appendRow(kopf);
        a.zeilen->fuellen(kopf);
        // The heading's first child must exist here, since child(0) is null without one.
        zeilenAnzahl = static_cast<std::size_t>(kopf->child(0)->rowCount());
        benchmark::DoNotOptimize(zeilenAnzahl);
    }
    state.counters["Zeilen"] = static_cast<double>(zeilenAnzahl);
}
BENCHMARK(BM_OffenerOrdnerNachWaechterTakt)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
