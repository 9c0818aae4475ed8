#include "Brovane/ansicht/Tooltip.h"

#include <QTextDocument>

QString tooltipText(const QString& inhalt) {
    if (!Qt::mightBeRichText(inhalt)) return inhalt;
    // Wrapped like a plain tooltip, its own line breaks kept.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + inhalt.toHtmlEscaped() + QStringLiteral("</p>");
}
