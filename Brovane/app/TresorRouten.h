#pragma once
// Hooks the vault window into the area switcher of the main window.
class Hauptfenster;
class TilomaDaten;

namespace TresorRouten {

void registrieren(Hauptfenster& fenster, TilomaDaten& daten);

}  // namespace TresorRouten
