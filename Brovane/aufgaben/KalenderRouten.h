#pragma once
// Hooks the calendar and category tools into the main window: the task calendar
// in the area switcher (and in the view of all tasks), the category plan in the
// detail pane, the project tree editor for "Aufgaben: Projekte".
#include "Brovane/aufgaben/AufgabenAnsicht.h"

class AppleKalender;
class Hauptfenster;
class TilomaDaten;

namespace KalenderRouten {

// Call after AufgabenRouten::registrieren: the view of all tasks is registered again with the calendar.
void registrieren(Hauptfenster& fenster, TilomaDaten& daten, AppleKalender& apple, AufgabenUmgebung umgebung);

}  // namespace KalenderRouten
