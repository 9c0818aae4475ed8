/*
 * Checks the byte form of a variant dictionary, the refusal of damaged input and the handling of
 * repeated names. The dictionary is an ordered list of name and value pairs, so encoding after
 * parsing can give back the same bytes. Expected bytes are written as hex split along the fields
 * of the format: two version bytes, the items, and a zero byte as terminator.
 */
#include <gtest/gtest.h>

#include "VaultCore/VariantDictionary.h"
#include "VaultCore/VaultError.h"

using ByteTools::fromHex;
using ByteTools::hexString;
using Value = VariantDictionary::Value;

namespace {

// The optional is dereferenced without a check, so the text must be valid hex with an even number
// of digits.
Bytes hex(const char* t) { return *fromHex(t); }

// Holds every kind of value, with a top bit set, negative numbers, an empty string and non-ASCII
// text, for the round trip.
VariantDictionary alleArten() {
    VariantDictionary d;
    d.set("u32", Value::u32(0xDEADBEEF));
    d.set("u64", Value::u64(0x0102030405060708ull));
    d.set("ja", Value::boolean(true));
    d.set("nein", Value::boolean(false));
    d.set("i32", Value::i32(-2));
    d.set("i64", Value::i64(-3));
    d.set("Text", Value::string("Grüße"));
    d.set("leer", Value::string(""));
    d.set("$UUID", Value::bytes(hex("00ff")));
    return d;
}

}  // namespace

TEST(VariantDictionary, Bytefolge) {
    EXPECT_EQ(hexString(VariantDictionary().encoded()), "000100");
    VariantDictionary d;
    d.set("P", Value::u32(2));
    d.set("S", Value::bytes(hex("aabb")));
    // An item is a type byte, the name's length, the name, the value's length and the value, with
    // numbers in little-endian order. For P that is type 04, length 1, 50, length 4 and the number
    // 2.
    EXPECT_EQ(hexString(d.encoded()),
              "0001"
              "04" "01000000" "50" "04000000" "02000000"
              "42" "01000000" "53" "02000000" "aabb"
              "00");
    VariantDictionary arten;
    arten.set("b", Value::boolean(true));
    arten.set("i", Value::i32(-1));
    arten.set("l", Value::i64(-2));
    arten.set("s", Value::string("ä"));
    arten.set("q", Value::u64(1));
    // Lengths count bytes, not characters: the one letter of s takes two bytes in UTF-8. Negative
    // numbers are two's complement, so -2 in 64 bits begins with fe.
    EXPECT_EQ(hexString(arten.encoded()),
              "0001"
              "08" "01000000" "62" "01000000" "01"
              "0c" "01000000" "69" "04000000" "ffffffff"
              "0d" "01000000" "6c" "08000000" "feffffffffffffff"
              "18" "01000000" "73" "02000000" "c3a4"
              "05" "01000000" "71" "08000000" "0100000000000000"
              "00");
}

TEST(VariantDictionary, LesenGibtGleichesZurueck) {
    const VariantDictionary d = alleArten();
    const Bytes b = d.encoded();
    const VariantDictionary gelesen = VariantDictionary::parse(b);
    EXPECT_EQ(gelesen, d);
    // Equal bytes also show that parsing kept the order of the items.
    EXPECT_EQ(gelesen.encoded(), b);
    EXPECT_TRUE(VariantDictionary::parse(hex("000100")).items.empty());
    // Any first version byte, bytes after the terminator are left alone.
    EXPECT_EQ(VariantDictionary::parse(hex("0101" "04010000005004000000" "02000000" "00" "ffff")).value("P")->kind(),
              Value::Case::u32);
    // A boolean byte other than 0 reads as true and is written as 1.
    const auto wahr = VariantDictionary::parse(hex("0001" "0801000000620100000002" "00"));
    EXPECT_EQ(*wahr.value("b"), Value::boolean(true));
    EXPECT_EQ(hexString(wahr.encoded()), "0001" "0801000000620100000001" "00");
    // Same number, different case: not equal.
    EXPECT_NE(Value::u32(5), Value::i32(5));
}

TEST(VariantDictionary, BeschaedigtesWirdAbgewiesen) {
    const char* faelle[] = {
        "",
        "00",
        "0002" "00",                                  // version 2.0
        "0001",                                       // no terminator
        "0001" "0401000000500400000002000000",        // ends before the terminator
        "0001" "060100000050040000000200000000",     // unknown type 0x06
        "0001" "04010000005008000000" "0200000000000000" "00",  // u32 with 8 bytes
        "0001" "050100000050040000000200000000",      // u64 with 4 bytes
        "0001" "08010000006202000000" "0101" "00",    // bool with 2 bytes
        "0001" "0c0100000069020000000000" "00",       // i32 with 2 bytes
        "0001" "0d01000000690400000000000000" "00",   // i64 with 4 bytes
        "0001" "1801000000730100000080" "00",         // string not UTF-8
        "0001" "4201000000ff0000000000",              // name not UTF-8
        "0001" "420000008050000000" "00",             // name length with top bit
        "0001" "420100000053ffffffff" "00",           // value length with top bit
        "0001" "4201000000530a000000aabb" "00",       // value longer than the data
    };
    for (const char* f : faelle) {
        try {
            VariantDictionary::parse(hex(f));
            // Reached only when parse accepts the bytes; an exception of another type would leave
            // the test and fail it as well.
            ADD_FAILURE() << f;
        } catch (const VaultError& e) {
            EXPECT_EQ(e, VaultError::damaged()) << f;
        }
    }
}

TEST(VariantDictionary, DoppelteNamenUndAendern) {
    // "S" twice, as a file may have it.
    VariantDictionary d = VariantDictionary::parse(
        hex("0001" "420100000053" "0100000001" "040100000050" "0400000002000000" "420100000053" "0100000002" "00"));
    // The checks below index into the list, so a wrong size must end the test here.
    ASSERT_EQ(d.items.size(), 3u);
    EXPECT_EQ(*d.value("S"), Value::bytes({1}));
    EXPECT_EQ(d.value("X"), nullptr);

    // Setting a name that occurs twice replaces the first occurrence in its place and leaves the
    // second alone.
    d.set("S", Value::bytes({9}));
    EXPECT_EQ(d.items[0].second, Value::bytes({9}));
    EXPECT_EQ(d.items[2].second, Value::bytes({2}));

    // Setting nothing removes the first occurrence only, so the second S, with value 2, now
    // answers to the name.
    d.set("S", std::nullopt);
    ASSERT_EQ(d.items.size(), 2u);
    EXPECT_EQ(d.items[0].first, "P");
    EXPECT_EQ(*d.value("S"), Value::bytes({2}));

    // A new name goes to the end, a known one keeps its place, and removing a name that is not
    // there changes nothing.
    d.set("neu", Value::u64(1));
    d.set("P", Value::u32(4));
    d.set("fehlt", std::nullopt);
    std::vector<std::string> namen;
    for (const auto& [name, wert] : d.items) namen.push_back(name);
    EXPECT_EQ(namen, (std::vector<std::string>{"P", "S", "neu"}));
    EXPECT_EQ(VariantDictionary::parse(d.encoded()), d);
}
