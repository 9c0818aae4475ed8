#include "Brovane/ansicht/SortierStil.h"

#include <QFontMetrics>
#include <QString>
#include <QStringList>
#include <QStyleOptionHeader>
#include <algorithm>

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

// A title wider than its section, each of its lines shortened with "…" as cell texts are.
QString gekuerzt(const QStyleOptionHeader& o, int breite) {
    QStringList zeilen = o.text.split(u'\n');
    for (QString& z : zeilen) z = o.fontMetrics.elidedText(z, Qt::ElideRight, breite);
    return zeilen.join(u'\n');
}

template <class Option>
void mitTextZeichnen(const Option& o, const QString& text, const QProxyStyle& stil, QPainter* painter,
                     const QWidget* widget) {
    Option k = o;
    k.text = text;
    stil.QProxyStyle::drawControl(QStyle::CE_HeaderLabel, &k, painter, widget);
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
    if (element == CE_HeaderLabel)
        if (const auto* h = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
            int breite = h->rect.width();
            if (!h->icon.isNull()) breite -= pixelMetric(PM_SmallIconSize, option, widget) + 4;
            const QString text = gekuerzt(*h, std::max(0, breite));
            if (text != h->text) {
                if (const auto* h2 = qstyleoption_cast<const QStyleOptionHeaderV2*>(option))
                    mitTextZeichnen(*h2, text, *this, painter, widget);
                else
                    mitTextZeichnen(*h, text, *this, painter, widget);
                return;
            }
        }
    QProxyStyle::drawControl(element, option, painter, widget);
}
