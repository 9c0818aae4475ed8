#pragma once
// The terms of a loan and its monthly and yearly annuity schedule.
#include <cstdint>
#include <optional>
#include <string>

#include "core/basis/Dezimal.h"
#include "core/basis/Tag.h"

struct KreditVertrag {
    std::string nummer;  // empty for terms derived from the account's rows
    std::string bezeichnung;
    std::optional<Dezimal> summe;
    double sollzins = 0;                 // yearly, 0.0355 is 3.55 %
    std::optional<double> tilgung;       // initial yearly repayment rate
    Dezimal rate;                        // monthly instalment
    std::optional<Tag> tilgungsbeginn;
    std::optional<Tag> zinsbindungBis;
    bool ausVertrag = false;             // terms of the signed contract, not derived

    bool operator==(const KreditVertrag&) const = default;
};

struct KreditMonat {
    std::int64_t jahr = 0;
    std::int64_t monat = 1;
    Dezimal zinsen;
    Dezimal tilgung;
    Dezimal restschuld;

    std::int64_t id() const { return jahr * 100 + monat; }
    bool operator==(const KreditMonat&) const = default;
};

struct KreditJahr {
    std::int64_t jahr = 0;
    Dezimal zinsen;
    Dezimal tilgung;
    Dezimal restschuld;  // after the year's last scheduled month

    std::int64_t id() const { return jahr; }
    bool operator==(const KreditJahr&) const = default;
};
