/*
 * Tests the layout and the strict reading of Json, then schreibenWie, which puts a changed value
 * into an existing text and keeps the other bytes, and last the member list from glieder. Fixed
 * cases go through aenderungenPruefen, which reads the old text, applies a change to the parsed
 * value and compares the new text. The property test does the same with random files: Zufallsdatei
 * builds a tree of Knoten, writes it as text and notes in each Glied where its bytes lie, so that
 * the test can look for the untouched ones afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Json.h"

using nlohmann::json;

namespace {

// Builds tiefe lists inside one another: 1 gives [], 3 gives [[[]]]. Each round wraps the previous
// value as the one element of a new list.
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
        // The expected text goes back through the reader, which may give another number type that
        // must still be written alike: 1.0 is written as 1, and the 1 read from that again as 1.
        ASSERT_TRUE(gelesen) << f.erwartet;
        EXPECT_EQ(Json::schreiben(*gelesen), f.erwartet) << f.wert.dump();
    }
    // With false as second argument the slash stays plain in keys and values; by default it is
    // escaped.
    EXPECT_EQ(Json::schreiben(json{{"a/b", "c/d"}}, false), "{\n  \"a/b\" : \"c/d\"\n}");
}

TEST(Json, SchreibenVerweigert) {
    // NaN, infinities, text or a key that is not UTF-8, and binary data have no form in JSON. The
    // last value is valid but nests one level too deep.
    const std::vector<json> faelle = {
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        json{{"budget", -std::numeric_limits<double>::infinity()}},
        std::string("\xff"),
        json{{std::string("\xc3"), 1}},
        json::binary({1, 2}),
        verschachtelt(Json::maxTiefe),
    };
    // The message uses type_name() because dump() would itself throw on the text that is not
    // UTF-8.
    for (const auto& f : faelle) EXPECT_THROW(Json::schreiben(f), JsonFehler) << f.type_name();
    // maxTiefe is an exclusive limit: a nesting of maxTiefe - 1 levels can be written, maxTiefe
    // cannot. Reading draws the line at the same depth.
    EXPECT_NO_THROW(Json::schreiben(verschachtelt(Json::maxTiefe - 1)));
}

TEST(Json, LesenMitGrenzen) {
    EXPECT_EQ(Json::lesen(R"({"a":[1,2.5,"x"]})"), json::parse(R"({"a":[1,2.5,"x"]})"));
    EXPECT_EQ(Json::lesen("\xEF\xBB\xBF{\"a\":1}"), json({{"a", 1}}));
    // Brackets inside text do not count as nesting.
    std::string klammern = "\"" + std::string(2000, '[') + "\\\"{\"";
    EXPECT_EQ(Json::lesen(klammern), json(std::string(2000, '[') + "\"{"));
    EXPECT_TRUE(Json::lesen(verschachtelt(Json::maxTiefe - 1).dump()));

    // 102 bytes of valid JSON, mostly spaces, so that size alone decides: a limit of 101 refuses
    // it, a limit of 102 accepts it.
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
    // The keys already stand in byte order and the slash is escaped, because schreiben sorts and
    // escapes by itself; with another key order the text would not come back unchanged.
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
    // Whole is decided by value and range, not by spelling: 2.0 counts as 2, 2.5 does not, and
    // 1e19 and 18446744073709551615 lie above the int64 maximum of 9223372036854775807.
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
    // One value that is not text is enough to refuse the whole table.
    EXPECT_EQ(Json::textTabelle(j["n"]), std::nullopt);
    EXPECT_EQ(Json::textTabelle(j["i"]), std::nullopt);
}

namespace {

// A file, a change to its value, and the text the change must give.
struct Aenderung {
    const char* was;
    std::string alt;
    std::function<void(json&)> aendern;
    std::string erwartet;
    std::vector<std::string> geordnet = {};
};

// Checks the text after the change, the value it reads as, and that writing the unchanged value
// returns alt. Each alt must be readable, since the result of lesen is dereferenced unchecked.
void aenderungenPruefen(const std::vector<Aenderung>& faelle) {
    for (const Aenderung& f : faelle) {
        SCOPED_TRACE(f.was);
        json j = *Json::lesen(f.alt);
        f.aendern(j);
        Json::Optionen optionen;
        optionen.geordneteListen = f.geordnet;
        const std::string neu = Json::schreibenWie(j, f.alt, optionen);
        EXPECT_EQ(neu, f.erwartet);
        // For ordered lists the text may keep the file's order: the value [a,b,c] over a file with
        // [c,a] is written as [c,a,b], which does not equal the value when read.
        if (f.geordnet.empty()) {
            EXPECT_EQ(Json::lesen(neu), j);
        }
        // Unchanged, the file keeps every byte.
        EXPECT_EQ(Json::schreibenWie(*Json::lesen(f.alt), f.alt, optionen), f.alt);
    }
}

}  // namespace

// A change keeps what it leaves alone, byte for byte, and lays out what it writes like the
// file around it.
TEST(Json, SchreibenWieDieDatei) {
    aenderungenPruefen({
        {"Schlüsselfolge und Escapes", R"({"z":"\u00e4\/x","\u00e4":1,"a":1})", [](json& j) { j["a"] = 2; },
         R"({"z":"\u00e4\/x","\u00e4":1,"a":2})"},
        {"Zahltexte", R"({"b":0.10,"a":-0,"c":12345678901234567890123})", [](json& j) { j["d"] = 1; },
         R"({"b":0.10,"a":-0,"c":12345678901234567890123,"d":1})"},
        {"nicht mehr die Zahl der Datei", R"({"a":-0,"b":1.0})",
         [](json& j) {
             j["a"] = 5;
             j["b"] = "x/y";
         },
         R"({"a":5,"b":"x\/y"})"},
        {"doppelter Schlüssel: der letzte ändert sich", R"({"k":1,"x":0,"k":2.50})", [](json& j) { j["k"] = 3; },
         R"({"k":1,"x":0,"k":3})"},
        {"doppelter Schlüssel bleibt", R"({"k":1.0,"k":2.50})", [](json& j) { j["z"] = true; },
         R"({"k":1.0,"k":2.50,"z":true})"},
        {"doppelter Schlüssel entfernt", R"({"k":1,"k":2,"y":0.5e1})", [](json& j) { j.erase("k"); }, R"({"y":0.5e1})"},
        {"Element an seiner Stelle", "[0.10,1E2,-0]", [](json& j) { j[1] = 7; }, "[0.10,7,-0]"},
        {"Element entfernt, verschachtelt", R"({"l":[{"b":1.50},{"b":2.50},{"b":3.50}]})",
         [](json& j) { j["l"].erase(1); }, R"({"l":[{"b":1.50},{"b":3.50}]})"},
        {"erstes Element entfernt", "[1.0, 2.0, 3.0]", [](json& j) { j.erase(0); }, "[2.0, 3.0]"},
        {"mittleres Element entfernt", "[1.0, 2.0, 3.0]", [](json& j) { j.erase(1); }, "[1.0, 3.0]"},
        {"letztes Element entfernt", "[1.0, 2.0, 3.0]", [](json& j) { j.erase(2); }, "[1.0, 2.0]"},
        {"erster Schlüssel entfernt", "{\n  \"a\" : 1,\n  \"b\" : 2,\n  \"c\" : 3\n}\n", [](json& j) { j.erase("a"); },
         "{\n  \"b\" : 2,\n  \"c\" : 3\n}\n"},
        {"letzter Schlüssel entfernt", "{\n  \"a\" : 1,\n  \"b\" : 2,\n  \"c\" : 3\n}\n", [](json& j) { j.erase("c"); },
         "{\n  \"a\" : 1,\n  \"b\" : 2\n}\n"},
        {"Element hinten angefügt, Reihenfolge bleibt",
         "{\n    \"l\": [\n        \"z\",\n        \"a\"\n    ],\n    \"n\": 1\n}",
         [](json& j) { j["l"].push_back("m"); },
         "{\n    \"l\": [\n        \"z\",\n        \"a\",\n        \"m\"\n    ],\n    \"n\": 1\n}"},
        {"BOM, CRLF und Schlusszeile; neues Objekt eingerückt wie die Nachbarn",
         "\xEF\xBB\xBF{\r\n    \"b\": 1,\r\n    \"a\": [\r\n        1\r\n    ]\r\n}\r\n",
         [](json& j) {
             // The new key stands at indentation 4 and its members at 8, as the file indents by
             // four, and the new lines end in CRLF. The empty object y gets the blank line of the
             // default layout.
             j["c"] = json{{"x", json::array({2})}, {"y", json::object()}};
         },
         "\xEF\xBB\xBF{\r\n    \"b\": 1,\r\n    \"a\": [\r\n        1\r\n    ],\r\n    \"c\": {\r\n        \"x\": [\r\n"
         "            2\r\n        ],\r\n        \"y\": {\r\n\r\n        }\r\n    }\r\n}\r\n"},
        {"ohne Schlusszeile bleibt ohne", "{\n  \"a\" : 1\n}", [](json& j) { j["a"] = 2; }, "{\n  \"a\" : 2\n}"},
        {"kompakt bleibt kompakt", R"({"a":1,"b":[1,2]})",
         [](json& j) {
             j["c"] = json{{"d", json::array({3})}};
         },
         R"({"a":1,"b":[1,2],"c":{"d":[3]}})"},
        {"kompakt mit Leerzeichen", "{ \"a\": 1, \"b\": [1, 2] }\n",
         [](json& j) {
             // New containers take over the space after comma and colon, but not the padding
             // inside the outer braces: the result is {"d": [3, 4]}.
             j["c"] = json{{"d", json::array({3, 4})}};
         },
         "{ \"a\": 1, \"b\": [1, 2], \"c\": {\"d\": [3, 4]} }\n"},
        {"neue Liste einzeilig wie ihre Geschwister", "{\n  \"2024-05\" : [\"a\", \"b\"]\n}",
         [](json& j) { j["2024-06"] = json::array({"c"}); },
         "{\n  \"2024-05\" : [\"a\", \"b\"],\n  \"2024-06\" : [\"c\"]\n}"},
        {"Zahl wird Objekt, mit Tabulatoren", "{\n\t\"a\": 1,\n\t\"b\": 2\n}",
         [](json& j) {
             j["a"] = json{{"x", 1}};
         },
         "{\n\t\"a\": {\n\t\t\"x\": 1\n\t},\n\t\"b\": 2\n}"},
        {"leere Liste bekommt Elemente", "{\n  \"l\" : [\n\n  ],\n  \"n\" : 1\n}",
         [](json& j) {
             // The empty list was spread over lines, so each new element gets its own line, two
             // spaces deeper than the key. The compact [] in the next case fills as [1,2].
             j["l"] = {"x", "y"};
         },
         "{\n  \"l\" : [\n    \"x\",\n    \"y\"\n  ],\n  \"n\" : 1\n}"},
        {"leere kompakte Liste bekommt Elemente", R"({"l":[]})",
         [](json& j) {
             j["l"] = {1, 2};
         },
         R"({"l":[1,2]})"},
        {"Liste wird leer", "{\n  \"l\" : [\n    1\n  ]\n}", [](json& j) { j["l"] = json::array(); },
         "{\n  \"l\" : [\n\n  ]\n}"},
        // The program sorts these lists: an added id goes to its place where the file is sorted
        // too, else to the end; the file's order is no change.
        {"geordnete Listen",
         R"({"abgehakt":{"05":["a","c"],"06":["c","a"],"07":["c","a"]}})",
         [](json& j) {
             // In 05 the file is sorted, so b goes between a and c. In 06 the file has c before a,
             // so b goes to the end. In 07 c is just taken out.
             j["abgehakt"]["05"] = {"a", "b", "c"};
             j["abgehakt"]["06"] = {"a", "b", "c"};
             j["abgehakt"]["07"] = {"a"};
         },
         R"({"abgehakt":{"05":["a","b","c"],"06":["c","a","b"],"07":["a"]}})",
         {"/abgehakt/*"}},
        {"ohne Ordnung gilt die Reihenfolge des Werts", R"({"l":["c","a"]})",
         [](json& j) {
             j["l"] = {"a", "b", "c"};
         },
         R"({"l":["a","b","c"]})"},
    });
    // An old text that cannot be read gives no layout to follow, so the value is written in the
    // layout of schreiben.
    EXPECT_EQ(Json::schreibenWie(json{{"a", 1.5}}, "kaputt"), "{\n  \"a\" : 1.5\n}");
    // A file that shows no key of its own gets the phone's " : ".
    EXPECT_EQ(Json::schreibenWie(json{{"a", "/"}}, "{}", false), "{\"a\" : \"/\"}");
    EXPECT_THROW(Json::schreibenWie(json{{"a", std::nan("")}}, R"({"a":1})"), JsonFehler);
    EXPECT_THROW(Json::schreibenWie(json{{"a", verschachtelt(Json::maxTiefe)}}, R"({"a":[]})"), JsonFehler);
}

// Files as the phone writes them (keys in its own order, unknown keys, numbers and escapes in its
// spelling, a final line break): one change touches nothing else.
TEST(Json, SchreibenWieDieDateienDesOrdners) {
    // Differs from what schreiben would give: the keys are out of byte order, ä is an escape and
    // 2400.0 has its .0. Writing the file anew would change all three.
    const std::string plan =
        "{\n  \"version\" : 2,\n  \"hauptgiro\" : \"Girokonto M\\u00e4rz\",\n  \"budget\" : 2400.0,\n"
        "  \"abgehakt\" : {\n    \"2024-05\" : [\n      \"a|Miete\",\n      \"budget\"\n    ]\n  }\n}\n";
    aenderungenPruefen({
        {"Plan.json", plan, [](json& j) { j["budget"] = 2500; },
         "{\n  \"version\" : 2,\n  \"hauptgiro\" : \"Girokonto M\\u00e4rz\",\n  \"budget\" : 2500,\n"
         "  \"abgehakt\" : {\n    \"2024-05\" : [\n      \"a|Miete\",\n      \"budget\"\n    ]\n  }\n}\n"},
        {"Plan.json",
         plan,
         [](json& j) {
             j["abgehakt"]["2024-05"] = {"a|Miete", "budget", "e|Gehalt"};
             j["abgehakt"]["2024-06"] = {"budget"};
         },
         "{\n  \"version\" : 2,\n  \"hauptgiro\" : \"Girokonto M\\u00e4rz\",\n  \"budget\" : 2400.0,\n"
         "  \"abgehakt\" : {\n    \"2024-05\" : [\n      \"a|Miete\",\n      \"budget\",\n      \"e|Gehalt\"\n    ],\n"
         "    \"2024-06\" : [\n      \"budget\"\n    ]\n  }\n}\n",
         {"/abgehakt/*"}},
        {"Projekte.json",
         "{\n  \"pfade\" : [\n    \"Haus\",\n    \"Haus\\/Garten\"\n  ],\n  \"notiz\" : \"vom Handy\"\n}\n",
         [](json& j) { j["pfade"].push_back("Arbeit"); },
         "{\n  \"pfade\" : [\n    \"Haus\",\n    \"Haus\\/Garten\",\n    \"Arbeit\"\n  ],\n  \"notiz\" : \"vom "
         "Handy\"\n}\n"},
        {"Zeitstrahl.json",
         "{\"start\":2400.0,\"rendite\":0.250,\"inflation\":2.0E-2,\"horizont\":2050,\"notiz\":\"\\u00e4\"}\n",
         [](json& j) { j["horizont"] = 2053; },
         "{\"start\":2400.0,\"rendite\":0.250,\"inflation\":2.0E-2,\"horizont\":2053,\"notiz\":\"\\u00e4\"}\n"},
        // Ticking one account: the program's list is sorted, the phone's is not.
        {"Budget.json",
         "{\n  \"konten\" : [\n    \"Sparkasse\",\n    \"Giro\",\n    \"DKB\"\n  ],\n  \"monate\" : 12\n}\n",
         [](json& j) {
             // The value is sorted, the file is not. Three of the four names are already in the
             // file and stay in its order; Bar is new and goes to the end.
             j["konten"] = {"Bar", "DKB", "Giro", "Sparkasse"};
         },
         "{\n  \"konten\" : [\n    \"Sparkasse\",\n    \"Giro\",\n    \"DKB\",\n    \"Bar\"\n  ],\n  \"monate\" : "
         "12\n}\n",
         {"/konten"}},
    });
}

namespace {

// A random JSON file: spelled by hand, in a random layout, with each member's bytes noted.
struct Knoten;
// Serves for members of an object and elements of a list; for an element schluessel stays empty.
// anfang and ende are set by ausgeben and hold for the text it wrote last.
struct Glied {
    std::string schluessel;  // as the file spells it, quotes included
    std::unique_ptr<Knoten> wert;
    std::size_t anfang = 0, ende = 0;  // the member's bytes in the file
};
struct Knoten {
    enum class Art { skalar, objekt, liste } art = Art::skalar;
    std::string roh;  // a scalar's spelling
    std::vector<Glied> glieder;
};

// Source of random trees and of their text. The base layout is drawn once in the constructor, and
// all draws come from one generator, so a seed yields the same file on each run. Adding or
// reordering a call to wahl changes what a seed yields.
class Zufallsdatei {
public:
    explicit Zufallsdatei(unsigned saat) : zufall_(saat) {
        stil_ = wahl(4);  // on one line; one line with spaces; pretty; each container its own
        trenner_ = std::vector<std::string>{":", ": ", " : "}[wahl(3)];
        einheit_ = einheiten_[wahl(3)];
        zeilenende_ = wahl(2) ? "\r\n" : "\n";
        bom_ = wahl(4) == 0;
    }

    std::size_t wahl(std::size_t n) { return static_cast<std::size_t>(zufall_() % n); }

    // A value nobody else in the file has (true, false and null aside).
    std::unique_ptr<Knoten> skalar() {
        auto k = std::make_unique<Knoten>();
        // The counter keeps the scalars that contain it distinct. For 7 the third form is
        // 702.0E-2, which is 7.02, and the fourth is -75.0E-1, which is -7.5.
        const std::string n = std::to_string(++zaehler_);
        const std::vector<std::string> formen = {n + ".0",
                                                 n + ".250",
                                                 n + "02.0E-2",
                                                 "-" + n + "5.0E-1",
                                                 n,
                                                 "\"\\u00e4" + n + "\"",
                                                 "\"a\\/b " + n + "\"",
                                                 "\"\\\"q\\\"\\\\" + n + "\\n\"",
                                                 "\"Gr\xC3\xBC\xC3\x9F"
                                                 "e " +
                                                     n + "\"",
                                                 "\"\\ud83d\\ude00" + n + "\"",
                                                 "true",
                                                 "null"};
        k->roh = formen[wahl(formen.size())];
        return k;
    }

    std::unique_ptr<Knoten> wert(int tiefe) {
        // The root is an object or a list. Below it all three kinds are possible down to depth 3;
        // at depth 4 wahl(1) can only give 0, a scalar, which ends the recursion.
        const std::size_t art = tiefe == 0 ? 1 + wahl(2) : wahl(tiefe > 3 ? 1 : 3);
        if (art == 0) return skalar();
        auto k = std::make_unique<Knoten>();
        k->art = art == 1 ? Knoten::Art::objekt : Knoten::Art::liste;
        // The root gets 1 to 5 members, other containers 0 to 4. Keys are drawn from a list of
        // five, so the same key can occur twice in an object.
        for (std::size_t n = (tiefe == 0) + wahl(5); n > 0; --n)
            k->glieder.push_back({art == 1 ? schluessel_[wahl(schluessel_.size())] : "", wert(tiefe + 1)});
        return k;
    }

    // Takes the tree by non-const reference because ausgeben writes the positions into it. They
    // count from the start of the whole text, a BOM included.
    std::string datei(Knoten& wurzel) {
        std::string s = bom_ ? "\xEF\xBB\xBF" : "";
        ausgeben(wurzel, s, "", false);
        if (wahl(2)) s += zeilenende_;
        return s;
    }

    const std::string& zeilenende() const { return zeilenende_; }
    bool einzeilig() const { return stil_ < 2; }

private:
    std::mt19937 zufall_;
    std::size_t stil_;
    std::string trenner_, einheit_, zeilenende_;
    bool bom_;
    unsigned zaehler_ = 0;
    const std::vector<std::string> einheiten_ = {"  ", "    ", "\t"};
    const std::vector<std::string> schluessel_ = {"\"a\"", "\"b\"", "\"konten\"", "\"\\u00e4\"", "\"k\\/1\""};

    void ausgeben(Knoten& k, std::string& s, const std::string& einzug, bool kompakt) {
        if (k.art == Knoten::Art::skalar) {
            s += k.roh;
            return;
        }
        const bool objekt = k.art == Knoten::Art::objekt;
        // Once a container is on one line, everything in it is too. In the mixed layout a
        // container not yet on one line has a chance of one in three.
        kompakt = kompakt || stil_ < 2 || (stil_ == 3 && wahl(3) == 0);
        const std::string innen = einzug + (stil_ == 3 ? einheiten_[wahl(3)] : einheit_);
        s += objekt ? '{' : '[';
        for (std::size_t i = 0; i < k.glieder.size(); ++i) {
            Glied& g = k.glieder[i];
            if (i) s += ',';
            if (!kompakt)
                s += zeilenende_ + innen;
            else if (i && stil_ != 0)
                s += ' ';
            // Taken after the comma and the white space, so the range covers key, separator and
            // value, but nothing that may change when a neighbour goes.
            g.anfang = s.size();
            if (objekt) s += g.schluessel + trenner_;
            ausgeben(*g.wert, s, innen, kompakt);
            g.ende = s.size();
        }
        if (!kompakt) s += (k.glieder.empty() && wahl(2) ? zeilenende_ : "") + zeilenende_ + einzug;
        s += objekt ? '}' : ']';
    }
};

// Whether no array holds two equal elements: only then is it clear which one a change removed.
bool elementeVerschieden(const json& j) {
    if (j.is_array())
        for (std::size_t a = 0; a < j.size(); ++a)
            for (std::size_t b = a + 1; b < j.size(); ++b)
                if (j[a] == j[b]) return false;
    if (j.is_structured())
        for (const json& e : j)
            if (!elementeVerschieden(e)) return false;
    return true;
}

}  // namespace

// Random files (layouts on one line, pretty or mixed, indentation of two or four spaces or tabs,
// LF or CRLF, BOM, final line break or not, escapes, number spellings, keys given twice) and one
// random change where the reader looks (set, add or remove a member; set, append or remove an
// element). The text reads as the changed value; the bytes of every member the change did not
// touch are there, in the file's order; BOM, final line break and line ends stay. Seeded; the
// seed is printed on failure.
TEST(Json, EigenschaftSchreibenWieDieDatei) {
    for (unsigned saat = 1; saat <= 1000; ++saat) {
        Zufallsdatei z(saat);
        std::unique_ptr<Knoten> wurzel;
        std::string alt;
        std::optional<json> j;
        // true and null can occur repeatedly in one list; such a file is thrown away and another
        // drawn from the same generator, with the base layout of the seed unchanged.
        do {
            wurzel = z.wert(0);
            alt = z.datei(*wurzel);
            j = Json::lesen(alt);
            ASSERT_TRUE(j) << alt;
        } while (!elementeVerschieden(*j));
        SCOPED_TRACE("Saat " + std::to_string(saat) + ": " + alt);
        ASSERT_EQ(Json::schreibenWie(*j, alt), alt);

        // Down to a random container where the reader looks; the members beside the way stay.
        std::vector<const Glied*> bleiben;
        // k walks the tree of spellings and w the parsed value. Both must stand at the same
        // container after each step, as the change is made through w and judged through k.
        Knoten* k = wurzel.get();
        json* w = &*j;
        // Captures k by reference, so it works on the container reached at the time of the call.
        // With nullptr all members are kept.
        auto daneben = [&](const Glied* ausser) {
            for (const Glied& g : k->glieder)
                if (&g != ausser) bleiben.push_back(&g);
        };
        // Of a key given twice the parsed value holds the last, so earlier ones cannot be reached
        // through w. Comparing spellings is enough, as each key has a single spelling in
        // schluessel_.
        auto letztes = [&](const std::string& s) {
            Glied* l = nullptr;
            for (Glied& g : k->glieder)
                if (g.schluessel == s) l = &g;
            return l;
        };
        auto schluessel = [](const Glied& g) { return json::parse(g.schluessel).get<std::string>(); };
        while (!k->glieder.empty() && z.wahl(3)) {
            Glied* g = &k->glieder[z.wahl(k->glieder.size())];
            if (k->art == Knoten::Art::objekt) g = letztes(g->schluessel);
            if (g->wert->art == Knoten::Art::skalar) break;
            daneben(g);
            // Elements have no key; the distance from the first Glied is the element's index in
            // the parsed list.
            w = k->art == Knoten::Art::objekt ? &(*w)[schluessel(*g)]
                                              : &(*w)[static_cast<std::size_t>(g - k->glieder.data())];
            k = g->wert.get();
        }
        // The new value: a scalar or a small container nobody else has.
        json neu;
        // Comes from z, whose counter goes on, so its numbers differ from those already in the
        // file.
        const std::unique_ptr<Knoten> neuerKnoten = z.wahl(3) ? z.skalar() : z.wert(1);
        const std::string neuText = Zufallsdatei(saat).datei(*neuerKnoten);
        neu = *Json::lesen(neuText.starts_with("\xEF\xBB\xBF") ? neuText.substr(3) : neuText);
        // 0 removes and 1 sets. 2 appends to a list; in an object it sets, as 1 does.
        const std::size_t was = z.wahl(3);
        if (k->art == Knoten::Art::objekt) {
            const std::string s =
                json::parse(std::vector<std::string>{"\"a\"", "\"b\"", "\"neu\""}[z.wahl(3)]).get<std::string>();
            const Glied* l = nullptr;
            for (const Glied& g : k->glieder)
                if (schluessel(g) == s) l = &g;
            // Removing a key takes out all members that have it, so none of them stay. Setting it
            // replaces the last one, and earlier ones with the same key keep their bytes.
            for (const Glied& g : k->glieder)
                if (schluessel(g) != s || (was != 0 && &g != l)) bleiben.push_back(&g);
            if (was == 0)
                w->erase(s);
            else
                (*w)[s] = neu;
        } else if (!k->glieder.empty() && was != 2) {
            const std::size_t i = z.wahl(k->glieder.size());
            daneben(&k->glieder[i]);
            if (was == 0)
                w->erase(i);
            else
                (*w)[i] = neu;
        } else {
            daneben(nullptr);
            w->push_back(neu);
        }
        // The new value may be true or null and now stand twice in a list. Then it is unclear
        // which element kept its bytes, so the seed ends here.
        if (!elementeVerschieden(*j)) continue;

        const std::string geschrieben = Json::schreibenWie(*j, alt);
        SCOPED_TRACE("geschrieben: " + geschrieben);
        EXPECT_EQ(Json::lesen(geschrieben), *j);
        // bleiben was gathered level by level, not in file order, and the search below runs
        // forward through the text.
        std::sort(bleiben.begin(), bleiben.end(), [](const Glied* a, const Glied* b) { return a->anfang < b->anfang; });
        std::size_t ab = 0;
        for (const Glied* g : bleiben) {
            const std::string_view bytes = std::string_view(alt).substr(g->anfang, g->ende - g->anfang);
            const std::size_t gefunden = geschrieben.find(bytes, ab);
            ASSERT_NE(gefunden, std::string::npos) << "fehlt oder verschoben: " << bytes;
            // Going on behind the hit demands that members with equal bytes are each found, and in
            // the old order.
            ab = gefunden + bytes.size();
        }
        // The outer form: BOM, what follows the document, line ends.
        EXPECT_EQ(geschrieben.starts_with("\xEF\xBB\xBF"), alt.starts_with("\xEF\xBB\xBF"));
        // The run of line-break characters at the end: "{}\r\n" gives "\r\n", while "{}" gives an
        // empty text.
        const auto schluss = [](const std::string& s) { return s.substr(s.find_last_not_of("\r\n") + 1); };
        EXPECT_EQ(schluss(geschrieben), schluss(alt));
        const std::string_view inhalt =
            std::string_view(geschrieben).substr(0, geschrieben.size() - schluss(geschrieben).size());
        if (z.einzeilig()) {
            EXPECT_EQ(inhalt.find('\n'), std::string_view::npos);
        }
        // Line breaks inside strings are escaped, so each \n found here is layout: it must have a
        // \r before it in a CRLF file and must not in an LF file.
        for (std::size_t i = inhalt.find('\n'); i != std::string_view::npos; i = inhalt.find('\n', i + 1))
            EXPECT_EQ(i > 0 && inhalt[i - 1] == '\r', z.zeilenende() == "\r\n") << "Zeilenende bei " << i;
    }
}

TEST(Json, Glieder) {
    const json plan =
        *Json::lesen(R"({"budget":2400.0,"konten":["Giro","DKB"],"abgehakt":{"05":["a"]},"leer":{},"x":"/"})");
    // A scalar or an empty object gives a second entry with its wert; a filled container gives
    // just its path, and each list element an entry with the path of its list. 2400.0 appears as
    // 2400. The entries are in byte order, hence ["abgehakt","05"] before ["abgehakt"], as the
    // comma sorts before the bracket.
    EXPECT_EQ(Json::glieder(plan), (std::vector<std::string>{
                                       R"({"element":"DKB","in":["konten"]})",
                                       R"({"element":"Giro","in":["konten"]})",
                                       R"({"element":"a","in":["abgehakt","05"]})",
                                       R"({"pfad":["abgehakt","05"]})",
                                       R"({"pfad":["abgehakt"]})",
                                       R"({"pfad":["budget"],"wert":2400})",
                                       R"({"pfad":["budget"]})",
                                       R"({"pfad":["konten"]})",
                                       R"({"pfad":["leer"],"wert":{}})",
                                       R"({"pfad":["leer"]})",
                                       R"({"pfad":["x"],"wert":"/"})",
                                       R"({"pfad":["x"]})",
                                   }));
    // The same members whatever the number's spelling or the elements' order; one entry per
    // element given twice.
    EXPECT_EQ(Json::glieder(json::parse(R"({"b":[1,2.0],"a":2})")),
              Json::glieder(json::parse(R"({"a":2.0,"b":[2,1]})")));
    EXPECT_EQ(Json::glieder(json::parse(R"(["x","x"])")).size(), 2u);
    EXPECT_EQ(Json::glieder(json(5)), std::vector<std::string>{R"({"pfad":[],"wert":5})"});
}
