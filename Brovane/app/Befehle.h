#pragma once
// The menu bar of the main window: its commands, shortcuts and the about panel.
#include <QDate>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "core/basis/Tag.h"

class AktualisierungsPruefung;
class AlteDatenModell;
class AppModell;
class Hauptfenster;
class TilomaDaten;
class QAction;
class QMenu;

class Befehle : public QObject {
    Q_OBJECT
public:
    static constexpr const char* homepageText = "mervask.de";
    static constexpr const char* homepageAdresse = "https://www.mervask.de";
    static constexpr const char* kontakt = "kontakt@mervask.de";

    // Builds the menus into the window's menu bar. `update` gives the update
    // check when an item needs it, so that it is created on first use only.
    // `heute`: today's day, taken when an item is chosen (default: the local
    // calendar day).
    Befehle(TilomaDaten& habit, std::function<AktualisierungsPruefung&()> update, Hauptfenster& fenster,
            std::function<Tag()> heute = {});

    // The item with that exact title, or null.
    QAction* aktion(const QString& titel) const;
    QMenu* menue(const QString& titel) const;

    // The credits of the about panel as rich text; the build line only with a date.
    static QString credits(std::optional<QDate> baudatum);
    // The modification date of the program file, or nothing.
    static std::optional<QDate> baudatum(const QString& programmDatei);

    void ueberPanel();

    // "Neues Konto…" and "Importieren…" act on the accounts model from now on.
    void kontenVerbinden(AppModell& konten);
    // "Alte Daten übernehmen …", present while the process runs sandboxed.
    void alteDatenVerbinden(AlteDatenModell& alt);
    // "Einstellungen…" opens or raises the settings window through `oeffnen`.
    void einstellungenVerbinden(std::function<void()> oeffnen);

private:
    void zustandAktualisieren();

    void aufgabenMenue();

    TilomaDaten& habit_;
    std::function<AktualisierungsPruefung&()> update_;
    std::function<Tag()> heute_;
    Hauptfenster& fenster_;
    QAction* neuesKonto_ = nullptr;
    QAction* importieren_ = nullptr;
    QAction* neuLaden_ = nullptr;
    QAction* ordnerWaehlen_ = nullptr;
    QAction* einstellungen_ = nullptr;
    QAction* alteDaten_ = nullptr;
    AppModell* konten_ = nullptr;
};
