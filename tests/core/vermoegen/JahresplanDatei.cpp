/*
 * Checks how the yearly plan is read from and written to its CSV file. Reading is lenient about
 * column order, case and number format, whereas writing a new file uses one fixed form. The later
 * tests cover changes to an existing file: aendern reads the items, passes them to a function that
 * returns the whole new list, and carries the differences back into the text. Lines which that
 * function did not change must keep their bytes, so the tests compare file contents and not just
 * items.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "core/basis/CSV.h"
#include "core/vermoegen/JahresplanDatei.h"
#include "tests/hilfe/TestHilfe.h"

namespace {
Dezimal d(const char* t) { return *Dezimal::lesen(t); }
}  // namespace

TEST(JahresplanDatei, Lesen) {
    // Columns are found by heading, whatever their order or case, and cells are trimmed. An
    // unreadable amount such as "abc" becomes 0, but an empty amount or an empty name drops the
    // row. An impossible day keeps the row without a date, and a missing id is replaced by a
    // generated one.
    const auto posten = JahresplanDatei::ausTabelle(CSV::lesen(
        "Betrag;NAME;Datum;ID;Gruppe;Aufgabe\n"
        "-120,50; Zahnarzt ;2025-07-15;p1; Gesundheit ;t1\n"
        "abc;Kita;15.07.2025;;;\n"
        ";Ohne Betrag;2025-07-15;p3;;\n"
        "5;;2025-07-15;p4;;\n"
        "7;Falscher Tag;2025-02-30;p5;;\n"));
    ASSERT_EQ(posten.size(), 3u);
    EXPECT_EQ(posten[0], (PlanPosten{"p1", "Zahnarzt", Tag{2025, 7, 15}, d("-120.5"), "Gesundheit", "t1"}));
    EXPECT_EQ(posten[1].betrag, d("0"));
    EXPECT_EQ(posten[1].datum, (Tag{2025, 7, 15}));
    EXPECT_FALSE(posten[1].id.empty());
    EXPECT_EQ(posten[2].datum, std::nullopt);
    EXPECT_TRUE(JahresplanDatei::ausTabelle(CSV::lesen("Name;Betrag\n")).empty());
}

TEST(JahresplanDatei, SchreibenUndZurueck) {
    // Chosen for the writer: a semicolon in the name forces quotes, the third decimal place must
    // survive, and the second item has no date.
    const std::vector<PlanPosten> posten{{"aufgabe-1", "Rechnung; Arzt", Tag{2025, 7, 15}, d("-120.504"),
                                          "Aus Aufgaben", "1"},
                                         {"2", "Ohne Tag", std::nullopt, d("250"), "", ""}};
    EXPECT_EQ(CSV::schreiben(JahresplanDatei::tabelle(posten)),
              "\xEF\xBB\xBFID;Name;Datum;Betrag;Gruppe;Aufgabe\r\n"
              "aufgabe-1;\"Rechnung; Arzt\";2025-07-15;-120,504;Aus Aufgaben;1\r\n"
              "2;Ohne Tag;;250;;\r\n");

    testhilfe::TempOrdner ordner;
    const auto datei = ordner / "Auswertungen" / "Jahresplan.csv";
    // Neither the file nor its folder exists yet. Reading gives an empty plan, and the change that
    // follows has to create both.
    EXPECT_TRUE(JahresplanDatei::lesen(datei).empty());
    // Ignores the current list and returns the new one in full.
    JahresplanDatei::aendern(datei, [&](auto&&) { return posten; });
    EXPECT_EQ(JahresplanDatei::lesen(datei), posten);
}

// A cell as people write it is written back as the same amount, not rounded away.
TEST(JahresplanDatei, BetragBleibtBeimZurueckschreiben) {
    // The first value of each pair is the cell as typed, the second what is written back. A point
    // with no comma is the decimal mark, whereas in "1.234,56" it groups; trailing zeros go, so
    // "0,10" becomes "0,1".
    const std::pair<const char*, const char*> faelle[] = {
        {"-10.2021", "-10,2021"}, {"-10,2021", "-10,2021"}, {"1.234,56", "1234,56"}, {"0,10", "0,1"}, {"-0,005", "-0,005"},
    };
    for (const auto& [zelle, geschrieben] : faelle) {
        SCOPED_TRACE(zelle);
        const auto posten = JahresplanDatei::ausTabelle(CSV::lesen(std::string("ID;Name;Betrag\np;X;") + zelle + "\n"));
        ASSERT_EQ(posten.size(), 1u);
        const auto tabelle = JahresplanDatei::tabelle(posten);
        // Index 3 is the amount in the order the writer uses, not in the three-column input above.
        EXPECT_EQ(tabelle.zeilen.at(0).at(3), geschrieben);
        const auto zurueck = JahresplanDatei::ausTabelle(CSV::lesen(CSV::schreiben(tabelle)));
        ASSERT_EQ(zurueck.size(), 1u);
        EXPECT_EQ(zurueck[0].betrag, posten[0].betrag);
    }
}

// The plan changed as a list over the file: unknown columns, rows the reader leaves out, lines
// without content, quotes and line ends of what the change did not touch keep their bytes.
TEST(JahresplanDatei, AenderungBehaeltUnberuehrteBytes) {
    // The rows differ in what a rewrite would lose: needless quotes around "Miete", an extra
    // column "Farbe", a row of bare separators, a row without an amount, and a single line ending
    // in CRLF among LF lines.
    const std::string miete = "a;\"Miete\";2025-01-01;-900,00;Wohnen;;rot\n";
    const std::string leer = ";;;;;;\n";
    const std::string ohneBetrag = "b;Ohne Betrag;;;;;\n";
    const std::string urlaub = "c;Urlaub;2025-07-01;-1500;Freizeit;;blau\r\n";
    const std::string kopf = "ID;Name;Datum;Betrag;Gruppe;Aufgabe;Farbe\n";
    struct Fall {
        const char* name;
        JahresplanDatei::Aenderung f;
        std::string erwartet;
    };
    // The functions see two items, since the reader skips the blank row and the one without an
    // amount; back() is therefore "Urlaub". Its changed line keeps "blau" and its CRLF. Swapping
    // the items alters no item, so the file stays as it was, order included.
    const Fall faelle[] = {
        {"Betrag",
         [](std::vector<PlanPosten> l) {
             l.back().betrag = *Dezimal::lesen("-1600");
             return l;
         },
         kopf + miete + leer + ohneBetrag + "c;Urlaub;2025-07-01;-1600;Freizeit;;blau\r\n"},
        {"entfernt",
         [](std::vector<PlanPosten> l) {
             l.erase(l.begin());
             return l;
         },
         kopf + leer + ohneBetrag + urlaub},
        {"sortiert",
         [](std::vector<PlanPosten> l) {
             std::swap(l.front(), l.back());
             return l;
         },
         kopf + miete + leer + ohneBetrag + urlaub},
    };
    testhilfe::TempOrdner ordner;
    const auto datei = ordner / "Jahresplan.csv";
    // No other program here: the file counts as settled at once.
    Schreibweg::Auftrag sofort;
    sofort.zeiten = {.ruhe = std::chrono::milliseconds(0), .unschaerfe = std::chrono::milliseconds(0)};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // Written afresh for each case, so that no case sees the change of the one before.
        testhilfe::dateiSchreiben(datei, kopf + miete + leer + ohneBetrag + urlaub);
        JahresplanDatei::aendern(datei, f.f, sofort);
        EXPECT_EQ(testhilfe::dateiLesen(datei), f.erwartet);
    }
    // A new entry follows the last row, in the form most lines have; the unknown column stays empty.
    testhilfe::dateiSchreiben(datei, kopf + miete + urlaub);
    const auto neu = JahresplanDatei::aendern(datei, [](std::vector<PlanPosten> l) {
        l.push_back({"d", "Neu", std::nullopt, *Dezimal::lesen("5"), "", ""});
        return l;
    }, sofort);
    EXPECT_EQ(neu.size(), 3u);
    const std::string bytes = testhilfe::dateiLesen(datei);
    EXPECT_TRUE(bytes.starts_with(kopf + miete + urlaub)) << bytes;
    // Header and first row end in LF and one row in CRLF, so the new line takes LF. Its last empty
    // field belongs to "Farbe".
    EXPECT_EQ(bytes.substr((kopf + miete + urlaub).size()), "d;Neu;;5;;;\n");
}
