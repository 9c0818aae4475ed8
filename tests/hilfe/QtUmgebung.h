#pragma once
// One QApplication for a GUI test program, in test mode (temporary settings
// and standard paths) on the offscreen platform.
#include <QApplication>
#include <QStandardPaths>
#include <cstdlib>

namespace testhilfe {

inline QApplication& qtAnwendung() {
    static int argc = 1;
    static char name[] = "brovane-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        QStandardPaths::setTestModeEnabled(true);
        QApplication::setOrganizationName("Mervask");
        QApplication::setApplicationName("Brovane");
        return new QApplication(argc, argv);
    }();
    return *app;
}

}  // namespace testhilfe
