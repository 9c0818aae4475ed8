// The password generator panel: options as shared settings, the strength
// figure, drawing on every change, copying and the hand-back.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

#include "Brovane/tresor/TresorGenerator.h"
#include "tests/hilfe/TresorSitzung.h"

namespace {

// Drives the generator panel through its own widgets in its two hosts: a plain sheet and a popover
// that passes the password to a callback. The options live in QSettings, so a panel picks up what
// an earlier one stored. A change to an option writes the setting, draws a new password and
// recomputes the strength figure, and the tests read all three back. The fixture therefore clears
// the three keys before a test builds its panel.
struct TresorGeneratorTest : ::testing::Test {
    testhilfe::TresorSitzung s;
    TresorGeneratorTest() {
        // Settings outlive a test: the first one ends with a stored length of 200, while the
        // second expects the default of 20.
        QSettings().remove(TresorGenerator::laengeSchluessel);
        QSettings().remove(TresorGenerator::sonderzeichenSchluessel);
        QSettings().remove(TresorGenerator::aehnlicheSchluessel);
    }
};

TEST_F(TresorGeneratorTest, DefaultsStrengthAndOptions) {
    TresorGeneratorBlatt blatt(*s.modell);
    TresorGenerator& g = *blatt.generator();
    EXPECT_EQ(g.laengeText()->text(), "Länge 20");
    // The figure is length times log2 of the alphabet size, rounded down. 26 + 26 + 10 + 12
    // special characters make 74, and 20 × 6.209 = 124.19 gives 124.
    EXPECT_EQ(g.staerkeText()->text(), "124 Bit");
    EXPECT_EQ(g.hinweisText()->text(), "Nur gängige Zeichen: A–Z, a–z, 0–9 und !#$%&*+-.?@_.");
    EXPECT_EQ(g.wert().size(), 20);
    EXPECT_EQ(g.wertText()->textInteractionFlags(), Qt::NoTextInteraction);
    // The sheet has no receiver for the password, so the hand-back button is null here; the
    // popover has one.
    EXPECT_FALSE(g.uebernehmenKnopf());
    blatt.show();
    testhilfe::TresorSitzung::bild(&blatt, "generator-blatt");

    // Each option is stored at once, draws anew and sets the figure.
    const QString erster = g.wert();
    g.aehnlicheFeld()->setChecked(true);
    EXPECT_EQ(g.staerkeText()->text(), "121 Bit");
    EXPECT_NE(g.wert(), erster);
    EXPECT_EQ(QSettings().value(TresorGenerator::aehnlicheSchluessel).toBool(), true);
    g.sonderzeichenFeld()->setChecked(false);
    EXPECT_EQ(g.staerkeText()->text(), "116 Bit");
    EXPECT_EQ(g.hinweisText()->text(), "Nur gängige Zeichen: A–Z, a–z, 0–9.");
    for (QChar c : g.wert()) EXPECT_TRUE(c.isLetterOrNumber()) << g.wert().toStdString();
    g.aehnlicheFeld()->setChecked(false);
    // 62 letters and digits: 20 × 5.954 = 119.08.
    EXPECT_EQ(g.staerkeText()->text(), "119 Bit");
    g.sonderzeichenFeld()->setChecked(true);
    g.laengeFeld()->setValue(8);
    // 8 × 6.209 = 49.68 shows the rounding down; rounding to nearest would give 50.
    EXPECT_EQ(g.staerkeText()->text(), "49 Bit");
    EXPECT_EQ(g.wert().size(), 8);
    g.laengeFeld()->stepDown();
    EXPECT_EQ(g.laengeText()->text(), "Länge 8");
    g.laengeFeld()->setValue(64);
    EXPECT_EQ(g.staerkeText()->text(), "397 Bit");
    g.laengeFeld()->stepUp();
    EXPECT_EQ(g.laengeText()->text(), "Länge 64");

    // Typed lengths outside 8 to 64 are refused with the reason, never cut to their first
    // digits; one inside is taken.
    struct Fall {
        const char* getippt;
        int laenge;
        const char* grund;
    };
    // The refused inputs must leave this value standing, so it is set to a known one first. The
    // cases build on each other: once 32 is taken, the refused 65 leaves 32, not 20.
    g.laengeFeld()->setValue(20);
    for (const Fall& f : {Fall{"100", 20, "„100“ nicht übernommen: Länge von 8 bis 64"},
                          Fall{"2.400", 20, "„2.400“ nicht übernommen: Länge von 8 bis 64"},
                          Fall{"7", 20, "„7“ nicht übernommen: Länge von 8 bis 64"},
                          Fall{"32", 32, ""}, Fall{"65", 32, "„65“ nicht übernommen: Länge von 8 bis 64"}}) {
        g.laengeFeld()->selectAll();
        QTest::keyClicks(g.laengeFeld(), QString::fromUtf8(f.getippt));
        QTest::keyClick(g.laengeFeld(), Qt::Key_Return);
        EXPECT_EQ(g.laenge(), f.laenge) << f.getippt;
        EXPECT_EQ(g.laengeFeld()->value(), f.laenge) << f.getippt;
        EXPECT_EQ(g.wert().size(), f.laenge) << f.getippt;
        // A hidden reason label counts as empty text, so the accepted 32 also proves that the
        // reason from the refused 7 is gone.
        EXPECT_EQ(g.laengeGrund()->isVisibleTo(&blatt) ? g.laengeGrund()->text() : QString(), QString::fromUtf8(f.grund))
            << f.getippt;
    }

    // "Neu" draws independent passwords; "Kopieren" leaves the shown one.
    const QString a = g.wert();
    QTest::mouseClick(g.neuKnopf(), Qt::LeftButton);
    EXPECT_NE(g.wert(), a);
    const QString b = g.wert();
    QTest::mouseClick(g.kopierenKnopf(), Qt::LeftButton);
    EXPECT_EQ(g.wert(), b);
    EXPECT_EQ(s.modell->toast(), QString("Kopiert – wird nach 30 s gelöscht"));

    // A length stored by other means: shown as stored, drawn clamped.
    QSettings().setValue(TresorGenerator::laengeSchluessel, 200);
    // A second panel is needed because the setting was written past the first one's widgets. The
    // label says 200, yet 64 characters are drawn, and the strength follows the drawn length: 64 ×
    // 6.209 = 397.4.
    TresorGeneratorBlatt wieder(*s.modell);
    EXPECT_EQ(wieder.generator()->laengeText()->text(), "Länge 200");
    EXPECT_EQ(wieder.generator()->wert().size(), 64);
    EXPECT_EQ(wieder.generator()->staerkeText()->text(), "397 Bit");
}

TEST_F(TresorGeneratorTest, HandBackFromThePopover) {
    QString bekommen;
    TresorGeneratorPopover pop(*s.modell, [&](const QString& w) { bekommen = w; });
    pop.show();
    EXPECT_EQ(pop.width(), 380);
    testhilfe::TresorSitzung::bild(&pop, "generator-popover");
    ASSERT_TRUE(pop.generator()->uebernehmenKnopf());
    EXPECT_TRUE(pop.generator()->uebernehmenKnopf()->isDefault());
    // The key goes to the popover itself, not to the button, so it takes effect through the
    // default button.
    QTest::keyClick(&pop, Qt::Key_Return);
    EXPECT_EQ(bekommen, pop.generator()->wert());
    EXPECT_EQ(bekommen.size(), 20);
}

}  // namespace
