/*
 * Rates a password in bits as the smallest of three estimates. The text is first composed to NFC;
 * then one estimate multiplies character weights by the size of the character pool, and two add up
 * the cost of runs, once for the text as it is and once with look-alike characters replaced by
 * letters. Runs of letters, digits and other characters are rated by separate rules, and a run
 * seen before costs almost nothing. Constant tables and small helpers sit in their own namespace,
 * which the rating pulls in.
 */
#pragma once
// The rating as it was before it read the text in one pass, kept as the
// reference the one-pass rating must match to the last bit.
#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "VaultCore/PasswordStrength.h"
#include "VaultCore/VaultText.h"

namespace bisher {
// Declared ahead because callers come before the functions they use: bits stands before the
// estimates, and wordEstimate before isKeyboardRun.
inline double poolEstimate(std::string_view text);
inline double patternEstimate(std::string_view text);
inline double wordEstimate(std::string_view run);
inline double digitEstimate(std::string_view run);
inline bool isKeyboardRun(std::string_view t);
inline bool isCountingRun(std::string_view digits);
inline bool isDayMonth(std::string_view digits);
inline std::string normalized(std::string_view text);
inline PasswordStrength::Kind kind(std::string_view character);
}  // namespace bisher

namespace bisherHilfe {

// Written out as literals so that sums come out the same to the last bit; a changed digit would
// break the exact comparisons.
constexpr double log2of52 = 5.700439718141092;
constexpr double log2of26 = 4.700439718141092;
constexpr double log2of20 = 4.321928094887362;
constexpr double log2of10 = 3.321928094887362;

// All rows are in small letters, so text must be lower-cased before it is looked up. The alphabet
// is listed as a row too, which makes "abc" a run.
constexpr std::array<std::string_view, 7> keyboardRows = {
    "abcdefghijklmnopqrstuvwxyz", "qwertzuiop\u00fc", "qwertyuiop", "asdfghjkl\u00f6\u00e4", "yxcvbnm", "zxcvbnm",
    "azertyuiop"};

// Accented vowels are stored composed, so a decomposed one is recognised only after NFC.
constexpr std::string_view vowels = "aeiou\u00e4\u00f6\u00fc\u00e9\u00e8\u00ea\u00e1\u00e0\u00e2\u00ed\u00f3\u00fa";

struct Leet {
    std::string_view from;
    std::string_view to;
};
constexpr std::array<Leet, 9> leetMap = {{{"4", "a"}, {"@", "a"}, {"3", "e"}, {"1", "i"}, {"!", "i"},
                                          {"0", "o"}, {"5", "s"}, {"$", "s"}, {"7", "t"}}};

inline std::string reversed(std::string_view text) {
    // Reverses by scalar, not by byte, because the umlauts take two bytes in UTF-8 and would be
    // torn apart.
    auto s = VaultText::scalars(text);
    std::string out;
    for (auto it = s.rbegin(); it != s.rend(); ++it) out += VaultText::fromScalar(*it);
    return out;
}

// The rows backwards, built once on first use.
inline const std::array<std::string, 7>& reversedRows() {
    // A local static is initialised once, even when several threads make the first call.
    static const std::array<std::string, 7> rows = [] {
        std::array<std::string, 7> r;
        for (std::size_t i = 0; i < keyboardRows.size(); ++i) r[i] = reversed(keyboardRows[i]);
        return r;
    }();
    return rows;
}

inline bool isVowel(std::string_view character) {
    const auto s = VaultText::scalars(character);
    // A character of several scalars is no vowel, even if its base letter is one.
    return s.size() == 1 && vowels.find(VaultText::fromScalar(s[0])) != std::string_view::npos;
}

inline bool allEqual(const std::vector<std::string_view>& g) {
    // An empty list yields true without touching front(), so the callers rule out empty runs
    // first.
    return std::all_of(g.begin(), g.end(), [&](std::string_view c) { return c == g.front(); });
}

// ASCII digits only; other numerals are never years or dates.
inline int numberOf(std::string_view digits) {
    int value = 0;
    for (char c : digits) {
        // The result -1 lies outside the ranges for years, days and months, so callers need no
        // separate test for other numerals.
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

inline std::string joined(const std::vector<std::string_view>& g, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) out += g[i];
    return out;
}

}  // namespace bisherHilfe

namespace bisher {
using namespace bisherHilfe;

using PasswordStrength::Kind;

inline Kind kind(std::string_view character) {
    // The first scalar decides, so a letter with combining marks is still a letter.
    const char32_t c = VaultText::firstScalar(character);
    if (VaultText::isLetter(c)) return Kind::letter;
    if (VaultText::isNumber(c)) return Kind::digit;
    return Kind::other;
}

inline double bits(std::string_view text) {
    if (text.empty()) return 0;
    // Canonically equal texts rate the same.
    const std::string t = VaultText::nfc(text);
    // Both pattern estimates are needed. "P@ssw0rt" costs about 38.5 as it stands but 17 as
    // "Passwort", while "!abc" costs 3 + 4 = 7 as it stands and 10 as "iabc".
    return std::min({poolEstimate(t), patternEstimate(t), patternEstimate(normalized(t))});
}

inline double poolEstimate(std::string_view text) {
    const auto g = VaultText::graphemes(text);
    bool small = false, capital = false, numeric = false, other = false;
    for (auto c : g) {
        const char32_t first = VaultText::firstScalar(c);
        small = small || VaultText::isLowercase(first);
        capital = capital || VaultText::isUppercase(first);
        const bool letter = VaultText::isLetter(first);
        const bool number = VaultText::isNumber(first);
        numeric = numeric || number;
        other = other || (!letter && !number);
    }
    // Each kind of character that occurs adds its full set, so all four together give 26 + 26 + 10
    // + 33 = 95.
    const int pool = (small ? 26 : 0) + (capital ? 26 : 0) + (numeric ? 10 : 0) + (other ? 33 : 0);
    double weight = 0;
    for (std::size_t i = 0; i < g.size(); ++i) {
        if (i == 0) {
            weight = 1;
            continue;
        }
        // Converted to a signed type first, because the difference of two char32_t values would
        // wrap around when the second is larger.
        const auto a = static_cast<long>(VaultText::firstScalar(g[i - 1]));
        const auto b = static_cast<long>(VaultText::firstScalar(g[i]));
        // Equal characters and direct neighbours in code order, such as "aa", "ab" or "ba", add
        // only half a character.
        weight += std::abs(a - b) <= 1 ? 0.5 : 1;
    }
    // Letters without case set none of the flags and leave the pool at 0, whose logarithm is minus
    // infinity; the lower bound of 2 prevents that.
    return std::log2(static_cast<double>(std::max(pool, 2))) * weight;
}

inline double patternEstimate(std::string_view text) {
    const auto g = VaultText::graphemes(text);
    struct Run {
        Kind kind;
        std::size_t begin, end;
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < g.size(); ++i) {
        const Kind k = kind(g[i]);
        // Extends the last run while the kind stays the same. The ends are exclusive and count
        // graphemes, not bytes.
        if (runs.empty() || runs.back().kind != k) runs.push_back({k, i, i + 1});
        else runs.back().end = i + 1;
    }

    double sum = 0;
    std::set<std::string> seen;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const Run& run = runs[r];
        const std::string runText = joined(g, run.begin, run.end);
        // The first occurrence is recorded and rated in full, each later one costs 1 whatever its
        // case. "Haus-haus" gives 11 + 5 + 1 = 17.
        if (!seen.insert(VaultText::lowercased(runText)).second) {
            sum += 1;
            continue;
        }
        switch (run.kind) {
            case Kind::letter: sum += wordEstimate(runText); break;
            case Kind::digit: sum += digitEstimate(runText); break;
            case Kind::other: {
                const std::size_t m = run.end - run.begin;
                const std::set<std::string_view> distinct(g.begin() + static_cast<long>(run.begin),
                                                          g.begin() + static_cast<long>(run.end));
                // Equal characters cost 5 together however many there are. A single one costs 3 at
                // either end of the password and 5 inside it; different ones cost 5 each, so "#%"
                // costs 10.
                if (distinct.size() == 1 && m >= 2) sum += 5;
                else if (m == 1 && (r == 0 || r + 1 == runs.size())) sum += 3;
                else sum += 5.0 * static_cast<double>(m);
                break;
            }
        }
    }
    return sum;
}

inline double wordEstimate(std::string_view run) {
    // Capitals are counted in the original, while rows and vowels are looked up in the lower-cased
    // copy, where the case is lost.
    const auto original = VaultText::graphemes(run);
    const std::string t = VaultText::lowercased(run);
    const auto g = VaultText::graphemes(t);
    const auto n = static_cast<double>(original.size());
    if (g.empty()) return 0;
    // Comes before all other rules, so a single letter or a repeated one costs the same at any
    // length and in either case.
    if (allEqual(g)) return log2of52;
    if (isKeyboardRun(t)) return 4;

    std::size_t capitals = 0;
    for (auto c : original) capitals += VaultText::isUppercase(VaultText::firstScalar(c)) ? 1 : 0;
    const bool small = capitals == 0;
    const bool capitalised = capitals == 1 && VaultText::isUppercase(VaultText::firstScalar(original.front()));
    const bool allCapitals = capitals == original.size() && original.size() >= 4;
    // Capitals in unusual places, as in "hAUs", rule out the word discount: 4 * 5.70 = 22.80
    // instead of 10 or 11.
    if (!small && !capitalised && !allCapitals) return n * log2of52;
    // Up to three letters are too few for the vowel test and are rated letter by letter.
    if (original.size() <= 3) return n * (small ? log2of26 : log2of52);

    std::size_t vowelCount = 0;
    for (auto c : g) vowelCount += isVowel(c) ? 1 : 0;
    // "sch" is one sound in German and does not make a word unpronounceable.
    std::vector<std::string_view> sounds;
    for (std::size_t i = 0; i < g.size(); ++i) {
        // Merging the three letters shortens consonant runs: "schl" in "Tischler" is four letters
        // but two sounds, which keeps it within the limit of 3. The loop's own step adds to the 2
        // below, so all three letters are passed.
        if (i + 2 < g.size() && g[i] == "s" && g[i + 1] == "c" && g[i + 2] == "h") {
            sounds.push_back("s");
            i += 2;
        } else {
            sounds.push_back(g[i]);
        }
    }
    std::size_t longest = 0, current = 0;
    for (auto c : sounds) {
        current = isVowel(c) ? 0 : current + 1;
        longest = std::max(longest, current);
    }
    // The share is taken over letters, not over the merged sounds: "Tischler" has 2 of 8, just the
    // 0.25 that is required.
    const double share = static_cast<double>(vowelCount) / n;
    // A word costs 2.5 bits per letter up to 16, which is reached at seven letters, and one bit
    // more with a capital: "Haus" gives 10 + 1 = 11.
    if (share >= 0.25 && share <= 0.7 && longest <= 3) return std::min(16.0, 2.5 * n) + (capitals > 0 ? 1 : 0);
    return n * (capitals == 0 ? log2of26 : log2of52);
}

inline bool isKeyboardRun(std::string_view t) {
    // Counted in graphemes, so that two letters with an umlaut among them, three bytes long, do
    // not pass as three.
    if (VaultText::graphemes(t).size() < 3) return false;
    for (std::size_t i = 0; i < keyboardRows.size(); ++i)
        if (keyboardRows[i].find(t) != std::string_view::npos || reversedRows()[i].find(t) != std::string::npos)
            return true;
    return false;
}

inline bool isCountingRun(std::string_view digits) {
    // The zero at both ends of each string lets a run start or finish with it. A run may be no
    // longer than these eleven digits.
    return digits.size() >= 3 && (std::string_view("01234567890").find(digits) != std::string_view::npos ||
                                  std::string_view("09876543210").find(digits) != std::string_view::npos);
}

inline bool isDayMonth(std::string_view digits) {
    if (digits.size() < 4) return false;
    const int day = numberOf(digits.substr(0, 2));
    const int month = numberOf(digits.substr(2, 2));
    // Month lengths are not considered, so "3102" passes as day 31 of month 2.
    return day >= 1 && day <= 31 && month >= 1 && month <= 12;
}

inline double digitEstimate(std::string_view run) {
    const auto g = VaultText::graphemes(run);
    const std::size_t n = g.size();
    if (n == 0) return 0;
    // Tested before the date, since "11111111" would also fit day 11 and month 11 and cost 15
    // instead of 4.32.
    if (allEqual(g) || isCountingRun(run)) return log2of20;
    if (n == 4) {
        const int year = numberOf(run);
        if (year >= 1900 && year <= 2099) return 7;
    }
    // Six or eight digits cover a year written with two or four. What follows day and month is not
    // looked at.
    if ((n == 6 || n == 8) && isDayMonth(run)) return 15;
    return static_cast<double>(n) * log2of10;
}

inline std::string normalized(std::string_view text) {
    const auto g = VaultText::graphemes(text);
    // The bound makes a position past the end count as no letter. Neighbours come from the
    // original characters, so one replacement cannot trigger the next.
    auto isLetterAt = [&](std::size_t i) { return i < g.size() && kind(g[i]) == Kind::letter; };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < g.size(); ++i) {
        // Whole graphemes are compared, so a digit carrying a combining mark is not replaced.
        const auto leet = std::find_if(leetMap.begin(), leetMap.end(), [&](const Leet& l) { return l.from == g[i]; });
        bool inWord = false;
        // A lone character has no neighbour that could place it in a word, so it stays as it is.
        if (leet != leetMap.end() && g.size() >= 2) {
            // Each neighbour that exists must be a letter: "4mt!" becomes "amt!". The "!" is
            // excluded at the end because there it is more likely punctuation than an "i".
            if (i == 0) inWord = isLetterAt(1);
            else if (i + 1 == g.size()) inWord = isLetterAt(i - 1) && g[i] != "!";
            else inWord = isLetterAt(i - 1) && isLetterAt(i + 1);
        }
        out += inWord ? leet->to : g[i];
    }
    return out;
}

}  // namespace bisher
