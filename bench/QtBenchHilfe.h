// The application object of the benchmark programs that build widgets.
#pragma once

#include <QApplication>
#include <QStandardPaths>
#include <cstdlib>

namespace benchhilfe {

// One QApplication on the offscreen platform, with test-mode standard paths and the
// program's names, so that nothing a benchmark writes reaches the user's settings.
inline QApplication& qtAnwendung() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        QStandardPaths::setTestModeEnabled(true);
        QApplication::setOrganizationName("Mervask");
        QApplication::setApplicationName("Brovane");
        return new QApplication(argc, argv);
    }();
    return *app;
}

}  // namespace benchhilfe
