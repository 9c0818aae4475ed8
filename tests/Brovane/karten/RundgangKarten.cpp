// The walk to the loyalty cards: the sidebar row, a click on a table row, the toolbar's
// "Neue Karte" and the form's "Speichern" (the card reaches "Karten.csv"), in the real
// main window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QMenu>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/Wartefenster.h"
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

// A short quiet interval: a file written during the walk counts as settled 300 ms later.
class RundgangKartenRuhe : public Rundgang {
protected:
    void umgebungAnpassen(MervaskApp::Umgebung& u) override { u.tiloma.ruheIntervall = std::chrono::milliseconds(300); }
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

    // A right click on "Payback" while "Tankstelle" is selected: its row is highlighted, and
    // the question names it; the walk answers "Abbrechen".
    const int payback = a->modell()->zeile("0B1C6F0E-5A43-4C2B-9D1E-3F7A2B8C9D01");
    ASSERT_GE(payback, 0);
    const std::optional<std::string> gewaehlt = a->auswahl();
    const QPoint p = t->visualRect(a->modell()->index(payback, 1)).center();
    QTest::mousePress(t->viewport(), Qt::RightButton, {}, p);
    QTest::mouseRelease(t->viewport(), Qt::RightButton, {}, p);
    QContextMenuEvent kontext(QContextMenuEvent::Mouse, p, t->viewport()->mapToGlobal(p));
    QApplication::sendEvent(t->viewport(), &kontext);
    aufraeumen();
    auto* menue = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menue);
    EXPECT_EQ(a->modell()->markiert(), "0B1C6F0E-5A43-4C2B-9D1E-3F7A2B8C9D01");
    EXPECT_TRUE(a->modell()->index(payback, 0).data(Qt::BackgroundRole).isValid());
    testhilfe::testbild(&fenster(), "karten-kontextmenue");
    ASSERT_EQ(menue->actions().size(), 1);
    const std::size_t fragen = meldungen.size();
    QTest::mouseClick(menue, Qt::LeftButton, {}, menue->actionGeometry(menue->actions()[0]).center());
    aufraeumen();
    ASSERT_EQ(meldungen.size(), fragen + 1);
    EXPECT_EQ(meldungen.back().text, "„Payback“ von Anna löschen?");
    EXPECT_EQ(meldungen.back().informativ, "Sie verschwindet auch auf dem iPhone.");
    EXPECT_FALSE(a->modell()->markiert());
    EXPECT_EQ(a->auswahl(), gewaehlt);
    EXPECT_EQ(untertitel(), "4 Karten");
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

// "Karten.csv" does not read: the view says so in place of its empty list, the table
// editor alike, and nothing there can write the phone's file.
TEST_F(RundgangKartenUnlesbar, DateiBleibtUndAnsichtNenntSie) {
    const std::filesystem::path datei = ordner() / "Karten" / "Karten.csv";
    const std::string vorher = testhilfe::dateiLesen(datei);
    ASSERT_TRUE(aufklappen("Applikationen"));
    ASSERT_TRUE(zeileKlicken("Karten"));
    for (const char* modus : {"Ansicht", "Tabelle"}) {
        SCOPED_TRACE(modus);
        if (std::string(modus) == "Tabelle") {
            ASSERT_TRUE(modusKlicken("Tabelle"));
        }
        auto* k = sichtbar<KeinInhalt>("Lesefehler");
        ASSERT_TRUE(k) << ansicht().toStdString();
        EXPECT_EQ(k->titel(), "Karten.csv kann nicht gelesen werden: Die Datei ist nicht als UTF-8 lesbar.");
        EXPECT_EQ(titel(), "Karten");
        EXPECT_FALSE(sichtbar<KartenAnsicht>("KartenAnsicht"));
        EXPECT_FALSE(knopf("Neue Karte"));
        EXPECT_FALSE(knopf("Zeile hinzufügen"));
        if (std::string(modus) == "Ansicht") {
            testhilfe::testbild(&fenster(), "karten-unlesbar");
        }
    }
    EXPECT_EQ(testhilfe::dateiLesen(datei), vorher);
}

// A card saved while another program is still laying "Karten.csv" down: a window over the main
// window says so while painting goes on. Left alone, the card is saved once the file is whole;
// "Abbrechen" writes nothing, and the form keeps what the user typed with the reason.
TEST_F(RundgangKartenRuhe, SpeichernWartetAufDieGanzeDatei) {
    const std::filesystem::path datei = ordner() / "Karten" / "Karten.csv";
    ASSERT_TRUE(aufklappen("Applikationen"));
    ASSERT_TRUE(zeileKlicken("Karten"));
    auto* a = sichtbar<KartenAnsicht>("KartenAnsicht");
    ASSERT_TRUE(a) << ansicht().toStdString();
    for (const bool abbrechen : {false, true}) {
        SCOPED_TRACE(abbrechen ? "Abbrechen" : "bis die Datei ganz ist");
        QTableView* t = a->tabellenAnsicht();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(a->modell()->index(1, 1)).center());
        aufraeumen();
        ASSERT_TRUE(a->formular());
        const QString nummer = abbrechen ? "7777" : "5555";
        a->formular()->nummerFeld()->selectAll();
        QTest::keyClicks(a->formular()->nummerFeld(), nummer);

        const std::string ganz = testhilfe::dateiLesen(datei);
        const std::string halb = ganz.substr(0, ganz.find("\r\n", ganz.find("\r\n") + 2) + 2);
        testhilfe::dateiSchreiben(datei, halb);
        QString gezeigt;
        std::thread rest;
        QTimer schauen;
        // Watches from inside the save, whose wait runs the event loop.
        QObject::connect(&schauen, &QTimer::timeout, [&] {
            auto* w = fenster().findChild<Wartefenster*>("Wartefenster");
            if (!w || !w->isVisible() || !gezeigt.isEmpty()) return;
            gezeigt = w->text();
            testhilfe::testbild(w, "karten-wartet");
            if (abbrechen) {
                QAbstractButton* b = w->findChild<QAbstractButton*>("Abbrechen");
                QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
            } else {
                rest = std::thread([&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    testhilfe::dateiSchreiben(datei, ganz);
                });
            }
        });
        schauen.start(20);
        ASSERT_TRUE(knopfKlicken("Speichern"));
        schauen.stop();
        if (rest.joinable()) rest.join();
        EXPECT_EQ(gezeigt,
                  "Noch nicht gespeichert: ein anderes Programm schreibt gerade Karten.csv.\n"
                  "Die \u00c4nderung wird gespeichert, sobald die Datei vollst\u00e4ndig ist.");
        auto* w = fenster().findChild<Wartefenster*>("Wartefenster");
        ASSERT_TRUE(w);
        EXPECT_FALSE(w->isVisible());
        const std::string danach = testhilfe::dateiLesen(datei);
        if (abbrechen) {
            EXPECT_EQ(danach, halb);
            ASSERT_TRUE(a->formular());
            EXPECT_EQ(a->formular()->nummerFeld()->text(), nummer);
            ASSERT_FALSE(meldungen.empty());
            EXPECT_EQ(meldungen.back().text, "Karten.csv: Speichern abgebrochen. Die \u00c4nderung ist nicht gespeichert.");
        } else {
            for (const char* karte : {";Payback;", ";Bibliothek;", ";dm;Anna;2027-06-30;5555;"})
                EXPECT_NE(danach.find(karte), std::string::npos) << karte << "\n" << danach;
        }
    }
}
