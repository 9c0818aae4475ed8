/*
 * Checks the text functions on hand-picked strings, written mostly as byte escapes so that broken
 * UTF-8 can be fed in as well. The first group covers characters, their properties and
 * normalisation, the second validity and whitespace, the third repair and XML filtering. The cases
 * share no state; what ties them together is the treatment of ill-formed bytes, which differs from
 * function to function: split off, passed through, refused or replaced.
 */
#include <gtest/gtest.h>

#include "VaultCore/VaultText.h"

TEST(VaultText, ZeichenUndEigenschaften) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(VaultText::graphemes(""), V{});
    EXPECT_EQ(VaultText::graphemes("a\u0308b\r\n\U0001F1E9\U0001F1EA\U0001F469\u200D\U0001F4BB"),
              (V{"a\u0308", "b", "\r\n", "\U0001F1E9\U0001F1EA", "\U0001F469\u200D\U0001F4BB"}));
    EXPECT_EQ(VaultText::graphemes("x\xFF\xC3"), (V{"x", "\xFF", "\xC3"}));
    EXPECT_EQ(VaultText::firstScalar("\xC3\xA4x"), U'\u00E4');
    EXPECT_EQ(VaultText::trimmedBlanks("\t\u00A0 a b\u3000 "), "a b");
    // Line breaks are no blanks here, whereas trimmed() strips them too.
    EXPECT_EQ(VaultText::trimmedBlanks("\na\r"), "\na\r");
    // U+0130 becomes a bare i, without the combining dot that the full Unicode mapping would add.
    EXPECT_EQ(VaultText::lowercased("\u00C4RGER \u0130"), "\u00E4rger i");
    EXPECT_EQ(VaultText::nfc("a\u0308"), "\u00E4");
    EXPECT_EQ(VaultText::nfc("\xFF"), "\xFF");
    EXPECT_TRUE(VaultText::isLetter(U'\u00DF') && VaultText::isLowercase(U'\u00DF') && !VaultText::isUppercase(U'\u00DF'));
    EXPECT_TRUE(VaultText::isLetter(U'\u5B57') && !VaultText::isLowercase(U'\u5B57') && !VaultText::isUppercase(U'\u5B57'));
    EXPECT_TRUE(VaultText::isNumber(U'\u0663') && VaultText::isNumber(U'\u00BD') && !VaultText::isLetter(U'7'));
    EXPECT_FALSE(VaultText::isNumber(U'@') || VaultText::isLetter(U'@'));
}

TEST(VaultText, Utf8UndLeerraum) {
    for (const char* gut : {"", "abc", "\xC3\xA4", "\xE2\x82\xAC", "\xF0\x9F\x94\x91", "\xF4\x8F\xBF\xBF"})
        EXPECT_TRUE(VaultText::isValidUTF8(gut)) << gut;
    // C0 AF and E0 80 AF are overlong forms, ED A0 80 encodes a surrogate, and F4 90 80 80 lies
    // one past U+10FFFF.
    for (const char* schlecht : {"\xC3", "\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                 "\xFF", "a\xC3(b"})
        EXPECT_FALSE(VaultText::isValidUTF8(schlecht)) << schlecht;

    EXPECT_EQ(VaultText::trimmed(" \t\r\n 2.0 \u3000\n"), "2.0");
    EXPECT_EQ(VaultText::trimmed("a b"), "a b");
    EXPECT_EQ(VaultText::trimmed(" \n "), "");
    EXPECT_EQ(VaultText::withoutWhitespace(" a b\u2029c\u0085 "), "abc");
}

TEST(VaultText, ErsetzenUndXmlZeichen) {
    struct Fall {
        std::string roh;
        std::string repariert;
        std::string xml;
    };
    const std::string fffd = "\xEF\xBF\xBD";
    // E2 82 is a cut-off but possible start and yields one U+FFFD; in ED A0 80 the second byte
    // cannot follow ED, so the three bytes yield one each.
    const Fall faelle[] = {
        {"abc", "abc", "abc"},
        // One replacement per maximal ill-formed subpart.
        {"a\xF0\x9F\x94" "b", "a" + fffd + "b", "a" + fffd + "b"},
        {"\xC0\xAF", fffd + fffd, fffd + fffd},
        {"\xED\xA0\x80", fffd + fffd + fffd, fffd + fffd + fffd},
        {"\xE2\x82", fffd, fffd},
        {"\xFF" "x", fffd + "x", fffd + "x"},
        {"t\tl\nr\r\x01\x1f", "t\tl\nr\r\x01\x1f", "t\tl\nr\r"},
        {"\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD", "\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD", fffd},
        {"🔑ä", "🔑ä", "🔑ä"},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(VaultText::repaired(f.roh), f.repariert) << f.roh;
        EXPECT_EQ(VaultText::xmlCleaned(f.roh), f.xml) << f.roh;
        EXPECT_EQ(VaultText::isXMLClean(f.roh), f.roh == f.xml) << f.roh;
    }
}
