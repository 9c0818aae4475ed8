/*
 * Checks that times survive the conversion between clock seconds and the KDBX text form, and that
 * generated UUIDs have the right shape. The eight-byte form goes through encode and decode in both
 * directions. ISO 8601 text is only decoded, and unreadable input must give an empty optional.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "VaultCore/Bytes.h"
#include "VaultCore/KDBXTime.h"

using namespace std::chrono;

namespace {

sys_seconds am(int y, unsigned m, unsigned d, int h = 0, int mi = 0, int s = 0) {
    return sys_days(year(y) / month(m) / day(d)) + hours(h) + minutes(mi) + seconds(s);
}

}  // namespace

TEST(KDBXTime, TexteHinUndZurueck) {
    struct Fall {
        sys_seconds zeit;
        const char* text;
    };
    // The text is Base64 of a little-endian 64-bit count of seconds since year 1. For 1970 the
    // count is 62135596800, or 0xE7791F700, so the bytes start 00 F7 91 77 0E.
    const Fall faelle[] = {
        {am(1970, 1, 1), "APeRdw4AAAA="},
        {am(2024, 1, 1), "gPcj3Q4AAAA="},
        {am(1, 1, 1), "AAAAAAAAAAA="},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(KDBXTime::encode(f.zeit), f.text);
        EXPECT_EQ(KDBXTime::decode(f.text), f.zeit) << f.text;
    }
    // Whole seconds, rounded toward the past on both sides of 1970.
    EXPECT_EQ(KDBXTime::encode(sys_time<milliseconds>(am(2024, 1, 1)) + milliseconds(900)), "gPcj3Q4AAAA=");
    EXPECT_EQ(KDBXTime::encode(sys_time<milliseconds>(am(1970, 1, 1)) - milliseconds(500)),
              KDBXTime::encode(am(1970, 1, 1) - seconds(1)));
    EXPECT_EQ(KDBXTime::decode(KDBXTime::encode(am(9999, 12, 31, 23, 59, 59))), am(9999, 12, 31, 23, 59, 59));
    // Floored because encoding drops the fraction; an unfloored start of 10.7 s would exceed a
    // decoded 10 s.
    const auto vorher = floor<seconds>(system_clock::now());
    const auto jetzt = KDBXTime::decode(KDBXTime::now());
    ASSERT_TRUE(jetzt);
    EXPECT_LE(vorher, *jetzt);
    EXPECT_LE(*jetzt, floor<seconds>(system_clock::now()));
}

TEST(KDBXTime, IsoUndUnlesbares) {
    struct Fall {
        const char* text;
        std::optional<sys_seconds> zeit;
    };
    const Fall faelle[] = {
        {"2023-05-01T10:00:00Z", am(2023, 5, 1, 10)},
        {"2023-05-01T12:00:00+02:00", am(2023, 5, 1, 10)},
        {"2023-05-01T07:30:00-0230", am(2023, 5, 1, 10)},
        // Base64 of four bytes is tried as ISO 8601 and fails.
        {"AAAAAA==", std::nullopt},
        {"", std::nullopt},
        {"2023-02-30T10:00:00Z", std::nullopt},
        {"2023-05-01T10:00:00", std::nullopt},
        {"2023-05-01T24:00:00Z", std::nullopt},
        {"2023-05-01T10:00:00Zx", std::nullopt},
        {"2023-05-01 10:00:00Z", std::nullopt},
    };
    for (const Fall& f : faelle) EXPECT_EQ(KDBXTime::decode(f.text), f.zeit) << f.text;
    // A count that leaves the range after the shift gives no time.
    EXPECT_EQ(KDBXTime::decode(ByteTools::base64(ByteTools::uint64LE(0x8000000000000000ull))), std::nullopt);
}

TEST(KDBXTime, Uuid) {
    const std::string a = KDBXUUID::generate();
    ASSERT_EQ(a.size(), 24u);
    const auto bytes = ByteTools::fromBase64(a);
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 16u);
    // A random UUID carries version 4 in the high nibble of byte 6 and the bits 10 atop byte 8.
    EXPECT_EQ((*bytes)[6] >> 4, 4);
    EXPECT_EQ((*bytes)[8] >> 6, 2);
    EXPECT_NE(a, KDBXUUID::generate());
    EXPECT_EQ(KDBXUUID::zero(), "AAAAAAAAAAAAAAAAAAAAAA==");
}
