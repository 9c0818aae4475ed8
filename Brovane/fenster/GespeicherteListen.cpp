/*
 * Reads and writes texts and switches in a settings object that is asked for anew at each access.
 * A writer stores the value first and emits geschrieben afterwards, so a listener that reads the
 * key back gets the new value.
 */
#include "Brovane/fenster/GespeicherteListen.h"

#include <QSettings>

GespeicherteListen::GespeicherteListen(std::function<QSettings&()> einstellungen, QObject* eltern)
    : QObject(eltern), einstellungen_(std::move(einstellungen)) {}

QString GespeicherteListen::lesen(const char* schluessel) const {
    return einstellungen_().value(schluessel, QString()).toString();
}

void GespeicherteListen::schreiben(const char* schluessel, const QString& wert) {
    einstellungen_().setValue(schluessel, wert);
    emit geschrieben(QString::fromUtf8(schluessel));
}

bool GespeicherteListen::schalter(const char* schluessel, bool standard) const {
    return einstellungen_().value(schluessel, standard).toBool();
}

void GespeicherteListen::schalterSchreiben(const char* schluessel, bool wert) {
    einstellungen_().setValue(schluessel, wert);
    emit geschrieben(QString::fromUtf8(schluessel));
}
