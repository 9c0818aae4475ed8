// The strength rating runs on every keystroke of a password field and over every
// entry of an opened vault, so it must stay linear in the length and small in
// memory: rate generated passwords, long passphrases, and passwords of 10 and
// 200 MB (one letter repeated, the hardest case since its verdict stays open to
// the end; and random text, where the weak-password check stops early).
// Counter ZusatzMiB: peak resident memory above the start of the rating.
// Measured -O3 on a shared machine, one letter repeated / random text:
//   before (a copy per character): 10 MB 13.5 s and +659 MiB; random 10 MB 25.6 s CPU
//   and +440 MiB, its weak check the same; 200 MB not run (about 13 GB by scale).
//   after: 10 MB 0.3 to 0.6 s and +2 MiB; 200 MB 6 to 12 s and +0 MiB; the weak check of
//   random text stops within the first characters (10 ms for 200 MB, the ASCII scan).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "VaultCore/PasswordGenerator.h"
#include "VaultCore/PasswordStrength.h"

namespace {

void generatedPassword(benchmark::State& state) {
    const std::string password = PasswordGenerator{.length = static_cast<int>(state.range(0))}.generate();
    for (auto _ : state) benchmark::DoNotOptimize(PasswordStrength::bits(password));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(generatedPassword)->RangeMultiplier(2)->Range(8, 64)->Complexity();

void passphrase(benchmark::State& state) {
    std::string text;
    while (text.size() < static_cast<std::size_t>(state.range(0))) text += "Sch\u00f6ne-Gr\u00fc\u00dfe-aus-M\u00fcnchen-1987!";
    for (auto _ : state) benchmark::DoNotOptimize(PasswordStrength::bits(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(passphrase)->RangeMultiplier(2)->Range(64, 1024)->Complexity();

void generate(benchmark::State& state) {
    const PasswordGenerator g;
    for (auto _ : state) benchmark::DoNotOptimize(g.generate());
}
BENCHMARK(generate);

// A line of /proc/self/status in KiB.
long statusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key)));
    return 0;
}

// Starts a new peak of resident memory; false where the kernel does not allow it.
bool resetPeak() {
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f) return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

template <class Rating>
void huge(benchmark::State& state, char letter, bool random, Rating rate) {
    std::string text(static_cast<std::size_t>(state.range(0)) << 20, letter);
    if (random) {
        std::uint64_t s = 0x9E3779B97F4A7C15ULL;
        for (char& c : text) {
            s ^= s << 13, s ^= s >> 7, s ^= s << 17;
            c = static_cast<char>(33 + s % 94);
        }
    }
    double extra = 0;
    for (auto _ : state) {
        const bool peak = resetPeak();
        const long before = statusKiB("VmRSS:");
        benchmark::DoNotOptimize(rate(text));
        if (peak) extra = static_cast<double>(statusKiB("VmHWM:") - before) / 1024.0;
    }
    state.counters["ZusatzMiB"] = extra;
}

void repeatedLetterBits(benchmark::State& state) {
    huge(state, 'a', false, [](const std::string& t) { return PasswordStrength::bits(t); });
}
BENCHMARK(repeatedLetterBits)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);

void repeatedLetterWeak(benchmark::State& state) {
    huge(state, 'a', false, [](const std::string& t) { return PasswordStrength::isWeak(t); });
}
BENCHMARK(repeatedLetterWeak)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);

void randomBits(benchmark::State& state) {
    huge(state, 'a', true, [](const std::string& t) { return PasswordStrength::bits(t); });
}
BENCHMARK(randomBits)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

void randomWeak(benchmark::State& state) {
    huge(state, 'a', true, [](const std::string& t) { return PasswordStrength::isWeak(t); });
}
BENCHMARK(randomWeak)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
BENCHMARK_MAIN();
