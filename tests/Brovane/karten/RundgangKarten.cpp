// The walk to the loyalty cards: the sidebar row, a click on a table row, the toolbar's
// "Neue Karte" and the form's "Speichern" (the card reaches "Karten.csv"), in the real
// main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <algorithm>

#include "Brovane/dokumente/TabellenAnsicht.h"
#include "Brovane/karten/KartenAnsicht.h"
#include "Brovane/karten/KartenModell.h"
#include "tests/hilfe/Rundgang.h"
#include "tests/hilfe/Testbild.h"

using testhilfe::Rundgang;

namespace {

// The cards' file holds a line another tool wrote in Latin-1.
class RundgangKartenUnlesbar : public Rundgang {
protected:
    void vorbereiten(QSettings&) override {
        const std::filesystem::path datei = ordner() / "Karten" / "Karten.csv";
        testhilfe::dateiSchreiben(datei, testhilfe::dateiLesen(datei) + "4;B\xe4" "ckerei;Jonas;;11;QR;;red\r\n");
    }
};

}  // namespace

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

// The cards' table editor: a row added under the selected one, typed into cell after cell,
// lands in that place of "Karten.csv"; the rows around it keep their cells.
TEST_F(Rundgang, KartenTabelleNeueZeile) {
    const std::filesystem::path datei = ordner() / "Karten" / "Karten.csv";
    const std::string vorher = testhilfe::dateiLesen(datei);
    ASSERT_TRUE(aufklappen("Applikationen"));
    ASSERT_TRUE(zeileKlicken("Karten"));
    ASSERT_TRUE(modusKlicken("Tabelle"));
    auto* a = sichtbar<TabellenAnsicht>("TabellenAnsicht");
    ASSERT_TRUE(a) << ansicht().toStdString();
    QTableView* v = a->tabellenAnsicht();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(1, 1)).center());
    ASSERT_TRUE(knopfKlicken("Zeile hinzufügen"));
    aufraeumen();
    EXPECT_EQ(v->model()->rowCount(), 4);
    EXPECT_EQ(testhilfe::dateiLesen(datei), vorher);

    // Typing opens the cell of the new row; Tab goes on to the next cell of that row.
    v->setFocus();
    QTest::keyClick(v, 'N');
    QWidget* feld = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit*>(feld));
    QTest::keyClicks(feld, "eu1");
    QTest::keyClick(feld, Qt::Key_Tab);
    aufraeumen();
    feld = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit*>(feld));
    QTest::keyClicks(feld, "Neu2");
    QTest::keyClick(feld, Qt::Key_Return);
    aufraeumen();

    const std::size_t nachDm = vorher.find("\r\n", vorher.find(";dm;")) + 2;
    EXPECT_EQ(testhilfe::dateiLesen(datei), vorher.substr(0, nachDm) + ";Neu1;Neu2;;;;;\r\n" + vorher.substr(nachDm));
    EXPECT_EQ(v->model()->index(3, 2).data().toString(), "Jonas");
}

// A card saved while "Karten.csv" does not read: the phone's file stays as it is, the alert
// names the file and why, and the form keeps what was typed.
TEST_F(RundgangKartenUnlesbar, DateiUndFormularBleiben) {
    const std::filesystem::path datei = ordner() / "Karten" / "Karten.csv";
    const std::string vorher = testhilfe::dateiLesen(datei);
    ASSERT_TRUE(aufklappen("Applikationen"));
    ASSERT_TRUE(zeileKlicken("Karten"));
    auto* a = sichtbar<KartenAnsicht>("KartenAnsicht");
    ASSERT_TRUE(a) << ansicht().toStdString();
    ASSERT_TRUE(knopfKlicken("Neue Karte"));
    ASSERT_TRUE(a->formular());
    QTest::keyClicks(a->formular()->karteFeld(), "Tankstelle");
    QTest::keyClicks(a->formular()->nummerFeld(), "000981");
    ASSERT_TRUE(knopfKlicken("Speichern"));
    aufraeumen();
    EXPECT_EQ(testhilfe::dateiLesen(datei), vorher);
    EXPECT_TRUE(std::any_of(meldungen.begin(), meldungen.end(), [](const Meldung& m) {
        return m.text == "Karten.csv konnte nicht geschrieben werden: Die Datei ist nicht als UTF-8 lesbar.";
    }));
    ASSERT_TRUE(a->formular());
    EXPECT_EQ(a->formular()->karteFeld()->text(), "Tankstelle");
    EXPECT_EQ(a->formular()->nummerFeld()->text(), "000981");
}
