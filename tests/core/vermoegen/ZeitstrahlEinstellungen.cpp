#include <gtest/gtest.h>

#include <string>

#include "core/vermoegen/ZeitstrahlEinstellungen.h"
#include "tests/hilfe/TestHilfe.h"

TEST(ZeitstrahlEinstellungen, Lesen) {
    const ZeitstrahlEinstellungen standard;
    ZeitstrahlEinstellungen nurHorizont;
    nurHorizont.horizont = 2040;
    ZeitstrahlEinstellungen alle;
    alle.ownStart = 0;
    alle.ownMonatlich = 250.5;
    alle.ownUebernommen = true;
    alle.ownMonatlichUebernommen = true;
    alle.horizont = 2060;
    alle.startJahr = 2026;
    alle.inflation = 0.03;
    alle.steuersatz = 0.3;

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
    neu.schreiben(datei);
    EXPECT_EQ(ZeitstrahlEinstellungen::lesen(datei), neu);
    testhilfe::dateiSchreiben(datei, std::string(ZeitstrahlEinstellungen::maxBytes + 1, ' '));
    EXPECT_EQ(ZeitstrahlEinstellungen::lesen(datei), standard);
}
