#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/basis/Json.h"

using nlohmann::json;

namespace {

json verschachtelt(int tiefe) {
    json j = json::array();
    for (int i = 1; i < tiefe; ++i) j = json::array({j});
    return j;
}

}  // namespace

TEST(Json, SchreibenImStilDesTelefons) {
    struct Fall {
        json wert;
        std::string erwartet;
    };
    const std::vector<Fall> faelle = {
        // Layout: " : ", two spaces per level, empty containers keep a blank line.
        {json::parse(R"({"b":1,"a":[],"c":{"x":[true,null]},"d":{}})"),
         "{\n  \"a\" : [\n\n  ],\n  \"b\" : 1,\n  \"c\" : {\n    \"x\" : [\n      true,\n      null\n    ]\n  },\n"
         "  \"d\" : {\n\n  }\n}"},
        // Keys by UTF-8 bytes: capitals before small letters, "ä" after "z".
        {json{{"Einnahmen.csv", 1}, {"EVLadungen.csv", 2}, {"\u00e4", 3}, {"z", 4}, {"Z", 5}},
         "{\n  \"EVLadungen.csv\" : 2,\n  \"Einnahmen.csv\" : 1,\n  \"Z\" : 5,\n  \"z\" : 4,\n  \"\u00e4\" : 3\n}"},
        // Numbers: whole values without ".0", plain decimals between 0.0001 and 2^53.
        {1.0, "1"},
        {-2.5, "-2.5"},
        {100.0, "100"},
        {0.0, "0"},
        {-0.0, "0"},
        {0.1 + 0.2, "0.30000000000000004"},
        {123456.789, "123456.789"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {0.000123, "0.000123"},
        {9007199254740992.0, "9007199254740992"},
        {18014398509481984.0, "1.8014398509481984e+16"},
        {1e300, "1e+300"},
        {-1.5e-300, "-1.5e-300"},
        {5e-324, "5e-324"},
        {std::int64_t{-42}, "-42"},
        {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
        // Strings: slash, quotes, control characters in lower-case hex; other text raw.
        {"a/b", "\"a\\/b\""},
        {"\"\\\n\r\t\b\f", "\"\\\"\\\\\\n\\r\\t\\b\\f\""},
        {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
        {std::string("a\0b", 3), "\"a\\u0000b\""},
        {"Gr\u00fc\u00dfe \xF0\x9F\x98\x80", "\"Gr\u00fc\u00dfe \xF0\x9F\x98\x80\""},
        {json::array({"x/y"}), "[\n  \"x\\/y\"\n]"},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(Json::schreiben(f.wert), f.erwartet) << f.wert.dump();
        // Saving what was read changes no byte.
        const auto gelesen = Json::lesen(f.erwartet);
        ASSERT_TRUE(gelesen) << f.erwartet;
        EXPECT_EQ(Json::schreiben(*gelesen), f.erwartet) << f.wert.dump();
    }
    EXPECT_EQ(Json::schreiben(json{{"a/b", "c/d"}}, false), "{\n  \"a/b\" : \"c/d\"\n}");
}

TEST(Json, SchreibenVerweigert) {
    const std::vector<json> faelle = {
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        json{{"budget", -std::numeric_limits<double>::infinity()}},
        std::string("\xff"),
        json{{std::string("\xc3"), 1}},
        json::binary({1, 2}),
        verschachtelt(Json::maxTiefe),
    };
    for (const auto& f : faelle) EXPECT_THROW(Json::schreiben(f), JsonFehler) << f.type_name();
    EXPECT_NO_THROW(Json::schreiben(verschachtelt(Json::maxTiefe - 1)));
}

TEST(Json, LesenMitGrenzen) {
    EXPECT_EQ(Json::lesen(R"({"a":[1,2.5,"x"]})"), json::parse(R"({"a":[1,2.5,"x"]})"));
    EXPECT_EQ(Json::lesen("\xEF\xBB\xBF{\"a\":1}"), json({{"a", 1}}));
    // Brackets inside text do not count as nesting.
    std::string klammern = "\"" + std::string(2000, '[') + "\\\"{\"";
    EXPECT_EQ(Json::lesen(klammern), json(std::string(2000, '[') + "\"{"));
    EXPECT_TRUE(Json::lesen(verschachtelt(Json::maxTiefe - 1).dump()));

    std::string gross = "[" + std::string(100, ' ') + "]";
    const std::vector<std::pair<std::string, std::size_t>> schlecht = {
        {"", Json::standardGrenze},
        {"{", Json::standardGrenze},
        {R"({"a":})", Json::standardGrenze},
        {"{\"a\":1} x", Json::standardGrenze},
        {"\"\xff\"", Json::standardGrenze},
        {"{\"a\":1,}", Json::standardGrenze},
        {std::string(100000, '['), Json::standardGrenze},
        {verschachtelt(Json::maxTiefe).dump(), Json::standardGrenze},
        {gross, gross.size() - 1},
    };
    for (const auto& [bytes, grenze] : schlecht) EXPECT_FALSE(Json::lesen(bytes, grenze)) << bytes.substr(0, 40);
    EXPECT_TRUE(Json::lesen(gross, gross.size()));
}

TEST(Json, GelesenUndGeschriebenBleibtGleich) {
    const std::string text =
        "{\n  \"abgehakt\" : {\n    \"2024-05\" : [\n      \"A\\/1\",\n      \"B\"\n    ]\n  },\n"
        "  \"budget\" : 1234.5,\n  \"hauptgiro\" : \"Giro \u00e4\",\n  \"leer\" : [\n\n  ],\n  \"n\" : -3\n}";
    auto j = Json::lesen(text);
    ASSERT_TRUE(j);
    EXPECT_EQ(Json::schreiben(*j), text);
}

TEST(Json, Typpruefungen) {
    auto j = *Json::lesen(
        R"({"i":2,"f":2.0,"h":2.5,"t":"2","b":true,"g":1e19,"u":18446744073709551615,"m":{"a":"b"},"n":{"a":1}})");
    struct Fall {
        const char* name;
        std::optional<std::int64_t> ganz;
        std::optional<std::string> text;
    };
    const std::vector<Fall> faelle = {
        {"i", 2, std::nullopt},
        {"f", 2, std::nullopt},
        {"h", std::nullopt, std::nullopt},
        {"t", std::nullopt, "2"},
        {"b", std::nullopt, std::nullopt},
        {"g", std::nullopt, std::nullopt},
        {"u", std::nullopt, std::nullopt},
        {"m", std::nullopt, std::nullopt},
    };
    for (const auto& f : faelle) {
        const json* w = Json::feld(j, f.name);
        ASSERT_TRUE(w) << f.name;
        EXPECT_EQ(Json::ganzzahl(*w), f.ganz) << f.name;
        EXPECT_EQ(Json::text(*w), f.text) << f.name;
    }
    EXPECT_EQ(Json::feld(j, "fehlt"), nullptr);
    EXPECT_EQ(Json::feld(json::array(), "i"), nullptr);
    EXPECT_EQ(Json::wahrheitswert(j["b"]), true);
    EXPECT_EQ(Json::wahrheitswert(j["i"]), std::nullopt);
    EXPECT_EQ(Json::zahl(j["h"]), 2.5);
    EXPECT_EQ(Json::zahl(j["t"]), std::nullopt);
    EXPECT_EQ(Json::textTabelle(j["m"]), (std::map<std::string, std::string>{{"a", "b"}}));
    EXPECT_EQ(Json::textTabelle(j["n"]), std::nullopt);
    EXPECT_EQ(Json::textTabelle(j["i"]), std::nullopt);
}
