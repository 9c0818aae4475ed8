#pragma once
// What the takeover of the former data shows on the main window: the offer, the
// folder chooser (starting in the former folder) and the result.
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "Brovane/ansicht/Meldung.h"

class AlteDatenModell;
class QWidget;
class TilomaDaten;

class AlteDatenUebernahme : public QObject {
    Q_OBJECT
public:
    // Shows a folder chooser without blocking; `fertig` gets the chosen folder or nothing.
    using Ordnerwaehler =
        std::function<void(QWidget* eltern, const QString& start, std::function<void(std::optional<QString>)> fertig)>;

    struct Umgebung {
        // Empty: the platform's message boxes.
        Melder melder;
        // Empty: the platform's folder dialog with the button "Öffnen".
        Ordnerwaehler ordnerwaehler;
    };

    static constexpr const char* angebotTitel = "Daten aus der früheren Version übernehmen?";
    static constexpr const char* angebotText =
        "Brovane speichert Sicherungen und Feiertage jetzt an einem neuen Ort. Im nächsten Fenster ist der alte "
        "Ordner schon ausgewählt, du musst nur „Öffnen“ klicken. Später geht das auch über Datei › Alte Daten "
        "übernehmen …";

    // Lives as long as `inhalt`, the window it shows its alerts and chooser over.
    AlteDatenUebernahme(QWidget* inhalt, AlteDatenModell& modell, TilomaDaten& habit, Umgebung umgebung = {});

    // The chooser's start folder: the former folder when it exists, else the home folder.
    QString startOrdner() const;

private:
    void angebotZeigen();
    void wahlZeigen();
    void meldungZeigen();

    QWidget* inhalt_;
    AlteDatenModell& modell_;
    TilomaDaten& habit_;
    Umgebung umgebung_;
    bool angebotOffen_ = false;
    bool wahlOffen_ = false;
    bool meldungOffen_ = false;
};
