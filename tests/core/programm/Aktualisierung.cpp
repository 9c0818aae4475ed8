/*
 * Pins down how version strings are split into numbers and compared, and how the JSON that
 * announces an update is read. The tests walk tables of inputs and expected results with
 * EXPECT_EQ, so a failing row is reported and the remaining rows still run. The comparison and
 * splitting tables cover the same number rules from two sides, so a change in how a piece is read
 * can show up in both.
 */
#include <gtest/gtest.h>

#include "core/programm/Aktualisierung.h"

TEST(Aktualisierung, IstNeuer) {
    struct Fall {
        std::string a, b;
        bool neuer;
    };
    // The flag is true when a is strictly newer than b, so ties expect false. Missing pieces count
    // as 0 and empty ones are dropped: "1..2" becomes 1, 2 and beats 1, 0, 2 at the second piece.
    const std::vector<Fall> faelle = {
        {"2.3.0", "2.3", false},
        {"2.3", "2.3.0", false},
        {"2.10", "2.9", true},
        {"2.9", "2.10", false},
        {"v2.4", "2.4", false},
        {"2.4", "V2.4", false},
        {"2.4", "2.4 ", false},
        {"2.5", "v 2.4 V", true},
        {"2.0-beta", "2.0", false},
        {"2.0.1-rc", "2.0", true},
        {"1..2", "1.2", false},
        {"1..2", "1.0.2", true},
        {".5", "4", true},
        {"1.x.3", "1.0.3", false},
        {"", "0", false},
        {"0.0", "", false},
        {"v", "", false},
        {"0.0.1", "", true},
        {"", "0.0.1", false},
        {"12345678901234567890", "1", false},
        {"１", "0", false},
        {"10", "9", true},
        {"2", "2", false},
    };
    for (const auto& f : faelle) EXPECT_EQ(Aktualisierung::istNeuer(f.a, f.b), f.neuer) << f.a << " gegen " << f.b;
}

TEST(Aktualisierung, VersionsTeile) {
    using T = std::vector<std::int64_t>;
    // A piece that does not fit std::int64_t becomes 0 instead of wrapping, as
    // 9223372036854775808, one above the maximum, shows.
    const std::vector<std::pair<std::string, T>> faelle = {
        {"v2.10.1", {2, 10, 1}},
        {"", {}},
        {"vVv", {}},
        {"...", {}},
        {" \t1.2", {0, 2}},  // only spaces are trimmed; the tab stays in the first piece
        {"2.0-beta", {2, 0}},
        {"1.x.3", {1, 0, 3}},
        {"9223372036854775807.9223372036854775808", {9223372036854775807, 0}},
        {"１２.3", {0, 3}},      // full-width digits
        {"٣.4", {0, 4}},         // Arabic-Indic digit
        {"12\xC2\xB2.5", {0, 5}},  // a superscript two is a number, but no ASCII digit
        {"7\xCC\x81.1", {0, 1}},   // a digit with a combining accent is one character, not a digit
        {"3\xFF.1", {3, 1}},
    };
    for (const auto& [text, teile] : faelle) EXPECT_EQ(Aktualisierung::versionsTeile(text), teile) << text;
}

TEST(Aktualisierung, Lesen) {
    const std::string adresse = "https://example.org/brovane/version.json";
    using A = Aktualisierung;
    // A url that is a string wins over datei, and 7 falls through to it. An empty notes still wins
    // over hinweis, while null does not. Relative addresses replace the last segment of adresse,
    // so "../b.zip" lands one level above brovane.
    const std::vector<std::pair<std::string, std::optional<A>>> faelle = {
        {R"({"version":"2.4","url":"Brovane-2.4.zip"})",
         A{"2.4", "https://example.org/brovane/Brovane-2.4.zip", ""}},
        {R"({"version":"2.4","url":"https://dl.example.net/a.zip","datei":"b.zip","notes":"Neu"})",
         A{"2.4", "https://dl.example.net/a.zip", "Neu"}},
        {R"({"version":"2.4","url":7,"datei":"b.zip","hinweis":"H"})", A{"2.4", "https://example.org/brovane/b.zip", "H"}},
        {R"({"version":"2.4","datei":"b.zip","notes":"","hinweis":"H"})",
         A{"2.4", "https://example.org/brovane/b.zip", ""}},
        {R"({"version":"2.4","datei":"b.zip","notes":null,"hinweis":"H","extra":[1]})",
         A{"2.4", "https://example.org/brovane/b.zip", "H"}},
        {R"({"version":"2.4","datei":"../b.zip","notes":["x"]})", A{"2.4", "https://example.org/b.zip", ""}},
        {R"({"version":2.4,"url":"b.zip"})", std::nullopt},
        {R"({"version":"","url":"b.zip"})", std::nullopt},
        {R"({"url":"b.zip"})", std::nullopt},
        {R"({"version":"2.4"})", std::nullopt},
        {R"({"version":"2.4","url":null,"datei":false})", std::nullopt},
        {R"({"version":"2.4","url":""})", std::nullopt},
        {R"({"version":"2.4","url":"https://a b/c"})", std::nullopt},
        {R"([{"version":"2.4","url":"b.zip"}])", std::nullopt},
        {R"("2.4")", std::nullopt},
        {"", std::nullopt},
        {R"({"version":"2.4","url":"b.zip")", std::nullopt},
        {"{\"version\":\"2.4\xFF\",\"url\":\"b.zip\"}", std::nullopt},
    };
    for (const auto& [json, erwartet] : faelle) EXPECT_EQ(A::lesen(json, adresse), erwartet) << json;

    // Deep nesting does not bring the reader down.
    const std::string tief = std::string(100000, '[') + std::string(100000, ']');
    // An array yields no result anyway; what counts is that the call returns instead of exhausting
    // the stack.
    EXPECT_EQ(A::lesen(tief, adresse), std::nullopt);
}
