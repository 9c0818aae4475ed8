#pragma once
// One tranche of the share plan's portfolio export: an allocation of a plan on a day.
#include <cstdint>
#include <optional>
#include <string>

#include "core/basis/Dezimal.h"
#include "core/basis/Tag.h"

struct DepotPosition {
    Tag allokation;
    std::string plan;
    std::string typ;
    std::string instrument;
    std::string beschreibung;
    std::string beitragsart;
    std::optional<Dezimal> einstandspreis;
    std::optional<Dezimal> marktpreis;
    std::optional<Tag> verfuegbarAb;
    std::optional<Tag> ablauf;  // none from the year 2100 on
    Dezimal zugewiesen;
    Dezimal ausstehend;
    Dezimal verfuegbar;

    // Restricted (locked) units: the type contains "RSU" in any case.
    bool istRSU() const;
    // The shares that count: outstanding ones of RSU tranches, available ones otherwise.
    Dezimal stueck() const;
    // The einstandspreis, else the marktpreis, else 0.
    Dezimal preis() const;
    // Value of the available shares in cents; 0 for RSU tranches.
    Dezimal wert() const;
    // Identity of the tranche for its n-th occurrence; prices, type, expiry and the current
    // numbers are left out, so that a tranche keeps its identity while they change.
    std::string schluessel(std::int64_t n) const;

    bool operator==(const DepotPosition&) const = default;
};
