#pragma once
// Hooks the household views into the area switcher: habits and their trend,
// the journal, the meter cards and readings, the meter years, the electricity
// split and the meter settings beside them.
#include <QDateTime>
#include <functional>

#include "Brovane/haushalt/NebenkostenAnsicht.h"

class Hauptfenster;
class QSettings;
class TilomaDaten;

namespace HaushaltRouten {

struct Umgebung {
    // Empty: the system clock.
    HaushaltUhr uhr;
    // Not owned; null: the application's settings.
    QSettings* einstellungen = nullptr;
};

// Registers the views and rebuilds the pane when it shows one of them already.
void registrieren(Hauptfenster& fenster, TilomaDaten& daten, Umgebung umgebung = {});

}  // namespace HaushaltRouten
