// Target: the plan for 10,000 tasks against 10,000 events under 20 ms, and a run that
// changes nothing over 10,000 event files under 100 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <thread>

#include "bench/BenchHilfe.h"
#include "core/aufgaben/Kalenderabgleich.h"
#include "core/aufgaben/Kalenderlauf.h"

namespace fs = std::filesystem;

namespace {

std::vector<Aufgabe> aufgaben(std::size_t n) {
    std::vector<Aufgabe> liste;
    liste.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        Aufgabe a;
        a.id = benchhilfe::aufgabenId(i);
        a.titel = "Aufgabe " + std::to_string(i);
        a.details = "Einige Details zur Aufgabe";
        a.kategorien = {"Haus", "Garten"};
        a.datum = Tag::ausTageszahl(20000 + static_cast<std::int64_t>(i % 2000));
        if (i % 3 == 0) a.uhrzeit = "09:30";
        a.jaehrlich = i % 17 == 0;
        liste.push_back(std::move(a));
    }
    return liste;
}

void BM_Plan(benchmark::State& state) {
    auto liste = aufgaben(10000);
    std::vector<Kalenderabgleich::Vorhanden> vorhanden;
    for (std::size_t i = 0; i < liste.size(); ++i) {
        auto t = *Kalenderabgleich::termin(liste[i], false);
        vorhanden.push_back({std::to_string(i) + ".ics", t.id, t.stand(), t.titel, t.von, t.uhrzeit});
    }
    std::shuffle(vorhanden.begin(), vorhanden.end(), std::mt19937(7));
    for (auto _ : state) benchmark::DoNotOptimize(Kalenderabgleich::plan(liste, vorhanden, false));
}
BENCHMARK(BM_Plan)->Unit(benchmark::kMillisecond);

// A run that changes nothing (target under 100 ms): the app keeps the events it read from
// one run to the next, so only files that changed are read again. Files changed within the
// last three seconds count as changed (their time stamps may not tell a second write yet),
// so the runs measured start after that. `state.range(0)` 0 runs without the events kept,
// as every run did before: each reads and parses every event file.
void BM_LaufOhneAenderung(benchmark::State& state) {
    fs::path ordner = fs::temp_directory_path() / ("brovane-bench-kalender-" + std::to_string(::getpid()));
    fs::remove_all(ordner);
    Kalenderspeicher speicher(ordner);
    speicher.zugriffAnfragen();
    auto liste = aufgaben(10000);
    Kalenderlauf::Einstellungen e{"Tiloma", false, std::nullopt};
    auto erster = Kalenderlauf::abgleichen(speicher, liste, e);
    e.kalenderID = erster.neueKalenderID;
    const bool behalten = state.range(0) != 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    if (behalten) Kalenderlauf::abgleichen(speicher, liste, e);  // reads the files once, as the run before would
    for (auto _ : state) {
        Kalenderspeicher lauf(ordner, behalten ? speicher.lesekopien() : nullptr);
        auto r = Kalenderlauf::abgleichen(lauf, liste, e);
        if (r.aktionen != 0) state.SkipWithError("second run wrote");
    }
    fs::remove_all(ordner);
}
BENCHMARK(BM_LaufOhneAenderung)->ArgName("gelesenBehalten")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
