/*
 * Checks the plan settings as JSON: the exact text written, the strict reading, and the saving of
 * a change into a file that already exists. The settings hold the main account, the monthly budget
 * and the ids ticked per month. Saving takes the earlier settings along with the new ones, so that
 * only the difference reaches the file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "core/budget/PlanEinstellungen.h"
#include "core/ordner/Ruhelesung.h"
#include "tests/hilfe/TestHilfe.h"

TEST(PlanEinstellungen, SchreibenUndLesen) {
    PlanEinstellungen p{"Konto_Giro.csv", 2150.5, {{"12026-05", {"a|Miete", "budget"}}, {"12026-04", {}}}};
    // Keys and months are written in sorted order although May was given first, and a whole budget
    // such as 2200 has no decimal part. The text is compared exactly, down to the blank line
    // inside empty lists.
    EXPECT_EQ(p.jsonDaten(),
              "{\n  \"abgehakt\" : {\n    \"12026-04\" : [\n\n    ],\n    \"12026-05\" : [\n      \"a|Miete\",\n"
              "      \"budget\"\n    ]\n  },\n  \"budget\" : 2150.5,\n  \"hauptgiro\" : \"Konto_Giro.csv\"\n}");
    EXPECT_EQ(PlanEinstellungen::ausJSON(*p.jsonDaten()), p);
    EXPECT_EQ(PlanEinstellungen::standard().jsonDaten(),
              "{\n  \"abgehakt\" : {\n\n  },\n  \"budget\" : 2200,\n  \"hauptgiro\" : \"\"\n}");

    // JSON has no way to write NaN, so no text is produced at all.
    p.budget = std::nan("");
    EXPECT_EQ(p.jsonDaten(), std::nullopt);
}

TEST(PlanEinstellungen, AusJSON) {
    // A missing key or a wrong type anywhere, even a single id that is not a string, rejects the
    // whole text. Unknown keys are ignored.
    struct Fall {
        const char* name;
        const char* json;
        std::optional<PlanEinstellungen> erwartet;
    } faelle[] = {
        {"ganze Zahl und weitere Schlüssel", R"({"hauptgiro":"G","budget":1800,"abgehakt":{},"x":[1]})",
         PlanEinstellungen{"G", 1800, {}}},
        {"ohne hauptgiro", R"({"budget":1800,"abgehakt":{}})", std::nullopt},
        {"ohne abgehakt", R"({"hauptgiro":"G","budget":1800})", std::nullopt},
        {"budget als Text", R"({"hauptgiro":"G","budget":"1800","abgehakt":{}})", std::nullopt},
        {"Monat kein Feld", R"({"hauptgiro":"G","budget":1,"abgehakt":{"12026-05":"a"}})", std::nullopt},
        {"Id keine Zeichenkette", R"({"hauptgiro":"G","budget":1,"abgehakt":{"12026-05":[1]}})", std::nullopt},
        {"kein Objekt", R"("x")", std::nullopt},
        {"leer", "", std::nullopt},
    };
    for (const auto& f : faelle) EXPECT_EQ(PlanEinstellungen::ausJSON(f.json), f.erwartet) << f.name;
}

// An id ticked later goes to its place in a month's sorted list; a list the file holds in
// another order keeps it and gets the id at its end.
TEST(PlanEinstellungen, AbhakenUeberDieDatei) {
    struct Fall {
        const char* platte;
        const char* erwartet;
    } faelle[] = {
        {R"({"hauptgiro":"","budget":2200,"abgehakt":{"12026-03":["a","z"]}})",
         R"({"hauptgiro":"","budget":2200,"abgehakt":{"12026-03":["a","m","z"]}})"},
        {R"({"hauptgiro":"","budget":2200,"abgehakt":{"12026-03":["z","a"]}})",
         R"({"hauptgiro":"","budget":2200,"abgehakt":{"12026-03":["z","a","m"]}})"},
    };
    for (const Fall& f : faelle) {
        testhilfe::TempOrdner t;
        const TilomaOrdner ordner(t.pfad());
        const auto datei = ordner.zielUrl(PlanEinstellungen::dateiname);
        // The target may lie in a subfolder that a new temporary folder does not have yet.
        std::filesystem::create_directories(datei.parent_path());
        testhilfe::dateiSchreiben(datei, f.platte);
        Ruhelesung::eigeneSchreibung(datei, f.platte);
        const PlanEinstellungen vorher = *PlanEinstellungen::ausJSON(f.platte);
        PlanEinstellungen neu = vorher;
        // Both cases assign the same full list, yet only "m" is new compared with the earlier
        // settings.
        neu.abgehakt["12026-03"] = {"a", "m", "z"};
        neu.inOrdnerSchreiben(ordner, vorher);
        // The expected text stays compact, unlike the indented output of jsonDaten, so saving must
        // keep the layout of the existing file.
        EXPECT_EQ(testhilfe::dateiLesen(datei), f.erwartet) << f.platte;
    }
}
