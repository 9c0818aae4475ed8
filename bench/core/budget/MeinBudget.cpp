// "Tiloma.json" with 50,000 bookings read, with one month's sums and what is left:
// under 150 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "core/budget/MeinBudget.h"

namespace {

// Times parsing a generated JSON budget together with two queries on it. The text is built once
// before the loop, so only the reader and the queries count.
std::string datei(int anzahl) {
    std::string s = R"({"budget": {"cats": {"out": [{"emoji": "x", "name": "Essen"}], "in": []}, "tx": [)";
    // A row with five-digit numbers takes about 95 characters; snprintf would cut a longer one off
    // at the buffer's end.
    char puffer[160];
    for (int i = 0; i < anzahl; ++i) {
        // Spreads the bookings in order over 36 months. Of 50,000, the last gives 35, which is
        // 2025-12, the month queried below.
        const int monat = i * 36 / anzahl;
        std::snprintf(puffer, sizeof puffer,
                      R"(%s{"id": "id-%d", "date": "%04d-%02d-%02d", "amount": %d, "title": "Buchung %d", "cat": %d})",
                      i ? "," : "", i, 2023 + monat / 12, monat % 12 + 1, i % 28 + 1, i % 7 ? -(i % 5000) : 250000,
                      i, i % 9);
        s += puffer;
    }
    s += R"(]}, "budgetPlan": {"incomes": [], "items": []}})";
    return s;
}

void LesenUndRest(benchmark::State& state) {
    const std::string bytes = datei(50000);
    for (auto _ : state) {
        const auto b = MeinBudget::ausJSON(bytes);
        benchmark::DoNotOptimize(b->monatsSummen("2025-12"));
        benchmark::DoNotOptimize(b->restImMonat(2025, 12, 14));
    }
}
BENCHMARK(LesenUndRest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
