#include "Brovane/ansicht/Tooltip.h"

#include <QTextDocument>

QString tooltipText(const QString& inhalt) {
    if (!Qt::mightBeRichText(inhalt)) return inhalt;
    return Qt::convertFromPlainText(inhalt, Qt::WhiteSpacePre);
}
