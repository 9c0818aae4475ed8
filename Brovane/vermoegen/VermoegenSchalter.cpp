/*
 * Three switches kept directly in the settings, without a cached copy, so each getter sees what is
 * stored now. A setter compares, stores and only then signals, so a receiver that reads back gets
 * the new value.
 */
#include "Brovane/vermoegen/VermoegenSchalter.h"

#include <QSettings>

VermoegenSchalter::VermoegenSchalter(QSettings* einstellungen, QObject* eltern)
    : QObject(eltern), einstellungen_(einstellungen) {
    // Created only when no settings were passed; being a child, it goes with this object.
    if (!einstellungen_) eigene_ = new QSettings(this);
}

VermoegenSchalter::~VermoegenSchalter() = default;

QSettings& VermoegenSchalter::s() const { return einstellungen_ ? *einstellungen_ : *eigene_; }

QString VermoegenSchalter::drvBasis() const { return s().value(basisSchluessel, QStringLiteral("erreicht")).toString(); }
bool VermoegenSchalter::nachSteuer() const { return s().value(nachSteuerSchluessel, false).toBool(); }
bool VermoegenSchalter::preiseHeute() const { return s().value(inflationSchluessel, false).toBool(); }

void VermoegenSchalter::drvBasisSetzen(const QString& wert) {
    // The default takes part in the comparison: setting "erreicht" on an empty store writes no
    // key.
    if (wert == drvBasis()) return;
    s().setValue(basisSchluessel, wert);
    emit drvBasisChanged();
}

void VermoegenSchalter::nachSteuerSetzen(bool wert) {
    if (wert == nachSteuer()) return;
    s().setValue(nachSteuerSchluessel, wert);
    emit nachSteuerChanged();
}

void VermoegenSchalter::preiseHeuteSetzen(bool wert) {
    if (wert == preiseHeute()) return;
    s().setValue(inflationSchluessel, wert);
    emit preiseHeuteChanged();
}
