/*
 * Checks the password generator from two sides: the character classes and entropy it reports for
 * its settings, and the passwords it draws. The drawn passwords must keep the length limits,
 * contain each chosen class and use no character from outside the pool.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "VaultCore/PasswordGenerator.h"

TEST(PasswordGenerator, KlassenUndEntropie) {
    PasswordGenerator g;
    // The pool is 26 capitals, 26 small letters, 10 digits and 12 symbols. At the default length
    // of 20 that gives 20 * log2(74) = 124.19 bits.
    EXPECT_EQ(g.entropyBits().poolSize, 74);
    EXPECT_NEAR(g.entropyBits().bits, 124.19, 0.005);
    g.avoidSimilar = true;
    const auto klassen = g.classes();
    ASSERT_EQ(klassen.size(), 4u);
    // Leaving out look-alikes costs two letters of each case and the digits 0 and 1, so the pool
    // shrinks to 24 + 24 + 8 + 12 = 68.
    EXPECT_EQ(klassen[0].size(), 24u);
    EXPECT_EQ(klassen[1].size(), 24u);
    EXPECT_EQ(klassen[2], "23456789");
    EXPECT_EQ(klassen[3], "!#$%&*+-.?@_");
    EXPECT_EQ(g.entropyBits().poolSize, 68);
    EXPECT_NEAR(g.entropyBits().bits, 121.75, 0.005);

    // Entropy must use the length really generated: 100 is cut to 64, and counting 100 characters
    // would overstate the result.
    g.length = 100;
    EXPECT_NEAR(g.entropyBits().bits, 64 * std::log2(68.0), 1e-9);

    const PasswordGenerator nichts{.upper = false, .lower = false, .digits = false, .symbols = false};
    EXPECT_EQ(nichts.generate(), "");
    EXPECT_TRUE(nichts.classes().empty());
    EXPECT_EQ(nichts.entropyBits(), (PasswordGenerator::Entropy{0, 0}));
}

TEST(PasswordGenerator, LaengeUndZeichenvorrat) {
    struct Fall {
        int laenge;
        std::size_t erwartet;
    };
    // Lengths are clamped to 8 through 64, negative ones included.
    for (const auto f : {Fall{4, 8}, Fall{8, 8}, Fall{33, 33}, Fall{64, 64}, Fall{100, 64}, Fall{-5, 8}}) {
        const PasswordGenerator g{.length = f.laenge, .upper = false, .lower = false, .symbols = false,
                                  .avoidSimilar = true};
        const std::string p = g.generate();
        EXPECT_EQ(p.size(), f.erwartet) << f.laenge;
        EXPECT_EQ(p.find_first_not_of("23456789"), std::string::npos) << p;
    }
}

TEST(PasswordGenerator, JedeGewaehlteKlasseKommtVor) {
    std::set<std::string> gesehen;
    // 57 is odd, so the length and the look-alike setting, which alternates, meet in all
    // combinations within 114 rounds.
    for (int i = 0; i < 10000; ++i) {
        // Every length from 8 to 64; the short ones often miss a class on the first draw.
        const PasswordGenerator g{.length = 8 + i % 57, .avoidSimilar = i % 2 == 1};
        const std::string p = g.generate();
        ASSERT_EQ(p.size(), static_cast<std::size_t>(g.length));
        for (const auto& klasse : g.classes()) ASSERT_NE(p.find_first_of(klasse), std::string::npos) << p;
        ASSERT_EQ(p.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$%&*+-.?@_"),
                  std::string::npos)
            << p;
        if (g.avoidSimilar) {
            ASSERT_EQ(p.find_first_of(PasswordGenerator::lookAlikes), std::string::npos) << p;
        }
        gesehen.insert(p);
    }
    // About 175 passwords share each length, and even eight characters from a pool of 68 allow
    // roughly 4.6e14 texts. A duplicate therefore points to broken randomness rather than chance.
    EXPECT_EQ(gesehen.size(), 10000u);
}
