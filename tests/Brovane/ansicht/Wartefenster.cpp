#include "Brovane/ansicht/Wartefenster.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "tests/hilfe/QtUmgebung.h"

namespace {

// A window with a field, so it holds the keys when active.
std::unique_ptr<QWidget> fensterMitFeld(const QString& name) {
    auto w = std::make_unique<QWidget>();
    w->setObjectName(name);
    (new QVBoxLayout(w.get()))->addWidget(new QLineEdit(w.get()));
    w->resize(300, 200);
    return w;
}

}  // namespace

// When the waiting window closes, the keys go back to the window the user was in when it came up,
// also when that window was opened a moment before and its activation was still under way; a window
// the user went to meanwhile keeps them.
TEST(Wartefenster, GibtDieTastenDemFensterZurueckDasSieHatte) {
    testhilfe::qtAnwendung();
    struct Fall {
        const char* name;
        bool zweitesVorher;      // the second window is shown and activated just before the wait starts
        bool zweitesWaehrenddessen;  // ... or while the waiting window is up
        const char* danach;
    };
    const Fall faelle[] = {
        {"nur Hauptfenster", false, false, "haupt"},
        {"Einstellungen eben geöffnet", true, false, "zweites"},
        {"Einstellungen während des Wartens", false, true, "zweites"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        auto haupt = fensterMitFeld("haupt");
        auto zweites = fensterMitFeld("zweites");
        haupt->show();
        haupt->activateWindow();
        ASSERT_TRUE(testhilfe::warteBis([&] { return QApplication::activeWindow() == haupt.get(); }, 3000));
        Wartefenster warten(haupt.get());
        if (f.zweitesVorher) {
            // No events between: the activation is still queued when the wait begins.
            zweites->show();
            zweites->activateWindow();
        }
        warten.zeigen("Noch nicht gespeichert");
        ASSERT_TRUE(testhilfe::warteBis([&] { return QApplication::activeWindow() == &warten; }, 3000));
        if (f.zweitesWaehrenddessen) {
            zweites->show();
            zweites->activateWindow();
            ASSERT_TRUE(testhilfe::warteBis([&] { return QApplication::activeWindow() == zweites.get(); }, 3000));
        }
        warten.done(QDialog::Accepted);
        EXPECT_TRUE(testhilfe::warteBis(
            [&] { return QApplication::activeWindow() && QApplication::activeWindow()->objectName() == f.danach; },
            3000))
            << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "keins");
        // Nothing takes them away a moment later.
        testhilfe::warteBis([] { return false; }, 200);
        ASSERT_NE(QApplication::activeWindow(), nullptr);
        EXPECT_EQ(QApplication::activeWindow()->objectName().toStdString(), f.danach);
    }
}
