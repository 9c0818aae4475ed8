#pragma once
// Hooks the task views into the main window: the task list and the tasks tab
// in the detail pane, the view of all tasks in the area switcher.
#include "Brovane/aufgaben/AufgabenAnsicht.h"

class Hauptfenster;
class TilomaDaten;

namespace AufgabenRouten {

// Registers the views and rebuilds the pane when it shows one of them already.
void registrieren(Hauptfenster& fenster, TilomaDaten& daten, AufgabenAnsicht::Umgebung umgebung);

}  // namespace AufgabenRouten
