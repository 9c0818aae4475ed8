/*
 * Checks text helpers that work on UTF-8 bytes but must respect whole characters: trimming,
 * splitting, case and accent folding, user-perceived characters, validity and a natural sort
 * order. Inputs mix composed and combining forms and cut-off sequences, since byte-wise code would
 * go wrong there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/basis/Unicode.h"

TEST(Unicode, Trimmen) {
    EXPECT_EQ(Unicode::trimmen("\t a b\u00A0 "), "a b");
    EXPECT_EQ(Unicode::trimmen(" a\n"), "a\n");
    EXPECT_EQ(Unicode::trimmenMitZeilen("\r\n a \u2028"), "a");
    EXPECT_EQ(Unicode::trimmen("   "), "");
    // Trimming stops at the first character that is no line break, so the U+2028 in front of the
    // U+00A0 survives although it is a break itself.
    EXPECT_EQ(Unicode::trimmenNurZeilen("\r\n a \u2028\u00A0\n\u2029"), " a \u2028\u00A0");
}

TEST(Unicode, ZeilenUndTeile) {
    using Liste = std::vector<std::string_view>;
    const std::vector<std::pair<std::string, Liste>> faelle = {
        {"a\nb\r\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\r\nb\n\n", {"a", "b"}},
        {"a\vb\fc\u0085d\u2028e\u2029f", {"a", "b", "c", "d", "e", "f"}},
        // Only whole breaks count: a cut-off U+2028 and U+00A0 stay text.
        {"a\xE2\x80\u00A0b\xC2", {"a\xE2\x80\u00A0b\xC2"}},
        {"", {}},
    };
    // Empty lines are dropped, and \r\n counts as one break: "a\r\r\nb\n\n" has four breaks but
    // yields only a and b.
    for (const auto& [text, erwartet] : faelle) EXPECT_EQ(Unicode::zeilen(text), erwartet) << text;
    EXPECT_EQ(Unicode::zeilenumbruchLaenge("x\r\n", 1), 2u);
    EXPECT_EQ(Unicode::zeilenumbruchLaenge("x\r", 1), 1u);
    EXPECT_EQ(Unicode::zeilenumbruchLaenge("x\r", 2), 0u);
    EXPECT_EQ(Unicode::zeilenumbruchLaenge("\u2029", 0), 3u);
    EXPECT_EQ(Unicode::teilen("|a||b=1|", '|'), (Liste{"a", "b=1"}));
    EXPECT_TRUE(Unicode::teilen("||", '|').empty());
}

TEST(Unicode, KleinUndVergleich) {
    EXPECT_EQ(Unicode::klein("Währung ÄÖÜ"), "währung äöü");
    EXPECT_TRUE(Unicode::gleich("M\u00FCller", "Mu\u0308ller"));
    EXPECT_EQ(Unicode::vergleichen("Mu\u0308ller", "M\u00FCller"), 0);
    // This order is case-sensitive, with Z before a; natuerlichVergleichen below puts "a" before
    // "B".
    EXPECT_LT(Unicode::vergleichen("Z", "a"), 0);
    EXPECT_EQ(Unicode::falten("Übersicht"), Unicode::falten("ubersicht"));
}

TEST(Unicode, Grapheme) {
    EXPECT_EQ(Unicode::graphemAnzahl("abc"), 3u);
    EXPECT_EQ(Unicode::graphemAnzahl("e\u0301x"), 2u);
    EXPECT_EQ(Unicode::graphemAnzahl("👨‍👩‍👧"), 1u);
    EXPECT_EQ(Unicode::graphemPraefix("e\u0301xy", 2), "e\u0301x");
    EXPECT_EQ(Unicode::graphemPraefix("ab", 5), "ab");
}

TEST(Unicode, Utf8Pruefung) {
    EXPECT_TRUE(Unicode::istGueltigesUtf8("Grüße €"));
    EXPECT_FALSE(Unicode::istGueltigesUtf8("Gr\xFC\xDF"));
    EXPECT_FALSE(Unicode::istGueltigesUtf8("\xC0\xAF"));      // overlong
    EXPECT_FALSE(Unicode::istGueltigesUtf8("\xED\xA0\x80"));  // surrogate
}

TEST(Unicode, NatuerlicheReihenfolge) {
    struct Fall {
        const char* a;
        const char* b;
        int erwartet;
    } faelle[] = {
        {"Liste 2", "Liste 10", -1}, {"liste 2", "Liste 10", -1}, {"a", "B", -1},   {"B", "a", 1},
        {"apfel", "Äpfel", -1},      {"Äpfel", "Birne", -1},      {"x9", "x09", 1}, {"x", "x1", -1},
        {"abc", "abc", 0},           {"10", "9", 1},              {"", "a", -1},    {"1 a", "1a", -1},
        {"99999999999999999999999", "100000000000000000000000", -1},
    };
    // Results are exactly -1, 0 or 1, and swapping the arguments must flip the sign. Digit runs
    // compare by value, even beyond 64 bits; on equal value "x09" comes before "x9", so different
    // texts do not tie.
    for (const auto& f : faelle) {
        EXPECT_EQ(Unicode::natuerlichVergleichen(f.a, f.b), f.erwartet) << f.a << " / " << f.b;
        EXPECT_EQ(Unicode::natuerlichVergleichen(f.b, f.a), -f.erwartet) << f.b << " / " << f.a;
    }
}
