#pragma once
// Pictures of widgets and windows from GUI tests, saved under the build folder
// (testbilderPfad()) as "<Suite>.<Test>-<name>.png", so that parallel runs
// and different build folders never overwrite each other's pictures.
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

#include "tests/hilfe/TestHilfe.h"

namespace testhilfe {

// The folder the pictures go to; made on first use.
inline QString testbilderOrdner() {
    const QString ordner = QString::fromStdString(testbilderPfad());
    QDir().mkpath(ordner);
    return ordner;
}

// The path a picture of the running test gets.
inline QString testbildPfad(const QString& name) {
    QString test = QStringLiteral("ohneTest");
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        test = QString::fromUtf8(info->test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(info->name());
    // Parameterised tests carry "/" in their names.
    test.replace(QLatin1Char('/'), QLatin1Char('_'));
    return testbilderOrdner() + QLatin1Char('/') + test + QLatin1Char('-') + name + QStringLiteral(".png");
}

// Saves a picture composed by the test and returns the path; a failed save fails the test.
inline QString testbild(const QPixmap& bild, const QString& name) {
    const QString pfad = testbildPfad(name);
    EXPECT_FALSE(bild.isNull()) << name.toStdString();
    EXPECT_TRUE(bild.save(pfad)) << pfad.toStdString();
    return pfad;
}

// Saves what the widget shows (a window: its whole window, QWidget::grab).
inline QString testbild(QWidget* w, const QString& name) { return testbild(w->grab(), name); }

}  // namespace testhilfe
