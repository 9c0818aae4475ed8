#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/aufgaben/Projektbaum.h"
#include "core/ordner/Ruhelesung.h"
#include "tests/hilfe/TestHilfe.h"

using testhilfe::dateiLesen;
using testhilfe::dateiSchreiben;
using testhilfe::TempOrdner;

TEST(Projektbaum, DatenImStilDesTelefons) {
    Projektbaum baum{{{"Arbeit"}, {"Arbeit", "Kunden"}, {"Familie"}}};
    EXPECT_EQ(baum.daten(),
              "{\n  \"pfade\" : [\n    [\n      \"Arbeit\"\n    ],\n    [\n      \"Arbeit\",\n      \"Kunden\"\n    ],\n"
              "    [\n      \"Familie\"\n    ]\n  ]\n}");
    EXPECT_EQ(Projektbaum{}.daten(), "{\n  \"pfade\" : [\n\n  ]\n}");
    EXPECT_EQ(Projektbaum{{{"kaputt \xFF"}}}.daten(), std::nullopt);
}

TEST(Projektbaum, RundreiseDurchPython) {
    TempOrdner t;
    const Projektbaum baum{{{"Arbeit"}, {"Arbeit", "Kunden/Alt"}, {"B\u00fcro \"Nord\"", "\u203A\\", "\U0001F331"},
                            {"Tab\tund\nZeile"}}};
    auto daten = baum.daten();
    ASSERT_TRUE(daten);
    dateiSchreiben(t / "Projekte.json", *daten);
    const std::string befehl = "/usr/bin/python3 -c 'import json,sys; d=json.load(open(sys.argv[1], encoding=\"utf-8\")); "
                               "assert list(d) == [\"pfade\"]; json.dump(d, open(sys.argv[2], \"w\", encoding=\"utf-8\"))' " +
                               (t / "Projekte.json").string() + " " + (t / "aus.json").string();
    ASSERT_EQ(std::system(befehl.c_str()), 0);
    EXPECT_EQ(Projektbaum::ausDaten(dateiLesen(t / "aus.json")), baum);
    EXPECT_EQ(Projektbaum::ausDaten(*daten), baum);
}

TEST(Projektbaum, AusDaten) {
    struct Fall {
        const char* json;
        std::optional<Projektbaum> erwartet;
    } faelle[] = {
        {R"({"pfade":[["A"],["A","B"]],"version":3})", Projektbaum{{{"A"}, {"A", "B"}}}},
        {R"({"pfade":[]})", Projektbaum{}},
        {R"({"pfade":[[]]})", Projektbaum{{{}}}},
        {R"({})", std::nullopt},
        {R"({"pfade":null})", std::nullopt},
        {R"({"pfade":["A"]})", std::nullopt},
        {R"({"pfade":[["A",1]]})", std::nullopt},
        {R"({"pfade":{"A":["B"]}})", std::nullopt},
        {R"([["A"]])", std::nullopt},
        {"", std::nullopt},
        {"{\"pfade\":[[\"A\"]]", std::nullopt},
    };
    for (const auto& f : faelle) EXPECT_EQ(Projektbaum::ausDaten(f.json), f.erwartet) << f.json;
}

// The file keeps its bytes and the paths another program added; an order the user set (moving,
// sorting) is written, with such a path kept behind the one it followed.
TEST(Projektbaum, SchreibenUeberDieDatei) {
    using Pfade = std::vector<std::vector<std::string>>;
    struct Fall {
        const char* platte;
        Pfade vorher, nachher;
        const char* erwartet;
    } faelle[] = {
        // Added: at the end, in the file's layout; the unknown key stays.
        {R"({"v":1,"pfade":[["Haus"],["Fremd"],["Arbeit"]]})", {{"Haus"}, {"Arbeit"}}, {{"Haus"}, {"Haus", "Keller"}, {"Arbeit"}},
         R"({"v":1,"pfade":[["Haus"],["Fremd"],["Arbeit"],["Haus","Keller"]]})"},
        // The same tree listed in another order is no new order.
        {R"({"pfade":[["Haus"],["Arbeit"],["Haus","Keller"]]})", {{"Haus"}, {"Arbeit"}, {"Haus", "Keller"}},
         {{"Haus"}, {"Haus", "Keller"}, {"Arbeit"}, {"Garten"}}, R"({"pfade":[["Haus"],["Arbeit"],["Haus","Keller"],["Garten"]]})"},
        // Moved: the user's order, "Fremd" still behind "Haus".
        {R"({"v":1,"pfade":[["Haus"],["Fremd"],["Arbeit"]]})", {{"Haus"}, {"Arbeit"}}, {{"Arbeit"}, {"Haus"}},
         R"({"v":1,"pfade":[["Arbeit"],["Haus"],["Fremd"]]})"},
        // A path first in the file stays first.
        {R"({"pfade":[["Fremd"],["Haus"],["Arbeit"]]})", {{"Haus"}, {"Arbeit"}}, {{"Arbeit"}, {"Haus"}},
         R"({"pfade":[["Fremd"],["Arbeit"],["Haus"]]})"},
        // Sorted while renaming one: the new name in its place.
        {R"({"pfade":[["B"],["C"],["A"]]})", {{"B"}, {"C"}, {"A"}}, {{"A"}, {"B"}, {"D"}},
         R"({"pfade":[["A"],["B"],["D"]]})"},
        // Removed without a new order: the file's order.
        {R"({"pfade":[["Fremd"],["Haus"],["Arbeit"]]})", {{"Haus"}, {"Arbeit"}}, {{"Arbeit"}},
         R"({"pfade":[["Fremd"],["Arbeit"]]})"},
    };
    for (const Fall& f : faelle) {
        TempOrdner t;
        const TilomaOrdner ordner(t.pfad());
        const auto datei = ordner.zielUrl(Projektbaum::dateiname);
        std::filesystem::create_directories(datei.parent_path());
        dateiSchreiben(datei, f.platte);
        Ruhelesung::eigeneSchreibung(datei, f.platte);
        Projektbaum{f.nachher}.inOrdnerSchreiben(ordner, Projektbaum{f.vorher});
        EXPECT_EQ(dateiLesen(datei), f.erwartet) << f.platte;
    }
}
