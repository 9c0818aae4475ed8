// Reading a large workbook (target: 50,000 rows of 13 columns under 500 ms) and the peak
// memory of a zero bomb as the sheet (target: under 300 MB).
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "core/basis/XLSX.h"
#include "tests/hilfe/Arbeitsmappe.h"

namespace {

// A transactions export: 13 columns, texts as shared strings, numbers and day numbers as values.
const std::string& grosseMappe() {
    // Builds workbooks in memory and measures how long `XLSX::lesen` takes on a large regular one,
    // and how much memory it needs until it refuses a sheet that unpacks to 1 GiB of zeros. The
    // regular workbook is built once, before the timed loop. The oversized sheet is read in a
    // forked child, whose exit code tells the parent whether it was refused and whose resource
    // usage gives the peak.
    static const std::string mappe = [] {
        const std::size_t zeilen = 50000;
        std::string strings = "<sst>";
        // These seven texts take the indices 0 to 6 of the shared strings, and the order names
        // follow from 7. The cells below rely on that: column 0 refers to 7 + r, its own row's
        // order, and the other text columns to a remainder of 7.
        const std::vector<std::string> texte = {"Verkauf", "Kauf", "Ausgeführt", "SAP SE", "Aktie", "EUR", "USD"};
        for (const auto& t : texte) strings += "<si><t>" + t + "</t></si>";
        for (std::size_t i = 0; i < zeilen; ++i) strings += "<si><t>Auftrag " + std::to_string(100000 + i) + "</t></si>";
        strings += "</sst>";
        std::string blatt = "<worksheet><sheetData>";
        char puffer[128];
        for (std::size_t r = 0; r < zeilen; ++r) {
            blatt += "<row r=\"" + std::to_string(r + 1) + "\">";
            for (std::size_t s = 0; s < 13; ++s) {
                const std::string ref = testhilfe::spaltenName(s) + std::to_string(r + 1);
                // Of the 13 columns, five hold shared strings (0, 1, 4, 7 and 10), column 2 a
                // styled day number with a fraction, and the other seven plain numbers. Row r =
                // 20001 gets 40007.01 in those, as 140007 is cut to five digits.
                if (s == 0)
                    std::snprintf(puffer, sizeof puffer, "<c r=\"%s\" t=\"s\"><v>%zu</v></c>", ref.c_str(), 7 + r);
                else if (s % 3 == 1)
                    std::snprintf(puffer, sizeof puffer, "<c r=\"%s\" t=\"s\"><v>%zu</v></c>", ref.c_str(), (r + s) % 7);
                else if (s == 2)
                    std::snprintf(puffer, sizeof puffer, "<c r=\"%s\" s=\"1\"><v>%zu.%04zu</v></c>", ref.c_str(),
                                  45000 + r % 700, r % 10000);
                else
                    std::snprintf(puffer, sizeof puffer, "<c r=\"%s\"><v>%zu.%02zu</v></c>", ref.c_str(), r * 7 % 100000,
                                  r % 100);
                blatt += puffer;
            }
            blatt += "</row>";
        }
        blatt += "</sheetData></worksheet>";
        return testhilfe::zipBauen({{"[Content_Types].xml", "<Types/>"},
                                    {"xl/sharedStrings.xml", strings},
                                    {"xl/worksheets/sheet1.xml", blatt}});
    }();
    return mappe;
}

void BM_GrosseMappeLesen(benchmark::State& state) {
    const std::string& d = grosseMappe();
    for (auto _ : state) {
        auto zeilen = XLSX::lesen(d);
        benchmark::DoNotOptimize(zeilen);
        state.counters["zeilen"] = static_cast<double>(zeilen.size());
    }
    state.counters["dateiMB"] = static_cast<double>(d.size()) / (1 << 20);
}
BENCHMARK(BM_GrosseMappeLesen)->Unit(benchmark::kMillisecond)->Iterations(5);

// Deflated zeros of the given size, made piece by piece.
std::string nullen(std::uint64_t groesse) {
    // Zeroed, so zlib uses its own allocation functions.
    z_stream s{};
    // Negative window bits give a raw deflate stream without the zlib header and checksum, the
    // form a zip entry holds.
    deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    const std::string stueck(1 << 20, '\0');
    std::string aus, puffer(1 << 16, '\0');
    // Works in whole pieces of 1 MiB, so a size in between is rounded up, and 0 gives an empty
    // string. 1 GiB takes 1,024 rounds without ever being held in memory.
    for (std::uint64_t fertig = 0; fertig < groesse; fertig += stueck.size()) {
        s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stueck.data()));
        s.avail_in = static_cast<uInt>(stueck.size());
        // Only the last piece may finish the stream; finishing earlier would leave the remaining
        // zeros out.
        const int flush = fertig + stueck.size() >= groesse ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled buffer means that more output may be waiting, so the same step is
        // repeated until some room is left.
        do {
            s.next_out = reinterpret_cast<Bytef*>(puffer.data());
            s.avail_out = static_cast<uInt>(puffer.size());
            deflate(&s, flush);
            aus.append(puffer.data(), puffer.size() - s.avail_out);
        } while (s.avail_out == 0);
    }
    deflateEnd(&s);
    return aus;
}

// Arg 0: a 1 GiB bomb that declares its size; arg 1: the same stream declared as 64 MiB.
// The peak is the resident size of a child process that reads nothing but the bomb.
void BM_NullBombe(benchmark::State& state) {
    static const std::string bombe = nullen(1ull << 30);
    const std::int64_t angabe = state.range(0) == 0 ? (std::int64_t{1} << 30) : (std::int64_t{64} << 20);
    const std::string d = testhilfe::zipBauen({{"xl/worksheets/sheet1.xml", "", 8, 0, angabe, bombe}});
    double spitzeMB = 0;
    for (auto _ : state) {
        // The child leaves through `_exit`, so it neither returns into the benchmark loop nor
        // flushes output buffers inherited from the parent. Code 0 stands for a refusal with
        // DepotFehler, 1 for a sheet that was read.
        const pid_t kind = ::fork();
        if (kind == 0) {
            try {
                benchmark::DoNotOptimize(XLSX::lesen(d));
            } catch (const DepotFehler&) {
                ::_exit(0);
            }
            ::_exit(1);  // the bomb was read
        }
        int status = 0;
        ::waitpid(kind, &status, 0);
        // A child ended by a signal, for instance for lack of memory, has no exit code and counts
        // as a failure too.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("Die Bombe wurde gelesen");
        // The usage of children covers only those already waited for, so this has to follow
        // `waitpid`. Linux reports the resident size in KiB, hence the division by 1024.
        rusage verbrauch{};
        ::getrusage(RUSAGE_CHILDREN, &verbrauch);
        spitzeMB = std::max(spitzeMB, static_cast<double>(verbrauch.ru_maxrss) / 1024);
    }
    state.counters["spitzeMB"] = spitzeMB;
}
BENCHMARK(BM_NullBombe)->ArgName("kleineAngabe")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
