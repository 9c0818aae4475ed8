#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "Brovane/konten/ImportHinweiseEinstellungen.h"
#include "tests/Brovane/konten/KontenHilfe.h"

using kontenhilfe::zeile;

TEST(ImportHinweiseEinstellungen, HalbeHinweiseBleibenInDerAnsicht) {
    kontenhilfe::Ordner o;
    o.konto("Konto_Sparkasse_Giro_Haushalt.csv", {zeile("S", "01.02.12024 (Do)", "Gehalt", "1,00 €")});
    o.konto("Konto_Alt_Giro_Zu.csv", {zeile("Z", "01.01.12024 (Mo)", "Konto geschlossen", "0,00 €")});
    testhilfe::dateiSchreiben(o.datei("Importhinweise.csv"),
                              "Art;Muster;Konto\r\nDateiname;sparkasse;Konto_Sparkasse_Giro_Haushalt.csv\r\n"
                              "IBAN;1234;Konto_Alt_Giro_Zu.csv\r\nKopf;Umsatz;Konto_Weg.csv\r\n");
    o.laden();
    ImportHinweiseEinstellungen v(*o.modell);
    ASSERT_EQ(v.liste().size(), 3u);
    // A closed or missing account shows as its file name.
    EXPECT_EQ(v.zeile(1)->findChild<QComboBox*>("Konto")->currentText(), "Konto_Alt_Giro_Zu.csv");
    EXPECT_EQ(v.zeile(2)->findChild<QComboBox*>("Konto")->currentText(), "Konto_Weg.csv");
    EXPECT_EQ(v.zeile(0)->findChild<QComboBox*>("Konto")->currentText(), "Sparkasse Giro Haushalt");

    v.hinzufuegen();
    ASSERT_EQ(v.liste().size(), 4u);
    EXPECT_EQ(v.zeile(3)->findChild<QComboBox*>("Art")->currentText(), "Dateiname");
    EXPECT_EQ(v.zeile(3)->findChild<QLineEdit*>("Muster")->placeholderText(), "Text im Namen der Exportdatei");
    EXPECT_EQ(v.zeile(3)->findChild<QComboBox*>("Konto")->currentText(), "Konto wählen");
    v.artSetzen(3, Importhinweis::Art::iban);
    EXPECT_EQ(v.zeile(3)->findChild<QLineEdit*>("Muster")->placeholderText(),
              "Teil der IBAN, zum Beispiel die letzten Ziffern");
    // Typed, as the user does: each keystroke writes, a half hint stays out of the file.
    QTest::keyClicks(v.zeile(3)->findChild<QLineEdit*>("Muster"), "4711");
    EXPECT_EQ(v.liste()[3].muster, "4711");
    EXPECT_EQ(o.modell->importhinweise().liste.size(), 3u);
    kontenhilfe::bild(v, "import_hinweise.png", 620, 320);
    // A reload keeps the unfinished hint below the stored ones.
    o.modell->laden();
    ASSERT_TRUE(o.neuGeladen());
    ASSERT_EQ(v.liste().size(), 4u);
    EXPECT_EQ(v.liste()[3].muster, "4711");
    v.kontoSetzen(3, "Konto_Sparkasse_Giro_Haushalt.csv");
    EXPECT_EQ(o.modell->importhinweise().liste.size(), 4u);
    EXPECT_NE(testhilfe::dateiLesen(o.datei("Importhinweise.csv")).find("IBAN;4711;Konto_Sparkasse_Giro_Haushalt.csv"),
              std::string::npos);

    v.loeschen(0);
    ASSERT_EQ(v.liste().size(), 3u);
    EXPECT_EQ(v.liste()[0].muster, "1234");
    EXPECT_EQ(v.liste()[1].muster, "Umsatz");
    v.loeschen(7);
    EXPECT_EQ(v.liste().size(), 3u);
}
