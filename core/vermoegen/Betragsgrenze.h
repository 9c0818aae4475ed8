#pragma once
// Amounts beyond ±10^12 € come only from damaged or hand-edited files; the sums of the
// timeline, the register and the year plan leave them out, so that no sum can overflow.
#include <cstdint>

#include "core/basis/Dezimal.h"

namespace Betragsgrenze {

inline const Dezimal& grenze() {
    static const Dezimal wert(std::int64_t{1'000'000'000'000});
    return wert;
}

inline bool imRahmen(const Dezimal& betrag) { return betrag.betragswert() <= grenze(); }

}  // namespace Betragsgrenze
