#pragma once
// The full import of the company-pension account from the words read in a screenshot.
#include <optional>
#include <string_view>
#include <vector>

#include "core/basis/Tabelle.h"
#include "core/konten/KontenOrdner.h"
#include "core/konten/OCRWort.h"
#include "core/vermoegen/VollPlan.h"

namespace SapBetriebsrente {

// Plans against the pension file of the accounts folder (an unreadable file counts as none).
// Throws SapFehler when the reading is refused.
VollPlan vollPlanFuerKonto(const std::vector<OCRLesung>& durchgaenge, std::string_view quelle,
                           const KontenOrdner& ordner);
// The same against a given old table and target file; reads no file.
VollPlan vollPlan(const std::vector<OCRLesung>& durchgaenge, std::string_view quelle, const std::optional<Tabelle>& alt,
                  std::string_view dateiname);

}  // namespace SapBetriebsrente
