#pragma once
// The statutory pension account evaluated: contributions with their first and last day, the
// pension statements in order of their day, and the start of the regular old-age pension.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tag.h"

struct Konto;

struct GesetzlicheRente {
    // One pension statement, read from a "Nachtrag" row.
    struct Information {
        Tag datum;
        Dezimal erreicht;                    // monthly pension reached so far
        std::optional<Dezimal> hochrechnung;  // projected with further contributions
        bool operator==(const Information&) const = default;
    };

    Dezimal beitraege;
    std::int64_t anzahl = 0;
    std::optional<Tag> beginn;
    std::optional<Tag> ende;
    std::vector<Information> informationen;  // by day ascending
    std::optional<std::string> rentenbeginn;  // "01.05.2041"

    // Nothing when the account has neither a dated contribution nor a statement.
    static std::optional<GesetzlicheRente> auswerten(const Konto& konto);
    // The statement a "Nachtrag" description holds, dated on the given day; nothing without one.
    static std::optional<Information> informationLesen(std::string_view beschreibung, const Tag& datum);

    // The statement with the latest day.
    std::optional<Information> letzteInformation() const;
    // Contributions per euro of monthly pension reached; nothing without a statement above 0.
    std::optional<double> beitragJeEuroRente() const;

    bool operator==(const GesetzlicheRente&) const = default;
};
