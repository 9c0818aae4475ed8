// Writing one change into a large settings file, against writing it whole.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/BenchHilfe.h"
#include "core/basis/Json.h"

using nlohmann::json;

namespace {

// About 2 MB as the phone writes it: ticked ids of many months and a long list of entries,
// with numbers in spellings a double would change.
const std::string& datei() {
    // Compares writing a changed document in the manner of its existing text with writing it out
    // whole, and also times `Json::glieder`. All three start from the same text, generated once
    // with pseudo-random values and parsed outside the timed loops.
    static const std::string text = [] {
        benchhilfe::Zufall zufall;
        json j;
        j["budget"] = 2400.5;
        for (int monat = 0; monat < 1200; ++monat) {
            json ids = json::array();
            for (int i = 0; i < 20; ++i) ids.push_back("a|Posten " + std::to_string(zufall.bis(100000)));
            // Counts from 10 to 21, so the second part always has two digits and the 1,200 keys
            // are distinct: month 605 gives "2050-15".
            j["abgehakt"][std::to_string(2000 + monat / 12) + "-" + std::to_string(10 + monat % 12)] = ids;
        }
        for (int i = 0; i < 5000; ++i)
            j["eintraege"].push_back(
                {{"betrag", zufall.bis(100000) / 100.0}, {"name", "Eintrag " + std::to_string(i)}});
        std::string s = Json::schreiben(j);
        // Turns `12.5,` into `12.50,`: the same value in a spelling the writer did not choose. The
        // search goes on behind the inserted digit and the comma.
        for (std::size_t p = s.find(".5,"); p != std::string::npos; p = s.find(".5,", p + 4)) s.insert(p + 2, "0");
        return s;
    }();
    return text;
}

void BM_SchreibenWieEineAenderung(benchmark::State& state) {
    json j = *Json::lesen(datei());
    // This key must exist in the generated text. For a missing one `operator[]` would create a new
    // member, and the benchmark would measure an insertion elsewhere.
    j["abgehakt"]["2050-15"].push_back("budget");
    j["eintraege"][2500]["betrag"] = 1;
    for (auto _ : state) benchmark::DoNotOptimize(Json::schreibenWie(j, datei()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * datei().size()));
}
BENCHMARK(BM_SchreibenWieEineAenderung)->Unit(benchmark::kMillisecond);

void BM_SchreibenGanz(benchmark::State& state) {
    const json j = *Json::lesen(datei());
    for (auto _ : state) benchmark::DoNotOptimize(Json::schreiben(j));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * datei().size()));
}
BENCHMARK(BM_SchreibenGanz)->Unit(benchmark::kMillisecond);

void BM_Glieder(benchmark::State& state) {
    const json j = *Json::lesen(datei());
    for (auto _ : state) benchmark::DoNotOptimize(Json::glieder(j));
}
BENCHMARK(BM_Glieder)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
