#pragma once
// Operations over the timeline's entries: the starter entries, the one-time takeover of
// the Own plan from the settings, the proposed bonus amount for a check-off, the projection
// year by year and the depot's free and locked shares per year.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"
#include "core/haushalt/UrlaubDaten.h"
#include "core/vermoegen/ZeitstrahlAktien.h"
#include "core/vermoegen/ZeitstrahlDepotStand.h"
#include "core/vermoegen/ZeitstrahlEinstellungen.h"
#include "core/vermoegen/ZeitstrahlEintrag.h"
#include "core/vermoegen/ZeitstrahlJahr.h"
#include "core/vermoegen/ZeitstrahlKredit.h"
#include "core/vermoegen/ZeitstrahlVertrag.h"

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

// At most this many years are projected, whatever horizon a hand-edited file names.
inline constexpr std::int64_t maxJahre = 100;
// Amounts beyond ±10^12 (damaged or hand-edited files) are left out, so that no sum overflows.
bool imRahmen(const Dezimal& betrag);

// One year per year from the settings' first year up to the horizon (at least the first
// year, at most maxJahre years). Never throws.
std::vector<ZeitstrahlJahr> berechnen(Tag heute, const Dezimal& tagesgeld, const std::vector<ZeitstrahlEintrag>& eintraege,
                                      const ZeitstrahlEinstellungen& einstellungen,
                                      const std::vector<ZeitstrahlKredit>& kredite,
                                      const std::vector<ZeitstrahlVertrag>& vertraege,
                                      const std::vector<UrlaubEintrag>& urlaube,
                                      const std::optional<ZeitstrahlDepotStand>& depot);

// Free and locked shares of the depot table per year from erstesJahr to letztesJahr (at
// most maxJahre years); empty without a table or without a grant holding shares.
std::map<std::int64_t, ZeitstrahlAktien> aktienProJahr(const std::optional<Tabelle>& tabelle, std::int64_t erstesJahr,
                                                        std::int64_t letztesJahr, const std::optional<Dezimal>& kurs);

// A share count or price rounded to 5 places with "," as decimal mark: "1,5", "231,4".
std::string stueckText(const Dezimal& wert);

}  // namespace Zeitstrahl
