#include <gtest/gtest.h>

#include "VaultCore/VaultText.h"

TEST(VaultText, Utf8UndLeerraum) {
    for (const char* gut : {"", "abc", "\xC3\xA4", "\xE2\x82\xAC", "\xF0\x9F\x94\x91", "\xF4\x8F\xBF\xBF"})
        EXPECT_TRUE(VaultText::isValidUTF8(gut)) << gut;
    for (const char* schlecht : {"\xC3", "\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                 "\xFF", "a\xC3(b"})
        EXPECT_FALSE(VaultText::isValidUTF8(schlecht)) << schlecht;

    EXPECT_EQ(VaultText::trimmed(" \t\r\n 2.0 \u3000\n"), "2.0");
    EXPECT_EQ(VaultText::trimmed("a b"), "a b");
    EXPECT_EQ(VaultText::trimmed(" \n "), "");
    EXPECT_EQ(VaultText::withoutWhitespace(" a b\u2029c\u0085 "), "abc");
}
