/*
 * Exercises reading the ids of deleted tasks from a JSON text and dropping those tasks from a
 * list. The ids are the keys of the object deletedIds inside the top-level object tasks; their
 * values do not matter. Text that is malformed anywhere gives an empty set, not the ids found up
 * to that point.
 */
#include <gtest/gtest.h>

#include "core/aufgaben/Loeschvermerk.h"
#include "core/basis/Json.h"

TEST(Loeschvermerk, GeloeschteIds) {
    struct Fall {
        const char* json;
        IdMenge erwartet;
    };
    // The path must match exactly: deletedIds at the top, below another member or inside an array
    // does not count. Keys nested in a value are not collected either, so {"A":{"B":...}} gives A
    // but not B. A leading byte-order mark is skipped.
    const Fall faelle[] = {
        {R"({"tasks":{"deletedIds":{"A":"2024-01-01","B":true}},"budget":{}})", {"A", "B"}},
        {"\xEF\xBB\xBF{\"tasks\":{\"deletedIds\":{\"A\":1}}}", {"A"}},
        {R"({"tasks":{"deletedIds":{}}})", {}},
        {R"({"tasks":{"deletedIds":["A","B"]}})", {}},
        {R"({"tasks":{"deletedIds":"A"}})", {}},
        {R"({"tasks":[{"deletedIds":{"A":1}}]})", {}},
        {R"({"deletedIds":{"A":1}})", {}},
        {R"([{"tasks":{"deletedIds":{"A":1}}}])", {}},
        {R"({"tasks":{"deletedIds":{"A":1})", {}},
        {"", {}},
        // A later member of the same name counts, as in the whole tree.
        {R"({"tasks":{"deletedIds":{"A":1}},"tasks":{"deletedIds":{"B":1}}})", {"B"}},
        {R"({"tasks":{"deletedIds":{"A":1}},"tasks":7})", {}},
        {R"({"tasks":{"deletedIds":{"A":1},"deletedIds":[]}})", {}},
        {R"({"tasks":{"deletedIds":{"A":{"B":{"C":1}},"D":[{"E":1}]},"x":{"deletedIds":{"F":1}}}})", {"A", "D"}},
        {R"({"x":{"tasks":{"deletedIds":{"A":1}}},"tasks":{"y":{"deletedIds":{"B":1}}}})", {}},
        {"{\"tasks\":{\"deletedIds\":{\"A\xff\":1}}}", {}},  // not UTF-8
        {R"({"tasks":{"deletedIds":{"A":1}}} x)", {}},
    };
    for (const auto& f : faelle) EXPECT_EQ(Loeschvermerk::geloeschteIds(f.json), f.erwartet) << f.json;
}

TEST(Loeschvermerk, Entfernen) {
    const std::vector<Aufgabe> liste{{.id = "A", .titel = "1"}, {.id = "B", .titel = "2"}, {.id = "A", .titel = "3"},
                                     {.id = "C", .titel = "4"}};
    // Both tasks with the id A go, the unknown X has no effect, and the rest keep their order.
    EXPECT_EQ(Loeschvermerk::entfernen({"A", "X"}, liste), (std::vector<Aufgabe>{liste[1], liste[3]}));
    EXPECT_EQ(Loeschvermerk::entfernen({}, liste), liste);
}

TEST(Loeschvermerk, GrosseUndTiefeDateien) {
    // Millions of empty objects beside the markers: only the ids are kept.
    std::string gross = R"({"budget":[)";
    for (int i = 0; i < 1'000'000; ++i) gross += "{},";
    gross += R"({}],"tasks":{"deletedIds":{"A":1}}})";
    EXPECT_EQ(Loeschvermerk::geloeschteIds(gross), (IdMenge{"A"}));

    auto tief = [](int ebenen) {
        // The outer object is one level and the brackets add the others, so tief(n) nests n
        // levels. The ids stand before the deep part, so at the limit those already read have to
        // be dropped again.
        std::string t = R"({"tasks":{"deletedIds":{"A":1}},"x":)";
        for (int i = 1; i < ebenen; ++i) t += '[';
        for (int i = 1; i < ebenen; ++i) t += ']';
        return t + "}";
    };
    EXPECT_EQ(Loeschvermerk::geloeschteIds(tief(Json::maxTiefe - 1)), (IdMenge{"A"}));
    EXPECT_EQ(Loeschvermerk::geloeschteIds(tief(Json::maxTiefe)), IdMenge{});
    // The same answer as the whole tree gives for nesting at the limit.
    EXPECT_EQ(Json::lesen(tief(Json::maxTiefe - 1)).has_value(), true);
    EXPECT_EQ(Json::lesen(tief(Json::maxTiefe)).has_value(), false);
}
