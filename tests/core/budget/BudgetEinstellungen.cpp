#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/budget/BudgetEinstellungen.h"

TEST(BudgetEinstellungen, TolerantesLesen) {
    auto e = BudgetEinstellungen::ausJSON(R"({
        "monate": "zwölf", "konten": ["Konto_A.csv"], "einnahmen": ["Gehalt", 3],
        "einnahmenBetrag": {"Gehalt": 3000.5}, "summe": "viel",
        "eigeneEinnahmen": [{"name": "Miete", "betrag": 400, "aktiv": true}],
        "zuordnung": {
            "Netflix": {"kategorie": "Haushalt", "aus": true},
            "Leer": {},
            "Miete": {"kategorie": "Wohnen", "gruppe": "needs", "aus": false},
            "Falsch": {"kategorie": 7, "gruppe": "Needs", "aus": "ja"}
        }})");
    ASSERT_TRUE(e);
    BudgetEinstellungen erwartet;
    erwartet.konten = std::vector<std::string>{"Konto_A.csv"};
    erwartet.einnahmenBetrag = {{"Gehalt", 3000.5}};
    erwartet.eigeneEinnahmen = {{"Miete", 400, true}};
    erwartet.zuordnung = {{"Netflix", {std::nullopt, std::nullopt, true}},
                          {"Leer", {}},
                          {"Miete", {BudgetKategorie::wohnen, BudgetGruppe::needs, false}},
                          {"Falsch", {}}};
    EXPECT_EQ(*e, erwartet);

    struct Fall {
        const char* name;
        const char* json;
        std::optional<BudgetEinstellungen> erwartet;
    } faelle[] = {
        {"leeres Objekt", "{}", BudgetEinstellungen::standard()},
        {"ein Element ohne aktiv leert die Liste",
         R"({"monate": 6, "eigeneEinnahmen": [{"name": "A", "betrag": 1, "aktiv": true}, {"name": "B", "betrag": 2}]})",
         [] {
             BudgetEinstellungen b;
             b.monate = 6;
             return b;
         }()},
        {"ein Wert kein Objekt leert die Zuordnung", R"({"zuordnung": {"A": {"aus": true}, "B": 1}})",
         BudgetEinstellungen::standard()},
        {"Betrag als Text leert die Beträge", R"({"einnahmenBetrag": {"A": 1, "B": "2"}})", BudgetEinstellungen::standard()},
        {"kein Objekt", "[]", std::nullopt},
        {"leer", "", std::nullopt},
    };
    for (const auto& f : faelle) EXPECT_EQ(BudgetEinstellungen::ausJSON(f.json), f.erwartet) << f.name;
}

TEST(BudgetEinstellungen, SchreibenSortiertUndRundreise) {
    BudgetEinstellungen b;
    b.eigeneEinnahmen = {{"Kindergeld", 255, true}};
    b.zuordnung = {{"Kino", {BudgetKategorie::unterhaltung, BudgetGruppe::wants, false}}, {"Bahn", {}}};
    b.einnahmenBetrag = {{"Gehalt", 2500.25}};
    EXPECT_EQ(b.jsonDaten(),
              "{\n  \"eigeneEinnahmen\" : [\n    {\n      \"aktiv\" : true,\n      \"betrag\" : 255,\n"
              "      \"name\" : \"Kindergeld\"\n    }\n  ],\n  \"einnahmenBetrag\" : {\n    \"Gehalt\" : 2500.25\n  },\n"
              "  \"monate\" : 12,\n  \"zuordnung\" : {\n    \"Bahn\" : {\n      \"aus\" : false\n    },\n"
              "    \"Kino\" : {\n      \"aus\" : false,\n      \"gruppe\" : \"wants\",\n"
              "      \"kategorie\" : \"Unterhaltung\"\n    }\n  }\n}");
    EXPECT_EQ(BudgetEinstellungen::ausJSON(b.jsonDaten()), b);

    b.konten = std::vector<std::string>{"Konto_B.csv"};
    b.einnahmen = std::vector<std::string>{};
    b.summe = 3100.1;
    EXPECT_EQ(BudgetEinstellungen::ausJSON(b.jsonDaten()), b);

    b.summe = std::numeric_limits<double>::infinity();
    EXPECT_EQ(b.jsonDaten(), "");
    b.summe.reset();
    b.eigeneEinnahmen[0].betrag = std::nan("");
    EXPECT_EQ(b.jsonDaten(), "");
}

TEST(BudgetEinstellungenKonten, Umbenennen) {
    BudgetEinstellungen e;
    EXPECT_EQ(e.kontoUmbenannt("A.csv", "B.csv"), e);
    e.konten = std::vector<std::string>{"A.csv", "C.csv", "A.csv"};
    e.monate = 6;
    const auto u = e.kontoUmbenannt("A.csv", "B.csv");
    EXPECT_EQ(u.konten, (std::vector<std::string>{"B.csv", "C.csv", "B.csv"}));
    EXPECT_EQ(u.monate, 6);
}
