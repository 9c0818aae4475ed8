#pragma once
// A one-line hint at the bottom edge of a pane: symbol and text in the caption
// font and the secondary colour, centred on a bar as wide as the pane.
#include <QFrame>
#include <QString>
#include <string_view>

class QLabel;

class Hinweisleiste : public QFrame {
    Q_OBJECT
public:
    Hinweisleiste(const QString& text, std::string_view symbol, QWidget* eltern = nullptr);
    QString text() const;

private:
    QLabel* text_;
};
