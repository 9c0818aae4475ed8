/*
 * Exercises the block that lists an account's hand-entered rows, opens the form for a new one and
 * deletes a row after a question. Rows are identified by their position in the account file, so a
 * delete or an undo shifts the numbers, and they may be compared only after the reload has
 * finished.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "Brovane/konten/ManuelleEintraegeBlock.h"
#include "Brovane/konten/ManuellesFormular.h"
#include "tests/Brovane/konten/KontenHilfe.h"

using kontenhilfe::zeile;

TEST(ManuelleEintraegeBlock, NeuesteZuerstFormularUndLoeschen) {
    kontenhilfe::Ordner o;
    std::vector<Zeile> zeilen;
    std::vector<std::string> quelle;
    for (int i = 0; i < 10; ++i) {
        // Rows 2, 5 and 9 are marked "manuell" in the column "Quelle". Row 5 also gets a date that
        // cannot be read, and it must still be listed.
        const bool manuell = i == 2 || i == 5 || i == 9;
        std::string tag = (i < 9 ? "0" : "") + std::to_string(i + 1) + ".01.12024 (Mo)";
        if (i == 5) tag = "kein Datum";
        zeilen.push_back(zeile("LV", tag, manuell ? "Stand laut Brief Nr. " + std::to_string(i) : "Beitrag",
                               "50,00 €", "", manuell ? "Wertanpassung" : "Lastschrift"));
        quelle.push_back(manuell ? "manuell" : "");
    }
    o.konto("Konto_Allianz_Lebensversicherung_Kim.csv", zeilen, quelle);
    o.laden();
    bool antwort = false;
    ManuelleEintraegeBlock b(*o.modell, &o.undo, *o.modell->konto("Konto_Allianz_Lebensversicherung_Kim.csv"),
                             [&](QWidget*, const QString&, const QString&, const QString&, std::function<void(bool)> a) {
                                 a(antwort);
                             },
                             [] { return Tag{2024, 3, 10}; });
    EXPECT_EQ(b.zeilen(), (std::vector<std::int64_t>{9, 5, 2}));
    EXPECT_EQ(b.anzahl()->text(), "3");
    b.umschalten();
    ASSERT_TRUE(b.formular());
    EXPECT_EQ(b.knopf()->text(), "Schließen");
    EXPECT_EQ(b.formular()->art(), ManuelleEingabe::Art::stand);
    kontenhilfe::bild(b, "manuelle_eintraege.png", 760, 620);

    b.loeschenFragen(5);
    EXPECT_EQ(b.zeilen().size(), 3u);
    antwort = true;
    b.loeschenFragen(5);
    ASSERT_TRUE(o.neuGeladen());
    // With row 5 gone, the former row 9 moves up to 8, while row 2 keeps its number. Undo puts the
    // row back in its old place, which restores 9, 5, 2.
    EXPECT_EQ(b.zeilen(), (std::vector<std::int64_t>{8, 2}));
    o.undo.undo();
    ASSERT_TRUE(o.neuGeladen());
    EXPECT_EQ(b.zeilen(), (std::vector<std::int64_t>{9, 5, 2}));
}

TEST(ManuelleEintraegeBlock, OhneEigeneZeilenUndOhneArt) {
    kontenhilfe::Ordner o;
    o.konto("Konto_Bank_Giro_X.csv", {zeile("B", "01.01.12024 (Mo)", "Miete", "-1,00 €")});
    o.laden();
    ManuelleEintraegeBlock b(*o.modell, &o.undo, *o.modell->konto("Konto_Bank_Giro_X.csv"));
    EXPECT_TRUE(b.zeilen().empty());
    EXPECT_EQ(b.anzahl()->text(), "0");
    b.umschalten();
    EXPECT_EQ(b.knopf()->text(), "Schließen");
    // This account offers no form, yet the button still switches its text both ways.
    EXPECT_FALSE(b.formular());
    b.umschalten();
    EXPECT_EQ(b.knopf()->text(), "Zeile hinzufügen");
}
