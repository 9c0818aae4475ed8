/*
 * Checks the password rating in three ways: against hand-worked values for whole passwords and for
 * the single estimates, against the reference in namespace bisher, and against itself for sealed
 * and interrupted input. Random passwords are put together from pieces that trigger the rules, and
 * both ratings must agree exactly. Very long texts cover the handling of huge runs, and the last
 * test covers the callback that can stop a weak check.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "VaultCore/PasswordStrength.h"
#include "VaultCore/ProtectedValue.h"
#include "VaultCore/VaultText.h"
#include "tests/VaultCore/PasswordStrengthBisher.h"

TEST(PasswordStrength, TabelleDerBewertungen) {
    struct Fall {
        const char* passwort;
        double bits;
        const char* warum;
    };
    // Each value is the smallest of the pool estimate and the pattern estimates with and without
    // look-alikes replaced. For "a#$b" the pool has 26 + 33 = 59 characters and the weight is 1 +
    // 1 + 0.5 + 1 = 3.5, so 3.5 * 5.883 = 20.59 beats the pattern sum 5.70 + 10 + 5.70 = 21.40.
    const Fall faelle[] = {
        {"", 0, "leer"},
        {"P@ssw0rt", 17, "normalisiert das Wort Passwort: 16 + 1"},
        {"Passwort1!", 24.32, "Wort 17, Ziffer 4,32, Schlusszeichen 3"},
        {"Sommer1987", 23, "Wort 16, Jahr 7"},
        {"aaaaaaaa", 5.70, "ein Buchstabe wiederholt zählt einmal"},
        {"qwertz", 4, "Tastaturreihe"},
        {"trewq", 4, "Tastaturreihe rückwärts"},
        {"\u00e4\u00f6lkj", 4, "Reihe mit Umlauten, rückwärts"},
        {"12345678", 4.32, "Zählfolge"},
        {"01011990", 15, "Tag und Monat vor dem Jahr"},
        {"1987", 7, "Jahr"},
        {"a", 4.70, "Pool kleiner als das Muster"},
        {"abc!", 7, "Reihe 4, Schlusszeichen 3"},
        {"!abc", 7, "Anfangszeichen 3, Reihe 4; normalisiert iabc wäre 10"},
        {"x!z", 14.10, "normalisiert xiz: 3 kleine Buchstaben"},
        {"Haus-haus", 17, "Wort 11, Bindestrich 5, Wiederholung 1"},
        {"Tischler", 17, "sch zählt als ein Laut: Wort 16 + 1"},
        {"TRAKTOR", 17, "Großbuchstaben ab vier Zeichen sind ein Wort"},
        {"Wo!!en", 2 * 5.70 + 5 + 2 * 4.70, "gleiche Zeichen im Lauf kosten zusammen 5"},
        {"a#%b", 5.70 + 10 + 5.70, "zwei Zeichen im Inneren kosten je 5"},
        {"a#$b", 3.5 * 5.883, "Pool: # und $ sind Nachbarn"},
    };
    for (const auto& f : faelle) {
        const double ist = PasswordStrength::bits(f.passwort);
        // The table is rounded to two decimals, which can be off by up to 0.005, hence the
        // tolerance.
        EXPECT_NEAR(ist, f.bits, 0.006) << f.passwort << " (" << f.warum << ")";
    }
}

TEST(PasswordStrength, Teilschaetzungen) {
    // The pool counts 95 characters for all four kinds; neighbours in code order weigh half.
    EXPECT_NEAR(PasswordStrength::poolEstimate("aB3$"), 4 * std::log2(95.0), 1e-9);
    // The first character weighs 1 and each of the three neighbours 0.5, together 2.5.
    EXPECT_NEAR(PasswordStrength::poolEstimate("abcd"), 2.5 * std::log2(26.0), 1e-9);
    // These letters have no case and add nothing to the pool, which is then taken as 2. One bit
    // per character times the weight 1 + 0.5 gives 1.5.
    EXPECT_NEAR(PasswordStrength::poolEstimate("\u5B57\u5B58"), 1.5, 1e-9);
    // A character built of several scalars counts once.
    EXPECT_NEAR(PasswordStrength::poolEstimate("e\u0301e\u0301"), 1.5 * std::log2(26.0), 1e-9);

    EXPECT_EQ(PasswordStrength::normalized("P@ssw0rt"), "Passwort");
    // At the start a look-alike needs a letter after it, at the end a letter before it, and inside
    // a letter on both sides. A closing "!" stays a mark even after a letter.
    EXPECT_EQ(PasswordStrength::normalized("4mt!"), "amt!");
    EXPECT_EQ(PasswordStrength::normalized("!4b"), "!4b");
    EXPECT_EQ(PasswordStrength::normalized("4"), "4");
    EXPECT_EQ(PasswordStrength::normalized("12ab7"), "12abt");
    // Neighbours are judged in the original text, so each "$" here blocks the other.
    EXPECT_EQ(PasswordStrength::normalized("a$$b"), "a$$b");

    EXPECT_TRUE(PasswordStrength::isKeyboardRun("\u00fcpoi"));
    EXPECT_TRUE(PasswordStrength::isKeyboardRun("xyz"));
    EXPECT_FALSE(PasswordStrength::isKeyboardRun("qw"));
    // Zero counts both before 1 and after 9, so "890" and "3210" are runs in either direction.
    EXPECT_TRUE(PasswordStrength::isCountingRun("890"));
    EXPECT_TRUE(PasswordStrength::isCountingRun("3210"));
    EXPECT_FALSE(PasswordStrength::isCountingRun("12"));
    // Only the first four digits are judged, as day and month: 31 and 12 pass, while day 32 and
    // month 13 in the next lines fail.
    EXPECT_TRUE(PasswordStrength::isDayMonth("311299"));
    EXPECT_FALSE(PasswordStrength::isDayMonth("321299"));
    EXPECT_FALSE(PasswordStrength::isDayMonth("011399"));

    const double l52 = 5.700439718141092, l26 = 4.700439718141092;
    // All capitals count as an ordinary word only from four letters on, so these three are rated
    // as mixed case, with 52 choices per letter.
    EXPECT_NEAR(PasswordStrength::wordEstimate("QAY"), 3 * l52, 1e-9);
    EXPECT_NEAR(PasswordStrength::wordEstimate("hAUs"), 4 * l52, 1e-9);
    // Without vowels this is no pronounceable word, so each letter costs its full share: 26
    // choices in small letters, 52 once a capital appears.
    EXPECT_NEAR(PasswordStrength::wordEstimate("strzkrn"), 7 * l26, 1e-9);
    EXPECT_NEAR(PasswordStrength::wordEstimate("Strzkrn"), 7 * l52, 1e-9);
    EXPECT_NEAR(PasswordStrength::wordEstimate("Ab"), 2 * l52, 1e-9);
    EXPECT_NEAR(PasswordStrength::wordEstimate("aaaaaaaaaaaa"), l52, 1e-9);
    // Four vowels in eleven letters and at most three consonants in a row make a word. 2.5 * 11 =
    // 27.5 is capped at 16, and the capital adds 1.
    EXPECT_NEAR(PasswordStrength::wordEstimate("Bananenbrot"), 16 + 1, 1e-9);
    // Seven vowels in eight letters are a share of 0.875, above the limit of 0.7, so this is rated
    // letter by letter.
    EXPECT_NEAR(PasswordStrength::wordEstimate("aeiouaeb"), 8 * l26, 1e-9);

    // Years end at 2099, so this costs four free digits.
    EXPECT_NEAR(PasswordStrength::digitEstimate("2100"), 4 * 3.321928094887362, 1e-9);
    // A date needs six or eight digits. Seven are rated digit by digit although day and month
    // would fit.
    EXPECT_NEAR(PasswordStrength::digitEstimate("0101199"), 7 * 3.321928094887362, 1e-9);
    EXPECT_NEAR(PasswordStrength::digitEstimate("\u0661\u0669\u0668\u0667"), 4 * 3.321928094887362, 1e-9);

    EXPECT_EQ(PasswordStrength::kind("\u00e4"), PasswordStrength::Kind::letter);
    // The kind follows the Unicode number property, so a fraction sign is a digit here although it
    // can be no part of a year.
    EXPECT_EQ(PasswordStrength::kind("\u00bd"), PasswordStrength::Kind::digit);
    EXPECT_EQ(PasswordStrength::kind("\U0001F511"), PasswordStrength::Kind::other);
}

TEST(PasswordStrength, KanonischGleicheTexteGleichBewertet) {
    EXPECT_DOUBLE_EQ(PasswordStrength::bits("Gr\u00fc\u00dfe2024"), PasswordStrength::bits("Gru\u0308\u00dfe2024"));
}

namespace {

// Pieces chosen to reach every rule: words with "sch" and vowels, keyboard rows,
// counting runs, years and dates, look-alikes, repeats in any case, composed and
// decomposed letters, joiners, emoji and flags, a prepended mark, other numerals,
// a circled letter that lower-cases to a character of another break class, and
// ill-formed bytes.
const std::vector<std::string> stuecke = {
    "a", "A", "e", "s", "c", "h", "sch", "Sch", "x", "Q", "qwe", "ewq", "asd", "Haus", "haus", "HAUS", "o",
    "1", "2", "0", "4", "3", "5", "7", "9", "123", "321", "1987", "2024", "0101", "3112", "99",
    "!", "@", "$", "#", "-", "%", " ", "!!", "__",
    "\u00e4", "\u00dc", "\u00df", "\u00e9", "e\u0301", "A\u030a", "\u0301", "\u0130",
    "\u200d", "\U0001F511", "\U0001F468\u200d\U0001F469", "\U0001F1E9\U0001F1EA", "\U0001F1E9",
    "\u0d4e", "\u0661\u0669", "\u00bd", "\u24c2", "\u5b57", "\u1100\u1161\u11a8",
    "\xff", "\xc3", "\xe2\x82", "\t", "\r", "\n", "\r\n", std::string(1, '\0'),
};

std::string zufallsPasswort(std::mt19937_64& zufall) {
    std::string out;
    // Zero to thirteen pieces, so the empty password is among the cases.
    const std::size_t teile = zufall() % 14;
    for (std::size_t i = 0; i < teile; ++i) {
        const std::string& teil = stuecke[zufall() % stuecke.size()];
        out += teil;
        // Repeats make runs that were seen before.
        if (zufall() % 5 == 0) out += teil + teil;
    }
    return out;
}

}  // namespace

TEST(PasswordStrength, EinDurchgangBewertetWieZuvor) {
    // A new seed for each run widens the coverage over time. It is printed on failure, since the
    // case could not be reproduced otherwise.
    const std::uint64_t saat = std::random_device{}();
    std::mt19937_64 zufall(saat);
    for (int runde = 0; runde < 8000; ++runde) {
        const std::string p = zufallsPasswort(zufall);
        const double erwartet = bisher::bits(p);
        // Exactly the same double, not merely near it.
        ASSERT_EQ(PasswordStrength::bits(p), erwartet) << "Saat " << saat << ", Passwort \"" << p << "\"";
        // An empty password is not weak, and a rating exactly at the limit is not weak either.
        ASSERT_EQ(PasswordStrength::isWeak(p), !p.empty() && erwartet < PasswordStrength::weakBits)
            << "Saat " << saat << ", Passwort \"" << p << "\"";
        // The estimates get the whole password here, not just a run of letters or digits, so they
        // must also agree on input that the rating itself would not hand them.
        ASSERT_EQ(PasswordStrength::wordEstimate(p), bisher::wordEstimate(p)) << "Saat " << saat;
        ASSERT_EQ(PasswordStrength::digitEstimate(p), bisher::digitEstimate(p)) << "Saat " << saat;
    }
}

TEST(PasswordStrength, SehrLangePasswoerterWieZuvor) {
    // Runs of megabytes are compared by their digest, short ones by their text.
    std::string langeWiederholt;
    // The first run costs 5.70 and the first hyphen 5; the four runs after that are repeats at 1
    // each, which makes 14.70. Recognising them takes a comparison of 5000-letter runs.
    for (int i = 0; i < 3; ++i) langeWiederholt += std::string(5000, 'k') + "-";
    struct Fall {
        std::string passwort;
        double bits;
    };
    // One character repeated costs the same at any length, so the run of 100000 sevens can be
    // checked against a reference run of 10000. In the last case the capital run repeats the first
    // one, but the run of 5001 letters is one longer and must count as new.
    const Fall faelle[] = {
        {std::string(10 << 20, 'a'), 5.700439718141092},
        {std::string(100000, 'a'), 5.700439718141092},
        {std::string(100000, 'A') + "1", 5.700439718141092 + 4.321928094887362},
        {"x" + std::string(100000, '7') + "x", bisher::bits("x" + std::string(10000, '7') + "x")},
        {langeWiederholt, bisher::bits(langeWiederholt)},
        {std::string(5000, 'k') + "-" + std::string(5000, 'K') + "!" + std::string(5001, 'k'),
         bisher::bits(std::string(5000, 'k') + "-" + std::string(5000, 'K') + "!" + std::string(5001, 'k'))},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(PasswordStrength::bits(f.passwort), f.bits) << f.passwort.substr(0, 20);
        // The weak check reads to the end only while its verdict is open.
        if (f.passwort.size() < (1u << 20))
            EXPECT_EQ(PasswordStrength::isWeak(f.passwort), f.bits < PasswordStrength::weakBits) << f.passwort.substr(0, 20);
    }
}

// A sealed password is rated as its repaired text, without a copy of it; a rating asked to stop
// gives no verdict rather than a wrong one.
TEST(PasswordStrength, VersiegeltWieAlsText) {
    // The fixed seed makes the same cases come up on each run.
    std::mt19937 zufall(7);
    std::vector<std::string> faelle = {"", "passwort", "Sommer2024!", "x7#Kq9!vR2&mLp4$", "\xff\xfe", "abc\xc3",
                                       "M\xc3\xbcller\x80 2019", std::string(3000, 'a')};
    for (int i = 0; i < 300; ++i) {
        std::string s(1 + zufall() % 24, ' ');
        // About two thirds of the characters are printable ASCII from 0x21 to 0x7E; the rest are
        // arbitrary bytes, so many texts are ill-formed UTF-8 and the repair matters.
        for (char& c : s) c = static_cast<char>(zufall() % 3 ? 0x21 + zufall() % 94 : zufall() % 256);
        faelle.push_back(s);
    }
    for (const std::string& f : faelle) {
        SCOPED_TRACE(f);
        const bool erwartet = PasswordStrength::isWeak(VaultText::repaired(f));
        EXPECT_EQ(PasswordStrength::isWeak(ProtectedValue(f)), erwartet);
        // A callback that does not ask to stop must leave the verdict unchanged, and the raw text
        // must be rated like its repaired form.
        EXPECT_EQ(PasswordStrength::isWeak(f, [] { return false; }), erwartet);
    }
    // 3.5 MiB, long enough for the check to ask its callback several times before the end.
    const std::string lang(std::size_t{7} << 19, 'a');
    EXPECT_EQ(PasswordStrength::isWeak(ProtectedValue(lang), [] { return true; }), std::nullopt);
    int gefragt = 0;
    EXPECT_EQ(PasswordStrength::isWeak(lang, [&] { return ++gefragt > 2; }), std::nullopt);
    // The third question is answered with stop, so exactly three shows both that the check keeps
    // asking while it reads and that it asks no more after that.
    EXPECT_EQ(gefragt, 3);
    // Length does not help a single repeated letter: it stays at 5.70 bits.
    EXPECT_EQ(PasswordStrength::isWeak(ProtectedValue(lang), [] { return false; }), true);
}
