// Reading and writing a large bank export: throughput and peak memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <new>
#include <unistd.h>

#include "bench/BenchHilfe.h"
#include "core/basis/CSV.h"
#include "core/basis/ImportFehler.h"
#include "plattform/Dateikoordinator.h"

// Heap accounting: bytes the allocator really hands out (usable size plus its
// chunk header), so that the peak of one call can be read exactly.
namespace {
// Replaces the global allocation functions to keep a running heap total and its peak, then
// measures CSV reading and writing on generated bank exports and on extreme input. The read
// benchmarks set the peak to the current total just before the call and subtract that total
// afterwards, so the large texts kept in static variables do not count. The exports are built on
// first use and kept; the path-based reader gets them as temporary files, which `main` removes
// after the last benchmark.
std::atomic<long> heapJetzt{0};
std::atomic<long> heapSpitze{0};
// Asks the allocator for the real block size, so `new` and `delete` book the same amount without
// storing the requested size. `p` must still be allocated when this is called.
long belegt(void* p) { return static_cast<long>(malloc_usable_size(p)) + 8; }
}  // namespace

void* operator new(std::size_t n) {
    // `malloc(0)` may return null, which would look like exhausted memory; asking for one byte
    // avoids that.
    void* p = std::malloc(n == 0 ? 1 : n);
    if (!p) throw std::bad_alloc();
    // `fetch_add` returns the total from before the addition, so the block is added once more to
    // get the total that includes it.
    long jetzt = heapJetzt.fetch_add(belegt(p), std::memory_order_relaxed) + belegt(p);
    long spitze = heapSpitze.load(std::memory_order_relaxed);
    // A failed exchange reloads `spitze` with the current peak. The loop therefore ends when this
    // total has been stored or another thread has recorded one at least as high.
    while (jetzt > spitze && !heapSpitze.compare_exchange_weak(spitze, jetzt, std::memory_order_relaxed)) {
    }
    return p;
}
// The array forms forward to the single forms, so a block is booked once, whichever form is used.
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept {
    if (!p) return;
    // Has to come before `free`, because `belegt` reads the size from the live block.
    heapJetzt.fetch_sub(belegt(p), std::memory_order_relaxed);
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
// The size passed in is ignored: it is the requested size, while the books hold the usable size
// plus header.
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

constexpr std::size_t zielGroesse = 100u * 1000u * 1000u;

// Deterministic pseudo-random numbers, so every run reads the same file.
// Sizes throughout, as the printed formats expect.
struct Zufall : benchhilfe::Zufall {
    std::size_t bis(std::size_t n) { return benchhilfe::Zufall::bis(n); }
};

// Quotes a field and doubles the quotes inside it: `a "b"` becomes `"a ""b"""`. The last field
// ends the row with CRLF in place of the separator.
void feld(std::string& aus, std::string_view text, bool letztes = false) {
    aus += '"';
    for (char c : text) {
        if (c == '"') aus += '"';
        aus += c;
    }
    aus += '"';
    aus += letztes ? "\r\n" : ";";
}

// A bank export with a short preamble and ten quoted columns per row; rows are
// about 260 bytes long, or about 400 with the long SEPA purpose texts.
std::string bankExport(std::size_t groesse, bool langerZweck) {
    // Some literals are split because a hex escape takes in every hex digit that follows: unsplit,
    // the "b" after \x9C would become part of the escape.
    static const char* arten[] = {"Lastschrift", "Gutschrift", "Kartenzahlung", "Dauerauftrag", "\xC3\x9C" "berweisung"};
    static const char* namen[] = {"REWE Markt GmbH", "Stadtwerke M\xC3\xBCnchen", "Deutsche Bahn AG",
                                  "Amazon EU S.a.r.l.", "Max Mustermann", "B\xC3\xA4" "ckerei Schr\xC3\xB6" "der",
                                  "Allianz Versicherungs-AG", "Finanzamt K\xC3\xB6ln-Nord"};
    static const char* kategorien[] = {"Lebensmittel", "Wohnen", "Mobilit\xC3\xA4t", "Versicherung", "Gehalt",
                                       "Freizeit"};
    std::string aus;
    // The loop below stops only after passing `groesse`; the extra room lets the last row fit
    // without moving the whole text.
    aus.reserve(groesse + 1024);
    // A byte order mark, two-column lines and an empty line come before the ten-column header, so
    // the header is not the first row.
    aus += "\xEF\xBB\xBF";
    aus += "\"Kontonummer:\";\"DE12 3456 7890 1234 5678 90\"\r\n\"Zeitraum:\";\"01.01.2020 - 31.12.2024\"\r\n";
    aus += "\"Kontostand:\";\"12.345,67 EUR\"\r\n\"Erstellt am:\";\"02.01.2025\"\r\n\r\n";
    const char* kopf[] = {"Buchungstag", "Wertstellung", "Umsatzart", "Buchungstext", "Betrag",
                          "W\xC3\xA4hrung", "IBAN", "Empf\xC3\xA4nger", "Kategorie", "Verwendungszweck"};
    for (int i = 0; i < 10; ++i) feld(aus, kopf[i], i == 9);
    Zufall z;
    char puffer[160];
    // The size is tested between rows, so the text ends with a complete row and is slightly larger
    // than asked.
    while (aus.size() < groesse) {
        // Days stop at 28, so every date exists in every month.
        const auto tag = 1 + z.bis(28), monat = 1 + z.bis(12), jahr = 2020 + z.bis(5);
        std::snprintf(puffer, sizeof puffer, "%02zu.%02zu.%zu", tag, monat, jahr);
        feld(aus, puffer);
        feld(aus, puffer);
        feld(aus, arten[z.bis(5)]);
        const char* name = namen[z.bis(8)];
        std::snprintf(puffer, sizeof puffer, "%s//Berlin/DE %zu-%02zu-%02zuT%02zu:%02zu Karte %zu", name, jahr, monat,
                      tag, z.bis(24), z.bis(60), z.bis(9000) + 1000);
        feld(aus, puffer);
        // About three amounts in four are negative, written with a decimal comma as in "-512,07".
        std::snprintf(puffer, sizeof puffer, "%s%zu,%02zu", z.bis(4) ? "-" : "", z.bis(2000), z.bis(100));
        feld(aus, puffer);
        feld(aus, "EUR");
        // The remainder keeps the number within the 18 digits of the format, so the field is
        // always 22 characters long.
        std::snprintf(puffer, sizeof puffer, "DE%02zu%018zu", z.bis(100), static_cast<std::size_t>(z() % 1000000000000000000ULL));
        feld(aus, puffer);
        feld(aus, name);
        feld(aus, kategorien[z.bis(6)]);
        // About one text in ten holds a quoted part with a semicolon, and one in ten of the others
        // a line break. The reader thus meets separators, doubled quotes and line ends inside
        // fields.
        std::snprintf(puffer, sizeof puffer,
                      "End-to-End-Ref.: %zu Mandatsref.: M%zu Gl\xC3\xA4ubiger-ID: DE98ZZZ%09zu%s", z() % 100000000,
                      z.bis(1000000), z.bis(1000000000),
                      z.bis(10) == 0 ? " \"Abo; monatlich\"" : (z.bis(10) == 0 ? "\r\nzweite Zeile" : ""));
        if (langerZweck) {
            std::string zweck = puffer;
            zweck += " SEPA-BASISLASTSCHRIFT wiederholend, Abschlag Strom und Gas, Vertragskonto ";
            zweck += std::to_string(z.bis(1000000000));
            zweck += ", Kundennummer 4711";
            feld(aus, zweck, true);
        } else {
            feld(aus, puffer, true);
        }
    }
    return aus;
}

const std::string& datei(bool langerZweck) {
    // Initialised before the argument is looked at, so asking for the long export builds the short
    // one as well. Both stay in memory until the program ends.
    static const std::string kurz = bankExport(zielGroesse, false);
    if (!langerZweck) return kurz;
    static const std::string lang = bankExport(zielGroesse, true);
    return lang;
}

// The peak is given as a multiple of the file size: if reading adds 150 MB to a text of 100 MB,
// the counter shows 2.5. The highest round counts.
void BM_Lesen(benchmark::State& state) {
    const std::string& d = datei(state.range(0) != 0);
    double spitze = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const long vorher = heapJetzt.load();
        // Without this reset the peak of an earlier round or benchmark would still stand.
        heapSpitze.store(vorher);
        state.ResumeTiming();
        Tabelle t = CSV::lesen(d);
        benchmark::DoNotOptimize(t);
        state.PauseTiming();
        // The file itself plus everything reading added to it.
        spitze = std::max(spitze, static_cast<double>(static_cast<long>(d.size()) + heapSpitze.load() - vorher) /
                                      static_cast<double>(d.size()));
        // Read here because the table is moved away below.
        state.counters["zeilen"] = static_cast<double>(t.zeilen.size());
        state.counters["bytesJeZeile"] = static_cast<double>(d.size()) / static_cast<double>(t.zeilen.size());
        { Tabelle weg = std::move(t); }
        // The table was moved into a block of its own and freed while the clock stood still, so
        // releasing millions of strings does not count as reading.
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.size()));
    state.counters["spitzeJeDatei"] = spitze;
}
BENCHMARK(BM_Lesen)->ArgName("langerZweck")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// The process id keeps runs at the same time apart. Creation and removal both take the name from
// here, so they agree.
std::filesystem::path tempPfad(bool lang) {
    return std::filesystem::temp_directory_path() /
           ("brovane-bench-csv-" + std::to_string(::getpid()) + (lang ? "-lang.csv" : ".csv"));
}

// The export as a file, for the readers that take a path.
const std::filesystem::path& dateiPfad(bool langerZweck) {
    auto anlegen = [](bool lang) {
        std::filesystem::path p = tempPfad(lang);
        const std::string& d = datei(lang);
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before its path is returned.
        std::ofstream(p, std::ios::binary).write(d.data(), static_cast<std::streamsize>(d.size()));
        return p;
    };
    static const std::filesystem::path kurz = anlegen(false);
    if (!langerZweck) return kurz;
    static const std::filesystem::path lang = anlegen(true);
    return lang;
}

// Reading from the file as the callers do: the file is read piece by piece, so
// the peak is the table plus a little, with nothing held by the caller.
void BM_DateiLesen(benchmark::State& state) {
    const bool lang = state.range(0) != 0;
    const std::filesystem::path& pfad = dateiPfad(lang);
    const double groesse = static_cast<double>(datei(lang).size());
    double spitze = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const long vorher = heapJetzt.load();
        heapSpitze.store(vorher);
        state.ResumeTiming();
        Tabelle t = CSV::dateiLesen(pfad, Dateikoordinator::ohneGrenze);
        benchmark::DoNotOptimize(t);
        state.PauseTiming();
        // Unlike BM_Lesen, the file size is not added, since the reader gets a path and not the
        // text.
        spitze = std::max(spitze, static_cast<double>(heapSpitze.load() - vorher) / groesse);
        state.counters["zeilen"] = static_cast<double>(t.zeilen.size());
        { Tabelle weg = std::move(t); }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(static_cast<double>(state.iterations()) * groesse));
    state.counters["spitzeJeDatei"] = spitze;
}
BENCHMARK(BM_DateiLesen)->ArgName("langerZweck")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// The table is read once outside the loop. Throughput is based on the bytes written, which can
// differ from the size of the export read.
void BM_Schreiben(benchmark::State& state) {
    const Tabelle t = CSV::lesen(datei(state.range(0) != 0));
    std::size_t groesse = 0;
    for (auto _ : state) {
        std::string aus = CSV::schreiben(t);
        groesse = aus.size();
        benchmark::DoNotOptimize(aus);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * groesse));
}
BENCHMARK(BM_Schreiben)->ArgName("langerZweck")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// Hostile files at the bank-export cap of 50 MB: only line breaks, only separators, tiny
// cells after content, and one-byte cells. Time and peak memory per file byte; a file past
// the cell bound is refused (counter "abgewiesen"). Target: a few times the size, a few seconds.
void BM_Feindlich(benchmark::State& state) {
    constexpr std::size_t groesse = 50u << 20;
    // All four texts are built on the first call and stay in memory. The last one has 2,621,440
    // rows of 20 bytes, which makes 26,214,400 cells.
    static const std::string faelle[] = {
        std::string(groesse, '\n'),
        std::string(groesse, ';'),
        "Datum;Betrag\nx" + std::string(groesse, ';'),
        [] {
            std::string s;
            s.reserve(groesse);
            while (s.size() < groesse) s += "a;b;c;d;e;f;g;h;i;j\n";
            return s;
        }(),
    };
    const std::string& bytes = faelle[state.range(0)];
    double spitze = 0;
    bool abgewiesen = false;
    for (auto _ : state) {
        state.PauseTiming();
        const long vorher = heapJetzt.load();
        heapSpitze.store(vorher);
        state.ResumeTiming();
        // A refusal ends the round normally, and the peak reached up to then still counts. The
        // table is freed at the end of this block, so here its release is part of the time.
        try {
            Tabelle t = CSV::lesen(bytes);
            benchmark::DoNotOptimize(t);
        } catch (const ImportFehler&) {
            abgewiesen = true;
        }
        state.PauseTiming();
        spitze = std::max(spitze, static_cast<double>(heapSpitze.load() - vorher) / static_cast<double>(bytes.size()));
        state.ResumeTiming();
    }
    state.counters["spitzeJeDatei"] = spitze;
    state.counters["abgewiesen"] = abgewiesen ? 1 : 0;
}
BENCHMARK(BM_Feindlich)->ArgName("fall")->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // With an error code, a failed removal does not throw. A file that was never written, for
    // example because a filter left its benchmark out, is no error either.
    std::error_code ec;
    for (bool lang : {false, true}) std::filesystem::remove(tempPfad(lang), ec);
}
