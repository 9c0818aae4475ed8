#pragma once
// The traffic-light colour that rates a meter's month against its average.
#include <cstdint>
#include <optional>
#include <string_view>

enum class Ampel { rot, gelb, gruen };

// "rot", "gelb", "gruen"
std::string_view rohwert(Ampel ampel);
// Exactly a raw value; "Rot" gives nothing.
std::optional<Ampel> ampelAusRohwert(std::string_view text);
// Yellow within `schwelle` percent of the average (the bound included) or for an
// average of 0; above it red, below it green, the other way round when `umgedreht`
// (more is better, as for solar production).
Ampel ampelBewertung(double wert, double durchschnitt, std::int64_t schwelle, bool umgedreht);
