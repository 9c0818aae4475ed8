// Planning a full import of 10,000 new against 10,000 old rows (target: under 50 ms).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/vermoegen/EquatePlus.h"
#include "core/vermoegen/VollPlan.h"

namespace {

// Row content depends on n alone, so two lists with different offsets agree cell for cell wherever
// their numbers overlap.
std::vector<Zeile> zeilen(std::size_t anzahl, std::size_t versatz) {
    std::vector<Zeile> r;
    r.reserve(anzahl);
    for (std::size_t i = 0; i < anzahl; ++i) {
        // With offset 0 the numbers run from 100000 to 109999, with offset 1000 from 101000 to
        // 110999, so 9,000 rows are shared.
        const std::size_t n = i + versatz;
        r.push_back({std::to_string(100000 + n), "15.03.12024 (Fr)", "12:00:00", n % 3 ? "Kauf" : "Verkauf",
                     std::to_string(n % 50 + 1), "Ausgeführt", "150,5", "SAP SE", "Aktie", "120", "12,34",
                     n % 10 == 0 ? "2" : "1,5", "1493,16", "10", "USD", "1,0875", "1623,81"});
    }
    return r;
}

void BM_VollImportPlanen(benchmark::State& state) {
    // A tenth of the old rows gone, a tenth new, a tenth with another fee.
    const std::vector<Zeile> neu = zeilen(10000, 1000);
    Tabelle alt;
    alt.kopf = EquatePlus::kopf();
    alt.zeilen = zeilen(10000, 0);
    // Cell 11 holds "2" in exactly these rows, so "1" makes them differ. Of the 1,000 rows
    // touched, the first 100 are absent from neu, which leaves 900 shared rows with a difference.
    for (std::size_t i = 0; i < alt.zeilen.size(); i += 10) alt.zeilen[i][11] = "1";
    const std::optional<Tabelle> altOpt = alt;
    for (auto _ : state) {
        VollPlan p = VollImport::planen(EquatePlus::titel, "x.xlsx", KontenOrdner::Bereich::depots, EquatePlus::dateiname,
                                        EquatePlus::kopf(), neu, altOpt, {}, Kontoart::depot, EquatePlus::schluessel,
                                        EquatePlus::zeilenText);
        benchmark::DoNotOptimize(p);
        // Overwritten in each round with the same count, as the input does not change.
        state.counters["geaendert"] = static_cast<double>(p.geaendert.size());
    }
}
BENCHMARK(BM_VollImportPlanen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
