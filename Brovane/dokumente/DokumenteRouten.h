#pragma once
// Hooks the document viewer into the detail pane (document rows and lists, whose
// Markdown, text and CSV files open in the list note view and the CSV viewer) and the
// details panel into the areas' mode "Details".
#include <chrono>
#include <functional>

#include "core/ordner/Ruhelesung.h"

class Routenziel;
class QSettings;
class TilomaDaten;

namespace DokumenteRouten {

struct Umgebung {
    // Not owned; nullptr: the application's settings ("listenModus").
    QSettings* einstellungen = nullptr;
    // Time stamps of backups; empty: the system clock.
    std::function<std::chrono::system_clock::time_point()> uhr;
    // The settled read of the lists' files, as the store waits for the shared folder's files.
    Ruhelesung::Zeiten zeiten;
};

void registrieren(Routenziel& fenster, TilomaDaten& daten, Umgebung umgebung = {});

}  // namespace DokumenteRouten
