// Recognising and converting a 50,000-row bank export. Target: under 150 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/core/konten/Bankzeilen.h"
#include "core/konten/Bankformat.h"
#include "core/basis/CSV.h"

namespace {

// Times recognising a bank layout from its header and converting all rows, for two generated
// exports of this size. Two benchmarks parse the text once before the loop; the third parses it in
// each iteration, so comparing it with the second shows what reading adds.
constexpr int zeilenZahl = 50000;

using namespace bankzeilen;

// Header and row function must belong to the same layout, since nothing here checks that their
// columns agree. Each export starts with a new generator.
std::string export_(const char* kopf, std::string (*zeile)(Zufall&, std::size_t)) {
    Zufall z;
    std::string a = kopf;
    for (int i = 0; i < zeilenZahl; ++i) a += zeile(z, static_cast<std::size_t>(i));
    return a;
}

std::string cbGiroExport() { return export_(giroKopf, giroZeile); }
std::string allgemeinExport() { return export_(allgemeinKopf, allgemeinZeile); }

// The callers pass a temporary string, which lives until this call returns.
void umwandeln(benchmark::State& state, const std::string& daten) {
    const Tabelle t = CSV::lesen(daten);
    for (auto _ : state) {
        auto format = Bankformat::erkennen(t.kopf);
        auto u = Bankformat::umwandeln(format, t.kopf, t.zeilen, "Giro");
        benchmark::DoNotOptimize(u);
        // Reports an error if the row count is wrong, so that a conversion losing rows can't pass
        // as a fast one.
        if (u.zeilen.size() != static_cast<std::size_t>(zeilenZahl)) state.SkipWithError("Zeilen fehlen");
    }
}

void BM_CommerzbankGiro(benchmark::State& state) { umwandeln(state, cbGiroExport()); }
void BM_Allgemein(benchmark::State& state) { umwandeln(state, allgemeinExport()); }

// The whole import path from the file's bytes, for comparison.
void BM_AllgemeinMitLesen(benchmark::State& state) {
    const std::string daten = allgemeinExport();
    for (auto _ : state) {
        const Tabelle t = CSV::lesen(daten);
        auto u = Bankformat::umwandeln(Bankformat::erkennen(t.kopf), t.kopf, t.zeilen, "Giro");
        benchmark::DoNotOptimize(u);
    }
}

}  // namespace

BENCHMARK(BM_CommerzbankGiro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Allgemein)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllgemeinMitLesen)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
