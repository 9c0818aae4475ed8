#pragma once
// Evaluation of life-insurance, pension-contract and depot accounts that are judged like a
// contract: kinds from the file name, the letters' key date, insurance years with returns and
// guarantees, totals, Riester figures, forecast years and the link to the asset register.
// Stateless; today is always a parameter.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tag.h"
#include "core/konten/Buchung.h"
#include "core/konten/Konto.h"
#include "core/konten/LVKonto.h"
#include "core/vermoegen/LVSicht.h"
#include "core/vermoegen/Vermoegen.h"

namespace LVAuswertung {

inline constexpr double garantiezinsStandard = 0.0325;

struct Stichtag {
    std::int64_t monat = 12;
    std::int64_t tag = 31;
    bool operator==(const Stichtag&) const = default;
};

// Kinds from the lower-cased file name.
bool istRiester(const Konto& konto);
bool istDepot(const Konto& konto);
double garantiezins(const Konto& konto);

// The most frequent day of the dated "Wertanpassung" rows; 31 December for depots and without letters.
Stichtag stichtag(const Konto& konto);
// A day after the key date belongs to the next insurance year.
std::int64_t versicherungsjahr(std::int64_t jahr, std::int64_t monat, std::int64_t tag, std::int64_t stichtagMonat,
                               std::int64_t stichtagTag);

// The amount of a cell: nothing for a blank cell, 0 when unreadable.
std::optional<Dezimal> zellenBetrag(std::size_t index, const Buchung& buchung);
// The guarantee of a dated row with at least 11 cells (cells 9 and 10); nothing otherwise.
std::optional<LVGarantie> garantieAusZeile(const Buchung& buchung);

LVFarbe farbe(double wert, double schwelle);

// One row per insurance year from the first to the last with data; guarantees valid after
// the year of `heute` do not add years.
std::vector<LVJahr> jahre(const Konto& konto, const Tag& heute);

std::optional<LVGesamt> gesamt(const Konto& konto);
std::optional<LVGarantie> garantie(const Konto& konto);
std::optional<RiesterGarantie> riesterGarantie(const Konto& konto);
std::optional<Dezimal> zulagenGesamt(const Konto& konto);

// The most frequent positive contribution of the calendar year (the larger among equal counts).
std::optional<Dezimal> monatsbeitrag(const Konto& konto, std::int64_t kalenderjahr);
// 0.05 or 0.1 when the contributions of the last years rose by that, else nothing.
std::optional<double> dynamik(const Konto& konto);

// Told the insurance year and its number of months for each forecast year.
using Beobachter = std::function<void(std::int64_t jahr, std::int64_t monate)>;
std::vector<LVJahr> prognose(const Konto& konto, const std::optional<Tag>& vertragsende, std::int64_t stichtagMonat,
                             std::int64_t stichtagTag, double dynamik,
                             const std::optional<Dezimal>& startBeitrag = std::nullopt,
                             const Beobachter& beobachter = nullptr);
std::vector<LVJahr> riesterPrognose(const Konto& konto, const std::vector<LVJahr>& jahre,
                                    const std::optional<Tag>& vertragsende, std::int64_t stichtagMonat,
                                    std::int64_t stichtagTag, std::int64_t heuteJahr, std::int64_t heuteMonat);

// The register entry whose contract number matches a row's reference (the latest one).
std::optional<VermoegenStand> vermoegenStand(const Konto& konto, const std::vector<VermoegenStand>& eintraege);
std::optional<Tag> vertragsende(const Konto& konto, const std::vector<VermoegenStand>& eintraege);

// The whole view of a contract; nothing when the account gives no year row or holds
// amounts beyond ±10^12 €.
std::optional<LVSicht> auswerten(const Konto& konto, const std::vector<VermoegenStand>& eintraege, const Tag& heute);

}  // namespace LVAuswertung
