#include "Brovane/ansicht/Meldung.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "tests/hilfe/QtUmgebung.h"

// Return answers an alert with its last button: the harmless one of a question,
// the only one of a message.
TEST(Meldung, ReturnNimmtDenSicherenKnopf) {
    testhilfe::qtAnwendung();
    struct Fall {
        QStringList knoepfe;
        QString standard;
        int antwort;
    };
    const Fall faelle[] = {
        {{"Löschen", "Abbrechen"}, "Abbrechen", 1},
        {{"Handfarben entfernen", "Abbrechen"}, "Abbrechen", 1},
        {{"Herunterladen", "Später"}, "Später", 1},
        {{"OK"}, "OK", 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.knoepfe.join(",").toStdString());
        QWidget fenster;
        fenster.show();
        int antwort = -2;
        standardMelder(&fenster)(Meldung{"Brovane", "Wirklich?", {}, f.knoepfe}, [&](int i) { antwort = i; });
        auto* box = fenster.findChild<QMessageBox*>();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->defaultButton()->text(), f.standard);
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(antwort, f.antwort);
    }
}
