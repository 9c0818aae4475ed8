#pragma once
// A password's estimated strength: a coloured bar and the number of bits.
#include <QColor>
#include <QWidget>

class QLabel;
class QProgressBar;

class TresorStaerke : public QWidget {
    Q_OBJECT
public:
    enum class Stufe { rot, orange, gruen };
    static Stufe stufe(double bits);
    static QColor farbe(Stufe s);
    // The whole bits, fraction dropped, and " Bit".
    static QString text(double bits);

    explicit TresorStaerke(QWidget* eltern = nullptr);
    void bitsSetzen(double bits);
    double bits() const { return bits_; }
    QProgressBar* balken() const { return balken_; }
    QLabel* beschriftung() const { return text_; }

private:
    double bits_ = -1;
    QProgressBar* balken_;
    QLabel* text_;
};
