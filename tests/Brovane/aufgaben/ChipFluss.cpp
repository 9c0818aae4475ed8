#include <gtest/gtest.h>

#include <QPushButton>
#include <QWidget>

#include "Brovane/aufgaben/ChipFluss.h"
#include "tests/hilfe/QtUmgebung.h"

TEST(ChipFluss, GroesseUndPlaetze) {
    const std::vector<QSize> drei(3, QSize(100, 20));
    EXPECT_EQ(ChipFluss::groesse(drei, 6, 210), QSize(210, 46));
    EXPECT_EQ(ChipFluss::plaetze(drei, 6, QRect(0, 0, 210, 46)),
              (std::vector<QPoint>{{0, 0}, {106, 0}, {0, 26}}));
    // An exact fit stays in the row: 100 + 6 + 100 = 206.
    EXPECT_EQ(ChipFluss::groesse({{100, 20}, {100, 20}}, 6, 206), QSize(206, 20));
    EXPECT_EQ(ChipFluss::plaetze({{100, 20}, {100, 20}}, 6, QRect(5, 7, 206, 20)),
              (std::vector<QPoint>{{5, 7}, {111, 7}}));
    // Nothing: as wide as offered (320 without an offer), no height.
    EXPECT_EQ(ChipFluss::groesse({}, 6, std::nullopt), QSize(320, 0));
    // The first chip of a row stays, however wide; rows start below the tallest chip.
    EXPECT_EQ(ChipFluss::plaetze({{500, 20}, {50, 30}, {50, 10}, {300, 20}}, 6, QRect(0, 0, 200, 0)),
              (std::vector<QPoint>{{0, 0}, {0, 26}, {56, 26}, {0, 62}}));
    EXPECT_EQ(ChipFluss::groesse({{500, 20}, {50, 30}, {50, 10}, {300, 20}}, 6, 200), QSize(200, 82));
}

TEST(ChipFluss, LegtWidgetsAus) {
    testhilfe::qtAnwendung();
    QWidget w;
    auto* fluss = new ChipFluss(&w, 6);
    std::vector<QPushButton*> knoepfe;
    for (int i = 0; i < 3; ++i) {
        auto* k = new QPushButton(&w);
        k->setFixedSize(100, 20);
        fluss->addWidget(k);
        knoepfe.push_back(k);
    }
    EXPECT_EQ(fluss->heightForWidth(210), 46);
    fluss->setGeometry(QRect(0, 0, 210, 46));
    EXPECT_EQ(knoepfe[2]->geometry(), QRect(0, 26, 100, 20));
    // A hidden chip takes no place.
    knoepfe[1]->hide();
    fluss->setGeometry(QRect(0, 0, 210, 46));
    EXPECT_EQ(knoepfe[2]->geometry(), QRect(106, 0, 100, 20));
}
