// The walk to the settings window: "Datei › Einstellungen…" clicked in the real
// window, each tab clicked, and the colour reset written into the task file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QUndoStack>
#include <utility>

#include "Brovane/dokumente/DokumenteEinstellungen.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/PfadWert.h"
#include "Brovane/app/Einstellungen.h"
#include "Brovane/fenster/SeitenleisteEinstellungen.h"
#include "Brovane/kalender/AppleKalenderEinstellungen.h"
#include "Brovane/konten/ImportHinweiseEinstellungen.h"
#include "core/basis/CSV.h"
#include "tests/hilfe/Rundgang.h"
#include "tests/hilfe/Testbild.h"

namespace {

// Starts from the shared walk fixture and adds mouse helpers. They return an AssertionResult, so
// the test stops at its own line and still prints which menu, item or tab was missing.
class RundgangEinstellungen : public testhilfe::Rundgang {
protected:
    // The earlier melder is copied into the lambda before u.melder is replaced. Reading it through
    // u later would make the lambda call itself.
    void umgebungAnpassen(MervaskApp::Umgebung& u) override {
        // The colour reset is confirmed; every other alert gets the fixture's harmless answer.
        u.melder = [alt = u.melder](const Meldung& m, std::function<void(int)> zu) {
            if (m.text == QStringLiteral("Alle von Hand gewählten Farben entfernen?"))
                zu(0);
            else
                alt(m, std::move(zu));
        };
    }

    // Opens the menu of the menu bar and clicks its item, as a user does with the mouse.
    ::testing::AssertionResult menueKlicken(const QString& menue, const QString& eintrag) {
        // Works through real clicks: it finds the menu by its text, opens it, waits for the popup,
        // then clicks the item at its place inside the popup. Triggering the action directly would
        // pass even if the item could not be reached with the mouse.
        QMenuBar* leiste = fenster().menuBar();
        QAction* oben = nullptr;
        for (QAction* a : leiste->actions())
            if (a->text() == menue) oben = a;
        if (!oben) return ::testing::AssertionFailure() << "kein Menü „" << menue.toStdString() << "“";
        QTest::mouseClick(leiste, Qt::LeftButton, {}, leiste->actionGeometry(oben).center());
        QMenu* m = oben->menu();
        if (!testhilfe::warteBis([m] { return m->isVisible(); }, 3000))
            return ::testing::AssertionFailure() << "„" << menue.toStdString() << "“ öffnet sich nicht";
        // Hidden actions remain in the list but have no place to click, so visibility is checked
        // too.
        for (QAction* a : m->actions())
            if (a->text() == eintrag && a->isVisible()) {
                QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(a).center());
                aufraeumen();
                return ::testing::AssertionSuccess();
            }
        // Closed before failing, as an open popup would catch the next mouse click.
        m->close();
        return ::testing::AssertionFailure() << "kein Eintrag „" << eintrag.toStdString() << "“";
    }

    ::testing::AssertionResult reiterKlicken(Einstellungen* e, const QString& titel) {
        // Clicks the tab where it is drawn, then compares the index, so a click that lands
        // elsewhere is reported as a failure.
        QTabBar* bar = e->reiter()->tabBar();
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == titel) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                aufraeumen();
                if (e->reiter()->currentIndex() != i)
                    return ::testing::AssertionFailure() << "„" << titel.toStdString() << "“ wird nicht gezeigt";
                return ::testing::AssertionSuccess();
            }
        return ::testing::AssertionFailure() << "kein Reiter „" << titel.toStdString() << "“";
    }
};

}  // namespace

TEST_F(RundgangEinstellungen, MenueReiterUndHandfarben) {
    ASSERT_TRUE(menueKlicken("Datei", "Einstellungen…"));
    Einstellungen* e = app().einstellungenFenster();
    ASSERT_TRUE(e);
    ASSERT_TRUE(e->isVisible());
    EXPECT_EQ(e->width(), 520);

    // "Allgemein": the accounts' folder, read by now.
    EXPECT_EQ(e->allgemein()->ordnerWert()->pfad(), QString::fromStdString(ordner().string()));
    EXPECT_NE(e->allgemein()->gelesenWert()->text(), "–");
    testhilfe::testbild(e, "Allgemein");

    struct Fall {
        const char* reiter;
        std::function<bool(QWidget*)> zeigt;
    };
    // "Allgemein" comes last because it is already in front when the window opens; only after
    // another tab does clicking it prove a change.
    const Fall faelle[] = {
        {"Tiloma", [](QWidget* w) { return qobject_cast<TilomaEinstellungen*>(w) != nullptr; }},
        {"Seitenleiste", [](QWidget* w) { return qobject_cast<SeitenleisteEinstellungen*>(w) != nullptr; }},
        {"Import", [](QWidget* w) { return w->findChild<ImportHinweiseEinstellungen*>() != nullptr; }},
        {"Dokumente", [](QWidget* w) { return qobject_cast<DokumenteEinstellungen*>(w) != nullptr; }},
        {"Kalender", [](QWidget* w) { return qobject_cast<AppleKalenderEinstellungen*>(w) != nullptr; }},
        {"Allgemein", [](QWidget* w) { return qobject_cast<Allgemein*>(w) != nullptr; }},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.reiter);
        ASSERT_TRUE(reiterKlicken(e, f.reiter));
        EXPECT_TRUE(f.zeigt(e->reiter()->currentWidget()));
        EXPECT_TRUE(e->reiter()->currentWidget()->isVisible());
        testhilfe::testbild(e, f.reiter);
    }

    // "Handfarben entfernen" from the tab: the task's own colour leaves the task file, no undo step.
    std::vector<Aufgabe> liste = daten().aufgaben();
    ASSERT_FALSE(liste.empty());
    // Gives the first task a colour of its own, so there is something for the reset to remove.
    liste.front().farbe = 5;
    const std::string id = liste.front().id;
    daten().aufgabenSchreiben(liste);
    // The colour must be in the file before the reset starts, otherwise the empty cell below would
    // prove nothing.
    daten().aufgabenAbwarten();
    // Taken after the preparing write, so only a step added by the reset could change the number.
    const int schritte = fenster().undoStapel()->count();
    ASSERT_TRUE(reiterKlicken(e, "Tiloma"));
    // The question that follows is answered with button 0 by the melder from umgebungAnpassen().
    QTest::mouseClick(e->tiloma()->farbKnopf(), Qt::LeftButton);
    daten().aufgabenAbwarten();
    const Tabelle t = CSV::lesen(testhilfe::dateiLesen(ordner() / "Aufgaben" / "Aufgaben.csv"));
    const auto idSpalte = t.spaltenIndex("ID"), farbSpalte = t.spaltenIndex("Color");
    // Both columns are optional results and are dereferenced below, so the test ends here if one
    // is missing.
    ASSERT_TRUE(idSpalte && farbSpalte);
    // Without this flag the loop would also pass when the task had vanished from the file.
    bool gefunden = false;
    for (const auto& z : t.zeilen) {
        if (z[*idSpalte] != id) continue;
        gefunden = true;
        EXPECT_EQ(z[*farbSpalte], "");
    }
    EXPECT_TRUE(gefunden);
    EXPECT_EQ(fenster().undoStapel()->count(), schritte);

    // Ctrl+, again brings the same window forward.
    fenster().activateWindow();
    QTest::keyClick(&fenster(), Qt::Key_Comma, Qt::ControlModifier);
    // Compares the pointer: the open window is reused, not replaced by a new one.
    EXPECT_EQ(app().einstellungenFenster(), e);
}

// The settings window closes with the platform's close-window key (Ctrl+W) and with Escape.
TEST_F(RundgangEinstellungen, SchliesstMitStrgWUndEscape) {
    // Each round opens the window afresh from the menu, since the round before closed it. The name
    // taste_ keeps taste() from the fixture callable inside the loop.
    for (const auto& [taste_, tasten] : {std::pair{Qt::Key_W, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                        std::pair{Qt::Key_Escape, Qt::KeyboardModifiers()}}) {
        SCOPED_TRACE(QKeySequence(taste_ | tasten).toString().toStdString());
        ASSERT_TRUE(menueKlicken("Datei", "Einstellungen…"));
        // A QPointer, since closing may delete the window while the test still looks at it.
        QPointer<Einstellungen> e = app().einstellungenFenster();
        ASSERT_TRUE(e);
        // taste() is given no target, so the settings window must be active before the key is
        // pressed.
        ASSERT_TRUE(testhilfe::warteBis([&] { return QApplication::activeWindow() == e; }, 3000));
        taste(taste_, tasten);
        // Deleted or merely hidden both count as closed; the null check comes first, so a deleted
        // window is not touched.
        EXPECT_TRUE(testhilfe::warteBis([&] { return !e || !e->isVisible(); }, 3000));
        // The key must close the settings window alone and leave the main window open.
        EXPECT_TRUE(fenster().isVisible());
    }
}
