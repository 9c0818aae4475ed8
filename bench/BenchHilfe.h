// Shared pieces of the benchmark programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace benchhilfe {

// Deterministic pseudo-random numbers (xorshift), so every run works on the same data.
struct Zufall {
    std::uint64_t s = 0x9E3779B97F4A7C15ULL;
    std::uint64_t operator()() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    // A number from 0 to n - 1.
    template <class Zahl>
    Zahl bis(Zahl n) {
        return static_cast<Zahl>((*this)() % static_cast<std::uint64_t>(n));
    }
};

// A UUID-shaped task id that differs for every i.
inline std::string aufgabenId(std::size_t i) {
    char id[64];
    std::snprintf(id, sizeof id, "%08zX-1C2D-4E3F-8A4B-%012zX", (i * 7919) & 0xFFFFFFFFu, i & 0xFFFFFFFFFFFFu);
    return id;
}

}  // namespace benchhilfe

// The main of a benchmark program measured with the heap as the program sets it up (huge
// pages, freed memory kept); the file includes "plattform/Speicher.h" so that it links it.
#define BROVANE_BENCHMARK_MAIN_MIT_PROGRAMMHALDE()                              \
    int main(int argc, char** argv) {                                           \
        Speicher::haldeEinrichten();                                            \
        benchmark::Initialize(&argc, argv);                                     \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;       \
        benchmark::RunSpecifiedBenchmarks();                                    \
        benchmark::Shutdown();                                                  \
        return 0;                                                               \
    }
