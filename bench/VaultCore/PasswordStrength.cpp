// The strength rating runs on every keystroke of a password field, so it must
// stay linear in the length: rate generated passwords and long passphrases
// (far longer than anyone types; beyond some kilobytes the allocator, not the
// rating, sets the pace).
#include <benchmark/benchmark.h>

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

}  // namespace
BENCHMARK_MAIN();
