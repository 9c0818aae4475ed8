#pragma once
// Sums and products of amounts from files that never throw: amounts so large that
// the decimal type overflows come only from damaged files, and a damaged row must
// not stop a whole evaluation.
#include <optional>
#include <stdexcept>

#include "core/basis/Dezimal.h"

namespace Rechnen {

// a + b; a when the sum does not fit.
inline Dezimal plus(const Dezimal& a, const Dezimal& b) {
    try {
        return a + b;
    } catch (const std::exception&) {
        return a;
    }
}

// a × b; nothing when the product does not fit.
inline std::optional<Dezimal> mal(const Dezimal& a, const Dezimal& b) {
    try {
        return a * b;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// a ÷ b; nothing for b = 0 or when the quotient does not fit.
inline std::optional<Dezimal> durch(const Dezimal& a, const Dezimal& b) {
    if (b.istNull()) return std::nullopt;
    try {
        return a / b;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace Rechnen
