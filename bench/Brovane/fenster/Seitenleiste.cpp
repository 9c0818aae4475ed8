// Rebuilding the sidebar after a change of the task list: 10,000 tasks and 500
// categories in four levels; target under 30 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "Brovane/fenster/GespeicherteListen.h"
#include "Brovane/fenster/KategorieZeilen.h"
#include "Brovane/fenster/SeitenleistenModell.h"
#include "Brovane/speicher/TilomaDaten.h"

namespace {

// Times how long SeitenleistenModell takes to rebuild after the task list has changed. pfade()
// makes the category tree and aufgaben() spreads tasks over it in a fixed mix; both go into
// TilomaDaten, from which the model is built. Each round marks one task done outside the timing
// and then times the rebuild alone. The fixed day makes the dates the same in every run.
const Tag heute{2026, 5, 11};

// Lists parents before their children. The full tree would have 5 * (1 + 4 * (1 + 4 * (1 + 5))) =
// 505 paths; the limit in every loop stops at 500, so the last "Stück" has no "Rest" below it.
std::vector<std::vector<std::string>> pfade() {
    std::vector<std::vector<std::string>> p;
    for (int a = 0; a < 5 && p.size() < 500; ++a) {
        p.push_back({"Bereich " + std::to_string(a)});
        for (int b = 0; b < 4 && p.size() < 500; ++b) {
            p.push_back({"Bereich " + std::to_string(a), "Teil " + std::to_string(b)});
            for (int c = 0; c < 4 && p.size() < 500; ++c) {
                p.push_back({"Bereich " + std::to_string(a), "Teil " + std::to_string(b), "Stück " + std::to_string(c)});
                for (int d = 0; d < 5 && p.size() < 500; ++d)
                    p.push_back({"Bereich " + std::to_string(a), "Teil " + std::to_string(b), "Stück " + std::to_string(c),
                                 "Rest " + std::to_string(d)});
            }
        }
    }
    return p;
}

// The differing divisors mix the properties in a repeatable way. Task 63 is important and done,
// lies seven days before heute, and has no category and no yearly mark. The paths must not be
// empty, as their number is used as a divisor.
std::vector<Aufgabe> aufgaben(const std::vector<std::vector<std::string>>& p, std::size_t anzahl) {
    std::vector<Aufgabe> liste;
    liste.reserve(anzahl);
    for (std::size_t i = 0; i < anzahl; ++i) {
        Aufgabe a;
        a.id = "A" + std::to_string(i);
        a.titel = "Aufgabe " + std::to_string(i);
        if (i % 3 == 0) a.wichtigkeit = 3;
        // The cast comes before the subtraction, which would wrap around in an unsigned type.
        // Dates run from 9 days back to 49 ahead, since the multiples of 60 get none.
        if (i % 10 != 0) a.datum = heute.plusTage(static_cast<std::int64_t>(i % 60) - 10);
        if (i % 7 != 0) a.kategorien = p[i % p.size()];
        if (i % 9 == 0) a.erledigt = true;
        if (i % 13 == 0) a.jaehrlich = true;
        liste.push_back(std::move(a));
    }
    return liste;
}

void SeitenleisteNeuAufbauen(benchmark::State& state) {
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    // Must be set before the application is created, which is when Qt picks its platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    // Never destroyed: Qt's exit routines must not run after the benchmark's statics are gone.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    QTemporaryDir tmp;
    QSettings einstellungen(tmp.filePath("e.ini"), QSettings::IniFormat);
    TilomaDaten::Umgebung u;
    u.einstellungen = &einstellungen;
    u.appOrdner = tmp.filePath("app").toStdString();
    TilomaDaten tiloma(u);
    const auto p = pfade();
    tiloma.projekteSetzen(Projektbaum{p});
    const auto liste = aufgaben(p, 10000);
    tiloma.aufgabenSetzen(liste);
    GespeicherteListen listen([&]() -> QSettings& { return einstellungen; });
    KategorieZeilen kategorien(tiloma);
    // Declared after everything it is built on, so it is destroyed first.
    SeitenleistenModell modell(tiloma, listen, kategorien, [] { return heute; });
    std::size_t n = 0;
    for (auto _ : state) {
        // A task change (not timed), then the rebuild it causes.
        state.PauseTiming();
        // Each round starts from the untouched list, so changes do not pile up over the rounds.
        auto neu = liste;
        neu[n++ % neu.size()].erledigt = true;
        tiloma.aufgabenSetzen(std::move(neu));
        state.ResumeTiming();
        modell.neuAufbauen();
        benchmark::DoNotOptimize(modell.rowCount());
    }
}
BENCHMARK(SeitenleisteNeuAufbauen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
