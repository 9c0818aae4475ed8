// One save step of the task editor on a folder of 10,000 tasks: the title changes and the
// step normalises, compares and hands the list to the store. "Speichern" is what the GUI
// thread spends (target: under 50 ms); "SpeichernBisGeschrieben" waits until the store's
// writer thread has re-read, merged, backed up and written the task files (target: under
// 100 ms).
#include <benchmark/benchmark.h>

#include "bench/BenchHilfe.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QSettings>
#include <QStandardPaths>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Brovane/ansicht/Text.h"
#include "Brovane/aufgaben/AufgabeBlatt.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/aufgaben/Projektbaum.h"
#include "core/ordner/TilomaOrdner.h"

namespace fs = std::filesystem;

namespace {

// A fixed day keeps the dates of the tasks, and the day the editor is given, the same on each run.
const Tag heute{2026, 12, 16};

// Predecessors form chains of 50: tasks 0, 50, 100 and so on start one, and the others point to
// the task before them. Starting at a multiple of 50 also keeps i - 1 from wrapping below zero at
// i = 0.
std::vector<Aufgabe> aufgaben() {
    std::vector<Aufgabe> liste;
    liste.reserve(10000);
    for (std::size_t i = 0; i < 10000; ++i) {
        Aufgabe a;
        a.id = benchhilfe::aufgabenId(i);
        a.titel = "Aufgabe " + std::to_string(i);
        if (i % 4 == 0) a.details = "Notizen\n- [ ] eins\n- [x] zwei";
        if (i % 10 != 0) a.datum = heute.plusTage(static_cast<std::int64_t>(i % 90));
        if (i % 2 == 0) a.uhrzeit = "14:15";
        a.kategorien = {"Haus", "Bereich " + std::to_string(i % 20)};
        if (i % 50 != 0) a.vorgaenger = benchhilfe::aufgabenId(i - 1);
        liste.push_back(Aufgabe::init(std::move(a), std::nullopt));
    }
    return liste;
}

void speichern(benchmark::State& state, bool bisGeschrieben) {
    char muster[] = "/tmp/brovane-bench-XXXXXX";
    const fs::path basis = ::mkdtemp(muster);
    fs::create_directories(basis / "Tiloma");
    TilomaOrdner(basis / "Tiloma").einrichten();
    QSettings einstellungen(qt((basis / "einstellungen.ini").string()), QSettings::IniFormat);
    // The folder is entered before the store is built from these settings.
    einstellungen.setValue("TilomaOrdner", qt((basis / "Tiloma").string()));
    TilomaDaten::Umgebung u;
    u.einstellungen = &einstellungen;
    u.appOrdner = basis / "app";
    u.feiertageBasis = "https://127.0.0.1:9";
    u.pruefIntervall = std::chrono::hours(1);
    {
        // The enclosing block destroys the editor and the store before the folder beneath them is
        // removed.
        TilomaDaten daten(u);
        while (daten.laedt()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        daten.aufgabenSchreiben(aufgaben());
        // Waiting here finishes the initial write of 10,000 tasks, so it does not run into the
        // first measured save.
        daten.aufgabenAbwarten();
        Projektbaum baum;
        // The twenty paths match the category pairs given to the tasks, "Bereich 0" to "Bereich
        // 19".
        for (int i = 0; i < 20; ++i) baum.pfade.push_back({"Haus", "Bereich " + std::to_string(i)});
        daten.projekteSchreiben(baum);
        AufgabeBlatt::Umgebung bu;
        bu.heute = [] { return heute; };
        // Task 5025 sits in the middle of the chain 5000 to 5049, with 5024 as its predecessor and
        // "Bereich 5" as its area.
        const Aufgabe& eine = daten.aufgaben()[5025];
        auto blatt = std::make_unique<AufgabeBlatt>(daten, eine, bu);
        bool b = false;
        for (auto _ : state) {
            state.PauseTiming();
            // In the variant that does not wait, the previous save may still be writing. Its rest
            // is waited for off the clock.
            daten.aufgabenAbwarten();
            // The title alternates, so each save has a real change to store. The spaces around
            // "Neu" give the normalising step something to trim.
            b = !b;
            blatt->titelFeld()->setPlainText(b ? QStringLiteral("  Neu  ") : QStringLiteral("Alt"));
            state.ResumeTiming();
            blatt->speichern();
            if (bisGeschrieben) daten.aufgabenAbwarten();
        }
        daten.aufgabenAbwarten();
        // The last title depends on whether the number of rounds was odd: after three it is "Neu",
        // without the spaces, after four "Alt".
        if (daten.aufgaben()[5025].titel != (b ? "Neu" : "Alt")) state.SkipWithError("nicht gespeichert");
        blatt.reset();
        QCoreApplication::processEvents();
    }
    std::error_code ec;
    fs::remove_all(basis, ec);
}
void Speichern(benchmark::State& state) { speichern(state, false); }
void SpeichernBisGeschrieben(benchmark::State& state) { speichern(state, true); }
// Wall time is used because waiting for the writer thread costs the calling thread little
// processor time.
BENCHMARK(Speichern)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SpeichernBisGeschrieben)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The platform is read when the application object is created, so it must be set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
