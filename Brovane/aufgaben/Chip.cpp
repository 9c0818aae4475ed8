/*
 * Draws a capsule-shaped button whose look follows from its kind, its selected and warning flags
 * and an optional cross. The setters store a value and ask for a repaint, and those that alter the
 * needed space also have the layout ask for the size again. sizeHint and paintEvent use the same
 * font and paddings, so a change to one has to be made in the other. The text is stored with each
 * & doubled and turned back before it is measured or drawn.
 */
#include "Brovane/aufgaben/Chip.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace {

// The text as shown: "&&" is one "&".
QString anzeige(const QString& t) { return QString(t).replace(QStringLiteral("&&"), QStringLiteral("&")); }

}  // namespace

Chip::Chip(const QString& text, QWidget* eltern) : QAbstractButton(eltern) {
    textSetzen(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // popup returns at once, unlike exec; the point is the chip's lower left corner in screen
        // coordinates.
        if (menue_) menue_->popup(mapToGlobal(QPoint(0, height())));
    });
}

void Chip::gewaehltSetzen(bool an) {
    if (an == gewaehlt_) return;
    gewaehlt_ = an;
    update();
}

void Chip::warnungSetzen(bool an) {
    if (an == warnung_) return;
    warnung_ = an;
    update();
}

void Chip::symbolSetzen(Symbol s) {
    symbol_ = s;
    updateGeometry();
    update();
}

void Chip::artSetzen(Art a) {
    art_ = a;
    updateGeometry();
    update();
}

void Chip::menueSetzen(QMenu* menue) {
    // Handing over the menu already in place must not delete it.
    if (menue_ && menue_ != menue) menue_->deleteLater();
    menue_ = menue;
    // setParent without flags would clear the popup window flag and place the menu inside the chip
    // as an ordinary child.
    if (menue) menue->setParent(this, menue->windowFlags());
}

void Chip::textSetzen(const QString& roh) {
    // Doubled, so that no "&" becomes a shortcut mark.
    const QString text = QString(roh).replace(QLatin1Char('&'), QStringLiteral("&&"));
    // Both sides are in the doubled form: "A & B" is held as "A && B".
    if (text == this->text()) return;
    setText(text);
    updateGeometry();
    update();
}

QFont Chip::schrift() const {
    QFont f = font();
    // Subheadline for choice chips, callout for path chips: a little below and at the body size.
    if (art_ == Art::wahl) f.setPointSizeF(f.pointSizeF() * 0.95);
    return f;
}

QColor Chip::farbe() const {
    if (warnung_) return QColor(220, 50, 47);
    return palette().color(QPalette::Highlight);
}

QSize Chip::sizeHint() const {
    const QFontMetrics fm(schrift());
    // Ten pixels on each side. With a text 40 wide and a font height of 15 this gives 60, and a
    // cross adds 4 + 9, so 73 by 23.
    int w = fm.horizontalAdvance(anzeige(text())) + 20;
    if (symbol_ != Symbol::keins) w += 4 + fm.height() * 6 / 10;
    return {w, fm.height() + 8};
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so that a pen one pixel wide covers whole pixels and is not cut at the
    // edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal rad = r.height() / 2;
    const QColor tint = farbe();
    const QColor primaer = palette().color(QPalette::WindowText);
    QColor text = primaer;
    if (art_ == Art::pfad) {
        QColor fuellung = gewaehlt_ ? tint : primaer;
        fuellung.setAlphaF(gewaehlt_ ? 0.25 : 0.06);
        p.setPen(Qt::NoPen);
        p.setBrush(fuellung);
        p.drawRoundedRect(r, rad, rad);
    } else if (gewaehlt_) {
        QColor fuellung = tint;
        fuellung.setAlphaF(0.18);
        p.setBrush(fuellung);
        p.setPen(QPen(tint, 1));
        p.drawRoundedRect(r, rad, rad);
        text = tint;
    } else {
        QColor rand = primaer;
        rand.setAlphaF(0.2);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(rand, 1));
        p.drawRoundedRect(r, rad, rad);
    }
    if (!isEnabled()) text.setAlphaF(0.4);
    if (hasFocus()) {
        p.setPen(QPen(tint, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), rad - 1.5, rad - 1.5);
    }
    p.setFont(schrift());
    p.setPen(text);
    const QFontMetrics fm(schrift());
    const QString t = anzeige(this->text());
    const QRect textRect(10, 0, fm.horizontalAdvance(t), height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, t);
    if (symbol_ == Symbol::xmark) {
        const qreal s = fm.height() * 0.3;
        // The cross reaches s to each side of m, so its left end lies 4 pixels past the text.
        const QPointF m(textRect.right() + 4 + s, height() / 2.0);
        p.setPen(QPen(text, 1.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(m + QPointF(-s, -s), m + QPointF(s, s));
        p.drawLine(m + QPointF(-s, s), m + QPointF(s, -s));
    }
}

QString Chip::anzeigeText() const { return anzeige(text()); }
