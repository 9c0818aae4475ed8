/*
 * Turns tables of text cells into rules and back, and compares both directions cell by cell. One
 * group of tests reads a rule table, completes its columns, sets a rule in it and reads the result
 * again, so writing and reading have to agree. Another feeds a hand-built FixeAusgaben result to
 * neueZeilen, which proposes rows for names that have no rule yet. The last group covers the word
 * list, where a missing table and an empty one mean different things.
 */
#include "core/budget/FixArtRegel.h"

#include <gtest/gtest.h>

#include "core/basis/CSV.h"
#include "core/budget/FixeAusgaben.h"
#include "core/budget/WortRegel.h"

namespace {

// Only header and rows are set; byte order mark and line ending keep the defaults of Tabelle, so a
// test that depends on them sets them itself.
Tabelle tabelle(Zeile kopf, std::vector<Zeile> zeilen) {
    Tabelle t;
    t.kopf = std::move(kopf);
    t.zeilen = std::move(zeilen);
    return t;
}

}  // namespace

TEST(FixArtRegelTabelle, Lesen) {
    const Tabelle t = tabelle({"Stichwort", "Art", "Steuerlich", "Ignorieren"},
                              {{"  Allianz ", "Versicherungen", "X", ""},
                               {"Netflix", "", " x", "JA"},
                               {"", "Leer", "x", "x"},
                               {"Kurz"},
                               {"Wahr", "A", "true", "1"},
                               {"Nein", "A", "nein", "xx"}});
    // Six rows give five rules: the row without a keyword is dropped, so r[2] is already "Kurz".
    // Keywords are trimmed, but flags are not: " x" reads as false, while "X", "JA", "true" and
    // "1" read as true. Cells missing from a short row count as empty, and an empty kind becomes
    // "Nicht zugeordnet".
    const auto r = FixArtRegel::ausTabelle(t);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0], (FixArtRegel{"Allianz", "Versicherungen", true, false}));
    EXPECT_EQ(r[1], (FixArtRegel{"Netflix", "Nicht zugeordnet", false, true}));
    EXPECT_EQ(r[2], (FixArtRegel{"Kurz", "Nicht zugeordnet", false, false}));
    EXPECT_EQ(r[3], (FixArtRegel{"Wahr", "A", true, true}));
    EXPECT_EQ(r[4], (FixArtRegel{"Nein", "A", false, false}));
    // Without a "Stichwort" column there is nothing to match on, so the table yields no rules
    // instead of failing.
    EXPECT_TRUE(FixArtRegel::ausTabelle(tabelle({"Wort", "Art"}, {{"a", "b"}})).empty());
    EXPECT_TRUE(FixArtRegel::ausTabelle(std::nullopt).empty());
}

TEST(FixArtRegelTabelle, VorbereitenUndSetzen) {
    Tabelle alt = tabelle({"Stichwort", "Art", "Steuerlich"}, {{"Netflix", "Abos", ""}, {"A", "B"}, {"x", "y", "z", "w"}});
    alt.bom = false;
    alt.zeilenende = "\n";
    const Tabelle v = FixArtRegel::tabelleVorbereiten(alt);
    EXPECT_EQ(v.kopf, (Zeile{"Stichwort", "Art", "Steuerlich", "Ignorieren"}));
    // Rows are filled up to the old header width and then get one empty cell for the new column:
    // "A", "B" grows from two cells to four. The row that was already too long keeps its "w" and
    // ends with five.
    EXPECT_EQ(v.zeilen, (std::vector<Zeile>{{"Netflix", "Abos", "", ""}, {"A", "B", "", ""}, {"x", "y", "z", "w", ""}}));
    EXPECT_FALSE(v.bom);
    EXPECT_EQ(v.zeilenende, "\n");
    // Preparing twice must change nothing, or each pass would widen the rows again.
    EXPECT_EQ(FixArtRegel::tabelleVorbereiten(v), v);
    const Tabelle neu = FixArtRegel::tabelleVorbereiten(std::nullopt);
    EXPECT_EQ(neu.kopf, (Zeile{"Stichwort", "Art", "Steuerlich", "Ignorieren"}));
    EXPECT_TRUE(neu.zeilen.empty());
    EXPECT_TRUE(neu.bom);

    const Tabelle gesetzt = FixArtRegel::inTabelleSetzen("netflix", alt, "Streaming", true, false);
    EXPECT_EQ(gesetzt.zeilen.size(), 3u);
    // The existing row is found regardless of case and replaced in place, taking over the new
    // spelling of the keyword; the row count stays at three.
    EXPECT_EQ(gesetzt.zeilen[0], (Zeile{"netflix", "Streaming", "x", ""}));
    const Tabelle dazu = FixArtRegel::inTabelleSetzen("Spotify", gesetzt, "Musik", false, true);
    EXPECT_EQ(dazu.zeilen.back(), (Zeile{"Spotify", "Musik", "", "x"}));
    EXPECT_EQ(FixArtRegel::ausTabelle(dazu).back(), (FixArtRegel{"Spotify", "Musik", false, true}));
}

TEST(FixArtRegelTabelle, SetzenErgaenztFehlendeSpalten) {
    // Columns in another order and without "Steuerlich": the rule must read back.
    const Tabelle t = tabelle({"Art", "Notiz", "Stichwort"}, {{"Abos", "n", "Netflix"}, {"Kurz"}});
    const Tabelle s = FixArtRegel::inTabelleSetzen("Netflix", t, "Streaming", true, true);
    EXPECT_EQ(s.kopf, (Zeile{"Art", "Notiz", "Stichwort", "Ignorieren", "Steuerlich"}));
    // "Kurz" stands under "Art" here, so that row has no keyword and gives no rule.
    const auto r = FixArtRegel::ausTabelle(s);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], (FixArtRegel{"Netflix", "Streaming", true, true}));
    for (const auto& z : s.zeilen) EXPECT_EQ(z.size(), s.kopf.size());
    // With an empty header every column has to be added; the keyword then lands in the second cell
    // and the kind in the third.
    EXPECT_EQ(FixArtRegel::inTabelleSetzen("Neu", tabelle({}, {}), "A", false, false).zeilen,
              (std::vector<Zeile>{{"", "Neu", "A", ""}}));
}

TEST(FixArtRegelTabelle, NeueZeilen) {
    FixeAusgaben f;
    // The kind "x" and the false tax flag are fillers: the expected rows show that both are looked
    // up from the name, as with "Versicherungen" and "x" for "Allianz Leben". Rejected entries
    // follow the accepted ones.
    f.posten = {{"Netflix", Rhythmus::monatlich, 13, "Giro", 0, "x", false},
                {"Allianz Leben", Rhythmus::jaehrlich, 90, "Giro", 0, "x", false},
                {"Bäckerei", Rhythmus::monatlich, 50, "Giro", 0, "x", false}};
    f.abgelehnte = {{"Fitness Nord", Rhythmus::monatlich, 30, "Giro", 0, "x", false}};
    const std::vector<FixArtRegel> regeln{{"netflix", "Abos", false, false}};
    EXPECT_EQ(FixArtRegel::neueZeilen(regeln, std::nullopt, f),
              (std::vector<Zeile>{{"Allianz Leben", "Versicherungen", "x", ""},
                                  {"Bäckerei", "Nicht zugeordnet", "", ""},
                                  {"Fitness Nord", "Sport", "", ""}}));
    // "e" occurs in all four names, so nothing is left to propose.
    const std::vector<FixArtRegel> alle{{"a", "A", false, true}, {"e", "A", false, false}};
    EXPECT_TRUE(FixArtRegel::neueZeilen(alle, std::nullopt, f).empty());
}

TEST(WortRegelTabelle, StandardUndTabelle) {
    const auto& s = WortRegel::standard();
    ASSERT_EQ(s.size(), 81u);
    EXPECT_EQ(s.front(), (WortRegel{"lebensversicherung", "Lebensversicherung", true}));
    EXPECT_EQ(s.back(), (WortRegel{"parken", "Auto", false}));
    const std::string bytes = CSV::schreiben(WortRegel::tabelle(s));
    EXPECT_TRUE(bytes.starts_with("\xEF\xBB\xBF" "Wort;Art;Steuerlich\r\n"));
    std::size_t zeilen = 0;
    // Counts line ends, not lines: 81 rules and the header make 82, so the last row must be
    // terminated too.
    for (std::size_t p = bytes.find("\r\n"); p != std::string::npos; p = bytes.find("\r\n", p + 2)) ++zeilen;
    EXPECT_EQ(zeilen, 82u);
    EXPECT_NE(bytes.find("\r\ntk;Versicherungen;x\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\ngez;Rundfunk;\r\n"), std::string::npos);
    EXPECT_EQ(WortRegel::ausTabelle(CSV::lesen(bytes)), s);
}

TEST(WortRegelTabelle, Lesen) {
    // No table means the built-in words, whereas a table with only a header means no words at all.
    EXPECT_EQ(WortRegel::ausTabelle(std::nullopt), WortRegel::standard());
    EXPECT_TRUE(WortRegel::ausTabelle(tabelle({"Wort", "Art", "Steuerlich"}, {})).empty());
    const auto r = WortRegel::ausTabelle(
        tabelle({"steuerlich", "WORT", "art"}, {{"X", " Bäcker ", ""}, {"", "", "A"}, {"ja", "Kino"}}));
    // Column names match in any case and order. The row without a word is skipped, and "Kino",
    // which lacks its third cell, falls back to "Nicht zugeordnet".
    EXPECT_EQ(r, (std::vector<WortRegel>{{"Bäcker", "Nicht zugeordnet", true}, {"Kino", "Nicht zugeordnet", true}}));
}
