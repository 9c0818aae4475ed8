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

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <functional>

namespace testhilfe {

// Runs the event loop until `bedingung` holds or `ms` have passed; the result
// is the last value of `bedingung`.
inline bool warteBis(const std::function<bool()>& bedingung, int ms = 15000) {
    QDeadlineTimer frist(ms);
    while (!bedingung()) {
        if (frist.hasExpired()) return bedingung();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

}  // namespace testhilfe
