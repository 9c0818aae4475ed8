#pragma once
// The evaluated view of a life-insurance or pension-contract account: its insurance years,
// totals, guarantees and forecast.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tag.h"
#include "core/vermoegen/Rentenbilanz.h"

// One insurance year; `prognose` marks a year computed ahead.
struct LVJahr {
    std::int64_t jahr = 0;
    Dezimal einzahlung;
    Dezimal einzahlungGesamt;
    std::optional<Dezimal> wert;
    std::optional<Dezimal> gewinn;
    std::optional<double> gewinnProzent;
    std::optional<double> rendite;
    std::int64_t jahreSeitLetztemStand = 1;
    std::optional<Dezimal> garantie;
    std::optional<Dezimal> garantieRente;
    std::optional<Dezimal> abstandGarantie;
    std::optional<double> garantieWachstum;
    std::optional<double> renteWachstum;
    std::int64_t jahreSeitLetzterGarantie = 1;
    std::int64_t jahreSeitLetzterRente = 1;
    std::optional<Dezimal> monatsbeitrag;
    bool prognose = false;
    std::optional<Dezimal> zulagen;
    // A depot's value may be dated before its key day: that day, and what was paid in up to it,
    // which the gain is measured against.
    std::optional<Tag> wertTag;
    std::optional<Dezimal> eingezahltZumWert;
    // Years between a depot's two dated values (days ÷ 365.25) when more than one: the rate is
    // annualised over them instead of over `jahreSeitLetztemStand`.
    std::optional<double> jahreZwischenWerten;

    std::int64_t id() const { return jahr; }
    bool operator==(const LVJahr&) const = default;
};

struct LVGesamt {
    Dezimal einzahlungen;
    Dezimal wert;  // the payout, or the last value
    Tag stand;
    Tag beginn;
    std::optional<double> zinsfuss;

    Dezimal gewinn() const { return wert - einzahlungen; }
    std::optional<double> rendite() const;
    double jahre() const;
    std::optional<double> renditeProJahr() const;

    bool operator==(const LVGesamt&) const = default;
};

struct RiesterGarantie {
    Tag stand;
    Dezimal eigenbeitraege;
    Dezimal garantie;
    Tag beginn;
    std::optional<double> zinsfuss;

    Dezimal gewinn() const { return garantie - eigenbeitraege; }
    std::optional<double> rendite() const;
    double jahre() const;

    bool operator==(const RiesterGarantie&) const = default;
};

// A guarantee stated in a row: the row's day, the lump sum and the monthly pension.
struct LVGarantie {
    Tag datum;
    std::optional<Dezimal> kapital;
    std::optional<Dezimal> rente;

    bool operator==(const LVGarantie&) const = default;
};

struct LVSicht {
    std::string dateiname;
    std::string name;
    bool geschlossen = false;
    std::vector<LVJahr> jahre;  // insurance years, then the forecast years
    std::optional<Rentenbilanz> bilanz;
    double garantiezins = 0;
    bool riester = false;
    std::int64_t stichtagMonat = 12;
    std::int64_t stichtagTag = 31;
    std::optional<LVGarantie> garantie;
    std::optional<LVGesamt> gesamt;
    std::optional<double> dynamik;
    std::optional<Dezimal> monatsbeitrag;
    std::optional<Tag> vertragsende;
    std::optional<Dezimal> zulagenGesamt;
    std::optional<RiesterGarantie> riesterGarantie;

    const std::string& id() const { return dateiname; }
    // The last year with a value.
    std::optional<LVJahr> letzterStand() const;
    std::optional<Dezimal> letzterWert() const;
    std::optional<Dezimal> letzterGewinn() const;
    Dezimal eingezahltBisher() const;
    bool istDepot() const;

    bool operator==(const LVSicht&) const = default;
};

enum class LVFarbe { rot, gelb, gruen };

std::string_view rohwert(LVFarbe farbe);
std::optional<LVFarbe> lvFarbeAusRohwert(std::string_view text);
