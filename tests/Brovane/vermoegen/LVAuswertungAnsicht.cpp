// The life-insurance view: which contracts, in which order, its texts and bands, and
// the page over a folder: background evaluation, sums, payout kind and pension factor
// written to "Konten.csv", the chosen contract's section, and the depot form.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QXYSeries>
#include <QTest>
#include <chrono>
#include <atomic>
#include <filesystem>
#include <map>

#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Diagramm.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "Brovane/vermoegen/LVAuswertungAnsicht.h"
#include "Brovane/vermoegen/Zellen.h"
#include "core/vermoegen/LVAuswertung.h"
#include "tests/Brovane/konten/KontenHilfe.h"
#include "tests/hilfe/Testbild.h"

namespace fs = std::filesystem;

namespace {

// The views put a non-breaking space between number and unit, and the comparisons below are exact,
// so an ordinary space in an expected text would fail.
const QString nb(QChar(0x00A0));
// Takes a number already written the German way and adds the unit, so grouping and decimals are
// spelled out in the expectation: "101.000" becomes "101.000 €".
QString euro(const char* zahl) { return QString::fromUtf8(zahl) + nb + QChar(0x20AC); }
// A fixed day handed to the views in place of the clock, so that running times, sums and the
// latest guarantee stay the same on whatever day the tests run.
Tag heute() { return *Tag::init(2026, 12, 16); }

// Twelve columns. The rows below are matched to them by position, so a row needs its empty fields
// too; the guarantee columns are the last three.
const char* lvKopf = "Konto;Datum;Wertstellung;Art;Beschreibung;Betrag;Währung;Gegenpartei;Referenz;Garantierte "
                     "Auszahlung;Garantierte Rente;Garantie gilt zum";

// A contract account: contributions and letters as "datum;art;betrag;garantie" rows.
Konto lvKonto(const std::string& datei, const std::vector<std::string>& zeilen, bool geschlossen = false) {
    std::string text = std::string(lvKopf) + "\n";
    for (const std::string& z : zeilen) {
        // Cuts a row at '|', which leaves the ';' to the CSV. The loop runs one step past the last
        // character so that the end counts as a separator and the last part is kept:
        // "01.01.2024|Beitrag|100,00" gives three parts. Date, kind and amount are read unchecked
        // below, so a row needs at least these three.
        const auto teile = [&] {
            std::vector<std::string> t;
            std::size_t a = 0;
            for (std::size_t i = 0; i <= z.size(); ++i)
                if (i == z.size() || z[i] == '|') {
                    t.push_back(z.substr(a, i - a));
                    a = i + 1;
                }
            return t;
        }();
        // The fourth part is optional and lands in the guaranteed payout; without it the field
        // stays empty, which makes a contract without a guarantee. A closed account differs from
        // an open one by the description "Konto geschlossen".
        text += "V;" + teile[0] + ";;" + teile[1] + ";" + (geschlossen ? "Konto geschlossen" : "Brief") + ";" + teile[2] +
                ";EUR;Versicherer;V-1;" + (teile.size() > 3 ? teile[3] : "") + ";;\n";
    }
    // Nothing is written to disk here. The file name is handed over beside the content because the
    // selection and the order depend on it.
    return Konto::ausTabelle(datei, CSV::lesen(text));
}

// The search goes through nested children and finds hidden labels as well. A null widget gives an
// empty list, so a section that was not built fails an expectation instead of crashing the test.
QStringList labelTexte(QWidget* w) {
    QStringList t;
    if (w)
        for (QLabel* l : w->findChildren<QLabel*>()) t << l->text();
    return t;
}

struct LVOrdner : kontenhilfe::Ordner {
    std::unique_ptr<TilomaDaten> daten;
    // Fills the folder before a test calls laden(). Five files are copied and one is written: five
    // insurance contracts and one depot, which is why the page without a chosen file counts five.
    LVOrdner() {
        const fs::path quelle = testhilfe::testdaten("vermoegen");
        for (const char* d : {"Konto_Versicherer_LV-Klassik_Haushalt.csv", "Konto_Versicherer_FondsRente_Haushalt.csv",
                              "Konto_Versicherer_Riester_Haushalt.csv", "Konto_Versicherer_Kapital-LV_Haushalt.csv",
                              "Konto_Bank_Depot_Haushalt.csv"})
            fs::copy_file(quelle / d, konten() / d);
        // A contract guaranteeing 100,000 €, with one hand-entered letter after the key day.
        testhilfe::dateiSchreiben(
            datei("Konto_NeueLeben_LV_Ulvard.csv"),
            std::string(lvKopf) + ";Quelle\n"
                                  "NL;01.01.2024;;Beitrag;Beitrag;1.000,00;EUR;NL;N-1;;;;\n"
                                  "NL;31.12.2024;;Wertanpassung;Brief;50,00;EUR;NL;N-1;100.000,00;300,00;01.01.2025;\n"
                                  "NL;01.01.2025;;Beitrag;Beitrag;1.000,00;EUR;NL;N-1;;;;\n"
                                  "NL;31.12.2025;;Wertanpassung;Brief von Hand;60,00;EUR;NL;N-1;101.000,00;303,00;01.01.2026;manuell\n");
        TilomaDaten::Umgebung u;
        // A plain pointer into the base struct. daten is a member of the derived struct and is
        // destroyed before the base, so the settings outlive it.
        u.einstellungen = einstellungen.get();
        u.appOrdner = heim / "app";
        u.ruheIntervall = std::chrono::milliseconds(300);  // fixtures are written just before
        daten = std::make_unique<TilomaDaten>(u);
    }
    // The view gets the fixed day and a pointer to this folder's undo stack, so the folder has to
    // be declared before the view in a test and thereby outlives it.
    LVAuswertungAnsicht::Umgebung umgebungAnsicht() {
        LVAuswertungAnsicht::Umgebung u;
        u.heute = [] { return heute(); };
        u.undo = &undo;
        return u;
    }
    // Reads the file afresh on each call, so a test sees what has reached the disk and not what
    // the model holds in memory.
    std::string kontenCsv() { return testhilfe::dateiLesen(konten() / "Konten.csv"); }
    // Parses the written file with the settings' own reader, which checks writing and reading
    // together.
    KontenEinstellungen gespeichert() { return KontenEinstellungen::lesen(CSV::lesen(kontenCsv())); }
};

// New parts of the page show with the next turn of the event loop.
void bild(QWidget* w, const QString& name) {
    QCoreApplication::processEvents();
    testhilfe::testbild(w, name);
}

// Keeps the event loop turning while it waits, because the result of the background evaluation is
// delivered through it. After 20 seconds it gives false, hence the ASSERT_TRUE around the calls.
bool warteGeladen(LVAuswertungAnsicht& a) { return QTest::qWaitFor([&] { return a.geladen(); }, 20000); }

// Looks the row up by file name, since the position depends on the sort order. A failed ASSERT
// leaves this helper but not the calling test.
void waehlen(LVAuswertungAnsicht& a, const std::string& datei) {
    const int z = a.vertragsTabelle()->modell()->zeileVon(QString::fromStdString(datei));
    ASSERT_GE(z, 0) << datei;
    a.vertragsTabelle()->selectRow(z);
    QCoreApplication::processEvents();
}

}  // namespace

TEST(LVAuswertungText, LegendeBaenderUndTexte) {
    testhilfe::qtAnwendung();
    // The rate goes in as a fraction and comes out as a percentage with a decimal comma: 0.0325 is
    // shown as 3,25 %.
    EXPECT_EQ(LVAuswertungAnsicht::entwicklungLegende(0.0325),
              (QStringList{"unter 0" + nb + "%", "0 bis 3,25" + nb + "%", "ab 3,25" + nb + "% (Garantiezins pro Jahr)"}));
    // With a guarantee of 0 the range "0 bis g" has shrunk to one value, so the entry names that
    // value instead of a range.
    EXPECT_EQ(LVAuswertungAnsicht::entwicklungLegende(0)[1], "genau 0" + nb + "%");
    // Bands: at g green, just below yellow, negative red; with g = 0 a rate of 0 is green.
    EXPECT_EQ(LVAuswertung::farbe(0.0325, 0.0325), LVFarbe::gruen);
    // 0.0324 lies just under the guarantee of 0.0325 and is still positive, which tests the upper
    // edge of yellow.
    EXPECT_EQ(LVAuswertung::farbe(0.0324, 0.0325), LVFarbe::gelb);
    EXPECT_EQ(LVAuswertung::farbe(-0.001, 0.0325), LVFarbe::rot);
    EXPECT_EQ(LVAuswertung::farbe(0, 0), LVFarbe::gruen);
    // The chip has no parent widget that would delete it, so the test owns it.
    std::unique_ptr<QLabel> chip(bandChip("-1,0" + nb + "%", LVFarbe::rot, true));
    // The name for screen readers adds the band in words, since the colour alone would not reach
    // them.
    EXPECT_EQ(chip->accessibleName(), "-1,0" + nb + "%, negativ");
    EXPECT_EQ(chip->textFormat(), Qt::PlainText);

    Rentenbilanz b;
    b.beginn = Tag{2005, 3, 1};
    b.ende = Tag{2021, 11, 1};
    b.beitraege = 200;
    // From March 2005 to November 2021 are 16 years and 8 months, 16.67 years, shown as 16,7. The
    // number of contributions is taken from the balance as it stands.
    EXPECT_EQ(LVAuswertungAnsicht::laufzeitText(b), QString::fromUtf8("01.03.2005 bis 01.11.2021 · 16,7 Jahre · 200 Beiträge"));

    LVSicht k;
    k.garantiezins = 0.0325;
    // Dynamics and end of contract are not set yet, so the heading leaves both parts out.
    EXPECT_EQ(LVAuswertungAnsicht::kopfZeile(k, "01.12."),
              QString::fromUtf8("Versicherungsjahr bis 01.12. · Garantieverzinsung 3,25") + nb + "% p. a.");
    // The guarantee rate stays at 0.0325, yet the next text no longer shows it: for a Riester
    // contract the guarantee of the contributions takes its place.
    k.riester = true;
    k.dynamik = 0.05;
    k.vertragsende = Tag{2040, 12, 1};
    EXPECT_EQ(LVAuswertungAnsicht::kopfZeile(k, "01.12."),
              QString::fromUtf8("Versicherungsjahr bis 01.12. · Beitragsgarantie · Dynamik 5") + nb +
                  QString::fromUtf8("% p. a. · Vertragsende 01.12.2040"));
    EXPECT_TRUE(LVAuswertungAnsicht::prognoseHinweis(k).contains(" am 01.12.2040. Die Beitragsgarantie"));
    k.riester = false;
    // Without an end date the hint cannot name a day and falls back to the ten-year wording.
    k.vertragsende.reset();
    EXPECT_TRUE(LVAuswertungAnsicht::prognoseHinweis(k).contains("um die Dynamik (5" + nb + "%), bis zum Vertragsende (ohne bekanntes Ende zehn Jahre)."));

    // Without a contract there are two texts, the heading and the general method. A contract with
    // a balance adds a third, as checked at the end.
    const QStringList ohne = LVAuswertungAnsicht::erklaerung(nullptr, 0.0325);
    ASSERT_EQ(ohne.size(), 2);
    EXPECT_EQ(ohne[0], "So wird gerechnet");
    EXPECT_TRUE(ohne[1].contains("Garantiezins 3,25" + nb + "% (Annahme je Vertrag"));
    LVSicht zu;
    zu.bilanz = b;
    EXPECT_EQ(LVAuswertungAnsicht::erklaerung(&zu, 0).size(), 3);
}

TEST(LVAuswertungSichten, AuswahlUndReihenfolge) {
    // The input order differs from the expected one within the open and within the closed
    // contracts, so a missing sort would show. Zwoelf stands at 10.000 + 2.000 = 12.000 €, Fuenf
    // at 4.000 + 1.000 = 5.000 €, and Ohne has no letter.
    std::vector<Konto> konten = {
        lvKonto("Konto_A_LV_Fuenf.csv", {"01.01.2024|Beitrag|4.000,00", "31.12.2024|Wertanpassung|1.000,00|5.000,00"}),
        lvKonto("Konto_A_LV_Zwoelf.csv", {"01.01.2024|Beitrag|10.000,00", "31.12.2024|Wertanpassung|2.000,00|9.000,00"}),
        lvKonto("Konto_A_LV_Ohne.csv", {"01.01.2024|Beitrag|100,00"}),
        lvKonto("Konto_Zeta_LV.csv", {"01.01.2020|Beitrag|100,00", "01.01.2022|Auszahlung|-150,00"}, true),
        lvKonto("Konto_\u00C4pfel_LV.csv", {"01.01.2020|Beitrag|100,00", "01.01.2022|Auszahlung|-150,00"}, true),
        lvKonto("Konto_alpha_LV.csv", {"01.01.2020|Beitrag|100,00", "01.01.2022|Auszahlung|-150,00"}, true),
        // Statutory pension and depot accounts in the same format.
        lvKonto("Konto_DRV_Rente.csv", {"01.01.2024|Beitrag|100,00", "31.12.2024|Wertanpassung|1,00|1,00"}),
        lvKonto("Konto_Bank_Depot_X.csv", {"01.01.2024|Beitrag|100,00", "31.12.2024|Wertanpassung|1,00|1,00"}),
        Konto::ausTabelle("Konto_Bank_Giro_X.csv", Konto::neueTabelle()),
    };
    // Reduces the views to their file names in order, so one comparison checks both the selection
    // and the sequence.
    auto namen = [](const std::vector<LVSicht>& s) {
        std::vector<std::string> n;
        for (const auto& x : s) n.push_back(x.dateiname);
        return n;
    };
    // Open contracts come first, the larger before the smaller and the one without a letter last,
    // then the closed ones by name. Names compare by bytes: 'Z' (0x5A) before 'a' (0x61), and 'Ä'
    // after both because its UTF-8 form starts with 0xC3.
    EXPECT_EQ(namen(LVAuswertungAnsicht::sichtenBerechnen(konten, {}, std::nullopt, heute())),
              (std::vector<std::string>{"Konto_A_LV_Zwoelf.csv", "Konto_A_LV_Fuenf.csv", "Konto_A_LV_Ohne.csv",
                                        "Konto_Zeta_LV.csv", "Konto_alpha_LV.csv", "Konto_\u00C4pfel_LV.csv"}));
    // A named file replaces the selection of insurance contracts, so a depot that the full list
    // leaves out is shown on its own.
    EXPECT_EQ(namen(LVAuswertungAnsicht::sichtenBerechnen(konten, {}, std::string("Konto_Bank_Depot_X.csv"), heute())),
              (std::vector<std::string>{"Konto_Bank_Depot_X.csv"}));
    // The name has to match in upper and lower case; otherwise the result is empty and does not
    // fall back to the full list.
    EXPECT_TRUE(LVAuswertungAnsicht::sichtenBerechnen(konten, {}, std::string("konto_bank_depot_x.csv"), heute()).empty());
    // Being named is not enough: an account in the ordinary format gives no view.
    EXPECT_TRUE(LVAuswertungAnsicht::sichtenBerechnen(konten, {}, std::string("Konto_Bank_Giro_X.csv"), heute()).empty());
    EXPECT_TRUE(LVAuswertungAnsicht::sichtenBerechnen({}, {}, std::nullopt, heute()).empty());

    // Nothing picked: the first closed contract; a picked one that vanished falls back.
    const auto s = LVAuswertungAnsicht::sichtenBerechnen(konten, {}, std::nullopt, heute());
    EXPECT_EQ(LVAuswertungAnsicht::auswahl(s, std::nullopt)->dateiname, "Konto_Zeta_LV.csv");
    EXPECT_EQ(LVAuswertungAnsicht::auswahl(s, std::string("Konto_A_LV_Fuenf.csv"))->dateiname, "Konto_A_LV_Fuenf.csv");
    EXPECT_EQ(LVAuswertungAnsicht::auswahl(s, std::string("weg.csv"))->dateiname, "Konto_Zeta_LV.csv");
    // The first three views are the open contracts. With no closed one among them, the choice
    // falls on the first of the list.
    const std::vector<LVSicht> offen(s.begin(), s.begin() + 3);
    EXPECT_EQ(LVAuswertungAnsicht::auswahl(offen, std::nullopt)->dateiname, "Konto_A_LV_Zwoelf.csv");
    EXPECT_EQ(LVAuswertungAnsicht::auswahl({}, std::nullopt), nullptr);
}

TEST(LVAuswertungSeite, SummenAuszahlungUndRentenfaktor) {
    LVOrdner o;
    AppModell& m = o.laden();
    // The steps of this test build on one another: the payout kind and factor stored in one step
    // are the starting point of the next. No file is named, so the page covers the insurance
    // contracts.
    LVAuswertungAnsicht a(m, *o.daten, std::nullopt, o.umgebungAnsicht());
    a.resize(1200, 760);
    a.show();
    // First the progress, then the page.
    EXPECT_FALSE(a.geladen());
    testhilfe::testbild(&a, "rechnet");  // before the result arrives: no event loop turn
    ASSERT_TRUE(warteGeladen(a));
    const std::size_t n = a.sichten().size();
    ASSERT_EQ(n, 5u);
    // (5 + 1) × 40 + 40 = 280: five contracts and the sum row at 40 each, and 40 more.
    EXPECT_EQ(a.vertragsTabelle()->sollHoehe(), static_cast<int>(n + 1) * 40 + 40);
    // The closed contract is chosen first, with its balance chart and its line.
    ASSERT_TRUE(a.auswahl()->geschlossen);
    ASSERT_NE(a.bilanzDiagramm(), nullptr);
    // July 2010 to December 2024 are 14 years and 5 months, 14.42 years, shown as 14,4.
    EXPECT_TRUE(labelTexte(a.kennzahlenZeile()).contains(QString::fromUtf8("01.07.2010 bis 01.12.2024 · 14,4 Jahre · 15 Beiträge")));
    EXPECT_EQ(a.erklaerungsBox()->findChildren<QLabel*>().size(), 3);
    bild(&a, "aufgeloest");
    bild(a.kennzahlenZeile()->parentWidget(), "aufgeloest-bereich");

    // The sum row cannot be chosen: the choice stays.
    const std::string vorher = a.auswahl()->dateiname;
    // The contracts occupy rows 0 to n − 1, so row n is the sum row.
    a.vertragsTabelle()->selectRow(static_cast<int>(n));
    QCoreApplication::processEvents();
    EXPECT_EQ(a.auswahl()->dateiname, vorher);
    // The table's own selection has to return to the contract as well, or the highlighted row and
    // the section would disagree.
    ASSERT_EQ(a.vertragsTabelle()->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(a.vertragsTabelle()->selectionModel()->selectedRows().first().row(),
              a.vertragsTabelle()->modell()->zeileVon(QString::fromStdString(vorher)));

    // "Einmalig" in the table writes "Konten.csv" and moves the guarantee into the one-off sum.
    const std::string nl = "Konto_NeueLeben_LV_Ulvard.csv";
    const int zeile = a.vertragsTabelle()->modell()->zeileVon(QString::fromStdString(nl));
    // The payout kind is a combo box laid over the cell in column 1, so it is fetched as the index
    // widget and not from the model.
    auto* box = qobject_cast<QComboBox*>(a.vertragsTabelle()->indexWidget(a.vertragsTabelle()->modell()->index(zeile, 1)));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), "Rente");
    // Changing the index from code does not emit activated(), which Qt reserves for a choice by
    // the user, so the test emits it itself. Index 1 is "Einmalig".
    emit box->activated(1);
    // Turns the event loop briefly, so that work queued by the choice is done before the file is
    // read.
    QTest::qWait(20);
    EXPECT_NE(o.kontenCsv().find("Payout"), std::string::npos) << o.kontenCsv();
    EXPECT_EQ(o.gespeichert().auszahlung(nl), Auszahlungsart::einmalig) << o.kontenCsv();
    QStringList kenn = labelTexte(a.kennzahlen());
    // 101.000 € is the guarantee from the letter of 31.12.2025, valid from 01.01.2026. On the
    // test's day it has replaced the earlier 100.000 €.
    EXPECT_TRUE(kenn.contains(euro("101.000"))) << kenn.join("|").toStdString();
    EXPECT_TRUE(kenn.contains(QString::fromUtf8("1 Verträge mit Auszahlung „Einmalig“")));
    // Its monthly pension is now the dimmed one.
    const int z2 = a.vertragsTabelle()->modell()->zeileVon(QString::fromStdString(nl));
    // An invalid colour means that the cell sets none of its own. After the switch, column 7 is in
    // that state and column 8 carries the dimmed colour.
    EXPECT_FALSE(a.vertragsTabelle()->modell()->zelle(z2, 7)->farbe.isValid());
    EXPECT_TRUE(a.vertragsTabelle()->modell()->zelle(z2, 8)->farbe.isValid());

    // The pension factor: "30,11" and Return, the caption from the guaranteed capital.
    waehlen(a, nl);
    ASSERT_EQ(a.auswahl()->dateiname, nl);
    RentenfaktorFeld* f = a.rentenfaktorFeld();
    ASSERT_NE(f, nullptr);
    ASSERT_NE(a.auszahlungWahl(), nullptr);
    // The kind was chosen in the table; that the picker agrees shows both controls following the
    // same setting.
    EXPECT_EQ(a.auszahlungWahl()->gewaehlt(), 1);
    f->feld()->setText("30,11");
    // Setting the text from code does not finish the edit. The Return key does, and that is when
    // the factor is taken over.
    QTest::keyClick(f->feld(), Qt::Key_Return);
    EXPECT_NE(o.kontenCsv().find("Rentenfaktor"), std::string::npos);
    EXPECT_NE(o.kontenCsv().find("30,11"), std::string::npos) << o.kontenCsv();
    // The file holds the German "30,11", while Dezimal::lesen() expects a point; both stand for
    // the same number.
    EXPECT_EQ(o.gespeichert().rentenfaktor(nl), Dezimal::lesen("30.11"));
    // The factor is the monthly pension per 10.000 € of capital: 101.000 ÷ 10.000 × 30,11 =
    // 304,111, shown as 304,11 €.
    EXPECT_EQ(f->unterschrift()->text(), QString::fromUtf8("= ") + euro("304,11") +
                                             QString::fromUtf8(" im Monat aus der garantierten Summe, lebenslang"));
    // The year holding the hand-entered letter shows the hand.
    ASSERT_NE(a.jahresTabelle(), nullptr);
    // The last marked row decides the result, so a mark on a year listed after 2025 would turn it
    // back to false.
    bool hand = false;
    for (int r = 0; r < a.jahresTabelle()->modell()->rowCount(); ++r)
        if (a.jahresTabelle()->modell()->zelle(r, 0)->hand) hand = a.jahresTabelle()->modell()->zelle(r, 0)->text == "2025";
    EXPECT_TRUE(hand);
    EXPECT_NE(a.manuelleEintraege(), nullptr);
    bild(&a, "vertrag");
    bild(a.kennzahlenZeile()->parentWidget(), "vertrag-bereich");

    // A text the field refuses stores nothing and is marked: letters, 0, a negative
    // factor, 61 digits. A German "1.234,5" is read as shown and shown back.
    for (const char* falsch : {"abc", "0", "-3", "1,5e3", "1234567890123456789012345678901234567890123456789012345678901"}) {
        f->feld()->setText(falsch);
        QTest::keyClick(f->feld(), Qt::Key_Return);
        // The file is read again after each refused text, so the valid factor has to survive the
        // whole series, not just the first attempt.
        EXPECT_EQ(o.gespeichert().rentenfaktor(nl), Dezimal::lesen("30.11")) << falsch;
        EXPECT_TRUE(f->feld()->property("abgelehnt").toBool()) << falsch;
    }
    f->feld()->setText("1.234,5");
    QTest::keyClick(f->feld(), Qt::Key_Return);
    EXPECT_EQ(o.gespeichert().rentenfaktor(nl), Dezimal::lesen("1234.5"));
    // The point separates thousands and the comma the decimals. After saving, the field writes the
    // number out with two decimals.
    EXPECT_EQ(f->feld()->text(), "1.234,50");
    // Blanks remove the factor.
    f->feld()->setText("   ");
    QTest::keyClick(f->feld(), Qt::Key_Return);
    // Memory and file are checked separately, since removing the factor from one alone would bring
    // it back or lose it with the next read.
    EXPECT_FALSE(m.kontenEinstellungen().rentenfaktor(nl));
    EXPECT_FALSE(o.gespeichert().rentenfaktor(nl));
    EXPECT_EQ(f->feld()->text(), "   ");
    // Without a factor there is no monthly amount to work out, so the caption returns to its
    // general wording.
    EXPECT_EQ(f->unterschrift()->text(), "laut Vertrag, lebenslang garantiert");

    // A write that fails: the model's alert, and the picker springs back to the stored kind.
    fs::remove(o.konten() / "Konten.csv");
    // A directory under the file's name makes the write fail without depending on user rights. It
    // has to go again before the next factor can be stored, which the Riester step does first.
    fs::create_directory(o.konten() / "Konten.csv");
    for (QAbstractButton* b : a.auszahlungWahl()->findChildren<QAbstractButton*>())
        if (b->text() == "Rente") b->click();
    QTest::qWait(20);
    ASSERT_TRUE(m.fehlermeldung());
    // rfind() with start 0 and result 0 tests the beginning of the text. What follows is not
    // compared, as the reason given may differ between systems.
    EXPECT_EQ(m.fehlermeldung()->rfind("Konten.csv lie\u00df sich nicht schreiben: ", 0), 0u) << *m.fehlermeldung();
    // The kind is einmalig both in the model and in the picker: the failed write must not leave
    // one of them on "Rente".
    EXPECT_EQ(m.kontenEinstellungen().auszahlung(nl), Auszahlungsart::einmalig);
    ASSERT_NE(a.auszahlungWahl(), nullptr);
    EXPECT_EQ(a.auszahlungWahl()->gewaehlt(), 1);

    // The Riester contract: its guarantee cell shows the monthly amount once a factor is stored.
    fs::remove(o.konten() / "Konten.csv");
    const std::string riester = "Konto_Versicherer_Riester_Haushalt.csv";
    waehlen(a, riester);
    // The field is asked for again instead of reusing f, which was fetched while another contract
    // was chosen.
    a.rentenfaktorFeld()->feld()->setText("30");
    QTest::keyClick(a.rentenfaktorFeld()->feld(), Qt::Key_Return);
    ASSERT_NE(a.riester(), nullptr);
    // One row whose guarantee cell carries the monthly note is enough, since not every year needs
    // a guarantee.
    bool mtl = false;
    for (int r = 0; r < a.jahresTabelle()->modell()->rowCount(); ++r)
        mtl = mtl || a.jahresTabelle()->modell()->zelle(r, 7)->notiz.endsWith(" mtl.");
    EXPECT_TRUE(mtl);
    EXPECT_EQ(a.jahresTabelle()->modell()->headerData(7, Qt::Horizontal, Qt::ToolTipRole).toString(), "Beitragsgarantie (Minimum)");
    bild(&a, "riester");
    bild(a.kennzahlenZeile()->parentWidget(), "riester-bereich");
    waehlen(a, "Konto_Versicherer_FondsRente_Haushalt.csv");
    bild(&a, "fondsrente");
}

TEST(LVAuswertungSeite, AeltereAuswertungErsetztNeuereNicht) {
    LVOrdner o;
    AppModell& m = o.laden();
    // Read by the thread that evaluates and set by the test's thread, hence atomic. It is declared
    // before the view, whose hook refers to it.
    std::atomic<bool> frei{false};
    LVAuswertungAnsicht::Umgebung u = o.umgebungAnsicht();
    // The first evaluation waits until the second has been applied.
    u.vorDemRechnen = [&frei](std::uint64_t gen) {
        // Holds back the first evaluation in steps of 5 ms, at most 2000 × 5 ms = 10 s, so a
        // failing test ends instead of hanging. That is shorter than the 20 s allowed for loading
        // below.
        if (gen == 1)
            for (int i = 0; i < 2000 && !frei; ++i) QThread::msleep(5);
    };
    LVAuswertungAnsicht a(m, *o.daten, std::nullopt, u);
    std::vector<Konto> weniger = m.konten();
    // Leaves out one of the five contracts, so the number of views tells the results apart: five
    // from the first evaluation, four from the second.
    weniger.erase(std::remove_if(weniger.begin(), weniger.end(),
                                 [](const Konto& k) { return k.dateiname == "Konto_Versicherer_Riester_Haushalt.csv"; }),
                  weniger.end());
    // Starts the second evaluation while the first is still held back.
    m.kontenSetzen(weniger);
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.geladen(); }, 20000));
    EXPECT_EQ(a.sichten().size(), 4u);
    frei = true;
    QTest::qWait(300);
    // First the worker has to finish, then the event loop has to deliver what it posted. In the
    // other order the late result could arrive after the check and the test would prove nothing.
    QThreadPool::globalInstance()->waitForDone(5000);
    QCoreApplication::processEvents();
    EXPECT_EQ(a.sichten().size(), 4u);
    EXPECT_EQ(a.generation(), 2u);
}

TEST(LVAuswertungSeite, DepotUndLeer) {
    LVOrdner o;
    AppModell& m = o.laden();
    LVAuswertungAnsicht depot(m, *o.daten, std::string("Konto_Bank_Depot_Haushalt.csv"), o.umgebungAnsicht());
    depot.resize(1200, 760);
    depot.show();
    ASSERT_TRUE(warteGeladen(depot));
    ASSERT_EQ(depot.sichten().size(), 1u);
    // A depot has no choice between pension and one-off payout, so the picker is not built, while
    // the factor field exists but stays hidden.
    EXPECT_EQ(depot.auszahlungWahl(), nullptr);
    EXPECT_FALSE(depot.rentenfaktorFeld()->feld()->isVisible());
    bild(&depot, "depot");

    // The same file in lower case matches nothing, which leads the page to its empty state.
    LVAuswertungAnsicht anders(m, *o.daten, std::string("konto_bank_depot_haushalt.csv"), o.umgebungAnsicht());
    anders.resize(1200, 760);
    anders.show();
    ASSERT_TRUE(warteGeladen(anders));
    EXPECT_TRUE(anders.sichten().empty());
    EXPECT_EQ(anders.leer()->titel(), "Keine Lebensversicherung");
    EXPECT_TRUE(anders.leer()->isVisible());
    bild(&anders, "leer");
}

// A depot whose only 2026 value is dated 30 June shows it with that day and with what was paid
// in up to it: 11.800 €, not the 12.550 € up to 31 December.
TEST(LVAuswertungSeite, DepotwertVorDemStichtag) {
    LVOrdner o;
    std::string text = std::string(lvKopf) + "\n"
                       "D;01.01.2025;;Beitrag;Sparplan;10.000,00;EUR;Bank;D-9;;;\n"
                       "D;31.12.2025;;Wertanpassung;Stand;300,00;EUR;Bank;D-9;;;\n";
    // 10.000 + 6 × 300 = 11.800 € are paid in by 30 June.
    for (int m = 1; m <= 6; ++m) text += "D;01.0" + std::to_string(m) + ".2026;;Beitrag;Sparplan;300,00;EUR;Bank;D-9;;;\n";
    // A Wertanpassung is a change and not a balance: 11.800 + 300 − 305 gives a value of 11.795 €,
    // five euros below the sum paid in.
    text += "D;30.06.2026;;Wertanpassung;Stand;-305,00;EUR;Bank;D-9;;;\n";
    // Five more contributions, 5 × 150 = 750 €, bring the year to 12.550 €. They come after the
    // value and must not count towards it. The leading zero is needed for July to September.
    for (int m = 7; m <= 11; ++m)
        text += std::string("D;01.") + (m < 10 ? "0" : "") + std::to_string(m) + ".2026;;Beitrag;Sparplan;150,00;EUR;Bank;D-9;;;\n";
    testhilfe::dateiSchreiben(o.datei("Konto_Consorsbank_Depot_Maren.csv"), text);
    AppModell& m = o.laden();
    LVAuswertungAnsicht a(m, *o.daten, std::string("Konto_Consorsbank_Depot_Maren.csv"), o.umgebungAnsicht());
    a.resize(1200, 760);
    a.show();
    ASSERT_TRUE(warteGeladen(a));
    QCoreApplication::processEvents();
    const QStringList t = labelTexte(a.findChild<QWidget*>("KennzahlenZeile"));
    EXPECT_TRUE(t.contains("bis 30.06.2026")) << t.join(" | ").toStdString();
    EXPECT_TRUE(t.contains("Stand 30.06.2026")) << t.join(" | ").toStdString();
    // Searches the joined texts, so the date may not appear even as part of a longer label.
    EXPECT_FALSE(t.join(" ").contains("31.12.2026"));
    EXPECT_TRUE(t.contains(euroGanzText(Dezimal(11800))));
}

// 200 € on the first of every month from 2024 to 2026, values of 700 € on 31.03.2024 and 7.500 €
// on 30.09.2026, none in between. Paid in up to each value: 3 × 200 = 600 € and 33 × 200 =
// 6.600 €, so 700 − 600 = +100 € and 7.500 − 6.600 = +900 €, in the table and in the chart.
// The rate over the 913 days between them: (7.500 − 700 − 30 × 200) / (700 + 3.092,44 of
// contributions weighted by their days left) = 21,09 %, over 913 ÷ 365,25 = 2,4997 years
// 1,2109^(1 / 2,4997) − 1 = 7,96 % (counted over two calendar years: 10,0 %).
TEST(LVAuswertungSeite, DepotwerteZwischenDenStichtagen) {
    LVOrdner o;
    std::string text = std::string(lvKopf) + "\n";
    for (int j = 2024; j <= 2026; ++j)
        for (int m = 1; m <= 12; ++m) {
            text += std::string("D;01.") + (m < 10 ? "0" : "") + std::to_string(m) + "." + std::to_string(j) +
                    ";;Beitrag;Sparplan;200,00;EUR;Bank;D-9;;;\n";
            // The adjustments are gains: 600 + 100 = 700 € here, and 6.600 + 100 + 800 = 7.500 €
            // at the second value.
            if (j == 2024 && m == 3) text += "D;31.03.2024;;Wertanpassung;Stand;100,00;EUR;Bank;D-9;;;\n";
            if (j == 2026 && m == 9) text += "D;30.09.2026;;Wertanpassung;Stand;800,00;EUR;Bank;D-9;;;\n";
        }
    testhilfe::dateiSchreiben(o.datei("Konto_Consorsbank_Depot_Maren.csv"), text);
    AppModell& m = o.laden();
    LVAuswertungAnsicht a(m, *o.daten, std::string("Konto_Consorsbank_Depot_Maren.csv"), o.umgebungAnsicht());
    a.resize(1200, 760);
    a.show();
    ASSERT_TRUE(warteGeladen(a));
    QCoreApplication::processEvents();
    auto* tabelle = a.findChild<ZellenTabelle*>("LVJahresTabelle");
    ASSERT_TRUE(tabelle);
    // Expected cells of one year: the sum paid in with the day below it, then value, gain, and the
    // rate with its note.
    struct Zeile {
        const char* jahr;
        QString eingezahlt, bis, wert, gewinn, rate, notiz;
    };
    // An empty text stands for a cell without content; QString treats empty and null as equal.
    const QString strich;
    // 2025 has no value of its own, so it shows 24 × 200 = 4.800 € with no day, value or gain. The
    // first value has no earlier one to measure from and therefore no rate.
    for (const Zeile& z : {Zeile{"2024", euro("600"), "bis 31.03.2024", euro("700,00"), euro("100"), strich, strich},
                           Zeile{"2025", euro("4.800"), strich, strich, strich, strich, strich},
                           Zeile{"2026", euro("6.600"), "bis 30.09.2026", euro("7.500,00"), euro("900"),
                                 QString::fromUtf8("8,0\u00a0%"), QString::fromUtf8("Ø 2,5 Jahre")}}) {
        SCOPED_TRACE(z.jahr);
        const int zeile = tabelle->modell()->zeileVon(QString::fromUtf8(z.jahr));
        ASSERT_GE(zeile, 0);
        auto zelle = [&](int spalte) { return tabelle->modell()->zelle(zeile, spalte); };
        EXPECT_EQ(zelle(2)->text, z.eingezahlt);
        EXPECT_EQ(zelle(2)->unten, z.bis);
        EXPECT_EQ(zelle(4)->text, z.wert);
        EXPECT_EQ(zelle(5)->text, z.gewinn);
        EXPECT_EQ(zelle(6)->text, z.rate);
        EXPECT_EQ(zelle(6)->notiz, z.notiz);
    }
    auto* diagramm = a.findChild<Diagramm*>("WertDiagramm");
    ASSERT_TRUE(diagramm);
    // Collected by name, so the order of the series does not matter. A missing line yields an
    // empty list and fails the comparison.
    std::map<QString, QList<QPointF>> linien;
    for (QAbstractSeries* s : diagramm->chart()->series())
        if (auto* l = qobject_cast<QXYSeries*>(s)) linien[l->name()] = l->points();
    EXPECT_EQ(linien["Eingezahlt"], (QList<QPointF>{{2024, 600}, {2025, 4800}, {2026, 6600}}));
    // The year without a value gets no point, neither a 0 nor an estimate; the line runs from 2024
    // straight to 2026.
    EXPECT_EQ(linien["Wert laut Brief"], (QList<QPointF>{{2024, 700}, {2026, 7500}}));
    // The yearly table scrolled into view.
    for (QScrollArea* seite : a.findChildren<QScrollArea*>())
        if (seite->isAncestorOf(tabelle)) seite->ensureWidgetVisible(tabelle);
    bild(&a, "depot-zwischen-stichtagen");
}
