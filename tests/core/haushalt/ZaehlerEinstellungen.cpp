/*
 * Puts settings made of a format number, a threshold and a list of named entries through their
 * JSON reading, writing and editing. One path runs from text through ausJSON to a value and back
 * through jsonDaten, which writes what the value holds and so drops foreign keys. The other,
 * aufDateiAnwenden, applies one change to the file's own text, so that foreign keys and number
 * spellings survive. Its results are checked twice, by reading them again with ausJSON and by
 * searching the raw text.
 */
#include <gtest/gtest.h>

#include "core/haushalt/ZaehlerEinstellungen.h"

using Eintrag = ZaehlerEinstellungen::Eintrag;

// Each row pairs a text with the value it must give, and nullopt stands for a refusal of the whole
// text: one bad entry in the list is enough. An unknown member such as "neu" is passed over, and a
// null member equals an absent one.
TEST(ZaehlerEinstellungen, AusJSON) {
    struct Fall {
        const char* name;
        const char* json;
        std::optional<ZaehlerEinstellungen> erwartet;
    } faelle[] = {
        {"vollständig",
         R"({"format":1,"schwelle":15,"zaehler":[{"name":"Strom","emoji":"⚡","umgedreht":false,"ausgeblendet":true},{"name":"Gas"}],"neu":1})",
         ZaehlerEinstellungen(1, 15, {{"Strom", "⚡", false, true}, {"Gas"}})},
        {"Format 2", R"({"format":2,"schwelle":10,"zaehler":[]})", ZaehlerEinstellungen(2, 10, {})},
        {"null ist nicht gesetzt", R"({"format":1,"schwelle":10,"zaehler":[{"name":"Wasser","emoji":null}]})",
         ZaehlerEinstellungen(1, 10, {{"Wasser"}})},
        {"ohne Schwelle", R"({"format":1,"zaehler":[]})", std::nullopt},
        {"Format 0", R"({"format":0,"schwelle":10,"zaehler":[]})", std::nullopt},
        {"Format -1", R"({"format":-1,"schwelle":10,"zaehler":[]})", std::nullopt},
        {"Format als Text", R"({"format":"1","schwelle":10,"zaehler":[]})", std::nullopt},
        {"umgedreht als Text", R"({"format":1,"schwelle":10,"zaehler":[{"name":"Strom","umgedreht":"ja"}]})", std::nullopt},
        {"Eintrag ohne Name", R"({"format":1,"schwelle":10,"zaehler":[{"emoji":"x"}]})", std::nullopt},
        {"Eintrag kein Objekt", R"({"format":1,"schwelle":10,"zaehler":["Strom"]})", std::nullopt},
        {"Zähler kein Feld", R"({"format":1,"schwelle":10,"zaehler":{}})", std::nullopt},
        {"kein Objekt", R"([1])", std::nullopt},
        {"leer", "", std::nullopt},
    };
    for (const auto& f : faelle) EXPECT_EQ(ZaehlerEinstellungen::ausJSON(f.json), f.erwartet) << f.name;
}

TEST(ZaehlerEinstellungen, JsonDaten) {
    // The constructor without a format gives format 1, and unset optional members are left out of
    // the text, not written as null.
    EXPECT_EQ(ZaehlerEinstellungen(12, {{"Strom"}}).jsonDaten(),
              "{\n  \"format\" : 1,\n  \"schwelle\" : 12,\n  \"zaehler\" : [\n    {\n      \"name\" : \"Strom\"\n    }\n  ]\n}");
    // A member set to false is written, which keeps it apart from an unset one. The keys come out
    // in alphabetical order.
    EXPECT_EQ(ZaehlerEinstellungen(2, 10, {{"W", "\U0001F4A7", true, false}}).jsonDaten(),
              "{\n  \"format\" : 2,\n  \"schwelle\" : 10,\n  \"zaehler\" : [\n    {\n      \"ausgeblendet\" : false,\n"
              "      \"emoji\" : \"\U0001F4A7\",\n      \"name\" : \"W\",\n      \"umgedreht\" : true\n    }\n  ]\n}");
    // Keys the phone application added are not written back.
    auto gelesen = ZaehlerEinstellungen::ausJSON(R"({"format":1,"schwelle":10,"zaehler":[{"name":"Gas","farbe":3}],"x":1})");
    ASSERT_TRUE(gelesen);
    EXPECT_EQ(ZaehlerEinstellungen::ausJSON(gelesen->jsonDaten()), gelesen);
    EXPECT_EQ(gelesen->jsonDaten().find("farbe"), std::string::npos);
}

TEST(ZaehlerEinstellungen, EintragUndAendern) {
    ZaehlerEinstellungen e(10, {{"Strom"}, {"Gas"}});
    // The lookup ignores case but not blanks. ASSERT is needed here because the next line
    // dereferences the pointer.
    ASSERT_NE(e.eintrag("STROM"), nullptr);
    EXPECT_EQ(e.eintrag("STROM")->name, "Strom");
    EXPECT_EQ(e.eintrag(" Strom"), nullptr);

    // No entry matches "Wasser", so aendern appends one; the second call finds that same entry as
    // "WASSER" and leaves its name in the first spelling.
    e.aendern("Wasser", [](Eintrag& x) { x.emoji = "\U0001F4A7"; });
    e.aendern("WASSER", [](Eintrag& x) { x.ausgeblendet = true; });
    EXPECT_EQ(e.zaehler, (std::vector<Eintrag>{{"Strom"}, {"Gas"}, {"Wasser", "\U0001F4A7", std::nullopt, true}}));
}

TEST(ZaehlerEinstellungen, AenderungAufDerDatei) {
    using A = ZaehlerEinstellungen::Aenderung;
    // The file differs from stand in format, threshold and entries, so the result tells which of
    // the two was the base of the change.
    const std::string telefon =
        R"({"format":3,"schwelle":12,"thema":"dunkel","zaehler":[{"name":"Wasser","ziel":5,"emoji":"💧"},{"name":"Gas","ausgeblendet":true}]})";
    const ZaehlerEinstellungen stand(1, 10, {});

    // Only the one member changes; what the program does not know stays.
    auto neu = ZaehlerEinstellungen::aufDateiAnwenden(telefon, stand, A::ausgeblendetSetzen("wasser", true));
    ASSERT_TRUE(neu);
    auto gelesen = ZaehlerEinstellungen::ausJSON(*neu);
    ASSERT_TRUE(gelesen);
    // Format 3 and threshold 12 are the file's values, not the 1 and 10 of stand. The change named
    // "wasser" and reached "Wasser" without renaming it.
    EXPECT_EQ(*gelesen, ZaehlerEinstellungen(3, 12, {{"Wasser", "💧", std::nullopt, true}, {"Gas", {}, {}, true}}));
    // The text is searched without blanks around the colon, so it also differs from the spaced
    // layout that jsonDaten writes.
    EXPECT_NE(neu->find("\"ziel\":5"), std::string::npos);
    EXPECT_NE(neu->find("\"thema\":\"dunkel\""), std::string::npos);

    // Each call works on the text the one before gave, so the changes add up. Setting nullopt
    // clears the member, which leaves Gas equal to a bare entry.
    neu = ZaehlerEinstellungen::aufDateiAnwenden(*neu, stand, A::ausgeblendetSetzen("Gas", std::nullopt));
    // The file has no "Strom", so the change adds an entry at the end of the list.
    neu = ZaehlerEinstellungen::aufDateiAnwenden(*neu, stand, A::emojiSetzen("Strom", "⚡"));
    neu = ZaehlerEinstellungen::aufDateiAnwenden(*neu, stand, A::schwelleSetzen(20));
    ASSERT_TRUE(neu);
    EXPECT_EQ(*ZaehlerEinstellungen::ausJSON(*neu),
              ZaehlerEinstellungen(3, 20, {{"Wasser", "💧", std::nullopt, true}, {"Gas"}, {"Strom", "⚡"}}));

    // No file: the store's value with the change.
    neu = ZaehlerEinstellungen::aufDateiAnwenden(std::nullopt, stand, A::umgedrehtSetzen("Solar Garage", false));
    ASSERT_TRUE(neu);
    // The explicit false has to come back as false, not as unset.
    EXPECT_EQ(*ZaehlerEinstellungen::ausJSON(*neu), ZaehlerEinstellungen(1, 10, {{"Solar Garage", std::nullopt, false}}));

    // A file this program does not accept is not replaced.
    EXPECT_FALSE(ZaehlerEinstellungen::aufDateiAnwenden(std::string(R"({"format":0,"schwelle":1,"zaehler":[]})"), stand,
                                                        A::schwelleSetzen(5)));
    EXPECT_FALSE(ZaehlerEinstellungen::aufDateiAnwenden(std::string("kaputt"), stand, A::schwelleSetzen(5)));
}

// Numbers the change leaves alone keep the text the phone wrote, also where a double
// would spell them otherwise; a changed threshold is written anew.
TEST(ZaehlerEinstellungen, UnberuehrteZahlenBehaltenIhrenText) {
    using A = ZaehlerEinstellungen::Aenderung;
    // The text starts with a byte order mark. A double cannot hold all 23 digits of "gross", and
    // it has no memory of spellings such as 1E2 or 0.10.
    const std::string telefon =
        "\xEF\xBB\xBF" R"({"format":1,"schwelle":10.0,"gross":12345678901234567890123,"faktor":1E2,)"
        R"("liste":[0.10,[-0.0,2.50]],"zaehler":[{"name":"Gas","ziel":7.0,"x":{"y":1e-7}}]})";
    const ZaehlerEinstellungen stand(1, 10, {});
    auto neu = ZaehlerEinstellungen::aufDateiAnwenden(telefon, stand, A::emojiSetzen("Gas", "🔥"));
    ASSERT_TRUE(neu);
    for (const char* text : {"\"gross\":12345678901234567890123", "\"faktor\":1E2", "\"schwelle\":10.0",
                             "0.10", "-0.0", "2.50", "\"ziel\":7.0", "\"y\":1e-7"})
        EXPECT_NE(neu->find(text), std::string::npos) << text << "\n" << *neu;
    ASSERT_TRUE(ZaehlerEinstellungen::ausJSON(*neu));
    EXPECT_EQ(ZaehlerEinstellungen::ausJSON(*neu)->zaehler[0].emoji, "🔥");

    neu = ZaehlerEinstellungen::aufDateiAnwenden(*neu, stand, A::schwelleSetzen(20));
    ASSERT_TRUE(neu);
    // The comma in the search text shows that the number ends after 20: the old 10.0 does not pass
    // its ".0" on.
    EXPECT_NE(neu->find("\"schwelle\":20,"), std::string::npos) << *neu;
    EXPECT_NE(neu->find("\"gross\":12345678901234567890123,"), std::string::npos) << *neu;
}

// An integer "-0" keeps its text and a key given twice keeps both members; the change goes to
// the one the reader takes.
TEST(ZaehlerEinstellungen, MinusNullUndDoppelteSchluesselBleiben) {
    using A = ZaehlerEinstellungen::Aenderung;
    const std::string telefon = R"({"format":1,"schwelle":5,"x":-0,"schwelle":10,"zaehler":[{"name":"Gas","n":-0,"n":2}]})";
    const ZaehlerEinstellungen stand(1, 10, {});
    auto neu = ZaehlerEinstellungen::aufDateiAnwenden(telefon, stand, A::schwelleSetzen(20));
    ASSERT_TRUE(neu);
    // Of two equal keys the reader takes the last, so the first threshold stays 5 and the second
    // turns from 10 into 20. Comparing the whole text also fixes the order of the members.
    EXPECT_EQ(*neu, R"({"format":1,"schwelle":5,"x":-0,"schwelle":20,"zaehler":[{"name":"Gas","n":-0,"n":2}]})");
    EXPECT_EQ(ZaehlerEinstellungen::ausJSON(*neu)->schwelle, 20);
}
