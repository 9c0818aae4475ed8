/*
 * Recognises contract accounts by the header first, so a table with the guarantee column counts
 * even without rows, and otherwise by the kinds of its bookings.
 */
#include "core/konten/LVKonto.h"

#include <algorithm>

namespace LVAuswertung {

bool istLVKonto(const Konto& konto) {
    const auto& kopf = konto.tabelle->kopf;
    if (std::find(kopf.begin(), kopf.end(), "Garantierte Auszahlung") != kopf.end()) return true;
    return std::any_of(konto.buchungen.begin(), konto.buchungen.end(),
                       [](const Buchung& b) { return b.art() == "Wertanpassung"; });
}

}  // namespace LVAuswertung
