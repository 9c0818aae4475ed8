/*
 * Holds the light and dark colour pairs of the palette and picks one side of each. The side is
 * chosen on every call from the application's palette, so a colour fetched earlier does not follow
 * a change of appearance and has to be fetched again.
 */
#include "Brovane/ansicht/Aufgabenpalette.h"

#include <QGuiApplication>
#include <QPalette>

namespace Aufgabenpalette {

const std::array<Eintrag, anzahl>& eintraege() {
    // The position in this list is the colour index, so reordering it would recolour existing
    // indices. Entries 0 and 6 are the same pair, so a colour does not always lead back to one
    // index.
    static constexpr std::array<Eintrag, anzahl> liste{{
        {qRgb(58, 109, 240), qRgb(109, 147, 255)},  {qRgb(47, 168, 96), qRgb(54, 184, 108)},
        {qRgb(224, 138, 30), qRgb(240, 163, 60)},   {qRgb(224, 72, 62), qRgb(255, 98, 87)},
        {qRgb(125, 91, 214), qRgb(156, 130, 240)},  {qRgb(31, 155, 170), qRgb(60, 184, 198)},
        {qRgb(58, 109, 240), qRgb(109, 147, 255)},  {qRgb(227, 185, 30), qRgb(242, 203, 58)},
        {qRgb(224, 85, 155), qRgb(242, 113, 176)},  {qRgb(124, 184, 47), qRgb(147, 204, 72)},
        {qRgb(46, 155, 224), qRgb(85, 178, 238)},   {qRgb(154, 107, 63), qRgb(185, 136, 89)},
        {qRgb(75, 80, 200), qRgb(115, 120, 224)},   {qRgb(179, 60, 192), qRgb(204, 91, 216)},
        {qRgb(234, 106, 85), qRgb(245, 138, 118)},  {qRgb(94, 140, 122), qRgb(125, 170, 152)},
        {qRgb(122, 133, 145), qRgb(154, 164, 174)},
    }};
    return liste;
}

bool dunkel() {
    // Dark when the window is darker than its text: no colour-scheme query to ask.
    const QPalette p = QGuiApplication::palette();
    return p.color(QPalette::Window).lightness() < p.color(QPalette::WindowText).lightness();
}

std::vector<QColor> aufgabenPalette() {
    const bool d = dunkel();
    std::vector<QColor> v;
    for (const Eintrag& e : eintraege()) v.emplace_back(d ? e.dunkel : e.hell);
    return v;
}

std::vector<QColor> farbAuswahl() {
    std::vector<QColor> v = aufgabenPalette();
    v.resize(auswahlAnzahl);
    return v;
}

std::optional<QColor> farbe(std::int64_t index) {
    // Compared in 64 bits before the cast to an array index, so -1 and 17 both give nothing.
    if (index < 0 || index >= static_cast<std::int64_t>(anzahl)) return std::nullopt;
    const Eintrag& e = eintraege()[static_cast<std::size_t>(index)];
    return QColor(dunkel() ? e.dunkel : e.hell);
}

}  // namespace Aufgabenpalette
