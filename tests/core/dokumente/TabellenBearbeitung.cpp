/*
 * Covers the editing steps on a table: copying and pasting rows as tab-separated text, filtering,
 * and changing rows and columns. The edits take a table and return a changed one, so the same
 * input serves several checks. Positions outside the table are either clamped or ignored,
 * depending on the operation.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dokumente/TabellenBearbeitung.h"

using namespace TabellenBearbeitung;
using Zeilen = std::vector<Zeile>;
using Indizes = std::vector<std::size_t>;

namespace {

// Fills the format fields as well, so a test can see that an edit carries separator and heading
// line over and does not reset them.
Tabelle tabelle(Zeile kopf, Zeilen zeilen) {
    Tabelle t;
    t.kopf = std::move(kopf);
    t.zeilen = std::move(zeilen);
    t.trenner = ',';
    t.bom = false;
    t.zeilenende = "\n";
    t.kopfZeile = 2;
    return t;
}

}  // namespace

TEST(TabellenBearbeitung, TextUndZurueck) {
    // Quotes are put around a cell only when it contains a special character such as a tab or a
    // quote, and inner quotes are doubled.
    EXPECT_EQ(textAusZeilen({{"a\"b", "x\ty", "plain"}}), "\"a\"\"b\"\t\"x\ty\"\tplain");
    EXPECT_EQ(textAusZeilen({}), "");
    EXPECT_EQ(textAusZeilen({{}, {"a"}}), "\na");
    // A final line break ends the last row and opens no new one, whereas an empty line in the
    // middle is a row with one empty cell.
    EXPECT_EQ(zeilenAusText("x\n"), (Zeilen{{"x"}}));
    EXPECT_EQ(zeilenAusText("x\n\ny"), (Zeilen{{"x"}, {""}, {"y"}}));
    EXPECT_EQ(zeilenAusText("a\tb\r\nc\t"), (Zeilen{{"a", "b"}, {"c", ""}}));
    // CR LF ends a row outside quotes and stays inside them.
    EXPECT_EQ(zeilenAusText("\"a\r\nb\"\r\nc\r\n"), (Zeilen{{"a\r\nb"}, {"c"}}));
    // A quote mark opens quoting only at the start of a cell. Text after the closing quote is
    // appended, so "q" followed by x reads as qx.
    EXPECT_EQ(zeilenAusText("a\"b\"c\t\"q\"x"), (Zeilen{{"a\"b\"c", "qx"}}));

    // What was copied pastes back as the same cells.
    const Zeilen zellen{{"Name", "Notiz mit\ttab", "zwei\nZeilen"},
                        {"\"zitiert\"", "", "cr\rda"},
                        {"", "x", ""},
                        {"Windows\r\nZeilen", "\r\n", "ende\r"}};
    const auto t = tabelle({"A", "B", "C"}, zellen);
    // Row 7 does not exist and is skipped.
    const auto text = kopierText(t, {0, 1, 2, 3, 7});
    EXPECT_EQ(zeilenAusText(text), zellen);
    EXPECT_EQ(einfuegen(tabelle({"A", "B", "C"}, {}), text, std::nullopt).zeilen, zellen);
}

TEST(TabellenBearbeitung, Filtern) {
    const auto t = tabelle({"Name", "Ort", "X", "Y", "Z"},
                           {{"M\u00fcller", "Berlin", "", "", "vier"}, {"Meier", "K\u00f6ln", ""}, {"Schmidt", "AACHEN"}});
    // The search text is trimmed, and case and accents are ignored. The result holds row indices
    // and not the rows themselves.
    EXPECT_EQ(filtern(t, std::nullopt, " muller "), Indizes{0});
    EXPECT_EQ(filtern(t, std::nullopt, "  "), (Indizes{0, 1, 2}));
    EXPECT_EQ(filtern(t, std::nullopt, "\u00c4"), (Indizes{2}));  // "a" also finds "A"
    EXPECT_EQ(filtern(t, std::nullopt, "koln"), (Indizes{1}));
    // With a column given, only that cell is searched: "Berlin" contains "er", while "Meier"
    // stands in column 0 and does not count.
    EXPECT_EQ(filtern(t, 1, "er"), (Indizes{0}));
    EXPECT_EQ(filtern(t, 4, "i"), (Indizes{0}));  // rows with fewer cells do not match
    EXPECT_TRUE(filtern(t, 9, "i").empty());
}

TEST(TabellenBearbeitung, ZeilenAendern) {
    const auto t = tabelle({"a", "b", "c", "d", "e", "f"}, {{"1"}, {"2"}, {"3", "x", "y"}});
    // The row has three cells, so columns 3 and 4 are filled with empty ones before column 5 is
    // set.
    auto n = zelleAendern(t, 2, 5, "neu");
    EXPECT_EQ(n.zeilen[2], (Zeile{"3", "x", "y", "", "", "neu"}));
    EXPECT_EQ(n.trenner, ',');
    EXPECT_EQ(n.kopfZeile, 2);
    // A row or column outside the table leaves it unchanged; the six headings set the column
    // limit.
    EXPECT_EQ(zelleAendern(t, 10, 0, "x"), t);
    EXPECT_EQ(zelleAendern(t, 0, 6, "x"), t);

    // The position is clamped to the start or the end, and the new row is as wide as the heading.
    EXPECT_EQ(leereZeile(t, -3).zeilen.front(), Zeile(6));
    EXPECT_EQ(leereZeile(t, 99).zeilen.back(), Zeile(6));
    EXPECT_EQ(leereZeile(t, 1).zeilen[1], Zeile(6));
    // The indices refer to the table before deletion, so removing row 0 does not shift row 2. Row
    // 17 is ignored.
    EXPECT_EQ(zeilenLoeschen(t, {0, 2, 17}).zeilen, (Zeilen{{"2"}}));

    const auto drei = tabelle({"a", "b"}, {{"1"}, {"2"}, {"3"}});
    // Pasted rows are fitted to the two headings: "z" is cut off and "w" gets an empty second
    // cell.
    EXPECT_EQ(einfuegen(drei, "x\ty\tz\nw", 99).zeilen, (Zeilen{{"1"}, {"2"}, {"3"}, {"x", "y"}, {"w", ""}}));
    EXPECT_EQ(einfuegen(drei, "x\n\ny", -1).zeilen, (Zeilen{{"x", ""}, {"y", ""}, {"1"}, {"2"}, {"3"}}));
    // Text with nothing but empty cells adds no rows.
    EXPECT_EQ(einfuegen(drei, "\t\n\n", 0), drei);
    // Rows are copied in table order, not in the order of the indices.
    EXPECT_EQ(kopierText(drei, {2, 0, 5}), "1\n3");
}

TEST(TabellenBearbeitung, Spalten) {
    const auto eine = tabelle({"a"}, {{"1"}});
    // The last remaining column cannot be deleted.
    EXPECT_EQ(spalteLoeschen(eine, 0), eine);
    const auto t = tabelle({"a", "b", "c"}, {{"1", "2", "3"}, {"4"}});
    EXPECT_EQ(spalteLoeschen(t, 1).kopf, (Zeile{"a", "c"}));
    EXPECT_EQ(spalteLoeschen(t, 1).zeilen, (Zeilen{{"1", "3"}, {"4"}}));
    EXPECT_EQ(spalteLoeschen(t, 3), t);

    // The heading comes first, then one line per row. The second row has no such cell and gives an
    // empty line, hence the final break.
    EXPECT_EQ(spalteText(t, 1), "b\n2\n");
    EXPECT_FALSE(spalteText(t, 3));

    const auto zwei = tabelle({"a", "b"}, {{"1", "2"}, {"3"}});
    // The new column goes after column 0, unlike an empty row, which goes before its index. The
    // first line becomes the heading, and the surplus value "z" adds a third row.
    const auto n = spalteEinfuegen(zwei, "Neu\nx\ny\nz", 0);
    EXPECT_EQ(n.kopf, (Zeile{"a", "Neu", "b"}));
    EXPECT_EQ(n.zeilen, (Zeilen{{"1", "x", "2"}, {"3", "y", ""}, {"", "z", ""}}));
    EXPECT_EQ(spalteEinfuegen(zwei, "T", std::nullopt).kopf, (Zeile{"a", "b", "T"}));
    EXPECT_EQ(spalteEinfuegen(zwei, "T", -5).kopf, (Zeile{"T", "a", "b"}));
    EXPECT_EQ(spalteEinfuegen(zwei, "", 0), zwei);
}
