#pragma once
// The one-way calendar sync: copies dated tasks into a calendar of the calendar store,
// 2 s after the last change, and reports how it went. Lives on the GUI thread; runs work
// off it, one at a time. Each field has a getter, a setter that stores an equal value
// silently, and a change signal.
#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/aufgaben/Aufgabe.h"
#include "core/aufgaben/Kalenderlauf.h"

class QSettings;

class AppleKalender : public QObject {
    Q_OBJECT
public:
    enum class Zugriff { unbekannt, erlaubt, verweigert };
    using Monoton = std::chrono::steady_clock::time_point;

    // What the model takes from outside, so that tests can set it.
    struct Umgebung {
        // Not owned; null: the application's settings.
        QSettings* einstellungen = nullptr;
        // Empty: the steady clock. Tests move it by hand and call weckerPruefen.
        std::function<Monoton()> uhr;
        std::chrono::milliseconds verzoegerung{2000};
    };

    explicit AppleKalender(QObject* eltern = nullptr);
    explicit AppleKalender(Umgebung umgebung, QObject* eltern = nullptr);
    ~AppleKalender() override;

    // --- fields ---------------------------------------------------------------
    bool an() const { return an_; }
    const std::string& name() const { return name_; }
    bool erledigteBehalten() const { return erledigteBehalten_; }
    Zugriff zugriff() const { return zugriff_; }
    const std::string& status() const { return status_; }
    std::int64_t termine() const { return termine_; }
    const std::vector<Aufgabe>& letzteAufgaben() const { return letzteAufgaben_; }

    // These three write their key on every call, also with the current value.
    void anSetzen(bool wert);
    void nameSetzen(std::string wert);
    void erledigteBehaltenSetzen(bool wert);
    void zugriffSetzen(Zugriff wert);
    void statusSetzen(std::string wert);
    void termineSetzen(std::int64_t wert);
    // The task list of a finished load; runs wait for the first one.
    void letzteAufgabenSetzen(std::vector<Aufgabe> wert);

    // The store's folder: "kalenderOrdner" when absolute, else ~/.calendars.
    const std::filesystem::path& ordner() const { return ordner_; }

    // --- operations -------------------------------------------------------------
    // Creates the store's folder when missing; sets zugriff and status.
    bool zugriffAnfragen();
    std::int64_t anzahlTermine(const std::vector<Aufgabe>& aufgaben) const;
    // A run after the delay, replacing a pending one; nothing while off or without access.
    void abgleichStarten();
    // A run now (off the GUI thread); during a run, one more follows it.
    void abgleichen();
    // Switches off, cancelling a pending run; with `kalenderEntfernen` the marked events go,
    // and the calendar with them when nothing of the user's is left in it.
    void ausschalten(bool kalenderEntfernen);

    // Whether a delayed run is pending, and the timer's check of it against the clock.
    bool laufGeplant() const { return faellig_.has_value(); }
    void weckerPruefen();
    bool laeuft() const { return laeuft_; }

signals:
    void anChanged();
    void nameChanged();
    void erledigteBehaltenChanged();
    void zugriffChanged();
    void statusChanged();
    void termineChanged();
    // A run starts working, and has been applied.
    void laufBegonnen();
    void laufBeendet();

private:
    struct Laufergebnis {
        Kalenderlauf::Ergebnis ergebnis;
        std::uint64_t stand = 0;
    };

    QSettings& einstellungen() const;
    Monoton jetzt() const;
    Kalenderlauf::Einstellungen laufEinstellungen() const;
    void laufFertig();
    void beobachtungErneuern();
    void ordnerGeaendert();

    Umgebung umgebung_;
    std::unique_ptr<QSettings> eigeneEinstellungen_;
    std::filesystem::path ordner_;
    bool an_ = false;
    std::string name_ = "Tiloma";
    bool erledigteBehalten_ = false;
    Zugriff zugriff_ = Zugriff::unbekannt;
    std::string status_;
    std::int64_t termine_ = 0;
    std::vector<Aufgabe> letzteAufgaben_;
    // The events the runs read, so that a run reads only the event files that changed.
    std::shared_ptr<Kalenderspeicher::Lesekopien> lesekopien_ = std::make_shared<Kalenderspeicher::Lesekopien>();
    bool aufgabenErhalten_ = false;

    std::optional<Monoton> faellig_;
    QTimer wecker_;
    QFutureWatcher<Laufergebnis> lauf_;
    bool laeuft_ = false;
    bool nochmal_ = false;
    std::uint64_t generation_ = 0;
    std::uint64_t laufGeneration_ = 0;
    std::optional<std::uint64_t> eigenerStand_;
    QFileSystemWatcher beobachter_;
};
