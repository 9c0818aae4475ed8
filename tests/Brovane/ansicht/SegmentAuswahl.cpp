// The segmented picker in a pane narrower than its labels: no label is cut off at both
// ends; each is shown whole or shortened with "…", and then names itself in a tool tip.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QWidget>

#include "Brovane/ansicht/SegmentAuswahl.h"
#include "tests/hilfe/QtUmgebung.h"

// Three widths take the picker from ample room to far too little. At each one a button must either
// show its full label without a tool tip, or a shortened one with the full label as its tip.
TEST(SegmentAuswahl, SchmalGekuerztNieAbgeschnitten) {
    testhilfe::qtAnwendung();
    const QStringList namen = {"Sparkasse Depot Marlene Langname", "Volksbank Depot Marlene Langname",
                               "Commerzbank Depot Marlene", "EquatePlus Ulvard"};
    for (int breite : {1400, 600, 360}) {
        QWidget fenster;
        auto* reihe = new QHBoxLayout(&fenster);
        // Stretches on both sides keep the picker centred and take up spare room, so it is not
        // widened to fill the row.
        reihe->addStretch(1);
        auto* s = new SegmentAuswahl("Depot", &fenster);
        s->segmenteSetzen(namen, 1);
        reihe->addWidget(s);
        reihe->addStretch(1);
        fenster.resize(breite, 60);
        fenster.show();
        // Handling a resize can post further layout events, hence more than one round.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        EXPECT_LE(s->geometry().right(), fenster.width()) << breite;
        EXPECT_GE(s->geometry().left(), 0) << breite;
        const auto knoepfe = s->findChildren<QAbstractButton*>();
        ASSERT_EQ(knoepfe.size(), namen.size());
        for (QAbstractButton* b : knoepfe) {
            // The accessible name keeps the full label even when the visible text is shortened.
            const QString voll = b->accessibleName();
            ASSERT_TRUE(namen.contains(voll)) << voll.toStdString();
            EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->width()) << breite << " " << voll.toStdString();
            if (b->text() == voll) {
                EXPECT_TRUE(b->toolTip().isEmpty()) << breite;
            } else {
                EXPECT_TRUE(b->text().endsWith(QChar(0x2026))) << b->text().toStdString();
                // Without its last character, the ellipsis, the text must be the beginning of the
                // full label.
                EXPECT_TRUE(voll.startsWith(b->text().chopped(1))) << b->text().toStdString();
                EXPECT_EQ(b->toolTip(), voll);
            }
        }
        // Wide enough: every label whole.
        if (breite == 1400) {
            for (QAbstractButton* b : knoepfe) EXPECT_EQ(b->text(), b->accessibleName());
        }
        // Shortening must not change the selection made by segmenteSetzen.
        EXPECT_EQ(s->gewaehlt(), 1);
    }
}
