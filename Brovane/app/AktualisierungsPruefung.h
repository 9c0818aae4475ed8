#pragma once
// The update check: reads the version file from the maker's server, silently
// at start and on request from the menu, and offers a newer version's download.
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

#include "Brovane/ansicht/Meldung.h"
#include "core/programm/Aktualisierung.h"
#include "plattform/Netz.h"

class QSettings;

class AktualisierungsPruefung : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool gefunden READ gefunden NOTIFY gefundenChanged)
public:
    static constexpr const char* standardAdresse = "https://www.mervask.de/brovane/version.json";
    static constexpr const char* adresseSchluessel = "updateAdresse";
    // Nobody publishes a version file this large.
    static constexpr std::size_t maxBytes = 1024 * 1024;

    using Oeffner = std::function<void(const QUrl&)>;

    // `einstellungen`: where "updateAdresse" is read (not owned); null for the
    // application's settings.
    explicit AktualisierungsPruefung(QSettings* einstellungen = nullptr, QObject* eltern = nullptr);

    bool gefunden() const { return gefunden_; }

    // The address of the version file, or nothing for a text that forms no address.
    std::optional<QUrl> adresse() const;
    QString installierteVersion() const { return installiert_; }
    // Linux builds never come from a store.
    static bool ausDemAppStore() { return false; }

    // The request's options: time-outs, size cap, "User-Agent".
    NetzOptionen anfrageOptionen() const;

    // Fetches the version file; `fertig` gets it on the GUI thread when it announces
    // a newer version, nothing otherwise. Sets `gefunden`.
    void laden(std::function<void(std::optional<Aktualisierung>)> fertig);
    // Silent unless a newer version is announced; `danach` runs after the alert closed.
    void automatischPruefen(std::function<void()> danach = {});
    // Always ends with exactly one alert.
    void manuellPruefen(std::function<void()> danach = {});
    // The alert of a newer version; "Herunterladen" opens the download address.
    void neueVersionMelden(const Aktualisierung& a, std::function<void()> danach = {});

    // For tests and for the window that owns the alerts.
    void setMelder(Melder m) { melder_ = std::move(m); }
    void setOeffner(Oeffner o) { oeffner_ = std::move(o); }
    void setInstallierteVersion(const QString& v) { installiert_ = v; }
    // Trust this CA bundle instead of the system's (tests with a local server).
    void setCaDatei(const QString& pfad) { caDatei_ = pfad; }

signals:
    void gefundenChanged(bool);

private:
    void setGefunden(bool g);
    void melden(const Meldung& m, std::function<void(int)> geschlossen);

    QSettings* einstellungen_;
    bool gefunden_ = false;
    QString installiert_;
    QString caDatei_;
    Melder melder_;
    Oeffner oeffner_;
};
