#pragma once
// Which accounts are life-insurance or pension contracts. The test belongs to the contract
// evaluation (core/vermoegen/LVAuswertung.h); it lives here because the hand-entered rows of
// the accounts need it too.
#include "core/konten/Konto.h"

namespace LVAuswertung {

// The header has the column "Garantierte Auszahlung", or a row is a "Wertanpassung".
bool istLVKonto(const Konto& konto);

}  // namespace LVAuswertung
