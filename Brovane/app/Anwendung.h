#pragma once
// What `main` sets up on the application object before the first window:
// names, version, German locale and Qt's German texts, the icon theme and the style. The walk
// tests call the same function, so they start the program as the user does.
class QApplication;

namespace Anwendung {

void einrichten(QApplication& app);

}  // namespace Anwendung
