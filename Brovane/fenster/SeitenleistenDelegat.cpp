/*
 * Paints a sidebar row with either a count badge or a menu button at its right edge, and turns
 * clicks and hovering on that button into a signal and a tooltip. What a row shows is decided by
 * the roles SeitenleistenModell puts on it, and the delegate keeps no state of its own. Painting,
 * clicking and the tooltip all take the button's place from menueRechteck, so the visible and the
 * active area agree.
 */
#include "Brovane/fenster/SeitenleistenDelegat.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Tooltip.h"
#include "Brovane/fenster/SeitenleistenModell.h"

namespace {

// The role's mere presence gives a row its button; its text serves as the tooltip in helpEvent.
bool hatMenue(const QModelIndex& i) { return i.data(SeitenleistenModell::menueRolle).isValid(); }

}  // namespace

QRect SeitenleistenDelegat::menueRechteck(const QRect& zeile) {
    // For a row at 0,0 that is 200 wide and 24 high, s is min(20, 18) = 18. With right() = 199 and
    // a centre at y = 11, the button starts at 177,2.
    const int s = std::min(zeile.height() - 4, 18);
    return QRect(zeile.right() - s - 4, zeile.center().y() - s / 2, s, s);
}

void SeitenleistenDelegat::initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const {
    QStyledItemDelegate::initStyleOption(o, i);
    // A sidebar marks only its selected row, not a heading it merely made current.
    if (!(o->state & QStyle::State_Selected)) o->state &= ~QStyle::State_HasFocus;
}

void SeitenleistenDelegat::paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const {
    QStyleOptionViewItem opt = o;
    // A row without the role yields 0 and so gets no badge, just like a count of zero.
    const qlonglong anzahl = i.data(SeitenleistenModell::anzahlRolle).toLongLong();
    const QString badge = anzahl > 0 ? QString::number(anzahl) : QString();
    QRect rechts;
    if (!badge.isEmpty()) {
        QFont f = o.font;
        f.setPointSizeF(f.pointSizeF() * 0.85);
        const int breite = QFontMetrics(f).horizontalAdvance(badge) + 12;
        const int hoehe = std::min(o.rect.height() - 4, QFontMetrics(f).height() + 2);
        rechts = QRect(o.rect.right() - breite - 6, o.rect.center().y() - hoehe / 2, breite, hoehe);
        // Narrows only the copy used for icon and text, so a long title is cut off before the
        // badge. With right() = 199 and a badge 26 wide, the badge starts at 167 and the text area
        // ends at 163.
        opt.rect.setRight(rechts.left() - 4);
    } else if (hatMenue(i)) {
        rechts = menueRechteck(o.rect);
        opt.rect.setRight(rechts.left() - 4);
    }
    if (rechts.isValid()) {
        // The selection spans the whole row, under the badge too.
        QStyleOptionViewItem grund = o;
        initStyleOption(&grund, i);
        grund.text.clear();
        grund.icon = QIcon();
        const QWidget* w = o.widget;
        (w ? w->style() : QApplication::style())->drawPrimitive(QStyle::PE_PanelItemViewItem, &grund, p, w);
    }
    QStyledItemDelegate::paint(p, opt, i);

    if (!badge.isEmpty()) {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const bool gewaehlt = o.state & QStyle::State_Selected;
        QColor grund = o.palette.color(QPalette::Text);
        grund.setAlphaF(gewaehlt ? 0.25 : 0.1);
        p->setPen(Qt::NoPen);
        p->setBrush(grund);
        p->drawRoundedRect(rechts, rechts.height() / 2.0, rechts.height() / 2.0);
        QFont f = o.font;
        // Must be the same factor as in the measurement above, or the number no longer fits the
        // width computed for it.
        f.setPointSizeF(f.pointSizeF() * 0.85);
        p->setFont(f);
        p->setPen(o.palette.color(gewaehlt ? QPalette::HighlightedText : QPalette::Text));
        p->drawText(rechts, Qt::AlignCenter, badge);
        p->restore();
    } else if (hatMenue(i) &&
               (!i.data(SeitenleistenModell::ueberRolle).toBool() || (o.state & QStyle::State_MouseOver))) {
        // Rows with ueberRolle set reach this only under the mouse, other menu rows at every
        // paint. Without a knopfRolle the ellipsis symbol is used.
        const QString knopf = i.data(SeitenleistenModell::knopfRolle).toString();
        Symbole::icon(knopf.isEmpty() ? std::string("ellipsis.circle") : knopf.toStdString()).paint(p, rechts);
    }
}

QWidget* SeitenleistenDelegat::createEditor(QWidget* eltern, const QStyleOptionViewItem& o, const QModelIndex& i) const {
    QWidget* w = QStyledItemDelegate::createEditor(eltern, o, i);
    if (auto* feld = qobject_cast<QLineEdit*>(w)) feld->setPlaceholderText(QStringLiteral("Name"));
    return w;
}

bool SeitenleistenDelegat::editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& o,
                                       const QModelIndex& i) {
    if (e->type() == QEvent::MouseButtonRelease && hatMenue(i)) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::LeftButton && menueRechteck(o.rect).contains(me->position().toPoint())) {
            emit menueGeklickt(i, me->globalPosition().toPoint());
            // Handled here, so the base class does not see this release. Other buttons and
            // positions go on to it.
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(e, m, o, i);
}

bool SeitenleistenDelegat::helpEvent(QHelpEvent* e, QAbstractItemView* v, const QStyleOptionViewItem& o,
                                     const QModelIndex& i) {
    if (e->type() == QEvent::ToolTip && hatMenue(i) && menueRechteck(o.rect).contains(e->pos())) {
        // Our own texts, but shown as plain text all the same.
        QToolTip::showText(e->globalPos(), tooltipText(i.data(SeitenleistenModell::menueRolle).toString()), v);
        return true;
    }
    return QStyledItemDelegate::helpEvent(e, v, o, i);
}
