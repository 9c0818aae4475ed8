#pragma once
// The application: owns the shared models (each created on first use and kept
// until the program ends), opens the main window with its commands and runs
// the start task when the window is first shown.
#include <QObject>
#include <QPointer>
#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

#include "Brovane/app/AlteDatenModell.h"
#include "Brovane/app/AlteDatenUebernahme.h"
#include "Brovane/app/Bildschirmfotos.h"
#include "Brovane/dokumente/DokumenteModell.h"
#include "Brovane/kalender/AppleKalender.h"
#include "Brovane/fenster/Hauptfenster.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/ansicht/Meldung.h"
#include "Brovane/speicher/TilomaDaten.h"

class AktualisierungsPruefung;
class Befehle;
class Einstellungen;
class QSettings;

class MervaskApp : public QObject {
    Q_OBJECT
public:
    static constexpr const char* bildschirmfotosVariable = "QK_BILDSCHIRMFOTOS";

    struct Umgebung {
        TilomaDaten::Umgebung tiloma;
        // Settings and support folder are the application's own unless set here.
        AppModell::Umgebung konten;
        // The documents' settings and support folder are the application's own unless set here.
        DokumenteModell::Umgebung dokumente;
        // Not owned; null: the application's settings. Read by the window and the update check.
        QSettings* einstellungen = nullptr;
        // Alerts and folder chooser; empty: the platform's.
        Melder melder;
        Hauptfenster::Ordnerwaehler ordnerwaehler;
        // The value of QK_BILDSCHIRMFOTOS; read from the environment when not given.
        std::optional<std::optional<QString>> bildschirmfotos;
        Bildschirmfotos::Optionen fotoOptionen;
        // CA bundle for the update check (tests with a local server).
        QString updateCaDatei;
        // Today's day for the menu "Aufgaben"; empty: the local calendar day.
        std::function<Tag()> heute;
        // The takeover's settings and home folder; unset: the application's.
        AlteDatenModell::Umgebung alteDaten;
        // The takeover's folder chooser; empty: the platform's.
        AlteDatenUebernahme::Ordnerwaehler alteDatenWaehler;
        // The household views' clock; empty: the system clock.
        std::function<std::chrono::system_clock::time_point()> uhr;
    };

    explicit MervaskApp(QObject* eltern = nullptr);
    explicit MervaskApp(Umgebung umgebung, QObject* eltern = nullptr);
    ~MervaskApp() override;

    // The shared-folder store.
    TilomaDaten& habit();
    // The accounts model.
    AppModell& konten();
    // The documents model.
    DokumenteModell& dokumente();
    // The calendar sync; it follows the store's task list from its creation on.
    AppleKalender& kalender();
    // The update check.
    AktualisierungsPruefung& update();
    // The takeover of the former version's data.
    AlteDatenModell& alt();

    // The window "haupt" with its commands, created on first use; shown by the caller.
    Hauptfenster& fenster();
    Befehle* befehle() const { return befehle_; }

    // Opens the settings window, or raises it when it is open ("Einstellungen…").
    void einstellungenZeigen();
    // The open settings window, or null.
    Einstellungen* einstellungenFenster() const;

    // Whether the start task has run to its end (after the update check and its alert).
    bool gestartet() const { return gestartet_; }

signals:
    void startAufgabeBeendet();

protected:
    // Closing the main window closes the settings window with it. While a task change is not yet
    // written, closing first asks whether to wait for it.
    bool eventFilter(QObject* objekt, QEvent* e) override;

private:
    void startAufgabe();
    void ordnerAbgleichen();
    // Points the documents at the shared folder's lists and notes folders.
    void ordnerGeaendert();

    Umgebung umgebung_;
    std::unique_ptr<TilomaDaten> habit_;
    std::unique_ptr<AppModell> konten_;
    std::unique_ptr<DokumenteModell> dokumente_;
    std::unique_ptr<AppleKalender> kalender_;
    std::unique_ptr<AktualisierungsPruefung> update_;
    std::unique_ptr<AlteDatenModell> alt_;
    QPointer<Einstellungen> einstellungen_;
    std::unique_ptr<Hauptfenster> fenster_;
    Befehle* befehle_ = nullptr;
    bool gestartet_ = false;
    // Quitting with a task change not yet written: the question is open, the user chose to
    // wait (the window closes once the change is written), or to quit anyway.
    bool beendenFrage_ = false;
    // Counts the questions asked: an answer to one that closed by itself counts no more.
    int beendenFrageNummer_ = 0;
    // The open question when the platform's alert shows it.
    QPointer<QDialog> beendenBox_;
    bool beendenNachSpeichern_ = false;
    bool trotzdemBeenden_ = false;
};
