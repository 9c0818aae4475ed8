// Shared pieces of the benchmark programs.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace benchhilfe {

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
