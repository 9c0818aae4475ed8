// The user's single import as a fresh process sees it: reading, recognising and planning a
// 50,000-row export into a new account, once per process. Each iteration starts this program
// again and takes the time the child measured around the import alone.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tag.h"
#include "core/konten/Export.h"
#include "core/konten/Import.h"
#include "plattform/Speicher.h"

// Measures an import in a process that has done nothing before. The program plays two roles: as
// the parent it runs the benchmark and starts itself again in each iteration, as the child it does
// one import and prints wall and CPU seconds. The two numbers come back through a pipe and become
// the iteration's time, so process start and exit aren't counted. The parent writes the export
// file once, before the first child starts, and removes it at the end.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The static initialiser writes the file on the first call; later calls only return the path. The
// process id in the name keeps parallel runs apart, which is why the child gets the path as an
// argument instead of calling this.
fs::path exportDatei() {
    static const fs::path pfad = [] {
        fs::path p = fs::temp_directory_path() / ("brovane-frisch-" + std::to_string(getpid()) + ".csv");
        std::mt19937 zufall(11);
        const std::vector<std::string> texte = {"REWE SAGT DANKE", "Bäckerei Müller", "Gehalt",    "Miete",
                                                "Stadtwerke",      "Amazon Mktp DE",  "Sparplan",  "Tankstelle",
                                                "Café am Markt",   "Telekom"};
        std::string csv = "Buchungstag;Wertstellung;Buchungstext;Auftraggeber/Empfänger;Betrag;Währung\r\n";
        Tag tag{2018, 1, 1};
        for (int i = 0; i < 50000; ++i) {
            if (zufall() % 3 == 0) tag = tag.plusTage(1);
            const auto w = zufall() % texte.size();
            // The mantissa counts cents from -150000 to 49999, so amounts run from -1500,00 to
            // 499,99.
            std::string betrag =
                Dezimal::ausMantisse(static_cast<__int128>(zufall() % 200000) - 150000, 2).text(2);
            std::replace(betrag.begin(), betrag.end(), '.', ',');
            csv += tag.description() + ";" + tag.description() + ";" + texte[w] + " " +
                   std::to_string(zufall() % 100000) + ";" + texte[(w + 3) % texte.size()] + ";" + betrag + ";EUR\r\n";
        }
        std::ofstream(p, std::ios::binary) << csv;
        return p;
    }();
    return pfad;
}

struct Messung {
    double sekunden = -1;     // wall time of the import
    double cpuSekunden = -1;  // CPU time of the import: on a busy machine the steadier figure
};

// Runs the child and returns what it reported; negative seconds on failure.
Messung kindLaufen(bool eingerichtet) {
    int rohr[2];
    if (pipe(rohr) != 0) return {};
    posix_spawn_file_actions_t aktionen;
    posix_spawn_file_actions_init(&aktionen);
    // The child's standard output becomes the pipe's write end.
    posix_spawn_file_actions_adddup2(&aktionen, rohr[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&aktionen, rohr[0]);
    std::string selbst = fs::read_symlink("/proc/self/exe").string(), datei = exportDatei().string();
    std::string art = eingerichtet ? "--kind-eingerichtet" : "--kind-roh";
    char* argv[] = {selbst.data(), art.data(), datei.data(), nullptr};
    pid_t pid = 0;
    const int fehler = posix_spawn(&pid, selbst.c_str(), &aktionen, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&aktionen);
    // The parent must close its own write end, or the read loop below would never see the end of
    // the data.
    close(rohr[1]);
    std::string aus;
    char puffer[256];
    // Reads to the end before waiting, so the child can't block on a full pipe while the parent
    // waits for it.
    for (ssize_t n; (n = read(rohr[0], puffer, sizeof puffer)) > 0;) aus.append(puffer, static_cast<std::size_t>(n));
    close(rohr[0]);
    // Checked only now, after both pipe ends are closed; without a child there is nothing to wait
    // for.
    if (fehler != 0) return {};
    int status = 0;
    waitpid(pid, &status, 0);
    // A child that crashed or reported a failed import counts as no measurement.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    Messung m;
    if (std::sscanf(aus.c_str(), "%lf %lf", &m.sekunden, &m.cpuSekunden) != 2) return {};
    return m;
}

void ErsterImport(benchmark::State& state) {
    const bool eingerichtet = state.range(0) != 0;
    double cpu = 0;
    for (auto _ : state) {
        const Messung m = kindLaufen(eingerichtet);
        // Catches each failure in kindLaufen, since its empty result keeps the initial -1.
        if (m.sekunden < 0) {
            state.SkipWithError("Kindprozess fehlgeschlagen");
            break;
        }
        state.SetIterationTime(m.sekunden);
        cpu += m.cpuSekunden;
    }
    if (state.iterations() > 0) state.counters["cpuMs"] = 1000 * cpu / static_cast<double>(state.iterations());
    state.SetLabel(eingerichtet ? "Halde wie im Programm eingerichtet" : "Halde des Systems");
}
// The time is what the child reported, not what the loop took. Ten iterations mean ten new
// processes for each of the two heap settings.
BENCHMARK(ErsterImport)->Arg(0)->Arg(1)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The process's peak resident memory so far.
double spitzeMiB() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    // Linux gives ru_maxrss in KiB.
    return static_cast<double>(r.ru_maxrss) / 1024.0;
}

// The child: one import, its time on stdout in seconds.
int kind(bool eingerichtet, const char* datei) {
    // Must come before the clock starts and before the import allocates.
    if (eingerichtet) Speicher::haldeEinrichten();
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    const Export e = Export::ausDatei(datei);
    const auto gelesen = std::chrono::steady_clock::now();
    const double spitzeGelesen = spitzeMiB();
    const ImportPlan plan = Import::planen(e, nullptr);
    // These details go to stderr, because the parent parses stdout. When switched on, their output
    // falls within the total time taken below.
    if (std::getenv("BROVANE_FRISCH_TEILE"))
        std::fprintf(stderr, "lesen %.1f ms (Spitze %.1f MiB), planen %.1f ms (Spitze %.1f MiB)\n",
                     std::chrono::duration<double, std::milli>(gelesen - start).count(), spitzeGelesen,
                     std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - gelesen).count(),
                     spitzeMiB());
    // Export and plan still exist here, so freeing them isn't part of the figure.
    const std::chrono::duration<double> dauer = std::chrono::steady_clock::now() - start;
    const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    // The file has 50,000 rows and the account is new, so each row must be inserted; the exit code
    // makes the parent drop the run.
    if (plan.eingefuegt != 50000) return 1;
    std::printf("%.6f %.6f\n", dauer.count(), cpu);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The child roles are handled before the benchmark library sees the arguments, and they return
    // without reaching the removal of the file, which the parent still needs.
    if (argc == 3 && std::strcmp(argv[1], "--kind-roh") == 0) return kind(false, argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--kind-eingerichtet") == 0) return kind(true, argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // If a filter let no benchmark run, this call first creates the file and then removes it. With
    // the error code, a failed removal doesn't throw.
    fs::remove(exportDatei(), ec);
    return 0;
}
