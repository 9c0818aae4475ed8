#include <gtest/gtest.h>

#include "core/aufgaben/Loeschvermerk.h"

TEST(Loeschvermerk, GeloeschteIds) {
    struct Fall {
        const char* json;
        IdMenge erwartet;
    };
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
    };
    for (const auto& f : faelle) EXPECT_EQ(Loeschvermerk::geloeschteIds(f.json), f.erwartet) << f.json;
}

TEST(Loeschvermerk, Entfernen) {
    const std::vector<Aufgabe> liste{{.id = "A", .titel = "1"}, {.id = "B", .titel = "2"}, {.id = "A", .titel = "3"},
                                     {.id = "C", .titel = "4"}};
    EXPECT_EQ(Loeschvermerk::entfernen({"A", "X"}, liste), (std::vector<Aufgabe>{liste[1], liste[3]}));
    EXPECT_EQ(Loeschvermerk::entfernen({}, liste), liste);
}
