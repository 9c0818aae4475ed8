/*
 * Turns D-Bus signals from two buses into the one signal sperren. The constructor subscribes on
 * the buses that are connected, so one missing bus leaves the other working; the session's own
 * signals also need the object path that logind returns for this process. The slots pass on just
 * the locking direction: waking up, becoming active again or a screen saver that ends emits
 * nothing.
 */
#include "Brovane/tresor/SperrSignale.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <unistd.h>

namespace {

const QString login1 = "org.freedesktop.login1";

// The object path of our own session, or nothing without logind.
QString sitzungsPfad(QDBusConnection& bus) {
    QDBusMessage frage = QDBusMessage::createMethodCall(login1, "/org/freedesktop/login1",
                                                       "org.freedesktop.login1.Manager", "GetSessionByPID");
    frage << static_cast<uint>(::getpid());
    // Blocks the calling thread for up to 2000 ms. A timeout or an error reply gives an empty
    // path, and the constructor then skips the session's signals.
    const QDBusMessage antwort = bus.call(frage, QDBus::Block, 2000);
    if (antwort.type() != QDBusMessage::ReplyMessage || antwort.arguments().isEmpty()) return {};
    return antwort.arguments().first().value<QDBusObjectPath>().path();
}

}  // namespace

SperrSignale::SperrSignale(QDBusConnection logind, QDBusConnection sitzung, QObject* eltern) : QObject(eltern) {
    // Any sender: a spoofed signal can only lock, never unlock.
    if (logind.isConnected()) {
        logind.connect(QString(), "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep", this,
                       SLOT(schlafVorbereiten(bool)));
        const QString pfad = sitzungsPfad(logind);
        if (!pfad.isEmpty()) {
            logind.connect(QString(), pfad, "org.freedesktop.login1.Session", "Lock", this, SLOT(sitzungGesperrt()));
            logind.connect(QString(), pfad, "org.freedesktop.DBus.Properties", "PropertiesChanged", this,
                           SLOT(sitzungEigenschaften(QString, QVariantMap, QStringList)));
        }
    }
    if (sitzung.isConnected()) {
        for (const char* pfad : {"/org/freedesktop/ScreenSaver", "/ScreenSaver"})
            sitzung.connect(QString(), pfad, "org.freedesktop.ScreenSaver", "ActiveChanged", this,
                            SLOT(bildschirmschoner(bool)));
    }
}

SperrSignale& SperrSignale::anwendung() {
    // Built on the first call, which should come after the application object exists: that object
    // becomes the parent and deletes the hub.
    static auto* einzige =
        new SperrSignale(QDBusConnection::systemBus(), QDBusConnection::sessionBus(), QCoreApplication::instance());
    return *einzige;
}

void SperrSignale::schlafVorbereiten(bool kommt) {
    if (kommt) emit sperren();
}

void SperrSignale::sitzungGesperrt() { emit sperren(); }

void SperrSignale::sitzungEigenschaften(const QString& schnittstelle, const QVariantMap& geaendert, const QStringList&) {
    if (schnittstelle != "org.freedesktop.login1.Session") return;
    // The map holds just the properties that changed; without Active in it nothing happens.
    const auto aktiv = geaendert.find("Active");
    if (aktiv != geaendert.end() && !aktiv->toBool()) emit sperren();
}

void SperrSignale::bildschirmschoner(bool aktiv) {
    if (aktiv) emit sperren();
}
