// Reading and writing a task file of 10,000 tasks; target under 30 ms each.
#include <benchmark/benchmark.h>

#include "bench/BenchHilfe.h"

#include <string>
#include <vector>

#include "core/aufgaben/AufgabenCSV.h"
#include "core/basis/CSV.h"

namespace {

// Times the way between tasks and CSV bytes in both directions, once as a whole and once for the
// task layer alone. The tasks are computed from their index, so every run measures the same data,
// and the remainders mix filled and empty fields. The list is built once and written once to a CSV
// text, which serves as input for the reading benchmarks.
std::vector<Aufgabe> aufgaben(std::size_t anzahl) {
    std::vector<Aufgabe> liste;
    liste.reserve(anzahl);
    for (std::size_t i = 0; i < anzahl; ++i) {
        Aufgabe a;
        a.id = benchhilfe::aufgabenId(i);
        // Quotes here, and the semicolon and line breaks in the details, make the CSV layer handle
        // more than plain fields.
        a.titel = "Aufgabe Nummer " + std::to_string(i) + (i % 5 == 0 ? " – Ärger mit \"Zitaten\"" : "");
        if (i % 4 == 0) a.details = "Notizen; zweite Zeile\n- [ ] eins\n- [x] zwei";
        if (i % 3 == 0) a.wichtigkeit = 3;
        if (i % 7 == 0) a.dringlichkeit = 3;
        if (i % 10 != 0) a.datum = Tag::ausTageszahl(19700 + static_cast<std::int64_t>(i % 900));
        // Index 110 is divisible by 10 and so has no date; without the second test the dereference
        // would be undefined.
        if (i % 11 == 0 && a.datum) a.bis = a.datum->plusTage(3);
        if (i % 2 == 0) a.uhrzeit = i % 4 == 0 ? "9:30" : "14:15";
        if (i % 6 == 0) a.dauerMinuten = 45;
        a.termin = !a.uhrzeit.empty();
        a.kategorien = {"Haus", "Garten"};
        if (i % 3 == 0) a.kategorien.push_back("Beete");
        if (i % 8 == 0) a.tags = {"draußen", "Wochenende"};
        if (i % 9 == 0) {
            a.erledigt = true;
            a.erledigtAm = "2024-03-05";
        }
        if (i % 13 == 0) a.jaehrlich = true;
        else if (i % 5 == 1) a.rhythmus = Wiederholung::allCases()[i % 9 == 3 ? 0 : i % 9];
        if (a.rhythmus == Wiederholung::monatlich) a.rhythmusTag = 31;
        if (i % 6 == 1) a.farbe = static_cast<std::int64_t>(i % 6);
        if (i % 12 == 0) a.emoji = "🌱";
        // Three slots always, empty where no reminder applies: index 15 has no time and gives "",
        // "1h", "1d@09:00".
        a.erinnerungen = {a.uhrzeit.empty() ? "" : "15m", i % 3 == 0 ? "1h" : "", i % 5 == 0 ? "1d@09:00" : ""};
        liste.push_back(std::move(a));
    }
    return liste;
}

const std::vector<Aufgabe>& liste() {
    static const auto l = aufgaben(10000);
    return l;
}

const std::string& datei() {
    static const std::string d = CSV::schreiben(AufgabenCSV::schreiben(liste()));
    return d;
}

// Bytes of the file to tasks.
void AufgabenDateiLesen(benchmark::State& state) {
    for (auto _ : state) {
        auto gelesen = AufgabenCSV::lesen(CSV::lesen(datei()), {});
        benchmark::DoNotOptimize(gelesen);
    }
    // Total bytes over all rounds, from which the library reports throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * datei().size()));
}
BENCHMARK(AufgabenDateiLesen)->Unit(benchmark::kMillisecond);

// Tasks to the bytes of the file.
void AufgabenDateiSchreiben(benchmark::State& state) {
    for (auto _ : state) {
        auto bytes = CSV::schreiben(AufgabenCSV::schreiben(liste()));
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(AufgabenDateiSchreiben)->Unit(benchmark::kMillisecond);

// The task layer alone, without the CSV reader and writer.
void AufgabenAusTabelle(benchmark::State& state) {
    // Parsed before the loop, so only the conversion to tasks is timed.
    const Tabelle tabelle = CSV::lesen(datei());
    for (auto _ : state) {
        auto gelesen = AufgabenCSV::lesen(tabelle, {});
        benchmark::DoNotOptimize(gelesen);
    }
}
BENCHMARK(AufgabenAusTabelle)->Unit(benchmark::kMillisecond);

// Stops at the table; the gap to AufgabenDateiSchreiben is roughly the cost of CSV::schreiben.
void AufgabenZuTabelle(benchmark::State& state) {
    for (auto _ : state) {
        auto tabelle = AufgabenCSV::schreiben(liste());
        benchmark::DoNotOptimize(tabelle);
    }
}
BENCHMARK(AufgabenZuTabelle)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
