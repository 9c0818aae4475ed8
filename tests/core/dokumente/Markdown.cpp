/*
 * Checks a small Markdown reader and the two functions that edit a note in place. lesen() turns
 * text into blocks, using the same heading, item, table and amount readers that are tested alone
 * here. List items carry the index of their source line, and umschalten() and textSetzen() take
 * such an index to change that line. The rules differ from common Markdown in places, so the
 * expected values are the reference. A closing test with random notes checks that edits stay
 * inside their line.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/dokumente/Markdown.h"

using namespace Markdown;

namespace {

// Dereferences without a check, so the literal must be a valid number with a decimal point.
Dezimal d(const char* s) { return *Dezimal::lesen(s); }

// Strips blanks and tabs alone, the white space that setting a text drops at the end of a line.
std::string_view getrimmtRechts(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

TEST(Markdown, Ueberschriften) {
    struct Fall {
        std::string zeile;
        std::int64_t ebene;  // 0: no heading
        std::string text;
    };
    // Closing marks are removed even without a blank before them, as in "# Preis#". An opening run
    // needs one to six marks, a blank and some text.
    for (const auto& f : std::vector<Fall>{{"# Titel ##", 1, "Titel"},
                                           {"# Preis#", 1, "Preis"},
                                           {"###### Sechs", 6, "Sechs"},
                                           {"#Titel", 0, ""},
                                           {"####### x", 0, ""},
                                           {"#", 0, ""}}) {
        const auto u = ueberschriftLesen(f.zeile);
        EXPECT_EQ(u.has_value(), f.ebene > 0) << f.zeile;
        if (u) {
            EXPECT_EQ(u->ebene, f.ebene) << f.zeile;
            EXPECT_EQ(u->text, f.text) << f.zeile;
        }
    }
    EXPECT_EQ(lesen("  ## Einger\u00fcckt"), std::vector<Block>{Block::ueberschrift(2, "Einger\u00fcckt")});
    EXPECT_EQ(lesen("#Titel\n####### x"), std::vector<Block>{Block::absatz("#Titel\n####### x")});
}

TEST(Markdown, TrennerUndAbsaetze) {
    for (const char* t : {"---", "- - -", "***", "_ _ _", "----------"})
        EXPECT_EQ(lesen(t), std::vector<Block>{Block::trenner()}) << t;
    // A rule is made of one kind of mark and nothing else; otherwise the line is a paragraph.
    for (const char* t : {"-*-", "--- x"}) EXPECT_EQ(lesen(t), std::vector<Block>{Block::absatz(t)}) << t;
    EXPECT_TRUE(lesen("").empty());
    EXPECT_TRUE(lesen("\n  \n\t\n").empty());
    // Each line is trimmed, the line break inside a paragraph stays, and a blank line starts a new
    // block.
    EXPECT_EQ(lesen("  eins  \nzwei\n\ndrei"),
              (std::vector<Block>{Block::absatz("eins\nzwei"), Block::absatz("drei")}));
    // A "|" line without an alignment row below stays in the paragraph.
    EXPECT_EQ(lesen("Text\n| a |\nweiter"), std::vector<Block>{Block::absatz("Text\n| a |\nweiter")});
    EXPECT_EQ(lesen("x\n| a |"), std::vector<Block>{Block::absatz("x\n| a |")});
}

TEST(Markdown, Listen) {
    const auto b = lesen("- [ ] Milch\n  - [x] Brot\n1. Eins\n* Punkt\n\n+ [X] zweite\n- [ ]\n1.\n");
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0], Block::liste({Punkt{"Milch", false, std::nullopt, 0, 0}, Punkt{"Brot", true, std::nullopt, 1, 1},
                                  Punkt{"Eins", std::nullopt, 1, 0, 2}, Punkt{"Punkt", std::nullopt, std::nullopt, 0, 3}}));
    // "- [ ]" without text after the box is a plain item; "1." alone is paragraph text.
    EXPECT_EQ(b[1], Block::liste({Punkt{"zweite", true, std::nullopt, 0, 5}, Punkt{"[ ]", std::nullopt, std::nullopt, 0, 6}}));
    EXPECT_EQ(b[2], Block::absatz("1."));

    // Inside a run a rule-like line is an item; at the start of a block it is a rule.
    EXPECT_EQ(lesen("- a\n- - -"), std::vector<Block>{Block::liste({Punkt{"a", {}, {}, 0, 0}, Punkt{"- -", {}, {}, 0, 1}})});
    EXPECT_EQ(lesen("- a\n\n- - -")[1], Block::trenner());

    EXPECT_FALSE(punktLesen("-text", 0));
    EXPECT_FALSE(punktLesen("1.text", 0));
    EXPECT_FALSE(punktLesen("-", 0));
    EXPECT_FALSE(punktLesen("[ ] x", 0));
    // The levels fit two columns each, with a tab worth four: a tab gives 2, three blanks give 1.
    EXPECT_EQ(punktLesen("\t- x", 0)->ebene, 2);
    EXPECT_EQ(punktLesen("   3) x", 0)->ebene, 1);
    // Twenty digits overflow 64 bits. The line stays an item with its text and merely loses its
    // number.
    const auto gross = punktLesen("99999999999999999999. zu gross", 4);
    ASSERT_TRUE(gross);
    EXPECT_FALSE(gross->nummer);
    EXPECT_EQ(gross->text, "zu gross");
}

TEST(Markdown, Tabellen) {
    // The header sets the width: the third cell is dropped and the short row is filled with an
    // empty one. A line without "|" ends the table.
    auto b = lesen("| a | b |\n|---|:-:|\n| 1 | 2 | 3 |\n| x\nEnde");
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].tabelle.kopf, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(b[0].tabelle.ausrichtung, (std::vector<Ausrichtung>{Ausrichtung::links, Ausrichtung::mitte}));
    EXPECT_EQ(b[0].tabelle.zeilen, (std::vector<std::vector<std::string>>{{"1", "2"}, {"x", ""}}));
    EXPECT_EQ(b[1], Block::absatz("Ende"));

    // Below a header line "---" is an alignment row and not a rule. Columns it does not cover are
    // aligned left.
    b = lesen("| a | b | c |\n---\n");
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].tabelle.ausrichtung, std::vector<Ausrichtung>(3, Ausrichtung::links));
    EXPECT_TRUE(b[0].tabelle.zeilen.empty());

    EXPECT_EQ(ausrichtungLesen("|:--|--:|:-:|"),
              (std::vector<Ausrichtung>{Ausrichtung::links, Ausrichtung::rechts, Ausrichtung::mitte}));
    EXPECT_FALSE(ausrichtungLesen("| a |"));
    // An empty cell makes the whole alignment row invalid.
    EXPECT_FALSE(ausrichtungLesen("|---||"));
    EXPECT_FALSE(ausrichtungLesen("x---"));

    // An escaped bar is text and does not part cells, not even at the end of the line. Other
    // backslashes stay as they are.
    EXPECT_EQ(zellen("| A | B \\| C |"), (std::vector<std::string>{"A", "B | C"}));
    EXPECT_EQ(zellen("| a \\| b \\|"), (std::vector<std::string>{"a | b |"}));
    EXPECT_EQ(zellen("a\\nb\\"), (std::vector<std::string>{"a\\nb\\"}));
    EXPECT_EQ(zellen(""), (std::vector<std::string>{""}));
}

TEST(Markdown, Euro) {
    struct Fall {
        const char* zelle;
        const char* betrag;  // nullptr: no amount
    };
    // German notation: dots only between full groups of three, a comma followed by one or two
    // digits, the sign "€" at the end. A minus must touch the number, and bold marks around the
    // cell are ignored.
    for (const auto& f : std::vector<Fall>{{"1.234,5 \u20AC", "1234.5"},
                                           {"-12\u20AC", "-12"},
                                           {"**7,05 \u20AC**", "7.05"},
                                           {"1.000.000 \u20AC", "1000000"},
                                           {"12345,67 \u20AC", "12345.67"},
                                           {"12.50 \u20AC", nullptr},
                                           {"1234.567 \u20AC", nullptr},
                                           {"1.234,567 \u20AC", nullptr},
                                           {"\u20AC 12", nullptr},
                                           {"12 EUR", nullptr},
                                           {"+5 \u20AC", nullptr},
                                           {"- 5 \u20AC", nullptr},
                                           {"ca. 5 \u20AC", nullptr},
                                           {"5, \u20AC", nullptr}}) {
        const auto b = euroBetrag(f.zelle);
        if (f.betrag)
            EXPECT_EQ(b, d(f.betrag)) << f.zelle;
        else
            EXPECT_FALSE(b) << f.zelle;
    }
}

TEST(Markdown, SummenUndGesamtsummen) {
    const std::string tabelle1 = "| Was | Betrag |\n|---|---:|\n| A | 12,50 \u20AC |\n| B | |\n| C | 1.000 \u20AC |\n";
    auto b = lesen(tabelle1);
    // 12.50 + 1000 = 1012.5 in column 1; the blank cell is skipped.
    EXPECT_EQ(b[0].tabelle.summen, (std::map<std::int64_t, Dezimal>{{1, d("1012.5")}}));
    // One table alone gives no total across tables.
    EXPECT_TRUE(gesamtsummen(b).empty());

    // A single cell with other text cancels the sum of its column, and a column without amounts
    // gets none.
    b = lesen("| Was | Betrag |\n|---|---|\n| A | 1 \u20AC |\n| B | offen |\n");
    EXPECT_TRUE(b[0].tabelle.summen.empty());
    b = lesen("| Was | Betrag |\n|---|---|\n| A | |\n");
    EXPECT_TRUE(b[0].tabelle.summen.empty());

    b = lesen(tabelle1 + "\nText\n\n| Betrag | betrag |\n|---|---|\n| 2 \u20AC | 3 \u20AC |\n| **1,01 \u20AC** | |\n");
    // 12.50 + 1000 + 2 + 1.01 = 1015.51, from four amounts. The 3 € under "betrag" are not added.
    EXPECT_EQ(gesamtsummen(b), (std::vector<Gesamtsumme>{{"Betrag", d("1015.51"), 4}}));
}

TEST(Markdown, Umschalten) {
    EXPECT_EQ(umschalten("a\n  - [X] Brot\r\nb", 1), "a\n  - [ ] Brot\r\nb");
    EXPECT_EQ(umschalten("- [ ] Milch", 0), "- [x] Milch");
    // Lines without a box stay as they are, and so does the text for an index outside the note,
    // below zero or past the end.
    for (std::int64_t z : {0, 1, 2, 3, -1}) EXPECT_EQ(umschalten("- Punkt\r\n# [ ] Titel\r\n", z), "- Punkt\r\n# [ ] Titel\r\n");
    // Only the box changes: every line end of the note keeps its bytes.
    const std::string gemischt = "# A\r\n- [ ] x\r- [ ] y\n- [ ] z\r\n\r\r\n";
    EXPECT_EQ(umschalten(gemischt, 1), "# A\r\n- [x] x\r- [ ] y\n- [ ] z\r\n\r\r\n");
    EXPECT_EQ(umschalten(gemischt, 2), "# A\r\n- [ ] x\r- [ ] y\n- [x] z\r\n\r\r\n");
    EXPECT_EQ(textSetzen(gemischt, 2, "neu"), "# A\r\n- [ ] x\r- [ ] y\n- [ ] neu\r\n\r\r\n");
}

TEST(Markdown, TextSetzen) {
    EXPECT_EQ(textSetzen("x\n  3) alt\ny", 1, "neu"), "x\n  3) neu\ny");
    EXPECT_EQ(textSetzen("- [x] alt", 0, "neu"), "- [x] neu");
    // A line break in the new text becomes a blank, since an item has just one line.
    EXPECT_EQ(textSetzen("* alt", 0, "a\nb"), "* a b");
    // Blank text is refused and the old one stays.
    EXPECT_EQ(textSetzen("- alt\r\n", 0, "   "), "- alt\r\n");
    EXPECT_EQ(textSetzen("Absatz\r\n", 0, "neu"), "Absatz\r\n");
    EXPECT_EQ(textSetzen("- alt", 5, "neu"), "- alt");

    // The text the reader shows is the text replaced: setting it back changes nothing.
    for (const char* zeile : {"2. [X] zweitens", "3) [ ] drei", "- [x]", "- [x]   ", "-\t[x]\tTab", "  * [ ] frei  ",
                              "10. eins"}) {
        SCOPED_TRACE(zeile);
        const auto punkt = punktLesen(zeile, 0);
        ASSERT_TRUE(punkt);
        const std::string gesetzt = textSetzen(zeile, 0, punkt->text);
        EXPECT_EQ(punktLesen(gesetzt, 0)->text, punkt->text);
        EXPECT_EQ(gesetzt, std::string(getrimmtRechts(zeile)));
    }
    // Behind a number the box is part of the text and is replaced with it; behind a bullet it is
    // kept.
    EXPECT_EQ(textSetzen("2. [X] zweitens", 0, "neu"), "2. neu");
}

// Random notes in every mix of line ends, with and without a byte-order mark and a final line end:
// ticking a box or setting an item's text changes bytes only inside that line, and what the reader
// takes for the item afterwards is what was set.
TEST(Markdown, AenderungBeruehrtNurIhreZeile) {
    const char* const bausteine[] = {"# Einkauf", "- [ ] Milch", "  * [x] Brot", "3) [X] Eier", "| A | B |", "|---|---|",
                                     "| 1,50 € | x |", "Absatz mit Text", "", "- Punkt ohne Box", "10. [ ] zehn", "\t- [ ] Tab"};
    // CR LF stands here twice, so it is drawn about two times in three.
    const char* const enden[] = {"\n", "\r\n", "\r\n"};
    // The fixed seed gives the same notes in each run, so a reported failure can be repeated.
    std::mt19937 zufall(8104);
    for (int lauf = 0; lauf < 400; ++lauf) {
        std::string text = zufall() % 4 == 0 ? "\xEF\xBB\xBF" : "";
        const int n = 1 + static_cast<int>(zufall() % 12);
        for (int i = 0; i < n; ++i) {
            text += bausteine[zufall() % std::size(bausteine)];
            // The last piece gets a line end in about half of the notes.
            if (i + 1 < n || zufall() % 2) text += enden[zufall() % std::size(enden)];
        }
        // Just "\n" starts a new line. After a final line end the last start equals the size of
        // the text, and that empty line may be drawn too.
        std::vector<std::size_t> anfaenge{0};
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') anfaenge.push_back(i + 1);
        const std::int64_t zeile = static_cast<std::int64_t>(zufall() % anfaenge.size());
        const std::size_t anfang = anfaenge[static_cast<std::size_t>(zeile)];
        // The end lies behind the line's own line end, so that is part of the range under test.
        const std::size_t ende = static_cast<std::size_t>(zeile) + 1 < anfaenge.size() ? anfaenge[static_cast<std::size_t>(zeile) + 1] : text.size();
        SCOPED_TRACE("Lauf " + std::to_string(lauf) + ", Zeile " + std::to_string(zeile) + ": " + text);
        // Compares everything before and after the line. An ASSERT leaves just this lambda and not
        // the test; it guards the substr calls, which need a text long enough.
        const auto bleibtAussen = [&](const std::string& neu) {
            ASSERT_GE(neu.size(), anfang);
            EXPECT_EQ(neu.substr(0, anfang), text.substr(0, anfang));
            const std::size_t rest = text.size() - ende;
            ASSERT_GE(neu.size(), rest);
            EXPECT_EQ(neu.substr(neu.size() - rest), text.substr(ende));
            // The line keeps its own line end.
            const std::string_view alteZeile = std::string_view(text).substr(anfang, ende - anfang);
            const std::string_view neueZeile = std::string_view(neu).substr(anfang, neu.size() - rest - anfang);
            EXPECT_EQ(alteZeile.ends_with("\r\n"), neueZeile.ends_with("\r\n"));
            EXPECT_EQ(alteZeile.ends_with('\n'), neueZeile.ends_with('\n'));
        };
        const std::string getickt = umschalten(text, zeile);
        bleibtAussen(getickt);
        std::size_t anders = 0;
        // Ticking swaps one byte for another, so both texts can be compared position by position.
        // The count is 0 when the line has no box.
        for (std::size_t i = 0; i < text.size(); ++i) anders += getickt[i] != text[i];
        EXPECT_LE(anders, 1u);
        const std::string gesetzt = textSetzen(text, zeile, "Neuer Text");
        bleibtAussen(gesetzt);
        // None of the pieces contains "Neuer Text", so an unchanged note means that the line is no
        // item and there is nothing to read back.
        if (gesetzt != text) {
            // Works because zeilen() parts the note at the same places as the loop above, so the
            // index names the same line.
            const auto punkt = punktLesen(zeilen(gesetzt)[static_cast<std::size_t>(zeile)], zeile);
            ASSERT_TRUE(punkt);
            EXPECT_EQ(punkt->text, "Neuer Text");
        }
    }
}
