/*
 * Builds the labels for form sections, each owned by the given parent. Only gedaempft forces plain
 * text; kopf and fuss keep QLabel's automatic detection of rich text.
 */
#include "Brovane/ansicht/Abschnitt.h"

#include <QLabel>

namespace abschnitt {

QLabel* kopf(const QString& text, QWidget* eltern) {
    auto* l = new QLabel(text, eltern);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QLabel* fuss(const QString& text, QWidget* eltern) {
    auto* l = new QLabel(text, eltern);
    l->setWordWrap(true);
    l->setForegroundRole(QPalette::PlaceholderText);
    QFont f = l->font();
    // Relative to the label's own font: 10 points become 9.
    f.setPointSizeF(f.pointSizeF() * 0.9);
    l->setFont(f);
    return l;
}

QLabel* gedaempft(const QString& text, QWidget* eltern, bool klein) {
    auto* l = new QLabel(text, eltern);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setForegroundRole(QPalette::PlaceholderText);
    if (klein) {
        QFont f = l->font();
        f.setPointSizeF(f.pointSizeF() * 0.9);
        l->setFont(f);
    }
    return l;
}

}  // namespace abschnitt
