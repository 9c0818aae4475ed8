#pragma once
// The note over the window's bottom edge while a screenshot is read: the text, a bar of the
// recognition passes and "Abbrechen", which drops the image. Hidden while nothing is read.
#include <QFrame>

class AppModell;
class QLabel;
class QProgressBar;
class QPushButton;

class TexterkennungBanner : public QFrame {
    Q_OBJECT
public:
    explicit TexterkennungBanner(AppModell& modell, QWidget* eltern = nullptr);

    QProgressBar* balken() const { return balken_; }
    QPushButton* abbrechenKnopf() const { return abbrechen_; }

private:
    void aktualisieren();

    AppModell& modell_;
    QLabel* text_ = nullptr;
    QProgressBar* balken_ = nullptr;
    QPushButton* abbrechen_ = nullptr;
};
