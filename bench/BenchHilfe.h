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
