#include "Brovane/ansicht/Teilung.h"

#include <QSettings>
#include <QSplitter>
#include <QString>

void Teilung::merken(QSplitter* teilung, QSettings& einstellungen, const QString& schluessel) {
    const QString voll = QStringLiteral("teilung/") + schluessel;
    const QByteArray gespeichert = einstellungen.value(voll).toByteArray();
    // A stored state that does not fit this splitter leaves the view's own sizes.
    if (!gespeichert.isEmpty()) teilung->restoreState(gespeichert);
    QObject::connect(teilung, &QSplitter::splitterMoved, teilung,
                     [teilung, &einstellungen, voll] { einstellungen.setValue(voll, teilung->saveState()); });
}
