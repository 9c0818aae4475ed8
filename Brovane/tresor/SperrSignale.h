#pragma once
// One hub for the system events that lock the vault: logind's
// PrepareForSleep(true), the session's Lock signal and its Active property
// turning false (a switch of user), and the screen saver's ActiveChanged(true)
// (screen lock and screen sleep). Tests fire it directly or through a bus of
// their own.
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class SperrSignale : public QObject {
    Q_OBJECT
public:
    // logind on `logind` (the system bus in the application), the screen
    // saver on `sitzung` (the session bus).
    SperrSignale(QDBusConnection logind, QDBusConnection sitzung, QObject* eltern = nullptr);
    static SperrSignale& anwendung();

    void ausloesen() { emit sperren(); }

signals:
    void sperren();

private slots:
    void schlafVorbereiten(bool kommt);
    void sitzungGesperrt();
    void sitzungEigenschaften(const QString& schnittstelle, const QVariantMap& geaendert, const QStringList& ungueltig);
    void bildschirmschoner(bool aktiv);
};
