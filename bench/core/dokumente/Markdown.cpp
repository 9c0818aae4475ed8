// A 1 MB note with ten tables of 150 rows: read and total under 20 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "core/dokumente/Markdown.h"

namespace {

// Times parsing a generated note and adding up its tables, both within each iteration. The text is
// built once beforehand and grows block by block until it reaches a million bytes.
std::string notiz() {
    std::string t = "# Haushalt\n\n";
    int tabelle = 0;
    while (t.size() < 1'000'000) {
        // Only the first ten rounds add a table; later rounds repeat just the lists and the
        // paragraph.
        if (tabelle < 10) {
            t += "| Was | Betrag | Notiz |\n|---|---:|:-:|\n";
            // Row 107 reads "107,7 €", so amounts have one or two decimals.
            for (int z = 0; z < 150; ++z)
                t += "| Posten " + std::to_string(z) + " | " + std::to_string(z) + "," + std::to_string(z % 100) +
                     " \u20AC | **fett** |\n";
            t += "\n";
            ++tabelle;
        }
        t += "- [ ] Milch kaufen und [Link](https://example.invalid)\n  - [x] Brot\n1. Eins\n\nEin Absatz mit "
             "etwas Text, der einfach weitergeht.\n---\n";
    }
    return t;
}

void lesenUndSummen(benchmark::State& state) {
    const std::string text = notiz();
    for (auto _ : state) {
        auto bloecke = Markdown::lesen(text);
        auto summen = Markdown::gesamtsummen(bloecke);
        benchmark::DoNotOptimize(summen);
    }
}
BENCHMARK(lesenUndSummen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
