// A bank export read, recognised and planned into a new account by a fresh process, beside
// Python's csv module and `wc -l` merely reading the same file, each as a child process in the
// same run. Targets: at 50,000 rows and at 48 MB at least twice as fast as Python's csv module,
// with a peak resident memory of at most twice the file's size.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/core/konten/Bankzeilen.h"
#include "core/konten/Export.h"
#include "core/konten/Import.h"
#include "plattform/Speicher.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using namespace bankzeilen;

constexpr std::size_t megabytes48 = 48u * 1000u * 1000u;

// Layout 0 is the giro export, 1 the general one; a size of 0 means 50,000 rows.
fs::path dateiPfad(int layout, std::size_t groesse) {
    return fs::temp_directory_path() / ("brovane-vergleich-" + std::to_string(getpid()) + "-" +
                                        std::to_string(layout) + "-" + std::to_string(groesse) + ".csv");
}

fs::path exportDatei(int layout, std::size_t groesse) {
    const fs::path p = dateiPfad(layout, groesse);
    if (fs::exists(p)) return p;
    // Written row by row: the children start from this process, and a large buffer here
    // would count in their peak memory.
    std::ofstream aus(p, std::ios::binary);
    const std::string kopf = layout == 0 ? giroKopf : allgemeinKopf;
    aus << kopf;
    std::size_t geschrieben = kopf.size();
    Zufall z;
    for (std::size_t i = 0; groesse == 0 ? i < 50000 : geschrieben < groesse; ++i) {
        std::string zeile = layout == 0 ? giroZeile(z, i) : allgemeinZeile(z, i);
        if (groesse != 0 && geschrieben + zeile.size() > groesse) break;
        aus << zeile;
        geschrieben += zeile.size();
    }
    return p;
}

struct Lauf {
    double wand = -1;  // seconds from start to exit
    double cpu = -1;   // user plus system seconds of the child
    double spitzeMiB = 0;
};

// Starts a program and waits for it; its output goes nowhere.
Lauf laufen(std::vector<std::string> argumente) {
    std::vector<char*> argv;
    for (auto& a : argumente) argv.push_back(a.data());
    argv.push_back(nullptr);
    // A child takes over this process's peak resident memory up to its start; set it to what is in use now.
    std::ofstream("/proc/self/clear_refs") << "5";
    posix_spawn_file_actions_t aktionen;
    posix_spawn_file_actions_init(&aktionen);
    posix_spawn_file_actions_addopen(&aktionen, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int fehler = posix_spawnp(&pid, argv[0], &aktionen, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&aktionen);
    if (fehler != 0) return {};
    int status = 0;
    rusage r{};
    if (wait4(pid, &status, 0, &r) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    Lauf l;
    l.wand = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    l.cpu = static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
            static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
    l.spitzeMiB = static_cast<double>(r.ru_maxrss) / 1024.0;
    return l;
}

const char* const pythonLesen =
    "import csv, sys\n"
    "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
    "    for zeile in csv.reader(f, delimiter=sys.argv[2]):\n"
    "        pass\n";

void Vergleich(benchmark::State& state) {
    const int layout = static_cast<int>(state.range(0));
    const std::size_t groesse = state.range(1) != 0 ? megabytes48 : 0;
    const fs::path datei = exportDatei(layout, groesse);
    const double dateiMiB = static_cast<double>(fs::file_size(datei)) / (1024.0 * 1024.0);
    const std::string selbst = fs::read_symlink("/proc/self/exe").string();
    struct Summe {
        double wand = 0, cpu = 0, spitzeMiB = 0;
    } wir, python, wc;
    int n = 0;
    for (auto _ : state) {
        const Lauf a = laufen({selbst, "--kind", datei.string()});
        const Lauf b = laufen({"python3", "-c", pythonLesen, datei.string(), ";"});
        const Lauf c = laufen({"wc", "-l", datei.string()});
        if (a.wand < 0 || b.wand < 0 || c.wand < 0) {
            state.SkipWithError("Kindprozess fehlgeschlagen");
            break;
        }
        state.SetIterationTime(a.wand);
        for (auto [summe, l] : {std::pair{&wir, a}, std::pair{&python, b}, std::pair{&wc, c}}) {
            summe->wand += l.wand;
            summe->cpu += l.cpu;
            summe->spitzeMiB = std::max(summe->spitzeMiB, l.spitzeMiB);
        }
        ++n;
    }
    if (n == 0) return;
    auto ms = [n](double s) { return 1000 * s / n; };
    state.counters["cpuMs"] = ms(wir.cpu);
    state.counters["pythonMs"] = ms(python.wand);
    state.counters["pythonCpuMs"] = ms(python.cpu);
    state.counters["wcMs"] = ms(wc.wand);
    // How many times faster than Python's csv module, in wall and in CPU time.
    state.counters["xPython"] = python.wand / wir.wand;
    state.counters["xPythonCpu"] = python.cpu / wir.cpu;
    state.counters["spitzeMiB"] = wir.spitzeMiB;
    state.counters["pythonMiB"] = python.spitzeMiB;
    state.counters["dateiMiB"] = dateiMiB;
    state.counters["spitzeJeDatei"] = wir.spitzeMiB / dateiMiB;
    state.SetLabel(std::string(layout == 0 ? "Giro" : "allgemein") + (groesse ? ", 48 MB" : ", 50.000 Zeilen"));
}
BENCHMARK(Vergleich)
    ->ArgNames({"layout", "gross"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The child: the import as the program does it, with the program's heap. With
// BROVANE_VERGLEICH_TEILE set, it tells how long reading, planning and letting go took.
int kind(const char* datei) {
    Speicher::haldeEinrichten();
    using Uhr = std::chrono::steady_clock;
    const auto t0 = Uhr::now();
    auto e = std::make_unique<Export>(Export::ausDatei(datei));
    const auto t1 = Uhr::now();
    auto plan = std::make_unique<ImportPlan>(Import::planen(*e, nullptr));
    const auto t2 = Uhr::now();
    const auto eingefuegt = plan->eingefuegt;
    plan.reset();
    e.reset();
    const auto t3 = Uhr::now();
    if (std::getenv("BROVANE_VERGLEICH_TEILE")) {
        rusage r{};
        getrusage(RUSAGE_SELF, &r);
        auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
        std::fprintf(stderr, "%lld Buchungen: lesen %.0f ms, planen %.0f ms, freigeben %.0f ms, Spitze %.1f MiB\n",
                     static_cast<long long>(eingefuegt), ms(t1 - t0), ms(t2 - t1), ms(t3 - t2),
                     static_cast<double>(r.ru_maxrss) / 1024.0);
    }
    return eingefuegt > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--kind") == 0) return kind(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    for (int layout : {0, 1})
        for (std::size_t g : {std::size_t{0}, megabytes48}) fs::remove(dateiPfad(layout, g), ec);
    return 0;
}
