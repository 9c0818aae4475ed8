#pragma once
// Rounds of the durability tests: few by default, more by hand with BROVANE_RUNDEN.
#include <cstdlib>
#include <string>

namespace haltbarkeit {

inline long runden(long standard) {
    if (const char* wert = std::getenv("BROVANE_RUNDEN")) {
        const long n = std::strtol(wert, nullptr, 10);
        if (n > 0) return n;
    }
    return standard;
}

}  // namespace haltbarkeit
