// Key derivation at the costs the vault meets in practice: AES-KDF at one
// million rounds, Argon2id at 64 MiB, 2 passes, 2 lanes.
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

}  // namespace

BENCHMARK_MAIN();
