/*
 * Covers the text form of the asset register: reading a table by its header, converting single
 * amounts and days, and a write and read cycle on disk. Cells are found by column name, and
 * unreadable ones fall back to defaults, so one bad cell does not cost the row. Storing goes
 * through aendern, which calls a function for the rows and writes what it returns. Amounts are
 * rounded to two decimals on the way out, so a finer value does not come back unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/basis/CSV.h"
#include "core/vermoegen/VermoegenDatei.h"
#include "tests/hilfe/TestHilfe.h"

namespace {
Dezimal d(const char* t) { return *Dezimal::lesen(t); }
}  // namespace

TEST(VermoegenDatei, Lesen) {
    // Header names are matched without outer blanks and case, and the unknown column Extra is
    // ignored. Five data rows give four entries, because the one with a blank position is skipped.
    // The last row ends after two cells and is still read.
    const auto tabelle = CSV::lesen(
        " WERT ;Position;Art;Datum;Ende;ID;Kennzahlen;Extra\n"
        "1.234,50;  Tagesgeld ;Sparkonto;2025-03-31;31.12.2040;a1; steuer=frei ;x\n"
        "abc;Gold;gesetzliche rente;2025-02-30;;a2;;\n"
        ";Haus;Gesetzliche  Rente;;;;;\n"
        "5;   ;Gold;2025-01-01;;a4;;\n"
        "7;Kurz\n");
    const auto st = VermoegenDatei::ausTabelle(tabelle);
    ASSERT_EQ(st.size(), 4u);
    EXPECT_EQ(st[0].id, "a1");
    EXPECT_EQ(st[0].position, "Tagesgeld");
    EXPECT_EQ(st[0].art, VermoegenArt::sparkonto);
    EXPECT_EQ(st[0].wert, d("1234.5"));
    EXPECT_EQ(st[0].datum, (Tag{2025, 3, 31}));
    EXPECT_EQ(st[0].ende, (Tag{2040, 12, 31}));
    EXPECT_EQ(st[0].kennzahlen, "steuer=frei");
    EXPECT_EQ(st[0].abfindung, std::nullopt);  // no such column
    // Unreadable amount: 0; no valid day: none; unknown kind: sonstiges.
    EXPECT_EQ(st[1].wert, d("0"));
    EXPECT_EQ(st[1].datum, std::nullopt);
    EXPECT_EQ(st[1].art, VermoegenArt::sonstiges);
    // Empty amount: none; empty id: a new one; the blank position row is not read.
    EXPECT_EQ(st[2].wert, std::nullopt);
    EXPECT_EQ(st[2].art, VermoegenArt::sonstiges);
    EXPECT_FALSE(st[2].id.empty());
    EXPECT_EQ(st[3].position, "Kurz");
    EXPECT_EQ(st[3].wert, d("7"));
    // A row without an id gets a different one on each read, so such an id identifies nothing
    // until it has been written to the file.
    EXPECT_NE(VermoegenDatei::ausTabelle(tabelle)[2].id, st[2].id);

    EXPECT_EQ(VermoegenDatei::zelle(tabelle, tabelle.zeilen[0], "position"), "Tagesgeld");
    // A column missing from the header reads as empty text, just like an empty cell.
    EXPECT_EQ(VermoegenDatei::zelle(tabelle, tabelle.zeilen[0], "Notiz"), "");
    EXPECT_EQ(VermoegenDatei::zeileLesen(tabelle, tabelle.zeilen[3]), std::nullopt);
}

TEST(VermoegenDatei, Zellen) {
    // Rounding goes to two decimals with halves away from zero, so -1.005 becomes -1,01. Trailing
    // zeros are not padded, and 0.004 shrinks to a plain 0.
    struct Fall {
        const char* betrag;
        const char* text;
    } faelle[] = {{"1234.567", "1234,57"}, {"100", "100"}, {"-0.5", "-0,5"}, {"-0.75", "-0,75"},
                  {"0.004", "0"},          {"-1.005", "-1,01"}};
    for (const auto& f : faelle) EXPECT_EQ(VermoegenDatei::betragText(d(f.betrag)), f.text) << f.betrag;
    EXPECT_EQ(VermoegenDatei::betragText(std::nullopt), "");
    EXPECT_EQ(VermoegenDatei::datumText(Tag{2025, 3, 1}), "2025-03-01");
    EXPECT_EQ(VermoegenDatei::datumLesen("2025-03-01"), (Tag{2025, 3, 1}));
    EXPECT_EQ(VermoegenDatei::datumLesen("01.03.2025"), (Tag{2025, 3, 1}));
    EXPECT_EQ(VermoegenDatei::datumLesen(""), std::nullopt);
    EXPECT_EQ(VermoegenDatei::betragLesen(""), std::nullopt);
    // Text that is present but unreadable gives zero, while an empty cell gives no amount at all;
    // the two must not be merged.
    EXPECT_EQ(VermoegenDatei::betragLesen("-"), d("0"));
}

TEST(VermoegenDatei, SchreibenUndZurueck) {
    VermoegenStand s;
    s.id = "X";
    s.position = "Kredit; Haus";
    s.art = VermoegenArt::darlehen;
    s.anbieter = "Bank";
    s.vertrag = "123";
    s.inhaber = "A";
    s.datum = Tag{2025, 3, 31};
    // The third decimal is there to show the rounding: the file gets 50000,56.
    s.wert = d("50000.555");
    s.monatsrente = d("12.1");
    s.ende = Tag{2040, 1, 1};
    s.beitrag = d("-3");
    // The line break here and the semicolon in the position force quotes around those cells. The
    // break inside the cell stays a bare line feed, although rows end with carriage return and
    // line feed.
    s.notiz = "Zeile\nzwei";
    // Unset values become empty cells, while the default kind is written out as Sonstiges.
    VermoegenStand leer;
    leer.id = "Y";
    leer.position = "Gold";

    const auto bytes = CSV::schreiben(VermoegenDatei::tabelle({s, leer}));
    EXPECT_EQ(bytes,
              "\xEF\xBB\xBF"
              "ID;Position;Art;Anbieter;Vertrag;Inhaber;Datum;Wert;Abfindung;Monatsrente;Ende;Beitrag;Sicherheit;Beleg;"
              "Kennzahlen;Notiz\r\n"
              "X;\"Kredit; Haus\";Darlehen;Bank;123;A;2025-03-31;50000,56;;12,1;2040-01-01;-3;;;;\"Zeile\nzwei\"\r\n"
              "Y;Gold;Sonstiges;;;;;;;;;;;;;\r\n");

    testhilfe::TempOrdner ordner;
    const auto datei = ordner / "Auswertungen" / "Vermoegen.csv";
    // A missing file reads as an empty register. Its folder does not exist yet either, so aendern
    // has to create it.
    EXPECT_TRUE(VermoegenDatei::lesen(datei).empty());
    VermoegenDatei::aendern(datei, [&](auto&&) { return std::vector<VermoegenStand>{s, leer}; });
    auto erwartet = s;
    erwartet.wert = d("50000.56");
    EXPECT_EQ(VermoegenDatei::lesen(datei), (std::vector<VermoegenStand>{erwartet, leer}));
    // The byte FF cannot occur in UTF-8, so the file is not valid text and yields no rows instead
    // of a damaged name.
    testhilfe::dateiSchreiben(datei, "ID;Position\n1;\xFF\n");
    EXPECT_TRUE(VermoegenDatei::lesen(datei).empty());
}
