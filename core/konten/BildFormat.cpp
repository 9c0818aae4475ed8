/*
 * Turns document kinds into raw texts and back through one shared table.
 */
#include "core/konten/BildFormat.h"

namespace {

// Indexed by the enum's numeric value: entries must follow the declaration order of BildFormat, or
// kinds get each other's text.
constexpr std::string_view texte[] = {
    "SAP Betriebsrente (Wahlentscheidung im Versorgungssystem)",
    "DRV Renteninformation",
    "Lebensversicherung, Standmitteilung",
    "Riester, Standmitteilung",
};

}  // namespace

std::string_view rohwert(BildFormat format) { return texte[static_cast<int>(format)]; }

bool wirdGelesen(BildFormat format) { return format == BildFormat::sapBetriebsrente; }

std::optional<BildFormat> bildFormatAusRohwert(std::string_view text) {
    for (BildFormat f : alleBildFormate)
        if (rohwert(f) == text) return f;
    return std::nullopt;
}
