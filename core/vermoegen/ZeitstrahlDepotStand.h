#pragma once
// The share plan's depot as the timeline starts from it: free shares of the own-purchase
// plan and of the other plans, locked shares, and the price they are valued at.
#include <optional>

#include "core/basis/Dezimal.h"
#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"

struct ZeitstrahlDepotStand {
    Dezimal ownStueck;
    Dezimal moveStueck;
    Dezimal gesperrtStueck;
    Dezimal kurs;
    bool kursLive = false;         // kurs is the live price, not the table's last recorded one
    std::optional<Tag> stand;      // day of the table's last value adjustment

    // Reads the depot account table; nothing without a depot table or without a price above 0.
    static std::optional<ZeitstrahlDepotStand> ermitteln(const std::optional<Tabelle>& tabelle,
                                                         const std::optional<Dezimal>& liveKurs);

    // Each rounded to cents by itself.
    Dezimal ownWert() const { return (ownStueck * kurs).gerundet(2); }
    Dezimal moveWert() const { return (moveStueck * kurs).gerundet(2); }
    Dezimal gesperrtWert() const { return (gesperrtStueck * kurs).gerundet(2); }

    bool operator==(const ZeitstrahlDepotStand&) const = default;
};
