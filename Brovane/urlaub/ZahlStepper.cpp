/*
 * Steps a whole number within a range: a click on either button goes through schritt, which works
 * out the new value, refreshes the buttons and then emits geaendert, while wertSetzen stores a
 * value silently.
 */
#include "Brovane/urlaub/ZahlStepper.h"

#include <QHBoxLayout>
#include <QString>
#include <QToolButton>
#include <algorithm>

ZahlStepper::ZahlStepper(std::int64_t min, std::int64_t max, QWidget* eltern)
    : QWidget(eltern), min_(min), max_(max), wert_(min) {
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    weniger_ = new QToolButton;
    weniger_->setText(QStringLiteral("\u2212"));
    weniger_->setAccessibleName(QStringLiteral("Weniger"));
    mehr_ = new QToolButton;
    mehr_->setText(QStringLiteral("+"));
    mehr_->setAccessibleName(QStringLiteral("Mehr"));
    for (auto* k : {weniger_, mehr_}) {
        k->setFixedSize(22, 22);
        l->addWidget(k);
    }
    connect(weniger_, &QToolButton::clicked, this, [this] { schritt(-1); });
    connect(mehr_, &QToolButton::clicked, this, [this] { schritt(1); });
    knoepfeNeu();
}

void ZahlStepper::wertSetzen(std::int64_t wert) {
    wert_ = wert;
    knoepfeNeu();
}

void ZahlStepper::schritt(int richtung) {
    // A value outside the range (typed into the field) steps back into it.
    const std::int64_t neu = richtung < 0 ? (wert_ > max_ ? max_ : wert_ - 1) : (wert_ < min_ ? min_ : wert_ + 1);
    // With a range of 1 to 5, a shown 9 steps down to 5 and a shown 0 steps up to 1.
    if (neu < min_ || neu > max_) return;
    // Stored before the signal, so a slot that asks wert() gets the new value.
    wert_ = neu;
    knoepfeNeu();
    emit geaendert(wert_);
}

void ZahlStepper::knoepfeNeu() {
    weniger_->setEnabled(wert_ > min_);
    mehr_->setEnabled(wert_ < max_);
}
