#pragma once
// Sums and products of amounts from files that never throw: amounts so large that
// the decimal type overflows come only from damaged files, and a damaged row must
// not stop a whole evaluation.
#include <optional>
#include <stdexcept>
#include <string>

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

// "1234.50": two places, halves to even, a "-" only before a value that is not zero
// after rounding. Rounded on the digits, so that no size of number overflows.
inline std::string zweiStellenHalbGerade(const Dezimal& wert) {
    const std::string ziffern = wert.betragswert().text();
    const auto punkt = ziffern.find('.');
    std::string ganz = ziffern.substr(0, punkt);
    std::string bruch = punkt == std::string::npos ? "" : ziffern.substr(punkt + 1);
    bool aufrunden = false;
    if (bruch.size() > 2) {
        const char erste = bruch[2];
        const bool mehr = bruch.find_first_not_of('0', 3) != std::string::npos;
        aufrunden = erste > '5' || (erste == '5' && (mehr || (bruch[1] - '0') % 2 == 1));
        bruch.resize(2);
    }
    bruch.resize(2, '0');
    std::string alle = ganz + bruch;
    if (aufrunden) {
        std::size_t i = alle.size();
        bool uebertrag = true;
        while (uebertrag && i > 0) {
            --i;
            if (alle[i] == '9') {
                alle[i] = '0';
            } else {
                ++alle[i];
                uebertrag = false;
            }
        }
        if (uebertrag) alle.insert(alle.begin(), '1');
    }
    const bool null = alle.find_first_not_of('0') == std::string::npos;
    std::string r = wert.istNegativ() && !null ? "-" : "";
    r += alle.substr(0, alle.size() - 2);
    r += '.';
    r += alle.substr(alle.size() - 2);
    return r;
}

}  // namespace Rechnen
