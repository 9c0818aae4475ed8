#include "Brovane/aufgaben/Rueckfrage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "tests/hilfe/QtUmgebung.h"

// Without a presenter the question is a message box whose default is the last,
// cancelling button, also when another one is destructive.
TEST(Rueckfrage, ReturnBricktAb) {
    testhilfe::qtAnwendung();
    QWidget fenster;
    fenster.show();
    int antwort = -2;
    Rueckfrage::stellen(&fenster, {}, Meldung{"Karte", "Karte „Payback“ löschen?", {}, {"Löschen", "Abbrechen"}},
                        [&](int i) { antwort = i; }, 0);
    auto* box = fenster.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->defaultButton()->text(), "Abbrechen");
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(antwort, 1);
}
