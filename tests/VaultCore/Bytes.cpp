/*
 * Checks the byte helpers of ByteTools: little-endian integers, hex and Base64 in both accepted
 * and refused spellings, comparison and wiping. The decoders report bad text as an empty optional,
 * which keeps it apart from empty input, whose result is a value without bytes.
 */
#include <gtest/gtest.h>

#include "VaultCore/Bytes.h"

using namespace ByteTools;

TEST(Bytes, GanzzahlenKleinEndig) {
    EXPECT_EQ(uint32LE(1), (Bytes{1, 0, 0, 0}));
    EXPECT_EQ(uint32LE(0x11223344), (Bytes{0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(uint64LE(0x0102030405060708ull), (Bytes{8, 7, 6, 5, 4, 3, 2, 1}));
    const Bytes b = uint64LE(0xFFEEDDCCBBAA9988ull);
    EXPECT_EQ(readUInt64LE(b.data()), 0xFFEEDDCCBBAA9988ull);
    // Reads the first four of the eight bytes, which in little-endian order are the low half of
    // the number.
    EXPECT_EQ(readUInt32LE(b.data()), 0xBBAA9988u);
}

TEST(Bytes, Hexadezimal) {
    EXPECT_EQ(hexString(Bytes{0x0A, 0xFF}), "0aff");
    EXPECT_EQ(hexString(Bytes{}), "");
    // Blanks may stand around and between digits, but an odd count of digits is refused. So is a
    // sign, which the number parsers of the C library would accept in "+f".
    struct Fall {
        const char* text;
        std::optional<Bytes> erwartet;
    } faelle[] = {
        {" 0a FF ", Bytes{0x0A, 0xFF}},
        {"0A\n\tff\r\n", Bytes{0x0A, 0xFF}},
        {"0\u00A0a\u2028ff", Bytes{0x0A, 0xFF}},  // Unicode blanks and line separators too
        {"", Bytes{}},
        {"  \n", Bytes{}},
        {"abc", std::nullopt},
        {"zz", std::nullopt},
        {"+f", std::nullopt},
        {"0g", std::nullopt},
        {"\xC3\xA4\xC3\xA4", std::nullopt},
    };
    for (const auto& f : faelle) EXPECT_EQ(fromHex(f.text), f.erwartet) << f.text;
    // Holds every byte value once, so the round trip covers all pairs of digits that hexString can
    // write.
    const Bytes alle = [] {
        Bytes b;
        for (int i = 0; i < 256; ++i) b.push_back(static_cast<std::uint8_t>(i));
        return b;
    }();
    EXPECT_EQ(fromHex(hexString(alle)), alle);
}

TEST(Bytes, Base64Streng) {
    struct Fall {
        const char* text;
        std::optional<std::string> erwartet;
    } faelle[] = {
        {"", ""},
        {"TQ==", "M"},
        {"TWE=", "Ma"},
        {"TWFu", "Man"},
        {"+/+/", "\xFB\xFF\xBF"},
        {"TWE", std::nullopt},        // padding missing
        {"TW E=", std::nullopt},      // blank inside
        {"TWFu\n", std::nullopt},     // line break
        {"T=E=", std::nullopt},       // padding in the middle
        {"====", std::nullopt},
        {"TW-_", std::nullopt},       // URL alphabet
    };
    for (const auto& f : faelle) {
        const auto ergebnis = fromBase64(f.text);
        if (!f.erwartet) {
            EXPECT_FALSE(ergebnis) << f.text;
        } else {
            // Stops here when decoding failed, because the next line dereferences the result.
            ASSERT_TRUE(ergebnis) << f.text;
            EXPECT_EQ(text(*ergebnis), *f.erwartet) << f.text;
        }
    }
}

TEST(Bytes, VergleichInKonstanterZeitUndLoeschen) {
    EXPECT_TRUE(constantTimeEquals(Bytes{}, Bytes{}));
    // A shorter sequence that is a prefix of the other is still unequal: the length counts too.
    EXPECT_FALSE(constantTimeEquals(Bytes{1}, Bytes{1, 0}));
    EXPECT_FALSE(constantTimeEquals(Bytes{1, 2, 3}, Bytes{1, 2, 4}));
    EXPECT_FALSE(constantTimeEquals(Bytes{0, 2, 3}, Bytes{1, 2, 3}));
    EXPECT_TRUE(constantTimeEquals(Bytes{1, 2, 3}, SecureBytes{1, 2, 3}));

    SecureBytes geheim{1, 2, 3, 4};
    wipe(geheim);
    EXPECT_EQ(geheim, (SecureBytes{0, 0, 0, 0}));
}
