// Key derivation at the costs the vault meets in practice: AES-KDF at one
// million rounds, Argon2id at 64 MiB, 2 passes, 2 lanes, computed here and by
// libargon2 side by side (target: ours no slower than the library); and the
// long derivations files may ask, which run until they are cancelled.
#include <benchmark/benchmark.h>

#include <argon2.h>

#include <thread>

#include "VaultCore/Argon2.h"
#include "VaultCore/KDF.h"
#include "VaultCore/KDFProgress.h"

namespace {

Argon2Params parameter(Argon2Params::Variant v, std::uint32_t kib, std::uint32_t t, std::uint32_t p) {
    Argon2Params a;
    a.variant = v;
    a.salt = Bytes(32, 0x33);
    a.memoryKiB = kib;
    a.iterations = t;
    a.parallelism = p;
    return a;
}

void aesKdf(benchmark::State& state) {
    const Bytes key(32, 0x11);
    const Bytes seed(32, 0x22);
    for (auto _ : state) benchmark::DoNotOptimize(KDF::aesTransform(key, seed, 1'000'000));
}
BENCHMARK(aesKdf)->Unit(benchmark::kMillisecond)->UseRealTime();

void argon2id(benchmark::State& state) {
    const Argon2Params p = parameter(Argon2Params::Variant::id, 65536, 2, 2);
    const Bytes password(32, 0x44);
    for (auto _ : state) benchmark::DoNotOptimize(Argon2::hash(password, p, 32));
}
BENCHMARK(argon2id)->Unit(benchmark::kMillisecond)->UseRealTime();

void argon2idLibargon2(benchmark::State& state) {
    Argon2Params p = parameter(Argon2Params::Variant::id, 65536, 2, 2);
    Bytes password(32, 0x44);
    Bytes out(32);
    for (auto _ : state) {
        argon2_context ctx{};
        ctx.out = out.data();
        ctx.outlen = 32;
        ctx.pwd = password.data();
        ctx.pwdlen = 32;
        ctx.salt = p.salt.data();
        ctx.saltlen = 32;
        ctx.t_cost = p.iterations;
        ctx.m_cost = p.memoryKiB;
        ctx.lanes = p.parallelism;
        ctx.threads = p.parallelism;
        ctx.version = 0x13;
        argon2_ctx(&ctx, Argon2_id);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(argon2idLibargon2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The long derivations of the trials (1 GiB and 14 passes; 64 MiB and 10,001
// passes; AES-KDF at 10^9 rounds), each cancelled after a second: the time
// from the cancel to the end of the derivation is the counter "AbbruchMs"
// (target: well under a second).
void langeAbleitungAbgebrochen(benchmark::State& state) {
    const Bytes password(32, 0x44);
    double abbruchMs = 0;
    for (auto _ : state) {
        KDFProgress fortschritt;
        std::chrono::steady_clock::time_point abgebrochen;
        std::thread wecker([&] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            abgebrochen = std::chrono::steady_clock::now();
            fortschritt.cancel();
        });
        try {
            const KDFProgress::Scope scope(&fortschritt);
            if (state.range(0) == 0)
                Argon2::hash(password, parameter(Argon2Params::Variant::d, 1 << 20, 14, 2), 32);
            else if (state.range(0) == 1)
                Argon2::hash(password, parameter(Argon2Params::Variant::d, 1 << 16, 10'001, 1), 32);
            else
                KDF::aesTransform(password, Bytes(32, 0x22), 1'000'000'000);
        } catch (const KDFProgress::Cancelled&) {
        }
        const auto ende = std::chrono::steady_clock::now();
        wecker.join();
        abbruchMs = std::chrono::duration<double, std::milli>(ende - abgebrochen).count();
    }
    state.counters["AbbruchMs"] = abbruchMs;
}
BENCHMARK(langeAbleitungAbgebrochen)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
