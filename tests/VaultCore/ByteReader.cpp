/*
 * Checks that ByteReader walks through bytes from front to back, with little-endian integers and
 * pieces of a given length, and that a refused read throws the damaged error and leaves the
 * position alone.
 */
#include <gtest/gtest.h>

#include "VaultCore/ByteReader.h"
#include "VaultCore/VaultError.h"

namespace {
void erwarteBeschaedigt(auto&& f) {
    try {
        f();
        ADD_FAILURE() << "kein Fehler";
    } catch (const VaultError& e) {
        EXPECT_EQ(e, VaultError::damaged());
    }
}
}  // namespace

TEST(ByteReader, LiestDerReiheNach) {
    const Bytes daten{1, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1, 0xAA, 0xBB};
    ByteReader r(daten);
    EXPECT_EQ(r.readUInt32(), 1u);
    EXPECT_EQ(r.readUInt64(), 0x0102030405060708ull);
    EXPECT_EQ(r.read(0), Bytes{});
    EXPECT_EQ(r.position(), 12);
    EXPECT_EQ(r.read(2), (Bytes{0xAA, 0xBB}));
    EXPECT_EQ(r.remaining(), 0);
}

TEST(ByteReader, ZuKurzIstBeschaedigtUndBewegtNichts) {
    const Bytes daten{1, 2, 3};
    ByteReader r(daten);
    r.read(1);
    // Two bytes remain here, so 3 is one too many, -1 is no length, and the integers would need 4
    // and 8.
    erwarteBeschaedigt([&] { r.read(3); });
    erwarteBeschaedigt([&] { r.read(-1); });
    erwarteBeschaedigt([&] { r.readUInt32(); });
    erwarteBeschaedigt([&] { r.readUInt64(); });
    EXPECT_EQ(r.position(), 1);
    EXPECT_EQ(r.read(2), (Bytes{2, 3}));
    erwarteBeschaedigt([&] { r.read(1); });
    EXPECT_EQ(r.position(), 3);
}
