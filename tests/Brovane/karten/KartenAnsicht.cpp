#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "Brovane/karten/KartenAnsicht.h"
#include "Brovane/karten/KartenModell.h"
#include "tests/Brovane/karten/KartenAufbau.h"

using namespace kartenhilfe;

namespace {

std::vector<std::string> namen(const KartenAnsicht& a) {
    std::vector<std::string> r;
    for (const auto& k : a.karten()) r.push_back(k.karte);
    return r;
}


const std::string viele = kopf +
                          "1;Karte 10;Eva;;111;Barcode;code128;\r\n"
                          "2;karte 2;Max;;222;Barcode;code128;\r\n"
                          "3;\xC3\x84pfel;;2027-01-31;333;Barcode;code128;red\r\n"
                          "4;Lidl Plus;M\xC3\xBCller;;98765;QR;;\r\n"
                          "5;Baumarkt;M\xC3\x9CLLER;;555;Barcode;ean13;\r\n"
                          "6;Karte 2;Zweite;;666;Barcode;code128;\r\n";

}  // namespace

// The first card writes the standard table with BOM and CR LF; the number keeps its
// zeros; the form then belongs to the saved card, and a second save adds no card.
TEST(KartenAnsicht, ErsteKarte) {
    Aufbau s(std::nullopt);
    KartenAnsicht a(*s.tiloma, {}, s.melder());
    EXPECT_FALSE(a.leerText()->isHidden());
    EXPECT_EQ(a.leerText()->text(), "Noch keine Karten. Mit + eine anlegen.");
    a.neuAktion()->trigger();
    ASSERT_TRUE(a.formular());
    EXPECT_EQ(a.formular()->abschnitt()->title(), "Neue Karte");
    a.formular()->karteFeld()->setText("Lidl");
    a.formular()->nummerFeld()->setText("  007123 ");
    a.formular()->speichernKnopf()->click();
    ereignisse();
    ASSERT_TRUE(a.auswahl());
    EXPECT_EQ(s.kartenDatei(), kopf + *a.auswahl() + ";Lidl;;;007123;Barcode;code128;\r\n");
    ASSERT_TRUE(a.formular());
    EXPECT_EQ(a.formular()->abschnitt()->title(), "Karte ändern");
    EXPECT_EQ(a.formular()->nummerFeld()->text(), "007123");
    EXPECT_EQ(a.tabellenAnsicht()->selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(a.leerText()->isHidden());
    EXPECT_EQ(a.property("brovaneLeisteTitel").toString(), "Karten");
    EXPECT_EQ(a.property("brovaneLeisteUntertitel").toString(), "1 Karten");
    a.formular()->speichernKnopf()->click();
    ereignisse();
    EXPECT_EQ(a.karten().size(), 1u);
    // "Neue Karte" clears the selection and opens an empty form.
    a.neueKarte();
    EXPECT_FALSE(a.auswahl());
    EXPECT_EQ(a.formular()->abschnitt()->title(), "Neue Karte");
    a.formular()->karteFeld()->setText("halb");
    a.neueKarte();
    EXPECT_EQ(a.formular()->karteFeld()->text(), "halb");
}

// Order by name with case and accents ignored and digits by value (stable); the search
// looks into name, holder and number only.
TEST(KartenAnsicht, OrdnungUndSuche) {
    Aufbau s(viele);
    KartenAnsicht a(*s.tiloma, {}, s.melder());
    EXPECT_EQ(namen(a), (std::vector<std::string>{"Äpfel", "Baumarkt", "karte 2", "Karte 2", "Karte 10", "Lidl Plus"}));
    struct Fall {
        const char* suche;
        std::vector<std::string> namen;
    };
    const Fall faelle[] = {
        {"  lidl ", {"Lidl Plus"}},
        {"muller", {"Baumarkt", "Lidl Plus"}},
        {"876", {"Lidl Plus"}},
        {"2027", {}},
        {"   ", {"Äpfel", "Baumarkt", "karte 2", "Karte 2", "Karte 10", "Lidl Plus"}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.suche);
        a.sucheSetzen(QString::fromUtf8(f.suche));
        EXPECT_EQ(namen(a), f.namen);
        EXPECT_EQ(a.modell()->rowCount(), static_cast<int>(f.namen.size()));
    }
    a.sucheSetzen("2027");
    EXPECT_EQ(a.leerText()->text(), "Nichts gefunden.");
    EXPECT_FALSE(a.leerText()->isHidden());
    // The model's cells.
    a.sucheSetzen("");
    EXPECT_EQ(a.modell()->index(0, 2).data().toString(), "2027-01-31");
    EXPECT_EQ(a.modell()->index(5, 4).data().toString(), "QR");
    EXPECT_EQ(a.modell()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), "Nummer");

    // Selecting a row opens its card; a search that hides it keeps the form.
    a.auswaehlen(5);
    EXPECT_EQ(a.formular()->karteFeld()->text(), "Lidl Plus");
    a.sucheSetzen("karte");
    EXPECT_TRUE(a.formular());
    EXPECT_EQ(a.auswahl(), "4");
    // "Schließen" keeps the row selected; choosing it again does not reopen the form.
    a.sucheSetzen("");
    a.formular()->schliessenKnopf()->click();
    ereignisse();
    EXPECT_FALSE(a.formular());
    EXPECT_EQ(a.auswahl(), "4");
    a.auswaehlen(5);
    EXPECT_FALSE(a.formular());
    a.auswaehlen(0);
    EXPECT_EQ(a.formular()->karteFeld()->text(), "Äpfel");
}

// Saving keeps the phone's columns, writes an empty format for a QR code; the context
// menu deletes its own row, after asking.
TEST(KartenAnsicht, SpeichernUndLoeschen) {
    Aufbau s("\xEF\xBB\xBFId;Card;Holder;Expires;Number;Type;Format;Color;Notiz\r\n"
             "A;DM;Eva;;1;Barcode;code128;;wichtig\r\n"
             "B;Rewe;Max;;2;Barcode;ean13;;\r\n"
             ";Ohne Id;;;3;Barcode;;;alt\r\n");
    KartenAnsicht a(*s.tiloma, {}, s.melder());
    a.auswaehlen(0);
    a.formular()->karteFeld()->setText("DM Markt");
    KartenEintrag k = a.formular()->eintrag();
    k.qr = true;
    a.speichern(k);
    EXPECT_EQ(s.kartenDatei(), std::string("\xEF\xBB\xBFId;Card;Holder;Expires;Number;Type;Format;Color;Notiz\r\n") +
                                   "A;DM Markt;Eva;;1;QR;;;wichtig\r\n"
                                   "B;Rewe;Max;;2;Barcode;ean13;;\r\n"
                                   ";Ohne Id;;;3;Barcode;;;alt\r\n");
    EXPECT_EQ(a.auswahl(), "A");

    // The context menu of "Rewe" while "DM Markt" is selected.
    ASSERT_EQ(namen(a), (std::vector<std::string>{"DM Markt", "Ohne Id", "Rewe"}));
    s.antwort = 1;
    QMenu* m = a.kontextMenue(2);
    ASSERT_EQ(m->actions().size(), 1);
    EXPECT_EQ(m->actions()[0]->text(), "Löschen …");
    m->actions()[0]->trigger();
    ASSERT_EQ(s.meldungen.size(), 1u);
    EXPECT_EQ(s.meldungen[0].text, "„Rewe“ von Max löschen?");
    EXPECT_EQ(s.meldungen[0].informativ, "Sie verschwindet auch auf dem iPhone.");
    EXPECT_EQ(a.karten().size(), 3u);
    s.antwort = 0;
    a.kontextMenue(2)->actions()[0]->trigger();
    EXPECT_EQ(namen(a), (std::vector<std::string>{"DM Markt", "Ohne Id"}));
    EXPECT_FALSE(a.auswahl());
    EXPECT_FALSE(a.formular());
    EXPECT_TRUE(a.kontextMenue(-1)->actions().isEmpty());

    // A card without an id is saved into its own row and gets one; deleting it removes that row.
    a.auswaehlen(1);
    a.formular()->personFeld()->setText("Jo");
    a.formular()->speichern();
    ASSERT_TRUE(a.auswahl());
    EXPECT_EQ(a.auswahl()->size(), 36u);
    EXPECT_NE(s.kartenDatei().find(*a.auswahl() + ";Ohne Id;Jo;;3;Barcode;;;alt\r\n"), std::string::npos) << s.kartenDatei();
    a.formular()->loeschenKnopf()->click();
    EXPECT_EQ(namen(a), (std::vector<std::string>{"DM Markt"}));
    EXPECT_EQ(a.karten().size(), 1u);
}

// The form writes only the cells the user changed; cells the program would write in
// another form keep their text. Changing the holder back after a save writes it back.
TEST(KartenAnsicht, FormularSchreibtNurGeaenderteZellen) {
    const std::string zeile = "k1;Rewe;Anna;12/2027; 3088801234567 ;barcode;EAN13;mint\r\n";
    Aufbau s(kopf + zeile + "k2;dm;Ben;;42;qr;qr;Teal\r\n");
    KartenAnsicht a(*s.tiloma, {}, s.melder());
    ASSERT_EQ(namen(a), (std::vector<std::string>{"dm", "Rewe"}));
    a.auswaehlen(1);
    ASSERT_TRUE(a.formular());
    a.formular()->personFeld()->setText("Maren");
    a.formular()->speichernKnopf()->click();
    EXPECT_EQ(s.kartenDatei(), kopf + "k1;Rewe;Maren;12/2027; 3088801234567 ;barcode;EAN13;mint\r\n" +
                                   "k2;dm;Ben;;42;qr;qr;Teal\r\n");
    a.formular()->personFeld()->setText("Anna");
    a.formular()->speichernKnopf()->click();
    EXPECT_EQ(s.kartenDatei(), kopf + zeile + "k2;dm;Ben;;42;qr;qr;Teal\r\n");
    // A changed cell is written in the program's form.
    a.formular()->formatAuswahl()->setCurrentIndex(3);
    emit a.formular()->formatAuswahl()->activated(3);
    a.formular()->speichernKnopf()->click();
    EXPECT_EQ(s.kartenDatei(), kopf + "k1;Rewe;Anna;12/2027; 3088801234567 ;barcode;code39;mint\r\n" +
                                   "k2;dm;Ben;;42;qr;qr;Teal\r\n");
}

// The delete question names the card it deletes; the row it is about is highlighted while
// the menu and the question show, and the selection stays where it was.
TEST(KartenAnsicht, LoeschenNenntDieKarte) {
    Aufbau s(kopf + "A;DM;Eva;;1;Barcode;code128;\r\nB;Rewe;;;2;Barcode;ean13;\r\n");
    struct Frage {
        std::string text;
        std::optional<std::string> markiert;
    };
    std::vector<Frage> fragen;
    KartenAnsicht* ansicht = nullptr;
    KartenAnsicht a(*s.tiloma, {}, [&](const Meldung& m, std::function<void(int)> zu) {
        fragen.push_back({utf8(m.text), ansicht->modell()->markiert()});
        zu(1);
    });
    ansicht = &a;
    a.auswaehlen(0);
    for (int zeile : {0, 1}) {
        QMenu* m = a.kontextMenue(zeile);
        const std::string id = zeile == 0 ? "A" : "B";
        EXPECT_EQ(a.modell()->markiert(), id);
        EXPECT_EQ(a.modell()->index(zeile, 2).data(Qt::BackgroundRole).isValid(), true);
        EXPECT_FALSE(a.modell()->index(1 - zeile, 2).data(Qt::BackgroundRole).isValid());
        m->actions()[0]->trigger();
        ASSERT_EQ(fragen.size(), static_cast<std::size_t>(zeile + 1));
        EXPECT_EQ(fragen.back().markiert, id);
        EXPECT_FALSE(a.modell()->markiert());
        EXPECT_EQ(a.auswahl(), "A");
    }
    EXPECT_EQ(fragen[0].text, "„DM“ von Eva löschen?");
    EXPECT_EQ(fragen[1].text, "„Rewe“ löschen?");
    EXPECT_EQ(a.karten().size(), 2u);
}

// A save the store could not write leaves selection and form as they were, with its message.
TEST(KartenAnsicht, SchreibfehlerLaesstAllesStehen) {
    Aufbau s(kopf + "A;DM;Eva;;1;Barcode;code128;\r\n");
    KartenAnsicht a(*s.tiloma, {}, s.melder());
    std::filesystem::remove(s.kartenPfad());
    std::filesystem::create_directories(s.kartenPfad());
    a.neueKarte();
    a.formular()->karteFeld()->setText("Neu");
    a.formular()->nummerFeld()->setText("9");
    a.formular()->speichern();
    EXPECT_FALSE(a.auswahl());
    ASSERT_TRUE(a.formular());
    EXPECT_EQ(a.formular()->abschnitt()->title(), "Neue Karte");
    EXPECT_EQ(a.formular()->karteFeld()->text(), "Neu");
    ASSERT_TRUE(s.tiloma->fehler());
    EXPECT_EQ(s.tiloma->fehler()->rfind("Karten.csv konnte nicht geschrieben werden: ", 0), 0u);
    EXPECT_EQ(a.karten().size(), 1u);
}

TEST(KartenAnsicht, Bilder) {
    Aufbau s(viele);
    KartenAnsicht a(*s.tiloma, {}, s.melder());
    a.auswaehlen(1);
    bild(a, "kartenansicht");
    Aufbau leer(std::nullopt);
    KartenAnsicht b(*leer.tiloma, {}, leer.melder());
    bild(b, "kartenansicht-leer");
    EXPECT_FALSE(b.leerText()->isHidden());
}

// A right click on another row opens that row's menu and leaves selection and form,
// with what was typed, as they were.
TEST(KartenAnsicht, RechtsklickLaesstAuswahlUndFormular) {
    Aufbau s(kopf + "A;DM;Eva;;1;Barcode;code128;\r\nB;Rewe;Max;;2;Barcode;ean13;\r\n");
    KartenAnsicht a(*s.tiloma, {}, s.melder());
    a.resize(1000, 600);
    a.show();
    ereignisse();
    a.auswaehlen(0);
    ereignisse();
    ASSERT_TRUE(a.formular());
    a.formular()->karteFeld()->setText("DM Markt, nicht gesichert");
    QTableView* t = a.tabellenAnsicht();
    const QPoint zweite = t->visualRect(t->model()->index(1, 0)).center();
    QTest::mousePress(t->viewport(), Qt::RightButton, {}, zweite);
    QTest::mouseRelease(t->viewport(), Qt::RightButton, {}, zweite);
    ereignisse();
    EXPECT_EQ(a.auswahl(), "A");
    ASSERT_TRUE(a.formular());
    EXPECT_EQ(a.formular()->karteFeld()->text(), "DM Markt, nicht gesichert");
    const QModelIndexList gewaehlt = t->selectionModel()->selectedRows();
    ASSERT_EQ(gewaehlt.size(), 1);
    EXPECT_EQ(gewaehlt.front().row(), 0);
}
