/*
 * Runs the account settings sheet over a real shared folder and compares three views of the same
 * state: the sheet's list, the text of Konten.csv and the model's entries. The file and the model
 * can hold a row that the sheet does not show, so a position in the sheet is not an index into the
 * entries. The steps of the first test build on each other, and each expected file text depends on
 * the calls before it.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>

#include "Brovane/konten/KontenEinstellungenBlatt.h"
#include "tests/Brovane/konten/KontenHilfe.h"

using kontenhilfe::zeile;

namespace {

std::vector<std::string> dateien(const std::vector<KontoEinstellung>& l) {
    std::vector<std::string> r;
    for (const auto& e : l) r.push_back(e.datei);
    return r;
}

}  // namespace

TEST(KontenEinstellungenBlatt, AbgleichArchivUndReihenfolge) {
    kontenhilfe::Ordner o;
    o.konto("Konto_Sparkasse_Giro_Haushalt.csv", {zeile("S", "01.02.12024 (Do)", "Gehalt", "1,00 €")});
    o.konto("Konto_ING_Tagesgeld_Kim.csv", {zeile("I", "01.02.12024 (Do)", "Zinsen", "1,00 €")});
    o.konto("Konto_Alt_Giro_Zu.csv", {zeile("Z", "01.01.12024 (Mo)", "Konto geschlossen", "0,00 €")});
    // Written before the load. It names one account without a file and leaves two existing
    // accounts out, so a single load covers both directions of the comparison.
    testhilfe::dateiSchreiben(o.datei("Konten.csv"),
                              "File;Type;Archived\r\nKonto_Weg.csv;Giro;\r\nKonto_ING_Tagesgeld_Kim.csv;Sparen;\r\n");
    o.laden();
    int zu = 0;
    KontenEinstellungenBlatt b(*o.modell, [&] { ++zu; });
    // The missing file is not listed but keeps its row (a file can be missing for a while); the
    // accounts without an entry follow by display name, added at the end of the file.
    EXPECT_EQ(dateien(b.liste()), (std::vector<std::string>{"Konto_ING_Tagesgeld_Kim.csv", "Konto_Alt_Giro_Zu.csv",
                                                            "Konto_Sparkasse_Giro_Haushalt.csv"}));
    EXPECT_EQ(testhilfe::dateiLesen(o.datei("Konten.csv")),
              "File;Type;Archived\r\nKonto_Weg.csv;Giro;\r\nKonto_ING_Tagesgeld_Kim.csv;Sparen;\r\n"
              "Konto_Alt_Giro_Zu.csv;Giro;\r\nKonto_Sparkasse_Giro_Haushalt.csv;Sparen;\r\n");
    EXPECT_EQ(dateien(o.modell->kontenEinstellungen().eintraege),
              (std::vector<std::string>{"Konto_Weg.csv", "Konto_ING_Tagesgeld_Kim.csv", "Konto_Alt_Giro_Zu.csv",
                                        "Konto_Sparkasse_Giro_Haushalt.csv"}));
    // Row 1 is Konto_Alt_Giro_Zu.csv, closed by its booking "Konto geschlossen". The box shows
    // checked because the account is closed, while the stored flag stays false.
    auto* archiv = b.zeilen()->itemWidget(b.zeilen()->item(1))->findChild<QCheckBox*>("Archiv");
    EXPECT_TRUE(archiv->isChecked());
    EXPECT_FALSE(archiv->isEnabled());
    EXPECT_EQ(archiv->toolTip(), "Geschlossene Konten stehen immer im Archiv");
    EXPECT_FALSE(b.liste()[1].archiviert);
    auto* name = b.zeilen()->itemWidget(b.zeilen()->item(1))->findChild<QLabel*>("Name");
    EXPECT_EQ(name->palette().color(QPalette::WindowText), KontenAnzeige::sekundaer(&b));
    kontenhilfe::bild(b, "konten_einstellungen.png", 460, 360);

    // Positions count in the list as shown at that moment: ING 0, Alt 1, Sparkasse 2. Moving first
    // would make the other two calls hit different accounts.
    b.artSetzen(2, Kontoart::kredit);
    b.archivSetzen(0, true);
    b.verschieben(2, 0);
    EXPECT_EQ(dateien(b.liste()).front(), "Konto_Sparkasse_Giro_Haushalt.csv");
    // The moved rows take each other's places; the missing file's row stays where it was.
    EXPECT_EQ(testhilfe::dateiLesen(o.datei("Konten.csv")),
              "File;Type;Archived\r\nKonto_Weg.csv;Giro;\r\nKonto_Sparkasse_Giro_Haushalt.csv;Kredit;\r\n"
              "Konto_ING_Tagesgeld_Kim.csv;Sparen;x\r\nKonto_Alt_Giro_Zu.csv;Giro;\r\n");
    ASSERT_EQ(o.modell->kontenEinstellungen().eintraege.size(), 4u);
    // Index 0 is the row of the missing file, so Sparkasse is 1 and ING is 2, one higher than in
    // the sheet.
    EXPECT_EQ(o.modell->kontenEinstellungen().eintraege[1].art, Kontoart::kredit);
    EXPECT_TRUE(o.modell->kontenEinstellungen().eintraege[2].archiviert);

    b.standardWiederherstellen();
    EXPECT_EQ(dateien(b.liste()), (std::vector<std::string>{"Konto_Alt_Giro_Zu.csv", "Konto_ING_Tagesgeld_Kim.csv",
                                                            "Konto_Sparkasse_Giro_Haushalt.csv"}));
    for (const auto& e : o.modell->kontenEinstellungen().eintraege) EXPECT_FALSE(e.archiviert);
}

TEST(KontenEinstellungenBlatt, OhneKontenNichtsGeschrieben) {
    kontenhilfe::Ordner o;
    o.laden();
    KontenEinstellungenBlatt b(*o.modell, {});
    EXPECT_TRUE(b.liste().empty());
    // Opening the sheet without accounts leaves the folder untouched; only the explicit restore
    // creates the file.
    EXPECT_FALSE(std::filesystem::exists(o.datei("Konten.csv")));
    b.standardWiederherstellen();
    EXPECT_TRUE(std::filesystem::exists(o.datei("Konten.csv")));
}
