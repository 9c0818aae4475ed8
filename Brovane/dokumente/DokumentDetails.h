#pragma once
// The details of one file: its facts, image properties and metadata, and its version
// history as the backup tool Saldrin keeps it, with the two requests the panel can
// leave it ("Stand festhalten", reset to a version) and the wait for its answer.
// Image properties and metadata are read off the GUI thread.
#include <QDateTime>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/dokumente/GitVerlauf.h"

class QLineEdit;
class QScrollArea;
class QTimer;
class QVBoxLayout;

class DokumentDetails : public QWidget {
    Q_OBJECT
public:
    using Zeilen = std::vector<std::pair<QString, QString>>;
    struct Abschnitt {
        QString abschnitt;
        Zeilen werte;
        bool operator==(const Abschnitt&) const = default;
    };

    static constexpr int antwortTakt = 5000;
    static constexpr int antwortVersuche = 120;
    static constexpr int maxWertZeichen = 1000;

    explicit DokumentDetails(std::filesystem::path url, QWidget* eltern = nullptr);
    ~DokumentDetails() override;

    const std::filesystem::path& url() const { return url_; }
    const Zeilen& zeilen() const { return zeilen_; }
    const std::vector<Abschnitt>& bild() const { return bild_; }
    const std::vector<Abschnitt>& weitere() const { return weitere_; }
    const std::optional<GitVerlauf::Ergebnis>& verlauf() const { return verlauf_; }
    bool gesendet() const { return gesendet_; }
    const std::optional<std::string>& anfrageId() const { return anfrageId_; }
    const std::optional<QString>& antwortText() const { return antwortText_; }
    // Both background reads have arrived.
    bool vollstaendig() const { return bildDa_ && weitereDa_; }

    void nachrichtSetzen(const QString& text);
    QString nachricht() const { return nachricht_; }
    // "Stand festhalten".
    void festhalten();
    // The reset of a history entry: asks first (object name "ZuruecksetzenFrage").
    void zuruecksetzenFragen(const GitVerlauf::Eintrag& eintrag);
    // The dialog's "Zurücksetzen".
    void zuruecksetzen(const GitVerlauf::Eintrag& eintrag);
    // One look for the answer now (the timer looks every 5 seconds).
    void antwortSuchen();

    // A date of the file's facts: "15.12.2026, 08:15:48" (medium date and time, with seconds);
    // "–" for none. The history keeps the shorter form.
    static QString datumText(const QDateTime& moment);
    // "1,2 MB (1.234.567 Bytes)": decimal units as file managers show sizes.
    static QString groesseText(std::uint64_t bytes);
    // The image property sections ("Bild", "EXIF", "TIFF", "GPS", "IPTC"); any thread.
    static std::vector<Abschnitt> bildEigenschaften(const std::filesystem::path& datei);

signals:
    // After every rebuild of the panel (loads, arrivals of background results, requests).
    void aktualisiert();

private:
    void laden();
    void hintergrundLaden();
    void aufbauen();
    void abschnittHinzufuegen(QVBoxLayout* lay, const QString& titel, const Zeilen& zeilen);
    void verlaufHinzufuegen(QVBoxLayout* lay);

    std::filesystem::path url_;
    Zeilen zeilen_;
    std::vector<Abschnitt> bild_;
    std::vector<Abschnitt> weitere_;
    std::optional<GitVerlauf::Ergebnis> verlauf_;
    QString nachricht_;
    bool gesendet_ = false;
    std::optional<std::string> anfrageId_;
    std::optional<QString> antwortText_;
    bool antwortOk_ = true;
    int versuche_ = 0;
    bool bildDa_ = false;
    bool weitereDa_ = false;
    quint64 generation_ = 0;

    QTimer* takt_;
    QScrollArea* scroll_;
    QWidget* inhalt_ = nullptr;
};
