/*
 * Tests how vacations and yearly quotas are read from CSV tables, summed per year and written
 * back. Reading turns two optional tables into sorted lists and drops rows whose dates or figures
 * make no sense; the year figures are then worked out from those lists. The folder test goes the
 * full round through both files, and its order matters, since later stages start from what earlier
 * ones left on disk.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/basis/CSV.h"
#include "core/haushalt/UrlaubDaten.h"
#include "tests/hilfe/TestHilfe.h"
#include "plattform/Fehler.h"

TEST(UrlaubDaten, TabellenLesen) {
    const auto urlaub = CSV::lesen(
        "Name;Bis;VON;Tage;Jahr\n"
        "Ski;06.01.12026 (Di);22.12.12025 (Mo);;\n"
        "Jahreswechsel;02.01.2026;29.12.2025;4;2026\n"
        "Rückwärts;01.01.2025;02.01.2025;1;\n"
        "Kaputt;x;01.01.2025;1;\n"
        "Sommer;15.08.2025;01.08.2025; 5;2025x\n");
    const auto jahre = CSV::lesen(
        "Kontingent;Jahr;Notiz\n"
        "30;2026;neu\n"
        "28;2025\n"
        "31;2026;zweite\n"
        "x;2027;\n"
        "5\n");
    const auto daten = UrlaubDaten::tabellenLesen(urlaub, jahre);
    // Five rows give three entries: "Rückwärts" ends before it starts and "Kaputt" has no readable
    // end. Sommer survives its bad cells: 1 August plus two full weeks makes 11 days.
    ASSERT_EQ(daten.eintraege.size(), 3u);
    // Sorted by first day; an empty day count is counted, a cell with a blank is none.
    EXPECT_EQ(daten.eintraege[0], UrlaubEintrag({2025, 8, 1}, {2025, 8, 15}, 11, 2025, "Sommer"));
    // Counted are 22, 23, 29 and 30 December and 2 and 5 January. 6 January is a holiday in the
    // built-in set.
    EXPECT_EQ(daten.eintraege[1], UrlaubEintrag({2025, 12, 22}, {2026, 1, 6}, 6, std::nullopt, "Ski"));
    EXPECT_EQ(daten.eintraege[2], UrlaubEintrag({2025, 12, 29}, {2026, 1, 2}, 4, 2026, "Jahreswechsel"));
    // A row needs both a readable year and a quota, so "x;2027" and the lone "5" are dropped. The
    // doubled 2026 stays, in file order, which decides which quota counts.
    ASSERT_EQ(daten.jahre.size(), 3u);
    EXPECT_EQ(daten.jahre[0], (UrlaubJahr{2025, 28, ""}));
    EXPECT_EQ(daten.jahre[1].notiz, "neu");
    EXPECT_EQ(daten.jahre[2].notiz, "zweite");

    // Year figures: vacations touching a year, quota of its first row, days by `jahr`.
    EXPECT_EQ(daten.urlaube(2025).size(), 3u);
    EXPECT_EQ(daten.urlaube(2026).size(), 2u);
    EXPECT_EQ(daten.kontingent(2026), 30);
    EXPECT_EQ(daten.verteilt(2026), 4);
    // Ski names no year and counts towards the one it starts in: 11 + 6 = 17, leaving 28 - 17 = 11
    // free.
    EXPECT_EQ(daten.verteilt(2025), 17);
    EXPECT_EQ(daten.frei(2026), 26);
    EXPECT_EQ(daten.frei(2025), 11);
    // Without a quota row the result is none, not 0, and so are the free days.
    EXPECT_EQ(daten.kontingent(2024), std::nullopt);
    EXPECT_EQ(daten.frei(2024), std::nullopt);

    // "Notiz" stands in for a missing "Name"; a table without "Von" gives no vacations.
    EXPECT_EQ(UrlaubDaten::tabellenLesen(CSV::lesen("Von;Bis;Notiz\n01.06.2025;02.06.2025;Pfingsten\n"), std::nullopt)
                  .eintraege.at(0)
                  .name,
              "Pfingsten");
    EXPECT_TRUE(UrlaubDaten::tabellenLesen(CSV::lesen("Bis;Name\n01.06.2025;x\n"), std::nullopt).eintraege.empty());
    EXPECT_EQ(UrlaubDaten::tabellenLesen(std::nullopt, std::nullopt), UrlaubDaten());
}

TEST(UrlaubDaten, EintragUndSaettigung) {
    const UrlaubEintrag e({2025, 12, 22}, {2026, 1, 6}, 6, std::nullopt, "");
    EXPECT_EQ(e.jahr, 2025);
    EXPECT_EQ(e.id(), "2025-12-22");
    EXPECT_EQ(e.aufgabenTag(), "urlaub-2025-12-22");
    // Both the first and the last day belong to the vacation.
    EXPECT_TRUE(e.enthaelt({2025, 12, 22}));
    EXPECT_TRUE(e.enthaelt({2026, 1, 6}));
    EXPECT_FALSE(e.enthaelt({2026, 1, 7}));

    // Day counts from a hand-edited file must not overflow the sums.
    UrlaubDaten riesig;
    riesig.eintraege = {UrlaubEintrag({2025, 1, 1}, {2025, 1, 2}, INT64_MAX, 2025, ""),
                        UrlaubEintrag({2025, 2, 1}, {2025, 2, 2}, INT64_MAX, 2025, "")};
    riesig.jahre = {UrlaubJahr{2025, INT64_MIN, ""}};
    // The sum stops at the upper limit, and the lowest quota minus that sum stops at the lower
    // one.
    EXPECT_EQ(riesig.verteilt(2025), INT64_MAX);
    EXPECT_EQ(riesig.frei(2025), INT64_MIN);
}

TEST(UrlaubDaten, SchreibenUndLesen) {
    testhilfe::TempOrdner ordner;
    const auto urlaub = ordner / "Urlaub";
    // A folder that does not exist yet reads as empty instead of failing; the write below creates
    // it.
    EXPECT_EQ(UrlaubDaten::lesen(urlaub), UrlaubDaten());

    // Written unsorted; read back sorted.
    const std::vector<UrlaubEintrag> eintraege{UrlaubEintrag({2026, 5, 4}, {2026, 5, 8}, 5, 2026, "Mai; \"lang\""),
                                               UrlaubEintrag({2025, 12, 22}, {2026, 1, 6}, 6, 2026, "Ski")};
    const std::vector<UrlaubJahr> jahre{{2026, 30, "neu"}, {2025, 28, ""}};
    UrlaubDaten::schreiben(eintraege, jahre, urlaub);
    EXPECT_EQ(testhilfe::dateiLesen(urlaub / "Urlaub.csv"),
              "\xEF\xBB\xBFVon;Bis;Tage;Jahr;Name\r\n"
              "22.12.12025 (Mo);06.01.12026 (Di);6;2026;Ski\r\n"
              "04.05.12026 (Mo);08.05.12026 (Fr);5;2026;\"Mai; \"\"lang\"\"\"\r\n");
    EXPECT_EQ(testhilfe::dateiLesen(urlaub / "UrlaubJahre.csv"),
              "\xEF\xBB\xBFJahr;Kontingent;Notiz\r\n2025;28;\r\n2026;30;neu\r\n");
    const auto gelesen = UrlaubDaten::lesen(urlaub);
    EXPECT_EQ(gelesen.eintraege, (std::vector<UrlaubEintrag>{eintraege[1], eintraege[0]}));
    EXPECT_EQ(gelesen.jahre, (std::vector<UrlaubJahr>{jahre[1], jahre[0]}));

    UrlaubDaten::schreiben({}, {}, urlaub);
    EXPECT_EQ(testhilfe::dateiLesen(urlaub / "Urlaub.csv"), "\xEF\xBB\xBFVon;Bis;Tage;Jahr;Name\r\n");

    // A broken first file does not keep the second from being read.
    testhilfe::dateiSchreiben(urlaub / "Urlaub.csv", "Von;Bis\n\xFF;\n");
    // The empty write above left only the heading here, so the quotas are put back before reading.
    UrlaubDaten::tabelleSchreiben(UrlaubDaten::jahreTabelle(jahre), urlaub / "UrlaubJahre.csv");
    const auto halb = UrlaubDaten::lesen(urlaub);
    EXPECT_TRUE(halb.eintraege.empty());
    EXPECT_EQ(halb.jahre.size(), 2u);

    // When the first file cannot be written, the second is not touched.
    std::filesystem::remove(urlaub / "Urlaub.csv");
    // A directory under the file's name makes the write fail, whatever the user's permissions.
    std::filesystem::create_directory(urlaub / "Urlaub.csv");
    const auto vorher = testhilfe::dateiLesen(urlaub / "UrlaubJahre.csv");
    // The quota list is empty on purpose: had the second file been written, it would have lost its
    // two rows and the comparison would show it.
    EXPECT_THROW(UrlaubDaten::schreiben(eintraege, {}, urlaub), BrovaneFehler);
    EXPECT_EQ(testhilfe::dateiLesen(urlaub / "UrlaubJahre.csv"), vorher);
}
