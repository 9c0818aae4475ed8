// The six task bands and the category tree with its counts over 10,000 tasks,
// as the sidebar computes them on every change; target under 20 ms together.
#include <benchmark/benchmark.h>

#include "bench/BenchHilfe.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/aufgaben/AufgabenBand.h"
#include "core/aufgaben/Projekte.h"

namespace {

// Measures two ways of sorting tasks into bands, copied tasks against positions in the list, and
// the category tree with its counts. The benchmarks share one constant list and one set of
// category paths, both built on first use by `liste()` and `projektPfade()` and kept for the whole
// run. The combined benchmarks repeat the single ones in one round, so their figures can be held
// against the sums. Dates are relative to a fixed `heute`, so the bands hold the same tasks on
// whatever day the program runs.
const Tag heute{2026, 5, 11};

// Every property comes from the index by a remainder, so the list is identical in every run and
// its mix of cases can be worked out by hand.
std::vector<Aufgabe> aufgaben(std::size_t anzahl) {
    const char* oben[] = {"Haus", "Arbeit", "Familie", "Finanzen", "Büro", "Garten", "Auto", "Gesundheit"};
    std::vector<Aufgabe> liste;
    liste.reserve(anzahl);
    for (std::size_t i = 0; i < anzahl; ++i) {
        Aufgabe a;
        a.id = benchhilfe::aufgabenId(i);
        // The numbers repeat every 1,000 tasks, in either spelling: tasks 1 and 1001 are both
        // "aufgabe 37", task 2001 is "Aufgabe 37".
        a.titel = (i % 3 ? "aufgabe " : "Aufgabe ") + std::to_string(i * 37 % 1000);
        if (i % 3 == 0) a.wichtigkeit = 3;
        if (i % 10 != 0) a.datum = heute.plusTage(static_cast<std::int64_t>(i % 60));
        // Overwrites the future date of every fourth dated task with a past one. Multiples of 400
        // are undated, so the distance is never 0: it runs from 4 to 396 days back.
        if (i % 10 != 0 && i % 4 == 0) a.datum = Tag::ausTageszahl(heute.tageszahl() - static_cast<std::int64_t>(i % 400));
        if (i % 11 == 0 && a.datum) {
            a.termin = true;
            a.bis = a.datum->plusTage(2);
        }
        if (i % 2 == 0) a.uhrzeit = i % 4 == 0 ? "9:30" : "14:15";
        if (i % 5 != 0) {
            a.kategorien.push_back(oben[i % 8]);
            // A third level needs i % 6 == 1, which implies i % 3 == 1, so a "Thema" always has a
            // "Bereich" above it. Task 7 gets Gesundheit, Bereich 0, Thema 7.
            if (i % 3 != 0) a.kategorien.push_back("Bereich " + std::to_string(i % 7));
            if (i % 6 == 1) a.kategorien.push_back("Thema " + std::to_string(i % 13));
        }
        if (i % 9 == 0) a.erledigt = true;
        // Yearly wins where both remainders match: task 52 is 4 * 13 and 3 * 17 + 1, and becomes
        // yearly only.
        if (i % 13 == 0) a.jaehrlich = true;
        else if (i % 17 == 1) a.rhythmus = Wiederholung::woechentlich;
        liste.push_back(std::move(a));
    }
    return liste;
}

const std::vector<Aufgabe>& liste() {
    static const auto l = aufgaben(10000);
    return l;
}

// Calls `liste()` while initialising, so the list exists before the paths are gathered from it.
const Projekte::Pfade& projektPfade() {
    static const auto p = Projekte::allePfade({}, liste());
    return p;
}

void Baender(benchmark::State& state) {
    for (auto _ : state)
        for (AufgabenBand band : AufgabenBand::allCases()) {
            auto b = AufgabenBand::aufgaben(liste(), heute, band);
            benchmark::DoNotOptimize(b);
        }
}
BENCHMARK(Baender)->Unit(benchmark::kMillisecond);

// The same bands as positions in the list, as the sidebar and the list models keep them.
void BaenderPositionen(benchmark::State& state) {
    for (auto _ : state)
        for (AufgabenBand band : AufgabenBand::allCases()) {
            auto b = AufgabenBand::positionen(liste(), heute, band);
            benchmark::DoNotOptimize(b);
        }
}
BENCHMARK(BaenderPositionen)->Unit(benchmark::kMillisecond);

void KategorienMitAnzahl(benchmark::State& state) {
    for (auto _ : state) {
        auto k = Projekte::kategorieKnoten(projektPfade(), liste());
        benchmark::DoNotOptimize(k);
    }
}
BENCHMARK(KategorienMitAnzahl)->Unit(benchmark::kMillisecond);

// What the sidebar needs after each change, with the bands' tasks copied out.
void BaenderUndKategorien(benchmark::State& state) {
    for (auto _ : state) {
        for (AufgabenBand band : AufgabenBand::allCases()) {
            auto b = AufgabenBand::aufgaben(liste(), heute, band);
            benchmark::DoNotOptimize(b);
        }
        auto k = Projekte::kategorieKnoten(projektPfade(), liste());
        benchmark::DoNotOptimize(k);
    }
}
BENCHMARK(BaenderUndKategorien)->Unit(benchmark::kMillisecond);

// The category half is the same as in BaenderUndKategorien, so the gap between the two figures
// comes from how the bands are returned.
void BaenderPositionenUndKategorien(benchmark::State& state) {
    for (auto _ : state) {
        for (AufgabenBand band : AufgabenBand::allCases()) {
            auto b = AufgabenBand::positionen(liste(), heute, band);
            benchmark::DoNotOptimize(b);
        }
        auto k = Projekte::kategorieKnoten(projektPfade(), liste());
        benchmark::DoNotOptimize(k);
    }
}
BENCHMARK(BaenderPositionenUndKategorien)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
