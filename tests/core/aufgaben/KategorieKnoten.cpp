/*
 * Checks how open tasks are selected and counted under a category path, and how a path is turned
 * into a single id string and back. The selection takes in the tasks of deeper categories, and the
 * count must agree with it for each path tried.
 */
#include <gtest/gtest.h>

#include "core/aufgaben/Aufgabe.h"
#include "core/aufgaben/KategorieKnoten.h"

namespace {

Aufgabe in(std::string id, std::vector<std::string> kategorien, bool erledigt = false) {
    return Aufgabe{.id = std::move(id), .kategorien = std::move(kategorien), .erledigt = erledigt};
}

}  // namespace

TEST(KategorieKnoten, OffeneAufgabenNachPfad) {
    const std::vector<Aufgabe> liste = {
        in("haus", {"Haus"}),
        in("garten", {"Haus", "Garten"}),
        in("hausbau", {"Hausbau"}),
        in("erledigt", {"Haus"}, true),
        in("ohne", {}),
        in("gross", {"haus"}),
        in("zerlegt", {"Bu\u0308ro", "Ablage"}),
    };
    // Paths are compared part by part, so "Haus" does not take in "Hausbau". Case and trailing
    // blanks count, but a decomposed umlaut matches the composed one. The empty path selects every
    // open task, even one without a category.
    struct Fall {
        std::vector<std::string> pfad;
        std::vector<std::string> ids;
    } faelle[] = {
        {{"Haus"}, {"haus", "garten"}},
        {{"Haus", "Garten"}, {"garten"}},
        {{"Haus", "Garten", "Beet"}, {}},
        {{"Haus "}, {}},
        {{"B\u00fcro"}, {"zerlegt"}},
        {{}, {"haus", "garten", "hausbau", "ohne", "gross", "zerlegt"}},
    };
    for (const auto& f : faelle) {
        std::vector<std::string> ids;
        for (const Aufgabe& a : KategorieKnoten::offeneAufgaben(liste, f.pfad)) ids.push_back(a.id);
        EXPECT_EQ(ids, f.ids) << KategorieKnoten{.pfad = f.pfad}.id();
        EXPECT_EQ(KategorieKnoten::anzahlOffen(liste, f.pfad), static_cast<std::int64_t>(f.ids.size()));
    }
}

TEST(KategorieKnoten, NameUndIdentitaet) {
    KategorieKnoten k{.pfad = {"Arbeit", "Kunden"}};
    EXPECT_EQ(k.name(), "Kunden");
    EXPECT_EQ(k.id(), "Arbeit \u203A Kunden");
    EXPECT_EQ(KategorieKnoten::pfadAus(k.id()), k.pfad);
    // Every part comes back as it was, empty ones and a bare "\u203A" too.
    const std::vector<std::string> roh = {"", "a\u203Ab", " ", ""};
    EXPECT_EQ(KategorieKnoten::pfadAus(KategorieKnoten{.pfad = roh}.id()), roh);
    EXPECT_EQ(KategorieKnoten::pfadAus(""), std::vector<std::string>{""});
    EXPECT_EQ(KategorieKnoten::name({}), "");
    KategorieKnoten mitKind = k;
    // Equality covers the children too, not just the path.
    mitKind.kinder.push_back({.pfad = {"Arbeit", "Kunden", "A"}});
    EXPECT_NE(k, mitKind);
}
