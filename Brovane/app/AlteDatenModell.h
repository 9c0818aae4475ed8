#pragma once
// The takeover of the former version's support files: offered once at start when
// the program runs sandboxed and the former folder exists, then the folder choice,
// the copy (in the background) and its result message.
#include <QObject>
#include <QString>

#include <filesystem>
#include <optional>

class QSettings;
class TilomaDaten;

class AlteDatenModell : public QObject {
    Q_OBJECT
public:
    static constexpr const char* gefragtSchluessel = "alteDaten.gefragt";
    static constexpr const char* sandboxVariable = "APP_SANDBOX_CONTAINER_ID";

    struct Umgebung {
        // Not owned; null: the application's settings.
        QSettings* einstellungen = nullptr;
        // Stands in for the user database's home folder; empty: that one.
        std::optional<std::filesystem::path> heim;
    };

    explicit AlteDatenModell(QObject* eltern = nullptr);
    explicit AlteDatenModell(Umgebung umgebung, QObject* eltern = nullptr);
    ~AlteDatenModell() override;

    bool zeigeAngebot() const { return zeigeAngebot_; }
    bool zeigeWahl() const { return zeigeWahl_; }
    const std::optional<QString>& meldung() const { return meldung_; }
    // A copy is under way.
    bool laeuft() const { return laeuft_; }
    void zeigeAngebotSetzen(bool wert);
    void zeigeWahlSetzen(bool wert);
    void meldungSetzen(std::optional<QString> wert);

    // Whether the process runs sandboxed (the variable is set).
    static bool imSandbox();
    // The former folder when it exists.
    std::optional<std::filesystem::path> alterOrdner() const;
    bool gefragt() const;
    void gefragtSetzen();

    // Shows the offer when sandboxed, not asked yet and the former folder exists.
    void pruefen();
    // Marks the offer answered and opens the chooser.
    void waehlen();
    // Copies what the support folder lacks from `gewaehlt` in the background, then
    // re-reads the holiday cache and sets the message. A second call while one runs is dropped.
    void uebernehmen(const std::filesystem::path& gewaehlt, TilomaDaten& habit);

    // "1 Datei übernommen (…)", "Keine neuen Dateien gefunden, …"
    static QString ergebnisText(long long anzahl);

signals:
    void zeigeAngebotChanged();
    void zeigeWahlChanged();
    void meldungChanged();
    void laeuftChanged();

private:
    QSettings& einstellungen() const;

    Umgebung umgebung_;
    mutable std::unique_ptr<QSettings> eigeneEinstellungen_;
    bool zeigeAngebot_ = false;
    bool zeigeWahl_ = false;
    std::optional<QString> meldung_;
    bool laeuft_ = false;
};
