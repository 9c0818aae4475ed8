#pragma once
// A pension or insurance payout as the timeline sees it.
#include <optional>
#include <string>

#include "core/basis/Dezimal.h"
#include "core/basis/Tag.h"
#include "core/konten/Kontoart.h"
#include "core/vermoegen/Vermoegen.h"

struct ZeitstrahlVertrag {
    std::string name;
    Tag beginn;  // day of the lump sum, or of the first monthly pension
    std::optional<Dezimal> einmalig;
    std::optional<Dezimal> monatsrente;
    Auszahlungsart art = Auszahlungsart::rente;
    Steuerart steuer = Steuerart::unbekannt;  // only steuerpflichtig is taxed

    bool operator==(const ZeitstrahlVertrag&) const = default;
};
