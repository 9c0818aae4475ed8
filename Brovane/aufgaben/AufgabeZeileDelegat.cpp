/*
 * Draws the cells of the task table. paint lets the style draw background and selection from an
 * option stripped of text and icon, then passes title and priority cells to one of three painters,
 * chosen by column and by whether the row is a header; the other columns go to the base delegate.
 * The painters read their values from the model through its roles and keep nothing between calls.
 * Row height and drawing are tied together: zeilenHoehe adds up the same fonts, gap and margins
 * that titelZeichnen uses, so a change to one needs the same change in the other.
 */
#include "Brovane/aufgaben/AufgabeZeileDelegat.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <algorithm>

#include "Brovane/aufgaben/AufgabenAnsicht.h"

namespace {

// Scales by point size, so it expects a font sized in points: Qt reports -1 as the point size of a
// font set in pixels.
QFont klein(const QFont& f) {
    QFont k = f;
    k.setPointSizeF(f.pointSizeF() * 0.85);
    return k;
}

bool gewaehlt(const QStyleOptionViewItem& o) { return o.state & QStyle::State_Selected; }

QColor vorne(const QStyleOptionViewItem& o) {
    return o.palette.color(gewaehlt(o) ? QPalette::HighlightedText : QPalette::Text);
}

// On a selected row the placeholder grey could vanish against the highlight, so the highlighted
// text colour at three quarters opacity takes its place.
QColor neben(const QStyleOptionViewItem& o) {
    if (gewaehlt(o)) {
        QColor c = o.palette.color(QPalette::HighlightedText);
        c.setAlphaF(0.75);
        return c;
    }
    return o.palette.color(QPalette::PlaceholderText);
}

const QColor rot(220, 50, 47);
const QColor orange(255, 149, 0);

// The small check-list symbol: a box with a tick.
void checklistenSymbol(QPainter* p, const QRectF& r, const QColor& farbe) {
    // titelZeichnen writes the count right after this call with the pen it set before, so the pen
    // and brush changed here have to be put back.
    p->save();
    p->setPen(QPen(farbe, 1.1));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    QPainterPath h;
    // The three points of the tick are fractions of the box, so the symbol scales with the caption
    // font that sets its size.
    h.moveTo(r.left() + r.width() * 0.25, r.top() + r.height() * 0.52);
    h.lineTo(r.left() + r.width() * 0.43, r.top() + r.height() * 0.7);
    h.lineTo(r.left() + r.width() * 0.76, r.top() + r.height() * 0.3);
    p->drawPath(h);
    p->restore();
}

}  // namespace

int AufgabeZeileDelegat::zeilenHoehe(const QFont& schrift) {
    const QFontMetrics gross(schrift);
    const QFontMetrics kl(klein(schrift));
    return gross.height() + 2 + kl.height() + 8;
}

QSize AufgabeZeileDelegat::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // The width stays as the base class measures it; only the height is replaced, so it agrees
    // with the fixed section size the table uses.
    s.setHeight(zeilenHoehe(option.font));
    return s;
}

void AufgabeZeileDelegat::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int spalte = index.column();
    const bool kopf = index.data(AufgabenModell::kopfRolle).toBool();
    if (spalte != AufgabenModell::titel && spalte != AufgabenModell::prioritaet) {
        QStyledItemDelegate::paint(p, option, index);
        return;
    }
    QStyleOptionViewItem o = option;
    // This fills the option from the model and so has to run before text and icon are cleared;
    // afterwards it would bring them back.
    initStyleOption(&o, index);
    // The row's background and selection as the style draws them, without text or icon.
    o.text.clear();
    o.icon = QIcon();
    o.features.setFlag(QStyleOptionViewItem::HasDecoration, false);
    const QWidget* w = option.widget;
    // An option without a widget is drawn in the application's style.
    QStyle* stil = w ? w->style() : QApplication::style();
    stil->drawControl(QStyle::CE_ItemViewItem, &o, p, w);
    // The painter is used for further cells, so the render hint, pens and fonts set below must not
    // outlast this one.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (spalte == AufgabenModell::prioritaet) {
        // A header row gets only the background in this column.
        if (!kopf) markenZeichnen(p, option, index);
    } else if (kopf) {
        kopfZeichnen(p, option, index);
    } else {
        titelZeichnen(p, option, index);
    }
    p->restore();
}

void AufgabeZeileDelegat::titelZeichnen(QPainter* p, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    const QRect r = option.rect.adjusted(4, 4, -4, -4);
    const QString titel = index.data(Qt::DisplayRole).toString();
    const QString details = index.data(AufgabenModell::detailsRolle).toString();
    const QString liste = index.data(AufgabenModell::checklisteRolle).toString();
    const QColor farbe = index.data(AufgabenModell::farbeRolle).value<QColor>();
    const bool ueberfaellig = index.data(AufgabenModell::ueberfaelligRolle).toBool();
    // The model answers the check state only in its own column, so the title cell asks the
    // neighbouring cell of the same row.
    const bool erledigt = index.model()->index(index.row(), AufgabenModell::erledigt).data(Qt::CheckStateRole).toInt() ==
                          Qt::Checked;

    QFont tf = option.font;
    tf.setStrikeOut(erledigt);
    const QFontMetrics tm(tf);
    const QFont kf = klein(option.font);
    const QFontMetrics km(kf);
    const bool zweiteZeile = !details.isEmpty() || !liste.isEmpty();
    // Alone the title stands in the middle; with a second line both share the height.
    const int hoehe = tm.height() + (zweiteZeile ? 2 + km.height() : 0);
    // In a row of 40 the inner height is 32: a lone title 16 high starts 8 below the inner top,
    // two lines of together 32 start at 0. The lower bound keeps text in a row that is too low
    // from starting above it.
    const int oben = r.top() + std::max(0, (r.height() - hoehe) / 2);

    int x = r.left();
    if (farbe.isValid()) {
        p->setPen(Qt::NoPen);
        p->setBrush(farbe);
        p->drawEllipse(QRectF(x, oben + (tm.height() - 8) / 2.0, 8, 8));
        x += 8 + 6;
    }
    const int breite = std::max(0, r.right() - x);
    // Done comes before overdue, and overdue before normal. The next line then drops the red on a
    // selected row, where it would stand on the highlight colour.
    QColor tfarbe = erledigt ? neben(option) : ueberfaellig ? rot : vorne(option);
    if (gewaehlt(option) && !erledigt) tfarbe = vorne(option);
    p->setFont(tf);
    p->setPen(tfarbe);
    p->drawText(QRect(x, oben, breite, tm.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                tm.elidedText(titel, Qt::ElideRight, breite));
    if (!zweiteZeile) return;

    const int y = oben + tm.height() + 2;
    p->setFont(kf);
    p->setPen(neben(option));
    // The right limit of the details text; the count, if there is one, moves it to the left.
    int rechts = x + breite;
    if (!liste.isEmpty()) {
        // The count at the right end of the details line.
        const int textBreite = km.horizontalAdvance(liste);
        const int s = km.height() - 4;
        // With rechts at 300, a count 24 wide and a symbol of 10, the symbol starts at 300 - 24 -
        // 10 - 4 = 262, the count at 276, and the details end at 254. Without details, symbol and
        // count stand at the left instead.
        const int start = details.isEmpty() ? x : rechts - textBreite - s - 4;
        checklistenSymbol(p, QRectF(start, y + (km.height() - s) / 2.0, s, s), neben(option));
        p->drawText(QRect(start + s + 4, y, textBreite, km.height()), Qt::AlignLeft | Qt::AlignVCenter, liste);
        rechts = start - 8;
    }
    if (!details.isEmpty() && rechts > x)
        p->drawText(QRect(x, y, rechts - x, km.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    km.elidedText(details, Qt::ElideRight, rechts - x));
}

void AufgabeZeileDelegat::kopfZeichnen(QPainter* p, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    const bool woche = index.data(AufgabenModell::wochenKopfRolle).toBool();
    QFont f = option.font;
    if (woche) {
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.1);
    } else {
        f.setPointSizeF(f.pointSizeF() * 0.95);
        f.setWeight(QFont::DemiBold);
    }
    const QFontMetrics m(f);
    // A week header keeps more space above it than a day header; both stand at the bottom.
    const QRect r = option.rect.adjusted(4, woche ? 10 : 4, -4, -3);
    p->setFont(f);
    p->setPen(gewaehlt(option)       ? vorne(option)
              : woche ? option.palette.color(QPalette::Highlight)
                      : option.palette.color(QPalette::PlaceholderText));
    p->drawText(r, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                m.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, r.width()));
}

void AufgabeZeileDelegat::markenZeichnen(QPainter* p, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    const int marken = index.data(AufgabenModell::markenRolle).toInt();
    const int s = 14;
    int x = option.rect.left() + 6;
    // QRect::center rounds down: a row from 0 to 39 has its centre at 19, so 19 - 7 + 0.5 = 12.5
    // puts the middle of the 14 pixel mark at 19.5, the true middle.
    const double y = option.rect.center().y() - s / 2.0 + 0.5;
    if (marken & AufgabenModell::wichtigMarke) {
        // "exclamationmark.circle.fill": a filled circle with a white exclamation mark.
        const QRectF k(x, y, s, s);
        p->setPen(Qt::NoPen);
        p->setBrush(orange);
        p->drawEllipse(k);
        p->setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
        p->drawLine(QPointF(k.center().x(), k.top() + 3.5), QPointF(k.center().x(), k.top() + s * 0.58));
        p->drawPoint(QPointF(k.center().x(), k.bottom() - 3.5));
        // Only a drawn mark takes up room, so urgency alone stands at the left edge.
        x += s + 4;
    }
    if (marken & AufgabenModell::dringlichMarke) {
        // "clock.badge.exclamationmark": a clock face with a red badge.
        const QRectF k(x, y, s, s);
        p->setPen(QPen(rot, 1.4));
        p->setBrush(Qt::NoBrush);
        // The face is 10 wide, from 1 to 11 within the 14 pixels, and leaves the lower right
        // corner to the badge, which covers 9 to 14 and overlaps it a little.
        p->drawEllipse(k.adjusted(1, 1, -3, -3));
        const QPointF m = k.adjusted(1, 1, -3, -3).center();
        p->drawLine(m, QPointF(m.x(), m.y() - 3.5));
        p->drawLine(m, QPointF(m.x() + 2.5, m.y()));
        p->setPen(Qt::NoPen);
        p->setBrush(rot);
        p->drawEllipse(QRectF(k.right() - 5, k.bottom() - 5, 5, 5));
    }
}
