/*
 * Checks how the timeline settings are parsed from JSON, written as JSON and changed in a file on
 * disk. The first test compares parsed texts with expected values; an unreadable text or a wrongly
 * typed key must give the defaults, not an error. The other two work in a temporary folder, where
 * aendern receives the settings from before the change besides the new ones, so that it can tell
 * which keys to touch.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/basis/Json.h"
#include "core/vermoegen/ZeitstrahlEinstellungen.h"
#include "tests/hilfe/TestHilfe.h"

TEST(ZeitstrahlEinstellungen, Lesen) {
    const ZeitstrahlEinstellungen standard;
    ZeitstrahlEinstellungen nurHorizont;
    nurHorizont.horizont = 2040;
    // Each value set here differs from its default, so a key the parser dropped would show as a
    // mismatch. The 0 for ownStart also proves that zero is taken as a value and not as a missing
    // key.
    ZeitstrahlEinstellungen alle;
    alle.ownStart = 0;
    alle.ownMonatlich = 250.5;
    alle.ownUebernommen = true;
    alle.ownMonatlichUebernommen = true;
    alle.horizont = 2060;
    alle.startJahr = 2026;
    alle.inflation = 0.03;
    alle.steuersatz = 0.3;

    // A whole number may be written as 2040.0 and null counts as a missing key, but 2040.5 is no
    // year and brings back the defaults.
    struct Fall {
        std::string json;
        ZeitstrahlEinstellungen erwartet;
    } faelle[] = {
        {R"({"horizont": 2040})", nurHorizont},
        {R"({"horizont": 2040.0, "unbekannt": [1]})", nurHorizont},
        {R"({"horizont": 2040, "inflation": null})", nurHorizont},
        {R"({"ownStart":0,"ownMonatlich":250.5,"ownUebernommen":true,"ownMonatlichUebernommen":true,)"
         R"("horizont":2060,"startJahr":2026,"inflation":0.03,"steuersatz":0.3})",
         alle},
        {"", standard},
        {"[]", standard},
        {"{", standard},
        {"42", standard},
        // A key of the wrong type spoils the whole file.
        {R"({"horizont": 2040, "ownUebernommen": 1})", standard},
        {R"({"horizont": "2040"})", standard},
        {R"({"horizont": 2040.5})", standard},
    };
    for (const auto& f : faelle) EXPECT_EQ(ZeitstrahlEinstellungen::ausJson(f.json), f.erwartet) << f.json;
}

TEST(ZeitstrahlEinstellungen, SchreibenUndDatei) {
    const ZeitstrahlEinstellungen standard;
    // Pins the defaults and the layout together: keys in alphabetical order, a blank on both sides
    // of the colon, no line break at the end.
    EXPECT_EQ(standard.jsonDaten(),
              "{\n"
              "  \"horizont\" : 2052,\n"
              "  \"inflation\" : 0.02,\n"
              "  \"ownMonatlich\" : 1000,\n"
              "  \"ownMonatlichUebernommen\" : false,\n"
              "  \"ownStart\" : 5400,\n"
              "  \"ownUebernommen\" : false,\n"
              "  \"startJahr\" : 2025,\n"
              "  \"steuersatz\" : 0.25\n"
              "}");

    testhilfe::TempOrdner ordner;
    const auto datei = ordner / "Auswertungen" / "Zeitstrahl.json";
    EXPECT_EQ(ZeitstrahlEinstellungen::lesen(datei), standard);
    ZeitstrahlEinstellungen neu;
    neu.ownUebernommen = true;
    neu.inflation = 0.015;
    // The file does not exist yet, so aendern has to create it, folder included, and returns the
    // settings now in force.
    EXPECT_EQ(neu.aendern(datei, standard), neu);
    EXPECT_EQ(ZeitstrahlEinstellungen::lesen(datei), neu);
    testhilfe::dateiSchreiben(datei, std::string(ZeitstrahlEinstellungen::maxBytes + 1, ' '));
    EXPECT_EQ(ZeitstrahlEinstellungen::lesen(datei), standard);
}

// Only what the user changed goes onto the file as it is: a key the program does not know, the
// other members' text, order and layout stay. A file that does not read is never replaced.
TEST(ZeitstrahlEinstellungen, AenderungBehaeltDieDatei) {
    testhilfe::TempOrdner ordner;
    const auto datei = ordner / "Zeitstrahl.json";
    // The unknown key, the spelling 2.0E-2 and the CRLF at the end would all be lost if the file
    // were parsed and written anew.
    const std::string alt = "{\"notiz\": \"vom Handy\", \"inflation\": 2.0E-2, \"horizont\": 2052}\r\n";
    testhilfe::dateiSchreiben(datei, alt);
    // No other program here: the file counts as settled at once.
    Schreibweg::Auftrag sofort;
    sofort.zeiten = {.ruhe = std::chrono::milliseconds(0), .unschaerfe = std::chrono::milliseconds(0)};
    const ZeitstrahlEinstellungen vorher = ZeitstrahlEinstellungen::lesen(datei);
    ZeitstrahlEinstellungen neu = vorher;
    neu.horizont = 2053;
    EXPECT_EQ(neu.aendern(datei, vorher, sofort), neu);
    EXPECT_EQ(testhilfe::dateiLesen(datei), "{\"notiz\": \"vom Handy\", \"inflation\": 2.0E-2, \"horizont\": 2053}\r\n");

    // Reading this cut-off text would quietly yield the defaults; a change must throw instead, or
    // it would overwrite what the user still has in the file.
    testhilfe::dateiSchreiben(datei, "{\"horizont\": 20");
    EXPECT_THROW(neu.aendern(datei, vorher, sofort), JsonFehler);
    EXPECT_EQ(testhilfe::dateiLesen(datei), "{\"horizont\": 20");
}
