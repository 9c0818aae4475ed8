/*
 * Places chips in rows at their preferred size and starts a new row when the next one would pass
 * the right edge. groesse works out the height for a given width and plaetze the corners; the two
 * repeat the same wrapping rule and must stay in step, or the height reserved by heightForWidth
 * would not match the rows set by setGeometry. Both work on plain sizes and leave the item list to
 * the layout methods.
 */
#include "Brovane/aufgaben/ChipFluss.h"

#include <QWidget>
#include <algorithm>

ChipFluss::ChipFluss(QWidget* eltern, int abstand) : QLayout(eltern), abstand_(abstand) {
    setContentsMargins(0, 0, 0, 0);
}

// QLayout leaves its items to the subclass; deleting an item does not delete the widget in it.
ChipFluss::~ChipFluss() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

QSize ChipFluss::groesse(const std::vector<QSize>& kinder, int abstand, std::optional<int> breite) {
    const int verfuegbar = breite.value_or(320);
    int x = 0, zeilenHoehe = 0, fertig = 0;
    for (const QSize& k : kinder) {
        // With width 320, gap 6 and chips 150, 100 and 90 wide and 20 high, x is 262 before the
        // third; 352 is too wide, so it wraps and the height is 26 + 20 = 46. A chip wider than
        // the row stays in it when x is 0.
        if (x + k.width() > verfuegbar && x > 0) {
            fertig += zeilenHoehe + abstand;
            zeilenHoehe = 0;
            x = 0;
        }
        x += k.width() + abstand;
        zeilenHoehe = std::max(zeilenHoehe, k.height());
    }
    return {verfuegbar, fertig + zeilenHoehe};
}

std::vector<QPoint> ChipFluss::plaetze(const std::vector<QSize>& kinder, int abstand, const QRect& rahmen) {
    std::vector<QPoint> aus;
    aus.reserve(kinder.size());
    // The right edge as a coordinate one past the last pixel, so a chip that ends exactly there fits.
    const int rechts = rahmen.x() + rahmen.width();
    int x = rahmen.x(), y = rahmen.y(), zeilenHoehe = 0;
    for (const QSize& k : kinder) {
        if (x + k.width() > rechts && x > rahmen.x()) {
            x = rahmen.x();
            y += zeilenHoehe + abstand;
            zeilenHoehe = 0;
        }
        aus.emplace_back(x, y);
        x += k.width() + abstand;
        zeilenHoehe = std::max(zeilenHoehe, k.height());
    }
    return aus;
}

void ChipFluss::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* ChipFluss::itemAt(int index) const { return index >= 0 && index < items_.size() ? items_[index] : nullptr; }

QLayoutItem* ChipFluss::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

std::vector<QSize> ChipFluss::kinderGroessen() const {
    std::vector<QSize> v;
    for (QLayoutItem* item : items_) {
        // Hidden chips take no place.
        if (item->isEmpty()) continue;
        v.push_back(item->sizeHint());
    }
    return v;
}

QSize ChipFluss::sizeHint() const {
    const QMargins m = contentsMargins();
    const QSize s = groesse(kinderGroessen(), abstand_, std::nullopt);
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize ChipFluss::minimumSize() const {
    // As narrow as the widest chip, so the layout never forces the pane wider.
    int breit = 0;
    for (const QSize& s : kinderGroessen()) breit = std::max(breit, s.width());
    const QMargins m = contentsMargins();
    return {breit + m.left() + m.right(), heightForWidth(breit + m.left() + m.right())};
}

int ChipFluss::heightForWidth(int breite) const {
    const QMargins m = contentsMargins();
    return groesse(kinderGroessen(), abstand_, breite - m.left() - m.right()).height() + m.top() + m.bottom();
}

void ChipFluss::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect innen = rect.marginsRemoved(contentsMargins());
    std::vector<QLayoutItem*> sichtbar;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty()) sichtbar.push_back(item);
    // Built with the same isEmpty test and order as sichtbar, so index i means the same chip in
    // all three lists.
    const std::vector<QSize> g = kinderGroessen();
    const std::vector<QPoint> p = plaetze(g, abstand_, innen);
    for (std::size_t i = 0; i < sichtbar.size(); ++i) sichtbar[i]->setGeometry(QRect(p[i], g[i]));
}
