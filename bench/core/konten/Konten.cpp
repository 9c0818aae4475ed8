// Reading twelve account files of 10,000 bookings each, and searching them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <random>
#include <string>
#include <vector>

#include "core/basis/CSV.h"
#include "core/konten/KontenOrdner.h"
#include "core/konten/Suche.h"
#include "core/basis/Werte.h"

namespace fs = std::filesystem;

namespace {

// Together with the next constant this makes 120,000 rows, spread over twelve files.
constexpr int anzahlKonten = 12;
constexpr int buchungenJeKonto = 10000;

// Owns a temporary folder of generated account files. The constructor writes them and the
// destructor deletes the whole tree, so an instance must outlive the reads from it.
struct Ordner {
    fs::path wurzel;
    Ordner() {
        std::string muster = (fs::temp_directory_path() / "brovane-bench-XXXXXX").string();
        // mkdtemp replaces the six X in place, which is why the path is held in a writable string
        // and copied to wurzel only afterwards.
        if (!mkdtemp(muster.data())) std::abort();
        wurzel = muster;
        fs::create_directories(wurzel / "Konten");
        // The fixed seed yields the same bookings in each run, so timings and hit counts stay
        // comparable.
        std::mt19937 zufall(42);
        const std::vector<std::string> texte = {
            "REWE SAGT DANKE", "Kartenzahlung Bäckerei Müller", "Gehalt", "Miete Wohnung", "Stadtwerke Abschlag Strom",
            "Amazon Mktp DE", "Überweisung Sparplan", "Tankstelle ARAL", "Café am Markt", "Versicherung Beitrag",
            "Lastschrift Telekom", "Rundfunkbeitrag", "Apotheke am Dom", "EDEKA Center", "Drogerie dm"};
        const std::vector<std::string> gegen = {"REWE Markt GmbH", "Bäckerei Müller", "Arbeitgeber AG", "Hausverwaltung",
                                                "Stadtwerke", "Amazon EU", "Sparkasse", "ARAL AG", "Café am Markt",
                                                "Allianz", "Telekom Deutschland", "ARD ZDF", "Apotheke", "EDEKA", "dm"};
        for (int k = 0; k < anzahlKonten; ++k) {
            Tabelle t = Konto::neueTabelle();
            Tag tag{2015, 1, 1};
            for (int i = 0; i < buchungenJeKonto; ++i) {
                // The date moves on for about one row in three, so 10,000 rows cover roughly 3,300
                // days, a little over nine years from 2015.
                if (zufall() % 3 == 0) tag = tag.plusTage(1);
                // One index serves both lists, so texts and gegen must keep the same length and
                // order.
                const std::size_t w = zufall() % texte.size();
                // The cast to a signed type comes before the subtraction, so amounts can go below
                // zero: 0 gives -1500.00 and 199999 gives 499.99.
                const Dezimal betrag = Dezimal::ausMantisse(static_cast<__int128>(zufall() % 200000) - 150000, 2);
                // The elements of a braced list are evaluated from left to right, which keeps the
                // order of the random draws fixed.
                t.zeilen.push_back({"Konto " + std::to_string(k), Werte::datumText(tag), Werte::datumText(tag),
                                    "Lastschrift", texte[w] + " " + std::to_string(zufall() % 100000),
                                    Werte::euroText(betrag), "EUR", gegen[w],
                                    "DE89370400440532013000 REF" + std::to_string(zufall())});
            }
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement.
            std::ofstream(wurzel / "Konten" / ("Konto_Bank" + std::to_string(k) + "_Giro_Haushalt.csv"),
                          std::ios::binary)
                << CSV::schreiben(t);
        }
    }
    ~Ordner() { fs::remove_all(wurzel); }
};

// The files are created on the first call and shared by all benchmarks here. The static object
// removes them at normal program exit.
Ordner& ordner() {
    static Ordner o;
    return o;
}

void KontenLesen(benchmark::State& state) {
    const KontenOrdner k{ordner().wurzel, ordner().wurzel / "Sicherungen"};
    benchmark::DoNotOptimize(k.kontenLesen());  // the first read of the process faults its pages in
    for (auto _ : state) {
        auto konten = k.kontenLesen();
        benchmark::DoNotOptimize(konten);
    }
}
BENCHMARK(KontenLesen)->Unit(benchmark::kMillisecond);

void Suchen(benchmark::State& state, const char* anfrage) {
    // Loading happens before the timed loop, so the search alone is measured.
    const auto konten = KontenOrdner{ordner().wurzel, ordner().wurzel / "Sicherungen"}.kontenLesen();
    std::size_t treffer = 0;
    for (auto _ : state) {
        auto r = Suche::suchen(konten, anfrage);
        treffer = r.size();
        benchmark::DoNotOptimize(r);
    }
    // Shows the hit count of the last round next to the time, so a query that stops matching is
    // noticed.
    state.counters["Treffer"] = static_cast<double>(treffer);
}
BENCHMARK_CAPTURE(Suchen, Text, "müller")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Suchen, Wort, "sparplan 123")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Suchen, Betrag, "12,50")->Unit(benchmark::kMillisecond);

}  // namespace

// Measures the steady state of a running program, whose heap keeps the pages of the previous
// load: freed memory stays with the process instead of being handed back after every round.
// The first read of a fresh process pays the kernel's page faults on top.
int main(int argc, char** argv) {
    // Free memory at the top of the heap is given back only above 1 GiB.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // Blocks below 32 MiB come from the heap instead of their own mapping, which would be unmapped
    // on free.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // "--runden": the time of each of six reads, the first one with fresh pages.
    if (argc > 1 && std::string(argv[1]) == "--runden") {
        // The first call of ordner() writes the files here, before the clock starts.
        const KontenOrdner k{ordner().wurzel, ordner().wurzel / "Sicherungen"};
        for (int i = 0; i < 6; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            // The accounts are released at the end of the round, after t1, so freeing them is not
            // part of the printed time.
            auto konten = k.kontenLesen();
            auto t1 = std::chrono::steady_clock::now();
            std::printf("%.1f ms\n", std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
        return 0;
    }
    // Initialize takes the flags it knows out of argv, so whatever remains is reported as an error
    // below.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
