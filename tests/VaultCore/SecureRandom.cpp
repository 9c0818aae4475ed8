/*
 * Tests random byte strings for length and inequality, and bounded draws for range and spread.
 */
#include <gtest/gtest.h>

#include <array>

#include "VaultCore/SecureRandom.h"

TEST(SecureRandom, Bytes) {
    EXPECT_TRUE(SecureRandom::bytes(0).empty());
    const Bytes a = SecureRandom::bytes(32);
    const Bytes b = SecureRandom::bytes(32);
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b);
    SecureBytes schluessel(32, 0);
    SecureRandom::fill(schluessel);
    EXPECT_NE(schluessel, SecureBytes(32, 0));
}

TEST(SecureRandom, GleichverteiltInDenGrenzen) {
    // With a bound of 1, zero is the sole possible result.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(SecureRandom::uniform(1), 0u);
    // Every value of a small bound turns up, none outside it.
    std::array<int, 6> zaehler{};
    // Chance alone gives each of the six values about 500 hits in 3000 draws, so the floor of 300
    // leaves wide room.
    for (int i = 0; i < 3000; ++i) {
        const auto w = SecureRandom::uniform(6);
        ASSERT_LT(w, 6u);
        ++zaehler[w];
    }
    for (int z : zaehler) EXPECT_GT(z, 300);
    for (int i = 0; i < 100; ++i) EXPECT_LT(SecureRandom::uniform(0x80000001u), 0x80000001u);
}
