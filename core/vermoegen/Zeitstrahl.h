#pragma once
// Operations over the timeline's entries: the starter entries, the one-time takeover of
// the Own plan from the settings and the proposed bonus amount for a check-off.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"
#include "core/vermoegen/ZeitstrahlEinstellungen.h"
#include "core/vermoegen/ZeitstrahlEintrag.h"

namespace Zeitstrahl {

// The nine built-in entries a new timeline begins with, each with a fresh id.
std::vector<ZeitstrahlEintrag> startEintraege();

// The entries with the Own plan's starting stock and monthly saving taken over as entries,
// or nothing when there is nothing to take over.
std::optional<std::vector<ZeitstrahlEintrag>> ownUebernehmen(const std::vector<ZeitstrahlEintrag>& eintraege,
                                                             const ZeitstrahlEinstellungen& einstellungen, Tag heute);

// What the month's income of the main kind exceeds its expected amount by; `einnahmenBetrag`
// maps each income kind to its expected monthly amount.
std::optional<Dezimal> einnahmenVorschlag(const std::optional<Tabelle>& einnahmen,
                                          const std::map<std::string, double>& einnahmenBetrag, std::int64_t jahr,
                                          std::int64_t monat);

}  // namespace Zeitstrahl
