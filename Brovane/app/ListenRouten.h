#pragma once
// Hooks the list notes, the CSV files of the document folders and the table editor
// into the detail pane and the area switcher.
#include <chrono>
#include <functional>

class Hauptfenster;
class QSettings;
class TilomaDaten;

namespace ListenRouten {

struct Umgebung {
    // Not owned; nullptr: the application's settings ("listenModus").
    QSettings* einstellungen = nullptr;
    // Time stamps of backups; empty: the system clock.
    std::function<std::chrono::system_clock::time_point()> uhr;
};

void registrieren(Hauptfenster& fenster, TilomaDaten& daten, Umgebung umgebung);

}  // namespace ListenRouten
