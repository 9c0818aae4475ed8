/*
 * Derives fonts from a base font by fixed factors and returns fixed colours that do not follow the
 * palette.
 */
#pragma once
// The text styles and signal colours the household views share, so that a
// caption or a green looks the same in every one of them.
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QWidget>

namespace haushaltStil {

enum class Schrift { body, headline, subheadline, footnote, caption, caption2, title2, title3 };

// Sizes scale with the base: at 10 points a caption has 8.5 and a title2 has 16. The headline only
// turns bold, and body returns the base unchanged.
inline QFont schrift(Schrift art, const QFont& basis = QFont()) {
    QFont f = basis;
    // A font sized in pixels reports a point size of -1; the scaled styles then start from 10
    // points.
    const double p = basis.pointSizeF() > 0 ? basis.pointSizeF() : 10.0;
    switch (art) {
        case Schrift::body: break;
        case Schrift::headline: f.setBold(true); break;
        case Schrift::subheadline: f.setPointSizeF(p * 0.93); break;
        case Schrift::footnote: f.setPointSizeF(p * 0.9); break;
        case Schrift::caption: f.setPointSizeF(p * 0.85); break;
        case Schrift::caption2: f.setPointSizeF(p * 0.78); break;
        case Schrift::title3: f.setPointSizeF(p * 1.35); break;
        case Schrift::title2: f.setPointSizeF(p * 1.6); break;
    }
    return f;
}

inline QColor gruen() { return QColor(0x28, 0xA7, 0x45); }
inline QColor rot() { return QColor(0xD7, 0x26, 0x2F); }
inline QColor gelb() { return QColor(0xF2, 0xC0, 0x1E); }
inline QColor orange() { return QColor(0xF0, 0x8C, 0x1A); }
inline QColor blau() { return QColor(0x1F, 0x6F, 0xD1); }
inline QColor grau() { return QColor(0x8E, 0x8E, 0x93); }
// Holds the same value as blau; changing one does not change the other.
inline QColor akzent() { return QColor(0x1F, 0x6F, 0xD1); }
inline QColor sekundaer() { return QColor(0x6E, 0x6E, 0x73); }
inline QColor tertiaer() { return QColor(0xA8, 0xA8, 0xAD); }

}  // namespace haushaltStil
