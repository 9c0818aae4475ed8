#include "Brovane/ansicht/SortierStil.h"

#include <QStyleOptionHeader>

namespace {

// Qt draws a descending column with the upward arrow; the program shows it pointing down.
QStyleOptionHeader umgekehrt(const QStyleOptionHeader& o) {
    QStyleOptionHeader k = o;
    if (k.sortIndicator == QStyleOptionHeader::SortUp)
        k.sortIndicator = QStyleOptionHeader::SortDown;
    else if (k.sortIndicator == QStyleOptionHeader::SortDown)
        k.sortIndicator = QStyleOptionHeader::SortUp;
    return k;
}

}  // namespace

void SortierStil::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    if (element == CE_Header)
        if (const auto* h = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
            const QStyleOptionHeader k = umgekehrt(*h);
            QProxyStyle::drawControl(element, &k, painter, widget);
            return;
        }
    QProxyStyle::drawControl(element, option, painter, widget);
}
