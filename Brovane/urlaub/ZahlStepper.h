#pragma once
// A stepper without a label: "−" and "+" move a whole number by one within a range.
// The number itself is shown elsewhere (a number field beside it, or a label).
#include <QWidget>
#include <cstdint>
#include <optional>

class QToolButton;

class ZahlStepper : public QWidget {
    Q_OBJECT
public:
    ZahlStepper(std::int64_t min, std::int64_t max, QWidget* eltern = nullptr);

    std::int64_t wert() const { return wert_; }
    // Shows the value as it is, also outside the range; emits nothing.
    void wertSetzen(std::int64_t wert);
    QToolButton* weniger() const { return weniger_; }
    QToolButton* mehr() const { return mehr_; }

signals:
    // After a click, with the new value.
    void geaendert(std::int64_t wert);

private:
    void schritt(int richtung);
    void knoepfeNeu();

    std::int64_t min_, max_, wert_ = 0;
    QToolButton* weniger_;
    QToolButton* mehr_;
};
