#pragma once
// Labels of a settings form's sections: a bold head and a smaller, muted note below.
#include <QString>

class QLabel;
class QWidget;

namespace abschnitt {

QLabel* kopf(const QString& text, QWidget* eltern);
QLabel* fuss(const QString& text, QWidget* eltern);
// A muted, wrapping plain-text line for explanations and states; `klein` a size smaller.
QLabel* gedaempft(const QString& text, QWidget* eltern, bool klein = false);

}  // namespace abschnitt
