#include "Brovane/ansicht/SortierStil.h"

#include <QStyleOptionHeader>

namespace {

// Qt draws a descending column with the upward arrow; the program shows it pointing down.
// Copied as the option's own version: a V2 option cut down to its base keeps version 2 and would
// have its elide mode read past the copy.
template <class Option>
void umgekehrtZeichnen(const Option& o, const QProxyStyle& stil, QPainter* painter, const QWidget* widget) {
    Option k = o;
    if (k.sortIndicator == QStyleOptionHeader::SortUp)
        k.sortIndicator = QStyleOptionHeader::SortDown;
    else if (k.sortIndicator == QStyleOptionHeader::SortDown)
        k.sortIndicator = QStyleOptionHeader::SortUp;
    stil.QProxyStyle::drawControl(QStyle::CE_Header, &k, painter, widget);
}

}  // namespace

void SortierStil::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    if (element == CE_Header) {
        if (const auto* h2 = qstyleoption_cast<const QStyleOptionHeaderV2*>(option)) {
            umgekehrtZeichnen(*h2, *this, painter, widget);
            return;
        }
        if (const auto* h = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
            umgekehrtZeichnen(*h, *this, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}
