// Key derivation at the costs the vault meets in practice: AES-KDF at one
// million rounds, Argon2id at 64 MiB, 2 passes, 2 lanes; and at the bound of
// the work a file may ask.
#include <benchmark/benchmark.h>

#include "VaultCore/Argon2.h"
#include "VaultCore/KDF.h"

namespace {

void aesKdf(benchmark::State& state) {
    const Bytes key(32, 0x11);
    const Bytes seed(32, 0x22);
    for (auto _ : state) benchmark::DoNotOptimize(KDF::aesTransform(key, seed, 1'000'000));
}
BENCHMARK(aesKdf)->Unit(benchmark::kMillisecond)->UseRealTime();

void argon2id(benchmark::State& state) {
    Argon2Params p;
    p.variant = Argon2Params::Variant::id;
    p.salt = Bytes(32, 0x33);
    p.memoryKiB = 65536;
    p.iterations = 2;
    p.parallelism = 2;
    const Bytes password(32, 0x44);
    for (auto _ : state) benchmark::DoNotOptimize(Argon2::hash(password, p, 32));
}
BENCHMARK(argon2id)->Unit(benchmark::kMillisecond)->UseRealTime();

// The most a file's header may ask before its key can be checked, at the
// bound of the work: target about 10 s at most each.
void argon2AnDerGrenze(benchmark::State& state) {
    Argon2Params p;
    p.variant = Argon2Params::Variant::d;
    p.salt = Bytes(32, 0x33);
    p.memoryKiB = static_cast<std::uint32_t>(state.range(0));
    p.iterations = static_cast<std::uint32_t>(state.range(1));
    p.parallelism = static_cast<std::uint32_t>(state.range(2));
    const Bytes password(32, 0x44);
    for (auto _ : state) benchmark::DoNotOptimize(Argon2::hash(password, p, 32));
}
BENCHMARK(argon2AnDerGrenze)
    ->Args({1 << 20, 1, 1})
    ->Args({1 << 20, 4, 4})
    ->Args({1 << 16, 16, 1})
    ->Args({1 << 16, 64, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void aesKdfAnDerGrenze(benchmark::State& state) {
    const Bytes key(32, 0x11);
    const Bytes seed(32, 0x22);
    for (auto _ : state) benchmark::DoNotOptimize(KDF::aesTransform(key, seed, KDF::aesRoundsCap));
}
BENCHMARK(aesKdfAnDerGrenze)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
