// A search over 20,000 rows of 10 cells: under 30 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "core/dokumente/TabellenBearbeitung.h"

namespace {

// Times a text search over a generated table that is built once and only read by the loop.
Tabelle tabelle() {
    Tabelle t;
    for (int s = 0; s < 10; ++s) t.kopf.push_back("Spalte " + std::to_string(s));
    for (int z = 0; z < 20000; ++z) {
        Zeile zeile;
        // Every seventh row has a name with an umlaut in column 3, such as "Müller 14"; the search
        // text below spells it without one.
        for (int s = 0; s < 10; ++s)
            zeile.push_back((z % 7 == 0 && s == 3) ? "M\u00fcller " + std::to_string(z) : "Zelle " + std::to_string(z * 10 + s));
        t.zeilen.push_back(std::move(zeile));
    }
    return t;
}

void filtern(benchmark::State& state) {
    const Tabelle t = tabelle();
    for (auto _ : state) {
        auto treffer = TabellenBearbeitung::filtern(t, std::nullopt, "muller 1");
        benchmark::DoNotOptimize(treffer);
    }
}
BENCHMARK(filtern)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
