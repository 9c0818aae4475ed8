#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

#include "Brovane/konten/ImportHinweiseEinstellungen.h"
#include "tests/Brovane/konten/KontenHilfe.h"

using kontenhilfe::zeile;

namespace {

// The editor of a cell, opened as a click or a key would open it.
template <typename W>
W* editor(ImportHinweiseEinstellungen& v, int position, ImportHinweiseEinstellungen::Spalte spalte) {
    W* w = qobject_cast<W*>(v.bearbeiten(position, spalte));
    if (w) return w;
    ADD_FAILURE() << "no editor at " << position << "/" << spalte;
    return new W;
}

QString gezeigt(ImportHinweiseEinstellungen& v, int position, ImportHinweiseEinstellungen::Spalte spalte) {
    return v.tabelle()->model()->index(position, spalte).data().toString();
}

}  // namespace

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
    EXPECT_EQ(editor<QComboBox>(v, 1, ImportHinweiseEinstellungen::konto)->currentText(), "Konto_Alt_Giro_Zu.csv");
    EXPECT_EQ(editor<QComboBox>(v, 2, ImportHinweiseEinstellungen::konto)->currentText(), "Konto_Weg.csv");
    EXPECT_EQ(editor<QComboBox>(v, 0, ImportHinweiseEinstellungen::konto)->currentText(), "Sparkasse Giro Haushalt");
    // The painted rows say the same as the editors.
    EXPECT_EQ(gezeigt(v, 0, ImportHinweiseEinstellungen::konto), "Sparkasse Giro Haushalt");
    EXPECT_EQ(gezeigt(v, 1, ImportHinweiseEinstellungen::konto), "Konto_Alt_Giro_Zu.csv");
    EXPECT_EQ(gezeigt(v, 1, ImportHinweiseEinstellungen::art), "IBAN");

    v.hinzufuegen();
    ASSERT_EQ(v.liste().size(), 4u);
    EXPECT_EQ(editor<QComboBox>(v, 3, ImportHinweiseEinstellungen::art)->currentText(), "Dateiname");
    EXPECT_EQ(editor<QLineEdit>(v, 3, ImportHinweiseEinstellungen::muster)->placeholderText(), "Text im Namen der Exportdatei");
    EXPECT_EQ(editor<QComboBox>(v, 3, ImportHinweiseEinstellungen::konto)->currentText(), "Konto wählen");
    v.artSetzen(3, Importhinweis::Art::iban);
    EXPECT_EQ(editor<QLineEdit>(v, 3, ImportHinweiseEinstellungen::muster)->placeholderText(),
              "Teil der IBAN, zum Beispiel die letzten Ziffern");
    // Typed, as the user does: each keystroke writes, a half hint stays out of the file.
    QTest::keyClicks(editor<QLineEdit>(v, 3, ImportHinweiseEinstellungen::muster), "4711");
    EXPECT_EQ(v.liste()[3].muster, "4711");
    EXPECT_EQ(o.modell->importhinweise().liste.size(), 3u);
    kontenhilfe::bild(v, "import_hinweise.png", 1200, 760);
    // A reload keeps the unfinished hint below the stored ones.
    o.modell->laden();
    ASSERT_TRUE(o.neuGeladen());
    ASSERT_EQ(v.liste().size(), 4u);
    EXPECT_EQ(v.liste()[3].muster, "4711");
    // Picked as the user does: a click on the row's account cell opens its list, a click on the
    // open account chooses it.
    QTableView* t = v.tabelle();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {},
                      t->visualRect(t->model()->index(3, ImportHinweiseEinstellungen::konto)).center());
    auto* liste = editor<QComboBox>(v, 3, ImportHinweiseEinstellungen::konto)->view();
    ASSERT_TRUE(testhilfe::warteBis([&] { return liste->isVisible(); }));
    const QModelIndex sparkasse = liste->model()->index(1, 0);
    ASSERT_EQ(sparkasse.data().toString(), "Sparkasse Giro Haushalt");
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualRect(sparkasse).center());
    EXPECT_EQ(o.modell->importhinweise().liste.size(), 4u);
    EXPECT_NE(testhilfe::dateiLesen(o.datei("Importhinweise.csv")).find("IBAN;4711;Konto_Sparkasse_Giro_Haushalt.csv"),
              std::string::npos);

    // The row's delete button, clicked.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {},
                      t->visualRect(t->model()->index(0, ImportHinweiseEinstellungen::loeschenSpalte)).center());
    ASSERT_EQ(v.liste().size(), 3u);
    EXPECT_EQ(v.liste()[0].muster, "1234");
    EXPECT_EQ(v.liste()[1].muster, "Umsatz");
    // And by keyboard: Space on the delete button of the current row.
    t->setCurrentIndex(t->model()->index(2, ImportHinweiseEinstellungen::loeschenSpalte));
    QTest::keyClick(t, Qt::Key_Space);
    ASSERT_EQ(v.liste().size(), 2u);
    EXPECT_EQ(v.liste()[1].muster, "Umsatz");
    v.loeschen(7);
    EXPECT_EQ(v.liste().size(), 2u);
}
