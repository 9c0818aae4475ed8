#pragma once
// A small calculator for long-range plans: the money available year by year with savings
// goals and locked amounts, the change between two values, monthly compounding, present
// values and the amount left after tax. Rates are fractions per year (0.05 is 5 %).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tag.h"

struct Ziel {
    std::string id;
    std::string name;
    Dezimal betrag;  // its price

    bool operator==(const Ziel&) const = default;
};

// Deducted once in every year from `ab` to `ab` + `jahre` − 1.
struct Sperre {
    Dezimal betrag;
    std::int64_t ab = 0;
    std::int64_t jahre = 0;

    bool operator==(const Sperre&) const = default;
};

struct ZeitleistenJahr {
    std::int64_t jahr = 0;
    Dezimal verfuegbar;                // at the year's end, after the goals paid
    std::vector<std::string> erreicht;  // goals paid in the year, in goal order

    bool operator==(const ZeitleistenJahr&) const = default;
};

struct Entwicklung {
    Dezimal euro;
    std::optional<Dezimal> prozent;  // none when the earlier value is 0

    static Entwicklung zwischen(const Dezimal& frueher, const Dezimal& spaeter);

    bool operator==(const Entwicklung&) const = default;
};

namespace Zeitleiste {

inline constexpr std::int64_t maxJahre = 1000;

// One row per year from erstesJahr to letztesJahr (at most maxJahre rows). The time line ends
// before a year whose balance leaves the decimal range.
std::vector<ZeitleistenJahr> berechnen(const Dezimal& start, const Dezimal& sparen, double wachstum,
                                       std::int64_t erstesJahr, std::int64_t letztesJahr,
                                       const std::vector<Ziel>& ziele, const std::vector<Sperre>& sperren);

}  // namespace Zeitleiste

namespace Fortschreibung {

inline constexpr std::int64_t maxMonate = 12000;

// Monthly compounding with the deposit at each month's end; nothing when the result is not
// finite or leaves the decimal range.
std::optional<Dezimal> wert(const Dezimal& start, const Dezimal& einzahlung, double zins, std::int64_t monate);
// Whole months from the reference day to the day 18 years after the start day.
std::int64_t monateBisAchtzehn(Tag start, Tag referenz);
std::optional<Dezimal> wertBisAchtzehn(const Dezimal& start, const Dezimal& einzahlung, double zins, Tag startTag,
                                       Tag referenz);

}  // namespace Fortschreibung

namespace Inflation {
// The amount in today's money; nothing when the result is not finite or leaves the decimal range.
std::optional<Dezimal> heutigerWert(const Dezimal& betrag, std::int64_t jahre, double rate);
}  // namespace Inflation

namespace Steuer {
// The amount left after the tax rate, rounded to cents.
std::optional<Dezimal> netto(const Dezimal& betrag, double satz);
}  // namespace Steuer
