/*
 * Shows a password's strength in bits as a coloured bar with a number. bitsSetzen is the single
 * entry point: it derives bar length, colour and text from the same value through the static
 * helpers.
 */
#include "Brovane/tresor/TresorStaerke.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <cmath>

// Lower limits are inclusive: 49.9 is rot, 50 is orange and 64 is gruen.
TresorStaerke::Stufe TresorStaerke::stufe(double bits) {
    if (bits < 50) return Stufe::rot;
    if (bits < 64) return Stufe::orange;
    return Stufe::gruen;
}

QColor TresorStaerke::farbe(Stufe s) {
    switch (s) {
        case Stufe::rot: return QColor(0xd7, 0x30, 0x27);
        case Stufe::orange: return QColor(0xf0, 0x8a, 0x00);
        case Stufe::gruen: return QColor(0x2e, 0xa0, 0x43);
    }
    return {};
}

QString TresorStaerke::text(double bits) {
    // Cuts instead of rounding, so 63.9 reads "63 Bit" and does not show 64 while the bar is still
    // orange. Negative and non-finite values read 0.
    const double ganz = std::isfinite(bits) && bits > 0 ? std::trunc(bits) : 0;
    return QString::number(static_cast<long long>(ganz)) + QStringLiteral(" Bit");
}

TresorStaerke::TresorStaerke(QWidget* eltern) : QWidget(eltern) {
    auto* zeile = new QHBoxLayout(this);
    zeile->setContentsMargins(0, 0, 0, 0);
    balken_ = new QProgressBar;
    balken_->setRange(0, 1000);
    balken_->setTextVisible(false);
    balken_->setFixedHeight(8);
    text_ = new QLabel;
    text_->setTextFormat(Qt::PlainText);
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSizeF(font().pointSizeF() * 0.85);
    text_->setFont(f);
    text_->setStyleSheet(QStringLiteral("color: #6b6b70;"));
    // Room for three digits is reserved so that the bar keeps its length when the number grows
    // from 9 to 100.
    text_->setMinimumWidth(text_->fontMetrics().horizontalAdvance(QStringLiteral("000 Bit")));
    zeile->addWidget(balken_, 1);
    zeile->addWidget(text_);
    bitsSetzen(0);
}

void TresorStaerke::bitsSetzen(double bits) {
    if (bits == bits_) return;
    bits_ = bits;
    // The bar is full at 100 bits; 120 fills it no further, though the text still says 120.
    const double anteil = std::clamp(bits / 100.0, 0.0, 1.0);
    balken_->setValue(static_cast<int>(std::lround(anteil * 1000)));
    const QColor c = farbe(stufe(bits));
    balken_->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 3px; background: palette(midlight); }"
                                          "QProgressBar::chunk { border-radius: 3px; background: %1; }")
                               .arg(c.name()));
    text_->setText(text(bits));
}
