// The views the timeline hosts: the entry form and the planning panel in its right column,
// the check-off sheet. Each closes through the view's state (entwurfSetzen(std::nullopt),
// planungOffenSetzen(false), abhakenSetzen(std::nullopt)).
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

#include "Brovane/vermoegen/ZeitstrahlAnsicht.h"

QWidget* ZeitstrahlAnsicht::formularBauen(const ZeitstrahlEntwurf&) {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("ZeitstrahlFormular"));
    return w;
}

QWidget* ZeitstrahlAnsicht::planungBauen() {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("ZeitstrahlPlanung"));
    return w;
}

QDialog* ZeitstrahlAnsicht::abhakenBlattBauen(const ZeitstrahlAbhaken&) {
    auto* d = new QDialog(this);
    d->setObjectName(QStringLiteral("ZeitstrahlAbhakenBlatt"));
    return d;
}
