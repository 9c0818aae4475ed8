#pragma once
// The one palette that turns a task or category colour index (0 … 16) into a
// colour on screen, light or dark after the current appearance.
#include <QColor>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace Aufgabenpalette {

inline constexpr std::size_t anzahl = 17;
// The swatches the task editor offers: the first six entries.
inline constexpr std::size_t auswahlAnzahl = 6;

struct Eintrag {
    QRgb hell;
    QRgb dunkel;
};
const std::array<Eintrag, anzahl>& eintraege();

// The application's palette is dark when its window colour is.
bool dunkel();

// The colours for the current appearance; callers test an index against the bounds.
std::vector<QColor> aufgabenPalette();
std::vector<QColor> farbAuswahl();
// Entry i, or nothing outside 0 … 16.
std::optional<QColor> farbe(std::int64_t index);

}  // namespace Aufgabenpalette
