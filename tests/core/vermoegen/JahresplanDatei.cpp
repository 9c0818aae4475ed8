#include <gtest/gtest.h>

#include <string>

#include "core/basis/CSV.h"
#include "core/vermoegen/JahresplanDatei.h"
#include "tests/hilfe/TestHilfe.h"

namespace {
Dezimal d(const char* t) { return *Dezimal::lesen(t); }
}  // namespace

TEST(JahresplanDatei, Lesen) {
    const auto posten = JahresplanDatei::ausTabelle(CSV::lesen(
        "Betrag;NAME;Datum;ID;Gruppe;Aufgabe\n"
        "-120,50; Zahnarzt ;2025-07-15;p1; Gesundheit ;t1\n"
        "abc;Kita;15.07.2025;;;\n"
        ";Ohne Betrag;2025-07-15;p3;;\n"
        "5;;2025-07-15;p4;;\n"
        "7;Falscher Tag;2025-02-30;p5;;\n"));
    ASSERT_EQ(posten.size(), 3u);
    EXPECT_EQ(posten[0], (PlanPosten{"p1", "Zahnarzt", Tag{2025, 7, 15}, d("-120.5"), "Gesundheit", "t1"}));
    EXPECT_EQ(posten[1].betrag, d("0"));
    EXPECT_EQ(posten[1].datum, (Tag{2025, 7, 15}));
    EXPECT_FALSE(posten[1].id.empty());
    EXPECT_EQ(posten[2].datum, std::nullopt);
    EXPECT_TRUE(JahresplanDatei::ausTabelle(CSV::lesen("Name;Betrag\n")).empty());
}

TEST(JahresplanDatei, SchreibenUndZurueck) {
    const std::vector<PlanPosten> posten{{"aufgabe-1", "Rechnung; Arzt", Tag{2025, 7, 15}, d("-120.504"),
                                          "Aus Aufgaben", "1"},
                                         {"2", "Ohne Tag", std::nullopt, d("250"), "", ""}};
    EXPECT_EQ(CSV::schreiben(JahresplanDatei::tabelle(posten)),
              "\xEF\xBB\xBFID;Name;Datum;Betrag;Gruppe;Aufgabe\r\n"
              "aufgabe-1;\"Rechnung; Arzt\";2025-07-15;-120,504;Aus Aufgaben;1\r\n"
              "2;Ohne Tag;;250;;\r\n");

    testhilfe::TempOrdner ordner;
    const auto datei = ordner / "Auswertungen" / "Jahresplan.csv";
    EXPECT_TRUE(JahresplanDatei::lesen(datei).empty());
    JahresplanDatei::schreiben(posten, datei);
    EXPECT_EQ(JahresplanDatei::lesen(datei), posten);
}

// A cell as people write it is written back as the same amount, not rounded away.
TEST(JahresplanDatei, BetragBleibtBeimZurueckschreiben) {
    const std::pair<const char*, const char*> faelle[] = {
        {"-10.2021", "-10,2021"}, {"-10,2021", "-10,2021"}, {"1.234,56", "1234,56"}, {"0,10", "0,1"}, {"-0,005", "-0,005"},
    };
    for (const auto& [zelle, geschrieben] : faelle) {
        SCOPED_TRACE(zelle);
        const auto posten = JahresplanDatei::ausTabelle(CSV::lesen(std::string("ID;Name;Betrag\np;X;") + zelle + "\n"));
        ASSERT_EQ(posten.size(), 1u);
        const auto tabelle = JahresplanDatei::tabelle(posten);
        EXPECT_EQ(tabelle.zeilen.at(0).at(3), geschrieben);
        const auto zurueck = JahresplanDatei::ausTabelle(CSV::lesen(CSV::schreiben(tabelle)));
        ASSERT_EQ(zurueck.size(), 1u);
        EXPECT_EQ(zurueck[0].betrag, posten[0].betrag);
    }
}
