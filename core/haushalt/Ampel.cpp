/*
 * Converts the traffic-light colours to and from their raw texts through one shared table, and
 * rates a value by its percentage deviation from an average.
 */
#include "core/haushalt/Ampel.h"

#include <array>
#include <cmath>
#include <utility>

namespace {

constexpr std::array<std::pair<Ampel, std::string_view>, 3> rohwerte = {{
    {Ampel::rot, "rot"},
    {Ampel::gelb, "gelb"},
    {Ampel::gruen, "gruen"},
}};

}  // namespace

std::string_view rohwert(Ampel ampel) {
    for (const auto& [a, text] : rohwerte)
        if (a == ampel) return text;
    return "gelb";
}

std::optional<Ampel> ampelAusRohwert(std::string_view text) {
    for (const auto& [a, roh] : rohwerte)
        if (roh == text) return a;
    return std::nullopt;
}

Ampel ampelBewertung(double wert, double durchschnitt, std::int64_t schwelle, bool umgedreht) {
    if (durchschnitt == 0) return Ampel::gelb;
    // Dividing by the magnitude keeps a positive result meaning "above" even for a negative
    // average: -80 against -100 gives +20.
    double abweichung = (wert - durchschnitt) / std::fabs(durchschnitt) * 100.0;
    if (std::fabs(abweichung) <= static_cast<double>(schwelle)) return Ampel::gelb;
    return (abweichung > 0) != umgedreht ? Ampel::rot : Ampel::gruen;
}
