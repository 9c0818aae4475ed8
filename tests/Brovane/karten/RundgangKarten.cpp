// The walk to the loyalty cards: the sidebar row, a click on a table row, the toolbar's
// "Neue Karte" and the form's "Speichern" (the card reaches "Karten.csv"), in the real
// main window.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "Brovane/karten/KartenAnsicht.h"
#include "Brovane/karten/KartenModell.h"
#include "tests/hilfe/Rundgang.h"
#include "tests/hilfe/Testbild.h"

using testhilfe::Rundgang;

TEST_F(Rundgang, Karten) {
    ASSERT_TRUE(aufklappen("Applikationen"));
    ASSERT_TRUE(zeileKlicken("Karten"));
    EXPECT_EQ(eintrag(), "b:karten");
    auto* a = sichtbar<KartenAnsicht>("KartenAnsicht");
    ASSERT_TRUE(a) << ansicht().toStdString();
    EXPECT_EQ(titel(), "Karten");
    EXPECT_EQ(untertitel(), "3 Karten");
    EXPECT_TRUE(leiste().contains("Neue Karte"));

    // A click on a row opens its card.
    QTableView* t = a->tabellenAnsicht();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(a->modell()->index(1, 1)).center());
    aufraeumen();
    ASSERT_TRUE(a->formular());
    EXPECT_EQ(a->formular()->karteFeld()->text(), "dm");
    EXPECT_EQ(a->formular()->nummerFeld()->text(), "0042137");

    ASSERT_TRUE(knopfKlicken("Neue Karte"));
    ASSERT_TRUE(a->formular());
    EXPECT_EQ(a->formular()->abschnitt()->title(), "Neue Karte");
    QTest::keyClicks(a->formular()->karteFeld(), "Tankstelle");
    QTest::keyClicks(a->formular()->nummerFeld(), " 000981 ");
    ASSERT_TRUE(knopfKlicken("Speichern"));
    EXPECT_EQ(untertitel(), "4 Karten");
    EXPECT_EQ(a->formular()->abschnitt()->title(), "Karte ändern");
    const std::string datei = testhilfe::dateiLesen(ordner() / "Karten" / "Karten.csv");
    EXPECT_NE(datei.find(";Tankstelle;;;000981;Barcode;code128;\r\n"), std::string::npos) << datei;
    testhilfe::testbild(&fenster(), "karten");
}
