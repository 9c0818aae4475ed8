#pragma once
// The automated screenshot series and the picture of a window.
#include <QByteArray>
#include <QString>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/programm/Eintrag.h"

class QObject;
class QWidget;

namespace Bildschirmfotos {

struct Aufnahme {
    std::string datei;  // without ".png"
    // A list entry without a name stands for the first list the folder holds.
    Eintrag eintrag;
    // Posted as it is: a mode's raw value, or a view's own mode name.
    std::optional<std::string> modus;
};

// The shots, in order.
const std::vector<Aufnahme>& serie();

// The names (without ".md") of the lists in `ordner`, sorted; hidden files left out.
std::vector<std::string> listenIn(const std::filesystem::path& ordner);

struct Optionen {
    std::chrono::milliseconds anfang{4000};
    std::chrono::milliseconds nachEintrag{1200};
    std::chrono::milliseconds nachModus{1000};
    // Where the pictures go when the target is not writable ("<program folder>/Bildschirmfotos").
    QString ausweichOrdner;
    // The window to photograph; default: the first visible, titled main window.
    std::function<QWidget*()> fenster;
    // Called after the last shot; default: the application quits with status 0.
    std::function<void()> beenden;
    // The lists the folder holds; the list shot shows the first and is left out without one.
    std::function<std::vector<std::string>()> listen;
    // Called with each shot and the window just photographed (tests look at what it showed).
    std::function<void(const Aufnahme&, QWidget* fenster)> aufgenommen;
    // The series ends silently with this object (the program that owns the window), so that
    // none of its steps runs against what is already gone; default: the application.
    QObject* besitzer = nullptr;
};

// The target folder for `pfad` (relative to the working directory), created with
// its parents; the fallback folder when the target is not writable.
QString zielOrdner(const QString& pfad, const QString& ausweichOrdner);

// Starts the series on the GUI thread and returns at once; it prints
// "Bildschirmfotos nach <folder>" and ends the program after the last shot.
void serieStarten(const QString& pfad, Optionen optionen = {});

// PNG data of the whole window, or nothing.
std::optional<QByteArray> fensterPNG(QWidget* fenster);

// "Bildschirmfoto sichern…": the active window as PNG, placed by a save dialog
// that suggests "Brovane.png". `zielFragen` stands in for the dialog in tests
// (an empty answer cancels).
void fensterSichern(std::function<QString(QWidget* fenster)> zielFragen = {});

}  // namespace Bildschirmfotos
