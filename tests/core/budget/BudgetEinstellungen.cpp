/*
 * Checks how budget settings are read from JSON, written back and merged as a change into a file
 * that already exists. Reading gives settings or nullopt, and skips what it cannot use instead of
 * rejecting the file. The merge takes the file's text with the settings before and after, so it
 * works from their difference and not from the new settings alone. Hand-written cases compare its
 * result with the same edit made on the raw JSON, then read it back. The last tests compare the
 * text itself, first on a fixed file and then on random ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/budget/BudgetEinstellungen.h"

#include "core/basis/Json.h"
#include "tests/hilfe/TestHilfe.h"

// A value of the wrong type costs its own member and nothing else: monate as text falls back to
// its default, and one number among the einnahmen drops that whole list, yet konten and the
// amounts are still read.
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
    // Inside an entry the fields fail singly. Netflix loses its unknown kategorie but keeps aus.
    // Falsch keeps its key with an empty entry, because 7 is no text, "Needs" differs from "needs"
    // in case and "ja" is no boolean.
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
        {"ein Element ohne aktiv fehlt allein und wird genannt",
         R"({"monate": 6, "eigeneEinnahmen": [{"name": "A", "betrag": 1, "aktiv": true}, {"name": "B", "betrag": 2},
             {"betrag": 3, "aktiv": true}, 7]})",
         [] {
             BudgetEinstellungen b;
             b.monate = 6;
             b.eigeneEinnahmen = {{"A", 1, true}};
             // An income that cannot be read is listed by its name, here B, which lacks aktiv.
             // Without a name its compact JSON stands in, with the keys sorted: betrag before
             // aktiv in the input comes out as aktiv before betrag.
             b.unlesbareEinnahmen = {"B", R"({"aktiv":true,"betrag":3})", "7"};
             return b;
         }()},
        {"ein Wert kein Objekt leert die Zuordnung", R"({"zuordnung": {"A": {"aus": true}, "B": 1}})",
         BudgetEinstellungen::standard()},
        {"Betrag als Text leert die Beträge", R"({"einnahmenBetrag": {"A": 1, "B": "2"}})", BudgetEinstellungen::standard()},
        {"kein Objekt", "[]", std::nullopt},
        {"leer", "", std::nullopt},
    };
    // One bad value empties a whole map, the valid "A" included, while monate and the other
    // members are unaffected. An array or empty text is no settings at all and gives nullopt,
    // unlike "{}", which gives the defaults.
    for (const auto& f : faelle) EXPECT_EQ(BudgetEinstellungen::ausJSON(f.json), f.erwartet) << f.name;
}

TEST(BudgetEinstellungen, SchreibenSortiertUndRundreise) {
    BudgetEinstellungen b;
    b.eigeneEinnahmen = {{"Kindergeld", 255, true}};
    // Kino is given before Bahn to show that the output is sorted by key. Unset optionals get no
    // key, so Bahn writes aus alone and konten, einnahmen and summe are missing, while monate is
    // written even at its default of 12.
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
    // An empty list is a choice of its own and must come back as an empty list, not as unset.
    b.einnahmen = std::vector<std::string>{};
    b.summe = 3100.1;
    EXPECT_EQ(BudgetEinstellungen::ausJSON(b.jsonDaten()), b);

    // JSON has no form for infinity or NaN, so a single such number makes the whole output empty
    // instead of leaving out the member.
    b.summe = std::numeric_limits<double>::infinity();
    EXPECT_EQ(b.jsonDaten(), "");
    // The sum is cleared first so that the NaN amount is the only reason for the empty result.
    b.summe.reset();
    b.eigeneEinnahmen[0].betrag = std::nan("");
    EXPECT_EQ(b.jsonDaten(), "");
}

TEST(BudgetEinstellungenKonten, Umbenennen) {
    BudgetEinstellungen e;
    // With konten unset there is nothing to rename, and the settings come back equal.
    EXPECT_EQ(e.kontoUmbenannt("A.csv", "B.csv"), e);
    // A.csv stands in the list twice: each occurrence is replaced in its place, with no merging or
    // sorting, and the other settings are carried over.
    e.konten = std::vector<std::string>{"A.csv", "C.csv", "A.csv"};
    e.monate = 6;
    const auto u = e.kontoUmbenannt("A.csv", "B.csv");
    EXPECT_EQ(u.konten, (std::vector<std::string>{"B.csv", "C.csv", "B.csv"}));
    EXPECT_EQ(u.monate, 6);
}

namespace {

// A lived-in file: a key and members the program does not know, and an own income it cannot read.
constexpr const char* gelebteDatei = R"({
  "eigeneEinnahmen" : [
    {"aktiv" : true, "betrag" : 180, "name" : "Nachhilfe Maren", "seit" : "2025-09"},
    {"betrag" : 40, "name" : "Flohmarkt"}
  ],
  "einnahmenBetrag" : {"Gehalt" : 3100, "Kindergeld" : 255},
  "monate" : 12,
  "notizen" : "Zahlen mit Jan abgleichen",
  "zuordnung" : {"Netflix" : {"aus" : false, "farbe" : "rot", "kategorie" : "Unterhaltung"}}
})";

// Dereferences the parse result directly, so it is meant for text that parses. Comparing parsed
// values ignores layout and key order.
nlohmann::json alsJson(std::string_view text) { return *Json::lesen(text); }

}  // namespace

// The unknown member "seit" does not make the first income unreadable, but the missing aktiv does
// so for the second, which is then only named.
TEST(BudgetEinstellungen, LesbareEinnahmenZaehlenUnlesbareWerdenGenannt) {
    const auto b = BudgetEinstellungen::ausJSON(gelebteDatei);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->eigeneEinnahmen, (std::vector<EigeneEinnahme>{{"Nachhilfe Maren", 180, true}}));
    EXPECT_EQ(b->unlesbareEinnahmen, std::vector<std::string>{"Flohmarkt"});
    EXPECT_EQ(b->einnahmenBetrag.size(), 2u);
}

// Each control's change lands on the file as it is: only its own member changes, whatever
// else the file holds stays.
TEST(BudgetEinstellungen, AenderungTrifftNurIhrenSchluessel) {
    // The same file in two views: vorher holds what the program understands, datei also the
    // unknown keys and the unreadable income.
    const BudgetEinstellungen vorher = *BudgetEinstellungen::ausJSON(gelebteDatei);
    const nlohmann::json datei = alsJson(gelebteDatei);
    struct Fall {
        const char* name;
        // Makes the change on the settings; erwartet makes the matching edit on the raw JSON.
        std::function<void(BudgetEinstellungen&)> aendern;
        std::function<void(nlohmann::json&)> erwartet;
    };
    // Clearing the own incomes removes only index 0 of the file's array: the unreadable second
    // element was never in eigeneEinnahmen, so the merge has to leave it. In the same way "farbe"
    // stays when Netflix gets a gruppe.
    const Fall faelle[] = {
        {"Zeitraum", [](auto& b) { b.monate = 6; }, [](auto& j) { j["monate"] = 6; }},
        {"Einnahme dazu",
         [](auto& b) { b.eigeneEinnahmen.push_back({"Ferienjob", 450.5, true}); },
         [](auto& j) { j["eigeneEinnahmen"].push_back({{"aktiv", true}, {"betrag", 450.5}, {"name", "Ferienjob"}}); }},
        {"Einnahme aus",
         [](auto& b) { b.eigeneEinnahmen[0].aktiv = false; },
         [](auto& j) { j["eigeneEinnahmen"][0]["aktiv"] = false; }},
        {"Einnahme weg",
         [](auto& b) { b.eigeneEinnahmen.clear(); },
         [](auto& j) { j["eigeneEinnahmen"].erase(0); }},
        {"Betrag zurückgesetzt",
         [](auto& b) { b.einnahmenBetrag.erase("Gehalt"); },
         [](auto& j) { j["einnahmenBetrag"].erase("Gehalt"); }},
        {"Kategorie gewählt",
         [](auto& b) { b.zuordnung["Netflix"].gruppe = BudgetGruppe::wants; },
         [](auto& j) { j["zuordnung"]["Netflix"]["gruppe"] = "wants"; }},
        {"Zuordnung neu und Summe",
         [](auto& b) {
             b.zuordnung["Bahn"].aus = true;
             b.summe = 3500;
         },
         [](auto& j) {
             // A new entry is written with the fields it has: kategorie and gruppe are unset and
             // get no key.
             j["zuordnung"]["Bahn"] = {{"aus", true}};
             j["summe"] = 3500;
         }},
        {"Konten gewählt",
         [](auto& b) { b.konten = std::vector<std::string>{"Giro.csv"}; },
         [](auto& j) { j["konten"] = nlohmann::json::array({"Giro.csv"}); }},
    };
    for (const auto& f : faelle) {
        BudgetEinstellungen nachher = vorher;
        f.aendern(nachher);
        const auto neu = BudgetEinstellungen::aufDateiAnwenden(std::string(gelebteDatei), vorher, nachher);
        ASSERT_TRUE(neu) << f.name;
        nlohmann::json erwartet = datei;
        f.erwartet(erwartet);
        EXPECT_EQ(alsJson(*neu), erwartet) << f.name;
        // Reading back guards against a result that matches the expected JSON but means other
        // settings to the program.
        auto gelesen = BudgetEinstellungen::ausJSON(*neu);
        ASSERT_TRUE(gelesen);
        EXPECT_EQ(*gelesen, nachher) << f.name;
    }

    // The phone changed the file since the store read it: both changes stay.
    nlohmann::json telefon = datei;
    telefon["eigeneEinnahmen"].push_back({{"aktiv", true}, {"betrag", 12}, {"name", "Pfand"}});
    // Starts from vorher, which does not know the phone's new income. That income survives only
    // because the merge compares vorher with nachher and finds no difference in the incomes;
    // writing nachher whole would drop it.
    BudgetEinstellungen nachher = vorher;
    nachher.monate = 3;
    const auto neu = BudgetEinstellungen::aufDateiAnwenden(telefon.dump(), vorher, nachher);
    ASSERT_TRUE(neu);
    telefon["monate"] = 3;
    EXPECT_EQ(alsJson(*neu), telefon);

    // Without a file the settings are written whole; a file that is no settings is not touched.
    EXPECT_EQ(BudgetEinstellungen::aufDateiAnwenden(std::nullopt, vorher, nachher), nachher.jsonDaten());
    // Cut-off text, valid JSON that is no object, and a byte that is not UTF-8. Each gives nullopt
    // and not the full settings, which are reserved for a missing file.
    for (const char* kaputt : {"{\"monate\": 6", "[]", "\xFF"})
        EXPECT_EQ(BudgetEinstellungen::aufDateiAnwenden(std::string(kaputt), vorher, nachher), std::nullopt) << kaputt;
}

TEST(BudgetEinstellungen, ImOrdnerAendernLaesstFremdeDateiStehen) {
    testhilfe::TempOrdner tmp;
    const TilomaOrdner o(tmp.pfad());
    const auto datei = o.zielUrl(BudgetEinstellungen::dateiname);
    std::filesystem::create_directories(datei.parent_path());
    const BudgetEinstellungen vorher = *BudgetEinstellungen::ausJSON(gelebteDatei);
    BudgetEinstellungen nachher = vorher;
    nachher.monate = 6;
    testhilfe::dateiSchreiben(datei, gelebteDatei);
    // The call returns the settings as they stand after the write, here equal to nachher because
    // nothing else changed the file.
    EXPECT_EQ(BudgetEinstellungen::imOrdnerAendern(o, vorher, nachher), nachher);
    EXPECT_EQ(alsJson(testhilfe::dateiLesen(datei))["notizen"], "Zahlen mit Jan abgleichen");

    // A sum that cannot be encoded leaves the file as it is.
    const std::string geschrieben = testhilfe::dateiLesen(datei);
    BudgetEinstellungen unendlich = nachher;
    unendlich.summe = std::numeric_limits<double>::infinity();
    // The file already holds nachher from the write above, so the sum is the only difference and
    // the only cause of the exception.
    EXPECT_THROW(BudgetEinstellungen::imOrdnerAendern(o, nachher, unendlich), JsonFehler);
    EXPECT_EQ(testhilfe::dateiLesen(datei), geschrieben);

    // Cut off mid-sync: refused, and the file stays as it is.
    const std::string abgeschnitten = std::string(gelebteDatei).substr(0, 80);
    testhilfe::dateiSchreiben(datei, abgeschnitten);
    EXPECT_THROW(BudgetEinstellungen::imOrdnerAendern(o, vorher, nachher), JsonFehler);
    EXPECT_EQ(testhilfe::dateiLesen(datei), abgeschnitten);
}

// A change rewrites no number and drops no key it does not touch: big integers, "0.10" and
// "-0" keep their text, and both members of a key given twice stay; the change goes to the
// one the reader takes.
TEST(BudgetEinstellungen, UnberuehrteZahlenUndDoppelteSchluesselBleiben) {
    const std::string alt =
        R"({"monate":12,"summe":12345678901234567890123,"quote":0.10,"null":-0,"monate":6,"einnahmenBetrag":{"Gehalt":3100.50}})";
    const BudgetEinstellungen vorher = *BudgetEinstellungen::ausJSON(alt);
    // Of two members with the same key the last one counts: 6, not 12.
    ASSERT_EQ(vorher.monate, 6);
    BudgetEinstellungen nachher = vorher;
    // Only the text 3100.50 may give way to 3200; the expected string checks every other byte.
    nachher.einnahmenBetrag["Gehalt"] = 3200;
    auto neu = BudgetEinstellungen::aufDateiAnwenden(alt, vorher, nachher);
    ASSERT_TRUE(neu);
    // The file's own compact layout and key order stay too.
    EXPECT_EQ(*neu,
              R"({"monate":12,"summe":12345678901234567890123,"quote":0.10,"null":-0,"monate":6,"einnahmenBetrag":{"Gehalt":3200}})");
    BudgetEinstellungen danach = nachher;
    danach.monate = 3;
    // Builds on the first result, so nachher is now the state before. The 3 replaces the second
    // monate, since in the first one the reader would not see it.
    neu = BudgetEinstellungen::aufDateiAnwenden(*neu, nachher, danach);
    ASSERT_TRUE(neu);
    EXPECT_EQ(*neu,
              R"({"monate":12,"summe":12345678901234567890123,"quote":0.10,"null":-0,"monate":3,"einnahmenBetrag":{"Gehalt":3200}})");
    EXPECT_EQ(BudgetEinstellungen::ausJSON(*neu), danach);
}

// Random settings files with numbers a double would spell otherwise and keys given twice, and
// one random change: the file reads back as the settings meant, and every member the change
// did not touch is still there in its text. Seeded; the seed is printed on failure.
TEST(BudgetEinstellungen, EigenschaftAendernBehaeltUnberuehrteTexte) {
    // No change below touches faktor or notiz, so their texts must survive in each run.
    const std::vector<std::pair<std::string, std::vector<std::string>>> oben = {
        {"monate", {"12", "6", "3"}},
        {"summe", {"12345678901234567890123", "0.10", "-0", "2500.50"}},
        {"faktor", {"1E2", "-0", "0.10"}},
        {"notiz", {"-0.0", "100000000000000000000"}}};
    const std::vector<std::string> arten = {"Gehalt", "Kindergeld"};
    const std::vector<std::string> betraege = {"3100.50", "-0", "0.10", "255", "1e3"};
    for (unsigned saat = 1; saat <= 300; ++saat) {
        std::mt19937 zufall(saat);
        // Gives 0 to n - 1, so n must not be 0. The generator's sequence is fixed by the standard
        // but the order std::shuffle makes is not, which is why the trace prints the text as well
        // as the seed.
        auto wahl = [&](std::size_t n) { return static_cast<std::size_t>(zufall() % n); };
        std::vector<std::pair<std::string, std::string>> glieder, betragGlieder;
        // Each key is drawn zero to two times, so missing, single and repeated keys all occur.
        for (const auto& [name, texte] : oben)
            for (std::size_t n = wahl(3); n > 0; --n) glieder.emplace_back(name, texte[wahl(texte.size())]);
        for (std::size_t n = wahl(4); n > 0; --n) betragGlieder.emplace_back(arten[wahl(2)], betraege[wahl(betraege.size())]);
        std::shuffle(glieder.begin(), glieder.end(), zufall);
        std::string alt = "{";
        // The comma after each member is valid because einnahmenBetrag always follows as the last
        // one.
        for (const auto& [k, v] : glieder) alt += "\"" + k + "\":" + v + ",";
        alt += "\"einnahmenBetrag\":{";
        for (std::size_t i = 0; i < betragGlieder.size(); ++i)
            alt += (i ? "," : "") + ("\"" + betragGlieder[i].first + "\":" + betragGlieder[i].second);
        alt += "}}";
        SCOPED_TRACE("Saat " + std::to_string(saat) + ": " + alt);
        const auto vorher = BudgetEinstellungen::ausJSON(alt);
        ASSERT_TRUE(vorher);

        // The change, and the member it touches: the last of its key (all of them when it goes).
        BudgetEinstellungen nachher = *vorher;
        // The key that changes; weg means all its copies go, innen that it sits inside
        // einnahmenBetrag.
        std::string schluessel;
        bool weg = false;
        bool innen = false;
        switch (wahl(4)) {
            case 0: nachher.monate = vorher->monate + 1, schluessel = "monate"; break;
            case 1: nachher.summe = 77.25, schluessel = "summe"; break;
            // Removing must take all copies, or an earlier summe would become the one the reader
            // takes.
            case 2: nachher.summe.reset(), schluessel = "summe", weg = true; break;
            default: nachher.einnahmenBetrag["Gehalt"] = 1234.5, schluessel = "Gehalt", innen = true; break;
        }
        const auto neu = BudgetEinstellungen::aufDateiAnwenden(alt, *vorher, nachher);
        ASSERT_TRUE(neu);
        SCOPED_TRACE(*neu);
        EXPECT_EQ(BudgetEinstellungen::ausJSON(*neu), nachher);
        // Resetting a summe the file never had changes nothing, and then no member counts as
        // touched.
        const bool geaendert = !(nachher == *vorher);
        auto pruefen = [&](const std::vector<std::pair<std::string, std::string>>& liste, bool hier) {
            // Later positions overwrite earlier ones, which leaves the index of each key's last
            // copy.
            std::map<std::string, std::size_t> letztes;
            for (std::size_t i = 0; i < liste.size(); ++i) letztes[liste[i].first] = i;
            std::map<std::string, std::size_t> soll;
            for (std::size_t i = 0; i < liste.size(); ++i) {
                // With monate 12 and then 6 in the file, a new monate touches index 1 only, and
                // "monate":12 must still be found.
                const bool beruehrt = geaendert && hier && liste[i].first == schluessel && (weg || letztes[liste[i].first] == i);
                if (!beruehrt) ++soll["\"" + liste[i].first + "\":" + liste[i].second];
            }
            for (const auto& [zeile, anzahl] : soll) {
                std::size_t gefunden = 0;
                // A hit counts only before a comma or closing brace, so the start of a longer
                // number is not taken for the member.
                for (std::size_t p = neu->find(zeile); p != std::string::npos; p = neu->find(zeile, p + 1))
                    if (p + zeile.size() < neu->size() && ((*neu)[p + zeile.size()] == ',' || (*neu)[p + zeile.size()] == '}'))
                        ++gefunden;
                EXPECT_GE(gefunden, anzahl) << zeile;
            }
        };
        // The change lies in exactly one of the two lists; in the other all texts must remain.
        pruefen(glieder, !innen);
        pruefen(betragGlieder, innen);
    }
}
