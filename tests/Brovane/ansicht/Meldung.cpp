/*
 * Tests the function returned by standardMelder, which shows a Meldung as a message box and
 * reports the index of the chosen button to a callback. One test answers by keyboard and checks
 * the default button, the other measures the labels and then clicks. Both need the same order:
 * show the box, find it, wait until it is exposed, answer it, and let events run before reading
 * the answer.
 */
#include "Brovane/ansicht/Meldung.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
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
        // No button has this index, so a callback that never ran cannot pass for an answer.
        int antwort = -2;
        // The call has to return while the box is still open, since the lines below look it up as
        // a child of the window and answer it.
        standardMelder(&fenster)(Meldung{"Brovane", "Wirklich?", {}, f.knoepfe}, [&](int i) { antwort = i; });
        auto* box = fenster.findChild<QMessageBox*>();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->defaultButton()->text(), f.standard);
        // Sent to the box and not to a button, so that the default button decides the answer.
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(antwort, f.antwort);
    }
}

namespace {

// Whether a shown label has room for all of its text.
::testing::AssertionResult ganzSichtbar(const QLabel* l) {
    const QRect r = l->contentsRect();
    // A wrapped label needs enough height at its present width, a single line enough width for its
    // text.
    const int noetig = l->wordWrap() ? l->heightForWidth(l->width()) : l->fontMetrics().horizontalAdvance(l->text());
    const int da = l->wordWrap() ? l->height() : r.width();
    if (da >= noetig) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << l->text().toStdString() << ": " << da << " statt " << noetig << " px";
}

}  // namespace

// On X11 a box sized before its text was laid out cut a one-line reason ("…: Das ist ein O").
TEST(MeldungX11, AlertZeigtSeinenGanzenText) {
    testhilfe::qtAnwendung();
    const struct {
        const char* text;
        const char* informativ;
    } faelle[] = {
        {"Budget.json konnte nicht geschrieben werden: Das ist ein Ordner", ""},
        {"Aufgaben.csv konnte nicht geschrieben werden: Schreibgeschütztes Dateisystem. Die Änderung bleibt im "
         "Programm, bis die Datei wieder geschrieben werden kann.",
         ""},
        {"Neue Version verfügbar", "Version 2.4 bringt Verbesserungen und steht unter einer langen Adresse bereit."},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.text);
        int gewaehlt = -2;
        // Without a parent window the box is no one's child, so it is searched among the top-level
        // widgets.
        standardMelder()(Meldung{QStringLiteral("Brovane"), QString::fromUtf8(f.text), QString::fromUtf8(f.informativ),
                                 {QStringLiteral("OK")}},
                         [&](int i) { gewaehlt = i; });
        QMessageBox* box = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        // Gives a late resize or layout time to settle before the labels are measured.
        QTest::qWait(50);
        // Qt's own object names for the two texts. A label that is absent, hidden or empty is
        // skipped.
        for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
            const auto* l = box->findChild<QLabel*>(name);
            if (l && l->isVisible() && !l->text().isEmpty()) EXPECT_TRUE(ganzSichtbar(l)) << name;
        }
        box->buttons().first()->click();
        QTest::qWait(10);
        EXPECT_EQ(gewaehlt, 0);
    }
}
