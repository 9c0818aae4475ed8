#pragma once
// The file actions of the document viewers: show the file in the file manager and
// open it with its default program. Opening a file that can start a program asks first.
#include <QString>

#include <filesystem>

class QAction;
class QWidget;

namespace Dateiaktionen {

// Adds "Im Finder zeigen" and "Mit Standardprogramm öffnen" for `datei` to the toolbar
// share of `ansicht`.
void hinzufuegen(QWidget* ansicht, const std::filesystem::path& datei);

// The file manager opens the folder with the item selected (freedesktop FileManager1
// over D-Bus); without one, the folder opens.
void imOrdnerZeigen(const std::filesystem::path& datei);

// Opens through QDesktopServices; a file that can start a program first asks
// "„<Name>“ kann ein Programm starten. Trotzdem öffnen?" in a window-modal box
// (object name "ProgrammFrage"), so no shell is ever involved.
void oeffnen(QWidget* eltern, const std::filesystem::path& datei);

// An exec bit, a ".desktop" entry, or an executable or script MIME type.
bool kannProgrammStarten(const std::filesystem::path& datei);

}  // namespace Dateiaktionen
