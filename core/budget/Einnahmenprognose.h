#pragma once
// Forecast of the latest year's income from the table "Einnahmen": the months so
// far plus the open months of the previous year, scaled by how the months so far
// compare with the same months of the previous year.
#include <cstdint>
#include <map>
#include <optional>

#include "core/basis/Dezimal.h"
#include "core/basis/Tabelle.h"

struct Einnahmenprognose {
    std::int64_t jahr = 0;
    std::int64_t letzterMonat = 0;  // 1 … 11
    Dezimal bisher;
    double faktor = 0;
    Dezimal erwartungOffen;

    Dezimal erwartet() const;

    using MonatsSummen = std::map<std::int64_t, Dezimal>;  // month 1 … 12 → sum

    static std::optional<Einnahmenprognose> berechnen(const Tabelle& einnahmen);
    static std::map<std::int64_t, MonatsSummen> monatsSummen(const Tabelle& einnahmen);
    // Sum over the months von … bis; missing months count 0, an empty range gives 0.
    static Dezimal summe(const MonatsSummen& monate, std::int64_t von, std::int64_t bis);

    bool operator==(const Einnahmenprognose&) const = default;
};
