#pragma once
// One QApplication for a GUI test program, in test mode (temporary settings
// and standard paths) on the offscreen platform.
#include <QApplication>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <cstdlib>
#include <gtest/gtest.h>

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
        auto* a = new QApplication(argc, argv);
        // The application object is never destroyed, so nothing else waits for the
        // last test's background work; it must end before exit tears down OpenSSL and
        // the statics. Waiting only for the running tasks keeps the idle threads, whose
        // per-thread library state would otherwise be reported as leaks.
        struct Abwarten : ::testing::Environment {
            void TearDown() override {
                auto* pool = QThreadPool::globalInstance();
                for (int i = 0; i < 6000 && pool->activeThreadCount() > 0; ++i) QThread::msleep(5);
            }
        };
        ::testing::AddGlobalTestEnvironment(new Abwarten);
        return a;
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
