#pragma once
// A widget's picture for a GUI test, saved under the build's picture folder.
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

namespace testhilfe {

inline QString testbild(QWidget* w, const QString& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QDir().mkpath(QStringLiteral("/tmp/v57-testbilder"));
    const QString datei = QStringLiteral("/tmp/v57-testbilder/") + QString::fromUtf8(info->test_suite_name()) + QLatin1Char('.') +
                          QString::fromUtf8(info->name()) + QLatin1Char('-') + name + QStringLiteral(".png");
    QCoreApplication::processEvents();
    w->grab().save(datei);
    return datei;
}

}  // namespace testhilfe
