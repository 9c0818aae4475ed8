#pragma once
// The balance of a closed pension or life-insurance contract: what went in, what came out, from
// when to when, and the yearly internal rate of return of the money.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tag.h"

struct Konto;

struct Rentenbilanz {
    // One payment: money into the contract is negative, money coming back positive (euro).
    struct Fluss {
        Tag datum;
        double betrag = 0;
        bool operator==(const Fluss&) const = default;
    };

    Dezimal einzahlungen;    // dated "Beitrag" and "Erstattung" amounts as booked
    Dezimal auszahlung;      // negated sum of the dated "Auszahlung" amounts
    Tag beginn;              // earliest dated "Beitrag" or "Erstattung"
    Tag ende;                // latest dated "Auszahlung"
    std::int64_t beitraege = 0;  // dated "Beitrag" bookings
    std::optional<double> zinsfuss;  // 0.035 is 3.5 % a year

    // Nothing for an open contract (no payout) or one whose contributions sum to 0 or less.
    static std::optional<Rentenbilanz> auswerten(const Konto& konto);
    // Internal rate of return per year by bisection in [-0.9, 1.0]; nothing without a sign change
    // there, and nothing when any value on the way is not finite.
    static std::optional<double> zinsfussBerechnen(const std::vector<Fluss>& fluesse, const Tag& start);

    // (auszahlung − einzahlungen) ÷ einzahlungen; nothing unless einzahlungen > 0.
    std::optional<double> rendite() const;
    // Days from beginn to ende ÷ 365.25.
    double jahre() const;
    // rendite ÷ jahre, not compounded; nothing unless einzahlungen > 0 and jahre > 0.
    std::optional<double> renditeProJahr() const;

    bool operator==(const Rentenbilanz&) const = default;
};
