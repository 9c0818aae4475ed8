/*
 * Maps a notification's name to the matching signal of one process-wide hub, so that sender and
 * receiver need not know each other; an unknown name emits nothing.
 */
#include "Brovane/ansicht/Benachrichtigungen.h"

Benachrichtigungen& Benachrichtigungen::instanz() {
    static Benachrichtigungen* hub = new Benachrichtigungen;  // lives as long as the process
    return *hub;
}

bool Benachrichtigungen::posten(const QString& name, const QVariant& objekt) {
    if (name == QLatin1String(zeigeEintragName)) {
        emit MervaskZeigeEintrag(objekt);
        return true;
    }
    if (name == QLatin1String(zeigeModusName)) {
        emit MervaskZeigeModus(objekt);
        return true;
    }
    return false;
}
