#pragma once
// The kind of document a screenshot waiting for text recognition shows.
#include <array>
#include <optional>
#include <string_view>

enum class BildFormat { sapBetriebsrente, drv, lebensversicherung, riester };

inline constexpr std::array<BildFormat, 4> alleBildFormate = {BildFormat::sapBetriebsrente, BildFormat::drv,
                                                              BildFormat::lebensversicherung, BildFormat::riester};

// The raw text, shown in the screenshot sheet.
std::string_view rohwert(BildFormat format);
// Only the company pension's statement is read by the screenshot import.
bool wirdGelesen(BildFormat format);
// Exactly one of the raw texts; nothing otherwise.
std::optional<BildFormat> bildFormatAusRohwert(std::string_view text);
