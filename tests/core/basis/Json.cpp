#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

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

// A change keeps what it leaves alone: numbers in the file's spelling, both members of a key
// given twice (the change goes to the last, which the reader takes), array elements in place.
TEST(Json, SchreibenWieDieDatei) {
    struct Fall {
        const char* alt;
        std::function<void(json&)> aendern;
        std::string erwartet;
    };
    const std::vector<Fall> faelle = {
        {R"({"b":0.10,"a":-0,"c":12345678901234567890123})", [](json& j) { j["d"] = 1; },
         "{\n  \"a\" : -0,\n  \"b\" : 0.10,\n  \"c\" : 12345678901234567890123,\n  \"d\" : 1\n}"},
        {R"({"k":1,"x":0,"k":2.50})", [](json& j) { j["k"] = 3; }, "{\n  \"k\" : 1,\n  \"k\" : 3,\n  \"x\" : 0\n}"},
        {R"({"k":1.0,"k":2.50})", [](json& j) { j["z"] = true; }, "{\n  \"k\" : 1.0,\n  \"k\" : 2.50,\n  \"z\" : true\n}"},
        {R"({"k":1,"k":2,"y":0.5e1})", [](json& j) { j.erase("k"); }, "{\n  \"y\" : 0.5e1\n}"},
        {R"([0.10,1E2,-0])", [](json& j) { j[1] = 7; }, "[\n  0.10,\n  7,\n  -0\n]"},
        {R"({"l":[{"b":1.50},{"b":2.50},{"b":3.50}]})", [](json& j) { j["l"].erase(1); },
         "{\n  \"l\" : [\n    {\n      \"b\" : 1.50\n    },\n    {\n      \"b\" : 3.50\n    }\n  ]\n}"},
        {R"({"a":{"n":-0,"n":1e2},"b":0.10})", [](json& j) { j["b"] = 0.2; },
         "{\n  \"a\" : {\n    \"n\" : -0,\n    \"n\" : 1e2\n  },\n  \"b\" : 0.2\n}"},
        // Not the file's number any more: written anew.
        {R"({"a":-0,"b":1.0})", [](json& j) { j["a"] = 5; j["b"] = "x"; }, "{\n  \"a\" : 5,\n  \"b\" : \"x\"\n}"},
    };
    for (const Fall& f : faelle) {
        json j = *Json::lesen(f.alt);
        f.aendern(j);
        const std::string neu = Json::schreibenWie(j, f.alt);
        EXPECT_EQ(neu, f.erwartet) << f.alt;
        EXPECT_EQ(Json::lesen(neu), j) << f.alt;
    }
    EXPECT_EQ(Json::schreibenWie(json{{"a", 1.5}}, "kaputt"), "{\n  \"a\" : 1.5\n}");
}

namespace {

// A document as a phone might spell it, and what the writer must make of it.
struct Knoten {
    enum class Art { zahl, text, objekt, liste } art = Art::zahl;
    std::string roh;  // a number's spelling or a text
    std::vector<std::pair<std::string, Knoten>> glieder;
    std::vector<Knoten> elemente;

    std::string datei() const {
        std::string s;
        switch (art) {
            case Art::zahl: return roh;
            case Art::text: return "\"" + roh + "\"";
            case Art::objekt:
                for (const auto& [k, g] : glieder) s += (s.empty() ? "" : ",") + ("\"" + k + "\":" + g.datei());
                return "{" + s + "}";
            case Art::liste:
                for (const auto& e : elemente) s += (s.empty() ? "" : ", ") + e.datei();
                return "[" + s + "]";
        }
        return s;
    }
    // Keys sorted by their bytes, members of one key in file order.
    std::string erwartet(int ebene = 0) const {
        const std::string innen(static_cast<std::size_t>(ebene + 1) * 2, ' ');
        std::vector<std::string> teile;
        if (art == Art::objekt) {
            auto g = glieder;
            std::stable_sort(g.begin(), g.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& [k, w] : g) teile.push_back(innen + "\"" + k + "\" : " + w.erwartet(ebene + 1));
        } else if (art == Art::liste) {
            for (const auto& e : elemente) teile.push_back(innen + e.erwartet(ebene + 1));
        } else {
            return datei();
        }
        std::string s = art == Art::objekt ? "{\n" : "[\n";
        for (std::size_t i = 0; i < teile.size(); ++i) s += (i ? ",\n" : "") + teile[i];
        return s + "\n" + std::string(static_cast<std::size_t>(ebene) * 2, ' ') + (art == Art::objekt ? "}" : "]");
    }
};

}  // namespace

// Random documents with numbers in spellings a double would change, keys given twice and
// nesting, and one random change where the reader looks (set, add or remove a member, set an
// element): the new text reads as the changed document and is exactly the old one with only
// that change, in the writer's layout. Seeded; the seed is printed on failure.
TEST(Json, EigenschaftSchreibenWieDieDatei) {
    const std::vector<std::string> zahlen = {"0.10", "-0", "1E2", "12345678901234567890123", "-0.0", "2.50",
                                             "7",    "1e-7", "100000000000000000000",   "3",    "-12.500"};
    const std::vector<std::string> schluessel = {"a", "b", "konten", "B", "\xC3\xA4"};
    for (unsigned saat = 1; saat <= 600; ++saat) {
        std::mt19937 zufall(saat);
        auto wahl = [&](std::size_t n) { return static_cast<std::size_t>(zufall() % n); };
        std::function<Knoten(int)> bauen = [&](int tiefe) {
            Knoten k;
            const std::size_t art = tiefe == 0 ? 2 : wahl(tiefe > 3 ? 2 : 4);
            if (art == 0) {
                k.roh = zahlen[wahl(zahlen.size())];
            } else if (art == 1) {
                k.art = Knoten::Art::text;
                k.roh = wahl(2) ? "Giro.csv" : "x y";
            } else if (art == 2) {
                k.art = Knoten::Art::objekt;
                for (std::size_t n = (tiefe == 0 ? 1 : 0) + wahl(4); n > 0; --n)
                    k.glieder.emplace_back(schluessel[wahl(schluessel.size())], bauen(tiefe + 1));
            } else {
                k.art = Knoten::Art::liste;
                for (std::size_t n = wahl(4); n > 0; --n) k.elemente.push_back(bauen(tiefe + 1));
            }
            return k;
        };
        Knoten wurzel = bauen(0);
        const std::string alt = wurzel.datei();
        SCOPED_TRACE("Saat " + std::to_string(saat) + ": " + alt);
        std::optional<json> j = Json::lesen(alt);
        ASSERT_TRUE(j);

        // Down to a random container where the reader looks: of a key given twice, the last member.
        Knoten* k = &wurzel;
        json* w = &*j;
        while (wahl(3)) {
            if (k->art == Knoten::Art::objekt && !k->glieder.empty()) {
                const std::string s = k->glieder[wahl(k->glieder.size())].first;
                Knoten* letzter = nullptr;
                for (auto& [name, g] : k->glieder)
                    if (name == s) letzter = &g;
                if (letzter->art != Knoten::Art::objekt && letzter->art != Knoten::Art::liste) break;
                k = letzter;
                w = &(*w)[s];
            } else if (k->art == Knoten::Art::liste && !k->elemente.empty()) {
                const std::size_t i = wahl(k->elemente.size());
                if (k->elemente[i].art != Knoten::Art::objekt && k->elemente[i].art != Knoten::Art::liste) break;
                k = &k->elemente[i];
                w = &(*w)[i];
            } else {
                break;
            }
        }
        Knoten neu;
        neu.roh = wahl(2) ? "42" : "0.5";
        const json neuWert = neu.roh == "42" ? json(42) : json(0.5);
        if (k->art == Knoten::Art::objekt) {
            const std::string s = schluessel[wahl(schluessel.size())];
            if (wahl(3) == 0) {
                std::erase_if(k->glieder, [&](const auto& g) { return g.first == s; });
                w->erase(s);
            } else {
                Knoten* letzter = nullptr;
                for (auto& [name, g] : k->glieder)
                    if (name == s) letzter = &g;
                if (letzter)
                    *letzter = neu;
                else
                    k->glieder.emplace_back(s, neu);
                (*w)[s] = neuWert;
            }
        } else if (!k->elemente.empty()) {
            const std::size_t i = wahl(k->elemente.size());
            k->elemente[i] = neu;
            (*w)[i] = neuWert;
        } else {
            k->elemente.push_back(neu);
            w->push_back(neuWert);
        }
        const std::string geschrieben = Json::schreibenWie(*j, alt);
        EXPECT_EQ(Json::lesen(geschrieben), *j) << geschrieben;
        EXPECT_EQ(geschrieben, wurzel.erwartet());
    }
}
