#pragma once
// The settings window: six tabs over the program's models ("Allgemein", "Tiloma",
// "Seitenleiste", "Import", "Dokumente", "Kalender"), 520 pixels wide, as high as
// the tab shown. Everything shown follows the models while the window is open.
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

#include "Brovane/ansicht/Meldung.h"
#include "core/basis/Tag.h"

class AppModell;
class AppleKalender;
class DokumenteModell;
class GespeicherteListen;
class PfadWert;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class TilomaDaten;

// The window's value texts: "–" for no time.
QString zeitMitSekunden(const std::optional<std::chrono::system_clock::time_point>& t);
QString zeitOhneSekunden(const std::optional<std::chrono::system_clock::time_point>& t);

// Tab "Allgemein": the accounts model's folder and its last read.
class Allgemein : public QWidget {
    Q_OBJECT
public:
    // `ordnerWaehlen`: raises the store's folder chooser.
    Allgemein(AppModell& konten, std::function<void()> ordnerWaehlen, QWidget* eltern = nullptr);

    PfadWert* ordnerWert() const { return ordner_; }
    QLabel* gelesenWert() const { return gelesen_; }
    QPushButton* ordnerKnopf() const { return knopf_; }

private:
    void aktualisieren();

    AppModell& konten_;
    PfadWert* ordner_;
    QLabel* gelesen_;
    QPushButton* knopf_;
};

// Tab "Tiloma": the store's folder, task colours by category, the holiday region.
class TilomaEinstellungen : public QWidget {
    Q_OBJECT
public:
    struct Umgebung {
        Melder melder;
        std::function<Tag()> heute;
        std::function<void()> ordnerWaehlen;
    };

    TilomaEinstellungen(TilomaDaten& habit, GespeicherteListen& listen, Umgebung umgebung, QWidget* eltern = nullptr);

    // Asks "Alle von Hand gewählten Farben entfernen?"; open at most once.
    void farbenFragen();
    bool fragtFarben() const { return farbenFragen_; }
    // Takes every task's own colour away and writes the tasks (no undo step).
    void handfarbenEntfernen();

    PfadWert* ordnerWert() const { return ordner_; }
    QPushButton* ordnerKnopf() const { return ordnerKnopf_; }
    QCheckBox* farbSchalter() const { return farbSchalter_; }
    QPushButton* farbKnopf() const { return farbKnopf_; }
    QComboBox* bundesland() const { return bundesland_; }
    QLabel* geladenWert() const { return geladen_; }
    QLabel* fehlerText() const { return fehler_; }

private:
    void aktualisieren();

    TilomaDaten& habit_;
    GespeicherteListen& listen_;
    Umgebung umgebung_;
    bool farbenFragen_ = false;
    PfadWert* ordner_;
    QPushButton* ordnerKnopf_;
    QCheckBox* farbSchalter_;
    QPushButton* farbKnopf_;
    QComboBox* bundesland_;
    QLabel* geladen_;
    QLabel* fehler_;
};

class Einstellungen : public QWidget {
    Q_OBJECT
public:
    static constexpr int breite = 520;

    struct Modelle {
        AppModell& konten;
        TilomaDaten& habit;
        AppleKalender& kalender;
        DokumenteModell& dokumente;
        // The main window's stored lists and switches.
        GespeicherteListen& listen;
    };
    struct Umgebung {
        // Empty: the platform's message boxes.
        Melder melder;
        // Empty: the local calendar day.
        std::function<Tag()> heute;
        // Brings the main window to the front, whose folder chooser opens.
        std::function<void()> hauptfensterHeben;
    };

    // A window of its own; it deletes itself when closed.
    Einstellungen(Modelle modelle, Umgebung umgebung, QWidget* eltern = nullptr);

    QTabWidget* reiter() const { return reiter_; }
    Allgemein* allgemein() const { return allgemein_; }
    TilomaEinstellungen* tiloma() const { return tiloma_; }

protected:
    bool event(QEvent* e) override;

private:
    void hoeheAnpassen();

    Modelle modelle_;
    QTabWidget* reiter_;
    Allgemein* allgemein_;
    TilomaEinstellungen* tiloma_;
};
