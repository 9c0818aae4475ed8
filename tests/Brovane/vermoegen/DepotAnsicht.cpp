/*
 * Checks what the depot page makes of CSV exports: header line, key figures, list of kinds, table,
 * search and choice of file. The texts from equatePlus and zeilen are parsed by datei and put into
 * a model without a folder through depotsSetzen, and the view reads them from there. Views stay
 * connected to the model, so a later depotsSetzen changes those that already exist, and the steps
 * of a test build on each other. The sums are also tested directly through the static zahlen, with
 * rows made by hand.
 */
#include "Brovane/vermoegen/DepotAnsicht.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QStackedLayout>
#include <QTableView>
#include <QTest>

#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/vermoegen/Zellen.h"
#include "core/basis/CSV.h"
#include "tests/Brovane/vermoegen/BlattHilfe.h"
#include "tests/hilfe/Testbild.h"

using blatthilfe::Umgebung;

namespace {

// Twelve columns, and the full rows below must keep their order. The closing line break lets rows
// be appended directly and makes the header alone a file without rows.
const char* const kopf = "Auftragsnummer;Datum;Uhrzeit;Auftragsart;Menge;Status;Ausführungspreis;Instrument;"
                         "Produktart;Steuern;Gebühren;Nettoerlös\r\n";

// Twelve executed rows from 05.03.2021 to 17.11.2024: one with a decomposed "Ausgeführt",
// one without a status, one without a readable day; a cancelled row that counts nowhere.
std::string equatePlus() {
    // A12 is older than A11, so file order and date order differ and the tests can tell them
    // apart. In A11 the "ü" is a "u" followed by the two bytes of the combining diaeresis; the hex
    // escape ends before "hrt" because "h" is no hex digit.
    return std::string(kopf) +
           "A01;05.03.2021;09:00;Zuteilung;10;Ausgeführt;;SAP SE;RSU;;;\r\n"
           "A02;15.06.2021;10:00;Verkauf;-5;Ausgeführt;120,00;SAP SE;Aktie;50,00;5,00;545,00\r\n"
           "A03;15.06.2021;10:01;Verkauf zur Deckung;-3;Ausgeführt;120,00;SAP SE;RSU;0;2,00;358,00\r\n"
           "A04;20.05.2022;08:00;Dividende;;Ausgeführt;;SAP SE;Aktie;10,50;;30,25\r\n"
           "A05;01.09.2022;08:00;Barauszahlung;;Ausgeführt;;SAP SE;RSU;100;;400,00\r\n"
           "A06;10.01.2023;08:00;verkauf klein;-1;Ausgeführt;100;Other AG;Aktie;;;100,00\r\n"
           "A07;12.02.2023;08:00;Verkauf;-2;Ausgeführt;130;SAP SE;Aktie;;1,00;-20,00\r\n"
           "A08;15.05.2023;08:00;Dividende;;Ausgeführt;;SAP SE;Aktie;5,00;;20,00\r\n"
           "A09;01.08.2023;08:00;Übertragung;4;Ausgeführt;;SAP SE;Aktie;;;\r\n"
           "A10;unlesbar;08:00;Zuteilung;2;Ausgeführt;;SAP SE;RSU;;;\r\n"
           "A11;17.11.2024;08:00;Verkauf;-1;Ausgefu\xCC\x88hrt;150;SAP SE;Aktie;;0,50;149,50\r\n"
           "A12;01.04.2024;08:00;Zustellung;1;;;SAP SE;Aktie;;;\r\n"
           "A13;01.01.2020;08:00;Verkauf;-100;Storniert;;SAP SE;Aktie;1000;;99999\r\n";
}

DepotDatei datei(std::string name, const std::string& text) { return {std::move(name), CSV::lesen(text)}; }

// The n rows differ in their order number alone, so dates, kinds and sums are known for any n.
// Another status turns the whole file into rows that do not count.
std::string zeilen(int n, const char* status = "Ausgeführt") {
    std::string s = kopf;
    for (int i = 0; i < n; ++i)
        s += "N" + std::to_string(i) + ";01.02.2024;;Verkauf;-1;" + status + ";;SAP SE;Aktie;;;10,00\r\n";
    return s;
}

// Amounts carry this no-break space before the euro sign; with a plain space the comparisons would
// fail.
const QString nbsp = QStringLiteral("\u00A0");

}  // namespace

TEST(DepotAnsicht, KopfKennzahlenTabelleUndHinweis) {
    Umgebung u;
    auto m = u.modell(false);
    // The model has no folder, so the rows set here are the ones the view shows.
    m->depotsSetzen({datei("Depot_EquatePlus_Ulvard.csv", equatePlus())});
    DepotAnsicht v(*m, std::string("Depot_EquatePlus_Ulvard.csv"));
    v.resize(1200, 760);
    EXPECT_EQ(v.kopfText(), "EquatePlus Ulvard");
    // Thirteen rows less the cancelled one give 12. The range runs from the earliest to the latest
    // readable day: it ends with A11, not with the later row A12, and the cancelled day in 2020
    // does not widen it.
    EXPECT_EQ(v.unterzeileText(), "12 Transaktionen \u00B7 05.03.2021 bis 17.11.2024");
    EXPECT_EQ(v.zeilenText(), "12 Zeilen");

    // Sales take every kind beginning with "Verkauf" (not "verkauf"); taxes and fees every kind.
    struct Zahl {
        const char* titel;
        QString wert;
        QColor farbe;
    };
    // Sales: 545,00 + 358,00 - 20,00 + 149,50 = 1.032,50, shown as 1.033. Dividends: 30,25 + 20,00
    // = 50,25, shown as 50. Taxes: 50,00 + 10,50 + 100 + 5,00 = 165,50, shown as 166. Fees: 5,00 +
    // 2,00 + 1,00 + 0,50 = 8,50, shown as 9. The exact sum is rounded, with halves going up. A06
    // is missing from the sales because of its small "v".
    const std::vector<Zahl> erwartet = {
        {"Verkaufserlöse", "1.033" + nbsp + "€", gruenFarbe()}, {"Barauszahlungen", "400" + nbsp + "€", gruenFarbe()},
        {"Dividenden", "50" + nbsp + "€", gruenFarbe()},        {"Steuern", "166" + nbsp + "€", negativFarbe()},
        {"Gebühren", "9" + nbsp + "€", negativFarbe()},
    };
    // Stops the test on a different count, since the loop indexes both lists.
    ASSERT_EQ(v.kennzahlen().size(), erwartet.size());
    for (std::size_t i = 0; i < erwartet.size(); ++i) {
        EXPECT_EQ(v.kennzahlen()[i].titel, QString::fromUtf8(erwartet[i].titel));
        EXPECT_EQ(v.kennzahlen()[i].wert, erwartet[i].wert) << erwartet[i].titel;
        EXPECT_EQ(v.kennzahlen()[i].farbe, erwartet[i].farbe) << erwartet[i].titel;
    }

    // Kinds of the executed rows by code points; the cancelled row adds nothing.
    QStringList arten;
    // Capitals come before small letters and "Ü" after both, which puts "verkauf klein" behind
    // "Zuteilung" and "Übertragung" last.
    for (int i = 0; i < v.artWahl()->count(); ++i) arten << v.artWahl()->itemText(i);
    EXPECT_EQ(arten, (QStringList{"Alle Arten", "Barauszahlung", "Dividende", "Verkauf", "Verkauf zur Deckung",
                                  "Zustellung", "Zuteilung", "verkauf klein", "Übertragung"}));

    // The last row of the file first; zero amounts and missing days as faint dashes.
    const DepotTabellenModell* t = v.tabellenModell();
    // With all 12 rows shown, order number Ann stands in row 12 - nn: A12 in row 0, A07 in row 5,
    // A03 in row 9.
    ASSERT_EQ(t->rowCount(), 12);
    EXPECT_EQ(t->text(0, 1), "Zustellung");
    EXPECT_EQ(t->text(1, 0), "17.11.2024");
    EXPECT_EQ(t->text(1, 7), "149,50" + nbsp + "€");
    EXPECT_EQ(t->text(2, 0), "\u2014");  // A10, no readable day
    const int a07 = 5;
    EXPECT_EQ(t->text(a07, 7), "-20,00" + nbsp + "€");
    // A sale with negative proceeds has its amount in the negative colour, although its kind is an
    // ordinary "Verkauf".
    EXPECT_EQ(t->data(t->index(a07, 7), Qt::ForegroundRole).value<QColor>(), negativFarbe());
    const int a03 = 9;
    EXPECT_EQ(t->text(a03, 1), "Verkauf zur Deckung");
    // A03 has a tax of "0" in the file, which shows as a dash just like an empty field; its fee of
    // 2,00 in the next column stays an amount.
    EXPECT_EQ(t->text(a03, 5), "\u2014");
    EXPECT_LT(t->data(t->index(a03, 5), Qt::ForegroundRole).value<QColor>().alphaF(), 0.5);
    EXPECT_EQ(t->text(a03, 6), "2,00" + nbsp + "€");
    EXPECT_EQ(t->data(t->index(a03, 4), DepotTabellenModell::produktRolle).toString(), "RSU");
    // 28 for each row and 40 on top: 12 rows give 376.
    EXPECT_EQ(v.tabelle()->height(), 28 * 12 + 40);
    EXPECT_TRUE(v.hinweisText().startsWith("Voll-Import: jeder Export von EquatePlus enthält die ganze Historie und "
                                           "ersetzt die Datei (Depots/Depot_EquatePlus_Ulvard.csv); die Vorschau"));
    v.show();
    QTest::qWait(50);
    testhilfe::testbild(&v, "equateplus");
}

TEST(DepotAnsicht, ArtUndSucheAendernNurDieTabelle) {
    Umgebung u;
    auto m = u.modell(false);
    m->depotsSetzen({datei("Depot_EquatePlus_Ulvard.csv", equatePlus())});
    DepotAnsicht v(*m, std::nullopt);
    // Copied before any filter is set, to compare with the figures after each case.
    const auto zahlen = v.kennzahlen();
    struct Fall {
        QString art, suche;
        int zeilen;
    };
    // The kind is matched whole, so "Verkauf" finds A02, A07 and A11 but not "Verkauf zur
    // Deckung". The search ignores case and takes its text as one phrase: "verkauf sap" misses
    // A03, which has both words but not side by side. It also finds order numbers and product
    // types, such as the four RSU rows A01, A03, A05 and A10. Kind and search must both hold,
    // hence 0 for the sixth case. The last case clears both and brings all 12 rows back.
    for (const Fall& f : {Fall{"Verkauf", "", 3}, Fall{"", "verkauf sap", 3}, Fall{"", "VERKAUF ZUR", 1},
                          Fall{"", "a03", 1}, Fall{"", "rsu", 4}, Fall{"Dividende", "verkauf", 0}, Fall{"", "", 12}}) {
        // The view is shared by the cases, so each one sets both filters, even to empty.
        v.artSetzen(f.art);
        v.suchFeld()->setText(f.suche);
        EXPECT_EQ(v.tabellenModell()->rowCount(), f.zeilen) << f.art.toStdString() << "/" << f.suche.toStdString();
        EXPECT_EQ(v.zeilenText(), QString::number(f.zeilen) + " Zeilen");
        EXPECT_EQ(v.tabelle()->height(), DepotAnsicht::tabellenHoehe(f.zeilen));
        ASSERT_EQ(v.kennzahlen().size(), zahlen.size());
        for (std::size_t i = 0; i < zahlen.size(); ++i) EXPECT_EQ(v.kennzahlen()[i].wert, zahlen[i].wert);
    }
}

TEST(DepotAnsicht, TabellenhoeheUndStatus) {
    // 40 + 28 * n, capped at 900: 30 rows give 880, while 31 would give 908 and are cut.
    for (const auto& [n, h] : std::vector<std::pair<int, int>>{{0, 40}, {1, 68}, {30, 880}, {31, 900}, {500, 900}})
        EXPECT_EQ(DepotAnsicht::tabellenHoehe(n), h) << n;

    Umgebung u;
    auto m = u.modell(false);
    struct Fall {
        std::string text;
        QString unterzeile;
        int zeilen;
    };
    // This file has no status column at all, and then each row counts, even one of the kind
    // "Storno". Its columns also stand at other positions than in kopf, so they have to be found
    // by name.
    std::string ohneStatus = "Datum;Auftragsart;Nettoerlös\r\n01.02.2024;Verkauf;10\r\n03.02.2024;Storno;5\r\n";
    // Rows of a single day still give a range, with the same day twice. Without an executed row
    // the range is left out, whether the rows are cancelled or the file holds just its header.
    for (const Fall& f : {Fall{zeilen(31), "31 Transaktionen \u00B7 01.02.2024 bis 01.02.2024", 31},
                          Fall{zeilen(3, "Storniert"), "0 Transaktionen", 0},
                          Fall{kopf, "0 Transaktionen", 0},
                          Fall{ohneStatus, "2 Transaktionen \u00B7 01.02.2024 bis 03.02.2024", 2}}) {
        m->depotsSetzen({datei("Depot_A.csv", f.text)});
        DepotAnsicht v(*m, std::nullopt);
        EXPECT_EQ(v.unterzeileText(), f.unterzeile);
        EXPECT_EQ(v.tabellenModell()->rowCount(), f.zeilen);
        EXPECT_EQ(v.tabelle()->height(), DepotAnsicht::tabellenHoehe(f.zeilen));
        // With nothing executed, "Alle Arten" is the one kind left and the zeros carry an invalid
        // colour, which means no green or red.
        if (f.zeilen == 0) {
            EXPECT_EQ(v.artWahl()->count(), 1);
            for (const auto& k : v.kennzahlen()) {
                EXPECT_EQ(k.wert, "0" + nbsp + "€");
                EXPECT_FALSE(k.farbe.isValid()) << k.titel.toStdString();
            }
        }
    }
}

TEST(DepotAnsicht, DateiWahl) {
    // "Depot_" is dropped wherever it stands, not just at the start, and underscores and hyphens
    // become spaces: "Depot_A_Depot_B.csv" goes to "A_B" and then to "A B".
    const std::vector<std::pair<std::string, QString>> namen = {
        {"Depot_SAP-Zeitplan_Ulvard.csv", "SAP Zeitplan Ulvard"},
        {"Depot_EquatePlus_Ulvard.csv", "EquatePlus Ulvard"},
        {"Depot_A_Depot_B.csv", "A B"},
    };
    // Within this loop datei is the file name and hides the helper function of the same name.
    for (const auto& [datei, name] : namen) EXPECT_EQ(DepotAnsicht::anzeigeName(datei), name);

    Umgebung u;
    auto m = u.modell(false);
    // No file: the content-unavailable view, no menu.
    DepotAnsicht leer(*m, std::nullopt);
    EXPECT_FALSE(leer.gezeigteDatei());
    EXPECT_EQ(leer.keinInhalt()->titel(), "Noch kein Depot");
    EXPECT_FALSE(leer.depotWahlAktion()->isVisible());

    m->depotsSetzen({datei("Depot_A.csv", zeilen(2))});
    // Depot_X.csv is not in the model, so the view falls back to the first file. With a single
    // file there is nothing to choose and the menu stays hidden.
    DepotAnsicht eine(*m, std::string("Depot_X.csv"));
    EXPECT_EQ(eine.gezeigteDatei(), "Depot_A.csv");
    EXPECT_FALSE(eine.depotWahlAktion()->isVisible());
    // The empty view follows the model once a file comes.
    EXPECT_EQ(leer.gezeigteDatei(), "Depot_A.csv");

    m->depotsSetzen({datei("Depot_A.csv", zeilen(2)), datei("Depot_B.csv", equatePlus())});
    DepotAnsicht v(*m, std::string("Depot_B.csv"));
    EXPECT_EQ(v.gezeigteDatei(), "Depot_B.csv");
    EXPECT_TRUE(v.depotWahlAktion()->isVisible());
    EXPECT_EQ(v.depotWahl()->currentText(), "B");
    // A kind the picked file lacks keeps the table empty until "Alle Arten".
    v.artSetzen("Dividende");
    v.suchFeld()->setText("sap");
    // A04 and A08, the two dividends of equatePlus.
    EXPECT_EQ(v.tabellenModell()->rowCount(), 2);
    // Emits the signal a user's pick would send; setting the index from code would not send it.
    // Kind and search text survive the change of file, and as Depot_A.csv holds sales alone, no
    // row is left.
    v.depotWahl()->activated(0);
    EXPECT_EQ(v.gezeigteDatei(), "Depot_A.csv");
    EXPECT_EQ(v.zeilenText(), "0 Zeilen");
    EXPECT_EQ(v.suchFeld()->text(), "sap");
    // Entry 0 is "Alle Arten". The search for "sap" still applies and matches both rows.
    v.artWahl()->activated(0);
    EXPECT_EQ(v.zeilenText(), "2 Zeilen");

    // The picked file gone after a reload: the first file, even though the caller's is still there.
    m->depotsSetzen({datei("Depot_0.csv", zeilen(1)), datei("Depot_B.csv", equatePlus())});
    EXPECT_EQ(v.gezeigteDatei(), "Depot_0.csv");
}

// An English export names its kinds in English: they count as the German ones.
TEST(DepotAnsicht, EnglischeArtenZaehlenWieDeutsche) {
    struct Fall {
        const char* art;
        const char* verkauf;
        const char* dividenden;
    };
    // English names must match as a whole and in case: "sell", "Sell to Close" and "Dividend
    // Reinvest" add nothing, although they resemble names that count. The German sales go by their
    // beginning instead.
    const Fall faelle[] = {
        {"Sell", "100", "0"},          {"Sell to Cover", "100", "0"}, {"Verkauf zur Deckung", "100", "0"},
        {"Dividend", "0", "100"},      {"sell", "0", "0"},            {"Sell to Close", "0", "0"},
        {"Dividend Reinvest", "0", "0"},
    };
    for (const Fall& f : faelle) {
        DepotAnsicht::Zeile z;
        z.art = f.art;
        z.erloes = *Dezimal::lesen("100");
        // zahlen needs neither model nor view, so each kind can be tried with a single row of 100.
        const auto s = DepotAnsicht::zahlen({z});
        EXPECT_EQ(s.verkauf, *Dezimal::lesen(f.verkauf)) << f.art;
        EXPECT_EQ(s.dividenden, *Dezimal::lesen(f.dividenden)) << f.art;
    }
    // 9 rows "Sell to Cover" beside the German sales: all of them in the proceeds.
    std::vector<DepotAnsicht::Zeile> zeilen;
    for (int i = 0; i < 9; ++i) {
        DepotAnsicht::Zeile z;
        z.art = "Sell to Cover";
        z.erloes = *Dezimal::lesen("96.40");
        zeilen.push_back(z);
    }
    DepotAnsicht::Zeile verkauf;
    verkauf.art = "Verkauf";
    verkauf.erloes = *Dezimal::lesen("9460");
    zeilen.push_back(verkauf);
    // 9 * 96.40 = 867.60, and with the 9460 of the German sale 10327.60.
    EXPECT_EQ(DepotAnsicht::zahlen(zeilen).verkauf, *Dezimal::lesen("10327.60"));
}
