/*
 * Looks for a newer program version by fetching a version file in a worker thread and reports the
 * result in a message. The automatic and the manual check share laden, which hands on a version
 * only if it is newer than the installed one. Its nullopt covers both "up to date" and "could not
 * be read"; gefunden_ tells the two apart, and only the manual check reports them. The danach
 * callback runs once the message is closed, or directly when there is none.
 */
#include "Brovane/app/AktualisierungsPruefung.h"

#include <QDesktopServices>
#include <QFutureWatcher>
#include <QSettings>
#include <QtConcurrent>

#include <chrono>
#include <memory>

#include "Brovane/ansicht/Text.h"

namespace {

bool istHttps(const QUrl& u) { return u.isValid() && u.scheme().compare("https", Qt::CaseInsensitive) == 0 && !u.host().isEmpty(); }

struct Antwort {
    // Keeps a failed request apart from one that succeeded with an empty body.
    bool ok = false;
    std::string body;
};

}  // namespace

AktualisierungsPruefung::AktualisierungsPruefung(QSettings* einstellungen, QObject* eltern)
    : QObject(eltern), einstellungen_(einstellungen), installiert_(QStringLiteral(BROVANE_VERSION)) {
    if (installiert_.isEmpty()) installiert_ = QStringLiteral("1.0");
}

void AktualisierungsPruefung::setGefunden(bool g) {
    // Signals real changes only. Since laden first resets to false, a repeated successful check
    // emits false and then true.
    if (g == gefunden_) return;
    gefunden_ = g;
    emit gefundenChanged(g);
}

std::optional<QUrl> AktualisierungsPruefung::adresse() const {
    // Owns the fallback settings until the function returns; s only points at them.
    std::unique_ptr<QSettings> eigene;
    QSettings* s = einstellungen_;
    if (!s) s = (eigene = std::make_unique<QSettings>()).get();
    const QVariant wert = s->value(adresseSchluessel);
    // Only a stored string replaces the standard address. One that is invalid or relative gives no
    // address at all instead of falling back, so no request is sent.
    if (wert.isValid() && wert.metaType().id() == QMetaType::QString) {
        const QUrl u(wert.toString(), QUrl::StrictMode);
        if (!u.isValid() || u.isRelative()) return std::nullopt;
        return u;
    }
    return QUrl(QString::fromLatin1(standardAdresse));
}

NetzOptionen AktualisierungsPruefung::anfrageOptionen() const {
    NetzOptionen o;
    o.verbindungsZeit = std::chrono::seconds(8);
    o.gesamtZeit = std::chrono::seconds(8);
    o.maxBytes = maxBytes;
    o.kopfzeilen = {"User-Agent: Brovane/" + utf8(installiert_), "Cache-Control: no-cache"};
    o.caDatei = utf8(caDatei_);
    return o;
}

void AktualisierungsPruefung::laden(std::function<void(std::optional<Aktualisierung>)> fertig) {
    // Cleared before anything else, so that gefunden_ speaks for this request and not for the
    // previous one.
    setGefunden(false);
    const std::optional<QUrl> url = adresse();
    if (!url) {
        // Without an address the callback runs before laden returns; otherwise it comes later,
        // from the event loop.
        if (fertig) fertig(std::nullopt);
        return;
    }
    const std::string text = utf8(url->toString(QUrl::FullyEncoded));
    const NetzOptionen optionen = anfrageOptionen();
    // The watcher belongs to this object, which is also the connection's context: if the object is
    // destroyed while a request runs, the callback is dropped.
    auto* waechter = new QFutureWatcher<Antwort>(this);
    connect(waechter, &QFutureWatcher<Antwort>::finished, this, [this, waechter, text, fertig] {
        // Deferred because the watcher is still emitting its signal and its result is read next.
        waechter->deleteLater();
        const Antwort a = waechter->result();
        std::optional<Aktualisierung> gelesen;
        // Only a version file whose download is https counts: the user is never sent
        // to an address that can be rewritten on the way.
        if (a.ok) gelesen = Aktualisierung::lesen(a.body, text);
        if (gelesen && !istHttps(QUrl(qt(gelesen->datei), QUrl::StrictMode))) gelesen.reset();
        if (!gelesen) {
            if (fertig) fertig(std::nullopt);
            return;
        }
        // Set before the versions are compared: a readable file without a newer version leaves
        // gefunden_ true and passes nullopt, which manuellPruefen reads as "up to date".
        setGefunden(true);
        if (!Aktualisierung::istNeuer(gelesen->version, utf8(installiert_))) gelesen.reset();
        if (fertig) fertig(gelesen);
    });
    // The worker gets copies of the address and options and never touches this object, so it may
    // outlive it.
    waechter->setFuture(QtConcurrent::run([text, optionen] {
        Antwort a;
        try {
            a.body = Netz::abrufen(text, optionen);
            a.ok = true;
        } catch (const std::exception&) {
            // Every failure of the request reads as "no version file"; the manual
            // check names the address, the automatic one stays silent.
        }
        return a;
    }));
}

void AktualisierungsPruefung::melden(const Meldung& m, std::function<void(int)> geschlossen) {
    // The standard message function is created at the first message and then kept; one that is
    // already set is used instead.
    if (!melder_) melder_ = standardMelder();
    melder_(m, std::move(geschlossen));
}

void AktualisierungsPruefung::automatischPruefen(std::function<void()> danach) {
    if (ausDemAppStore()) {
        // No request is made in this case, but danach still runs so that the caller's sequence
        // goes on.
        if (danach) danach();
        return;
    }
    laden([this, danach](std::optional<Aktualisierung> a) {
        if (a)
            neueVersionMelden(*a, danach);
        else if (danach)
            danach();
    });
}

void AktualisierungsPruefung::manuellPruefen(std::function<void()> danach) {
    laden([this, danach](std::optional<Aktualisierung> a) {
        if (a) {
            neueVersionMelden(*a, danach);
            return;
        }
        Meldung m;
        // gefunden_ still describes the request that just ended, because laden calls back right
        // after setting it.
        if (gefunden_) {
            m.text = QStringLiteral("Brovane ist aktuell");
            m.informativ = QStringLiteral("Version ") + installiert_ + QStringLiteral(" ist die neueste.");
        } else {
            const std::optional<QUrl> url = adresse();
            m.text = QStringLiteral("Prüfung nicht möglich");
            m.informativ = QStringLiteral("Die Versionsdatei war nicht erreichbar:\n") +
                           (url ? url->toString(QUrl::FullyEncoded) : QStringLiteral("keine Adresse"));
        }
        melden(m, [danach](int) {
            if (danach) danach();
        });
    });
}

void AktualisierungsPruefung::neueVersionMelden(const Aktualisierung& a, std::function<void()> danach) {
    Meldung m;
    m.text = QStringLiteral("Neue Version von Brovane");
    m.informativ = QStringLiteral("Verfügbar: Version ") + qt(a.version) + QStringLiteral(". Installiert: Version ") +
                   installiert_ + QStringLiteral(".");
    if (!a.hinweis.empty()) m.informativ += QStringLiteral("\n\n") + qt(a.hinweis);
    // The order matters: the callback gets the button's index, and 0 has to remain the download.
    m.knoepfe = {QStringLiteral("Herunterladen"), QStringLiteral("Später")};
    const QUrl datei(qt(a.datei), QUrl::StrictMode);
    melden(m, [this, datei, danach](int knopf) {
        // The address was parsed again from its text, so the https test is repeated right before
        // opening. Any other index just closes the message.
        if (knopf == 0 && istHttps(datei)) {
            if (oeffner_)
                oeffner_(datei);
            else
                QDesktopServices::openUrl(datei);  // a failure to open shows nothing further
        }
        if (danach) danach();
    });
}
