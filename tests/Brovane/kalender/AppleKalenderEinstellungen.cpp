/*
 * Drives the calendar sync settings view against a real store and calendar on a temporary folder:
 * switching on and off, the name field, and a calendar folder that cannot be used. The fixture's
 * presenter answers nothing itself. It puts each question with its callback into `fragen`, and the
 * test calls that callback with a button index when it wants the answer, so the view can be
 * checked while a question is still open. Writing the calendar happens in a run planned for later,
 * so the first test waits for that run before it looks at the result.
 */
#include "Brovane/kalender/AppleKalenderEinstellungen.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

#include "Brovane/ansicht/Text.h"
#include "Brovane/kalender/AppleKalender.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/Testbild.h"

namespace fs = std::filesystem;

namespace {

// The title is built from `a.id` because `id` has already been moved from by then. An empty
// `datum` gives a task without a date.
Aufgabe aufgabe(std::string id, std::optional<Tag> datum) {
    Aufgabe a;
    a.id = std::move(id);
    a.titel = "Aufgabe " + a.id;
    a.datum = datum;
    return a;
}

struct AppleKalenderEinstellungenTest : ::testing::Test {
    testhilfe::TempOrdner tmp;
    // Declared after `tmp` and before the store and calendar: they hold its address, so it must
    // outlive them, and it must itself be gone before the folder is.
    QSettings einstellungen{qt((tmp / "einstellungen.ini").string()), QSettings::IniFormat};
    std::unique_ptr<TilomaDaten> daten;
    std::unique_ptr<AppleKalender> kalender;
    // Open questions in the order they were asked. The callback takes the index into `knoepfe`, so
    // 0 is the first button named there.
    std::vector<std::pair<Meldung, std::function<void(int)>>> fragen;

    void SetUp() override {
        testhilfe::qtAnwendung();
        einstellungen.setValue("kalenderOrdner", qt((tmp / "kalender").string()));
        TilomaDaten::Umgebung u;
        u.einstellungen = &einstellungen;
        u.appOrdner = tmp / "app";
        // A base on the local machine keeps requests under it off the network.
        u.feiertageBasis = "https://127.0.0.1:9";
        // Three tasks have a date and "d" has none. That is where the 3 in the questions, the
        // preview and the number of entries comes from.
        daten = std::make_unique<TilomaDaten>(u);
        daten->aufgabenSetzen({aufgabe("a", Tag{2025, 6, 1}), aufgabe("b", Tag{2025, 6, 2}),
                               aufgabe("c", Tag{2025, 6, 3}), aufgabe("d", std::nullopt)});
        kalender = std::make_unique<AppleKalender>(AppleKalender::Umgebung{&einstellungen, {}, std::chrono::milliseconds(2000)});
    }
    // The view is local to the test body and already gone here, so nothing refers to the calendar
    // any more. It goes ahead of the store and the settings.
    void TearDown() override { kalender.reset(); }

    Melder melder() {
        return [this](const Meldung& m, std::function<void(int)> f) { fragen.emplace_back(m, std::move(f)); };
    }
    void bild(QWidget& w, const QString& name) {
        w.resize(520, 480);
        w.show();
        // Lets the pending show and layout events run, so that the picture has the final layout.
        QCoreApplication::processEvents();
        const QString datei = testhilfe::testbild(&w, name);
        std::printf("Bild: %s\n", qPrintable(datei));
    }
};

}  // namespace

TEST_F(AppleKalenderEinstellungenTest, EinschaltenUndAusschaltenMitFragen) {
    AppleKalenderEinstellungen ansicht(*daten, *kalender, melder());
    bild(ansicht, "kalender-aus");
    EXPECT_FALSE(ansicht.schalter()->isChecked());
    EXPECT_TRUE(ansicht.statusAbschnitt()->isHidden());
    EXPECT_TRUE(ansicht.hinweisAbschnitt()->isHidden());
    EXPECT_EQ(ansicht.nameFeld()->text(), "Tiloma");

    // Switching on asks first; the switch stays off until the answer.
    ansicht.schalter()->click();
    // A click toggles a checkable button by itself, so the view has to set it back while the
    // question is open.
    EXPECT_FALSE(ansicht.schalter()->isChecked());
    ASSERT_EQ(fragen.size(), 1u);
    EXPECT_EQ(fragen[0].first.text, "3 Aufgaben mit Datum in den Kalender \u201ETiloma\u201C schreiben?");
    EXPECT_EQ(fragen[0].first.informativ, "Es entsteht ein eigener Kalender; andere Kalender bleiben unberührt.");
    EXPECT_EQ(fragen[0].first.knoepfe, (QStringList{"Abgleich einschalten", "Abbrechen"}));
    // The preview is an optional count: 3 while the question is open, empty again after the
    // answer.
    EXPECT_EQ(ansicht.vorschau(), 3);
    // Index 1 is "Abbrechen", so the calendar must still be off afterwards.
    fragen[0].second(1);
    EXPECT_FALSE(ansicht.vorschau());
    EXPECT_FALSE(kalender->an());

    ansicht.schalter()->click();
    ASSERT_EQ(fragen.size(), 2u);
    fragen[1].second(0);
    EXPECT_TRUE(kalender->an());
    EXPECT_TRUE(ansicht.schalter()->isChecked());
    EXPECT_TRUE(kalender->laufGeplant());
    // Both conditions are needed: a run that is planned but not yet started also counts as not
    // running, and only the 3 entries show that it has finished.
    ASSERT_TRUE(testhilfe::warteBis([&] { return !kalender->laeuft() && kalender->termine() == 3; }));
    EXPECT_FALSE(ansicht.statusAbschnitt()->isHidden());
    EXPECT_EQ(ansicht.statusWert()->text(), "Abgeglichen: 3 Termine im Kalender \u201ETiloma\u201C.");
    bild(ansicht, "kalender-an");

    // Switching off asks; cancelling leaves it on.
    ansicht.schalter()->click();
    EXPECT_TRUE(ansicht.schalter()->isChecked());
    // True for as long as the question about switching off is open; cancelling with index 2 clears
    // it.
    EXPECT_TRUE(ansicht.ausschalten());
    ASSERT_EQ(fragen.size(), 3u);
    EXPECT_EQ(fragen[2].first.text, "Abgleich ausschalten");
    EXPECT_EQ(fragen[2].first.informativ, "Soll der Kalender \u201ETiloma\u201C mit allen Terminen entfernt werden?");
    EXPECT_EQ(fragen[2].first.knoepfe, (QStringList{"Ausschalten, Termine behalten",
                                                    "Ausschalten und Kalender entfernen", "Abbrechen"}));
    bild(ansicht, "kalender-ausschalten-frage");
    fragen[2].second(2);
    EXPECT_FALSE(ansicht.ausschalten());
    EXPECT_TRUE(kalender->an());

    ansicht.schalter()->click();
    // Index 1 switches off and also removes the calendar.
    fragen[3].second(1);
    EXPECT_FALSE(kalender->an());
    EXPECT_FALSE(ansicht.schalter()->isChecked());
    EXPECT_TRUE(ansicht.statusAbschnitt()->isHidden());
    EXPECT_TRUE(ansicht.hinweisAbschnitt()->isHidden());
    // `is_empty` throws for a missing path, so this also needs the folder itself to remain while
    // its content is gone.
    EXPECT_TRUE(fs::is_empty(tmp / "kalender"));
}

TEST_F(AppleKalenderEinstellungenTest, NameErledigteUndVerweigerterZugriff) {
    AppleKalenderEinstellungen ansicht(*daten, *kalender, melder());
    ansicht.nameFeld()->clear();
    // The leading blank must survive: the name is taken over and stored as typed, without
    // trimming.
    QTest::keyClicks(ansicht.nameFeld(), " Fam");
    EXPECT_EQ(kalender->name(), " Fam");
    EXPECT_EQ(einstellungen.value("kalenderName").toString(), " Fam");
    ansicht.erledigteSchalter()->click();
    EXPECT_TRUE(einstellungen.value("kalenderErledigteBehalten").toBool());
    // With the sync off, changing the name or the option is stored but plans no run.
    EXPECT_FALSE(kalender->laufGeplant());

    ansicht.nameFeld()->clear();
    QTest::keyClick(ansicht.nameFeld(), Qt::Key_Backspace);
    // Sets the empty name directly, whatever the calendar made of the emptied field. The question
    // then has nothing between its quotation marks.
    kalender->nameSetzen("");
    ansicht.schalter()->click();
    ASSERT_EQ(fragen.size(), 1u);
    EXPECT_EQ(fragen[0].first.text, "3 Aufgaben mit Datum in den Kalender \u201E\u201C schreiben?");
    // -1 is no button index; it stands for an answer that picks none of the buttons.
    fragen[0].second(-1);

    // No access: no question, the message in the lone status section.
    testhilfe::dateiSchreiben(tmp / "datei", "x");
    einstellungen.setValue("kalenderOrdner", qt((tmp / "datei").string()));
    // A second calendar on the same settings, built after the path was changed.
    AppleKalender ohne(AppleKalender::Umgebung{&einstellungen, {}, std::chrono::milliseconds(2000)});
    AppleKalenderEinstellungen zweite(*daten, ohne, melder());
    zweite.schalter()->click();
    // Still the one question from the first view, since both views report into `fragen`.
    EXPECT_EQ(fragen.size(), 1u);
    EXPECT_FALSE(zweite.schalter()->isChecked());
    EXPECT_FALSE(zweite.hinweisAbschnitt()->isHidden());
    EXPECT_TRUE(zweite.hinweis()->text().startsWith("Kein Zugriff auf den Kalender."));
    bild(zweite, "kalender-kein-zugriff");
}
