/*
 * Checks the conversion between UTF-8 and QString in both directions, and the size of a grabbed
 * window.
 */
#include <gtest/gtest.h>

#include <QMainWindow>

#include "Brovane/ansicht/Text.h"
#include "tests/hilfe/QtUmgebung.h"

TEST(Text, UmwandlungHinUndZurueck) {
    // The explicit length 3 keeps the null byte inside the string.
    for (std::string s : {std::string(), std::string("Grüße €"), std::string("👨‍👩‍👧"), std::string("a\0b", 3)})
        EXPECT_EQ(utf8(qt(s)), s);
}

TEST(Text, FensterOffscreen) {
    testhilfe::qtAnwendung();
    QMainWindow fenster;
    fenster.setWindowTitle(qt("Brovane"));
    fenster.resize(1200, 760);
    fenster.show();
    QApplication::processEvents();
    EXPECT_EQ(fenster.grab().size(), QSize(1200, 760));
}
