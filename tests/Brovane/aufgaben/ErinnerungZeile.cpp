#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QTimeEdit>

#include "Brovane/aufgaben/Chip.h"
#include "Brovane/aufgaben/ErinnerungZeile.h"
#include "tests/hilfe/QtUmgebung.h"

TEST(ErinnerungZeile, ZeigtUndSchreibt) {
    testhilfe::qtAnwendung();
    // Empty and "off" look alike: switch off, the slot's default as label.
    const char* vorgaben[] = {"15 Min. vorher", "1 Std. vorher", "1 Tag vorher"};
    for (int platz = 0; platz < 3; ++platz)
        for (const char* wert : {"", "off", "3d@08:00"}) {
            ErinnerungZeile z(platz, true, wert);
            EXPECT_FALSE(z.schalter()->isChecked());
            EXPECT_EQ(z.chip()->anzeigeText(), vorgaben[platz]) << platz << wert;
            EXPECT_TRUE(z.zweiteZeile()->isHidden());
        }
    ErinnerungZeile ganz(7, false, "");
    EXPECT_EQ(ganz.chip()->anzeigeText(), "1 Tag vorher");

    std::vector<QString> geschrieben;
    ErinnerungZeile z(1, true, "");
    QObject::connect(&z, &ErinnerungZeile::wertGeaendert, [&](const QString& w) { geschrieben.push_back(w); });
    z.schalter()->setChecked(true);
    z.schalter()->setChecked(false);
    EXPECT_EQ(geschrieben, (std::vector<QString>{"1h", "off"}));

    // A relative code on an all-day task stays valid.
    ErinnerungZeile relativ(0, false, "30m");
    EXPECT_TRUE(relativ.schalter()->isChecked());
    EXPECT_EQ(relativ.chip()->anzeigeText(), "30 Min. vorher");
    relativ.schalten(true);
    EXPECT_EQ(relativ.wert(), "30m");

    // "Uhrzeit …": the same day on a timed task, the day before on an all-day one.
    ErinnerungZeile zeit(0, true, "");
    zeit.uhrzeitWaehlen();
    EXPECT_EQ(zeit.wert(), "0d@08:00");
    EXPECT_EQ(zeit.chip()->anzeigeText(), "08:00");
    EXPECT_FALSE(zeit.zweiteZeile()->isHidden());
    EXPECT_EQ(zeit.tage()->currentText(), "Am Tag selbst");
    ErinnerungZeile tag(0, false, "");
    tag.uhrzeitWaehlen();
    EXPECT_EQ(tag.wert(), "1d@08:00");
    EXPECT_EQ(tag.tage()->currentText(), "1 Tag vorher");
    // Days keep the time, the time keeps the days.
    tag.tageWaehlen(2);
    EXPECT_EQ(tag.wert(), "2d@08:00");
    tag.zeit()->setTime(QTime(7, 5));
    EXPECT_EQ(tag.wert(), "2d@07:05");

    // The menu offers the eight relative codes with a time, the two day codes without,
    // then "Uhrzeit …".
    auto eintraege = [](ErinnerungZeile& zeile) {
        QStringList t;
        emit zeile.chip()->menue()->aboutToShow();
        for (QAction* a : zeile.chip()->menue()->actions()) t << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return t;
    };
    EXPECT_EQ(eintraege(zeit), (QStringList{"5 Min. vorher", "15 Min. vorher", "30 Min. vorher", "45 Min. vorher",
                                            "1 Std. vorher", "2 Std. vorher", "1 Tag vorher", "2 Tage vorher", "-",
                                            "Uhrzeit …"}));
    EXPECT_EQ(eintraege(tag), (QStringList{"1 Tag vorher", "2 Tage vorher", "-", "Uhrzeit …"}));
}
