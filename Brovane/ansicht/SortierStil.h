#pragma once
// The program's style: Qt's own, except that a column sorted newest or largest first
// shows ▼ and one sorted oldest or smallest first ▲, as the household's other programs do.
#include <QProxyStyle>

class SortierStil : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};
