#pragma once
// The characters a tooltip shows for its text: Qt renders a text that looks like HTML as
// rich text, any other as it stands.
#include <QString>
#include <QTextDocument>

namespace testhilfe {

inline QString tooltipGezeigt(const QString& tooltip) {
    if (!Qt::mightBeRichText(tooltip)) return tooltip;
    QTextDocument d;
    d.setHtml(tooltip);
    return d.toPlainText().replace(QChar(0x2028), QLatin1Char('\n'));
}

}  // namespace testhilfe
