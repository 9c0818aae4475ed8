// The task editor's work per user action: suggestions for one keystroke over 2,000
// categories (target under 5 ms), the predecessor candidates among 10,000 tasks in
// chains of 50 (under 20 ms), and the normalisation of one save step over a 10,000-task
// list (the store's write comes on top; the whole step under 100 ms).
#include <benchmark/benchmark.h>

#include "bench/BenchHilfe.h"

#include <string>
#include <vector>

#include "core/aufgaben/Aufgabenblatt.h"
#include "core/aufgaben/Kategoriewahl.h"
#include "core/aufgaben/Projekte.h"

namespace {

const Tag heute{2026, 12, 16};

std::vector<Kategoriewahl::Pfad> kategorien() {
    std::vector<Kategoriewahl::Pfad> p;
    const char* oben[] = {"Haus", "Arbeit", "Familie", "Finanzen", "Büro", "Garten", "Auto", "Gesundheit"};
    for (int i = 0; p.size() < 2000; ++i) {
        Kategoriewahl::Pfad pfad{oben[i % 8]};
        pfad.push_back("Bereich " + std::to_string(i % 50));
        if (i >= 400) pfad.push_back("Thema " + std::to_string(i));
        p.push_back(std::move(pfad));
    }
    return Projekte::allePfade(p, {});
}

std::vector<Aufgabe> aufgaben() {
    std::vector<Aufgabe> liste;
    for (std::size_t i = 0; i < 10000; ++i) {
        Aufgabe a;
        a.id = benchhilfe::aufgabenId(i);
        a.titel = "Aufgabe " + std::to_string(i * 37 % 1000);
        if (i % 10 != 0) a.datum = heute.plusTage(static_cast<std::int64_t>(i % 90));
        // Chains of 50: every task follows the one before, except the first of each chain.
        if (i % 50 != 0) a.vorgaenger = benchhilfe::aufgabenId(i - 1);
        if (i % 5 != 0) a.kategorien = {"Haus", "Bereich " + std::to_string(i % 7)};
        liste.push_back(std::move(a));
    }
    return liste;
}

void Vorschlaege(benchmark::State& state) {
    const auto bekannt = kategorien();
    const std::vector<Kategoriewahl::Pfad> zuletzt = {bekannt[5], bekannt[70]};
    for (auto _ : state) benchmark::DoNotOptimize(Kategoriewahl::vorschlaege("haus > ber", bekannt, zuletzt, 8));
}
BENCHMARK(Vorschlaege)->Unit(benchmark::kMillisecond);

void VorgaengerKandidaten(benchmark::State& state) {
    const auto liste = aufgaben();
    const std::string id = liste[5025].id;
    for (auto _ : state) benchmark::DoNotOptimize(Aufgabenblatt::vorgaengerKandidaten(id, liste[5025].vorgaenger, liste));
}
BENCHMARK(VorgaengerKandidaten)->Unit(benchmark::kMillisecond);

void Speicherschritt(benchmark::State& state) {
    const auto liste = aufgaben();
    const auto projekte = Projekte::allePfade({}, liste);
    Aufgabe a = liste[5025];
    a.titel = "  Neu  ";
    a.kategorien = {"haus", "neu"};
    for (auto _ : state) benchmark::DoNotOptimize(Aufgabenblatt::speicherschritt(a, liste, projekte, heute));
}
BENCHMARK(Speicherschritt)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
