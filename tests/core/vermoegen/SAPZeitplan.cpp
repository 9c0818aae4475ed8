/*
 * Tests how a share schedule exported as CSV is recognised by its header, how its day texts are
 * parsed, and how its rows become sorted, normalised cells for a replacement plan. The plan test
 * runs the whole chain in order: parse, recognise, extract rows, plan, write the result and plan
 * again against the written table. The second plan must find no difference, so the written cells
 * and the compared cells have to agree as text.
 */
#include "core/vermoegen/SAPZeitplan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/basis/CSV.h"
#include "core/basis/DepotFehler.h"

TEST(SAPZeitplan, Erkennen) {
    struct Fall {
        const char* csv;
        bool schedule;
    };
    // A byte order mark, quotes and blanks around a name are tolerated. The first column must be
    // Allokationsdatum in this exact case, so the lower-case header and the one starting with
    // Instrument are refused, as is the header without Stückzahl.
    const std::vector<Fall> faelle = {
        {"\xEF\xBB\xBF\"Allokationsdatum\";\"Instrument\";\"Grant Price\";\"Verfügbar ab\";\"Stückzahl\"\n", true},
        {"Allokationsdatum ;Verfügbar ab;Stückzahl\n", true},
        {"allokationsdatum;Verfügbar ab;Stückzahl\n", false},
        {"Allokationsdatum;Verfügbar ab\n", false},
        {"Instrument;Allokationsdatum;Verfügbar ab;Stückzahl\n", false},
    };
    for (const Fall& f : faelle) EXPECT_EQ(SAPZeitplan::erkennt(CSV::lesen(f.csv)), f.schedule) << f.csv;
    EXPECT_FALSE(SAPZeitplan::erkennt(Tabelle{}));
}

TEST(SAPZeitplan, Datum) {
    // An impossible day such as 31.02.2026 gives no value instead of rolling over into March. An
    // English month name is read only with the day in front of it.
    const std::vector<std::pair<const char*, std::optional<Tag>>> faelle = {
        {"1.3.2026", Tag{2026, 3, 1}},  {" 01.03.2026\t", Tag{2026, 3, 1}}, {"2026-03-01", Tag{2026, 3, 1}},
        {"31.02.2026", std::nullopt},    {"01.03.12026 (So)", Tag{2026, 3, 1}}, {"", std::nullopt},
        {"Mar 1 2026", std::nullopt},    {"1 Mar 2026", Tag{2026, 3, 1}}};
    for (const auto& [text, tag] : faelle) EXPECT_EQ(SAPZeitplan::datum(text), tag) << text;
}

TEST(SAPZeitplan, ZeilenUndPlan) {
    // Four data rows give three: the one with 31.02.2027 has no valid release day and is dropped.
    // The rest are ordered by allocation day, and the two rows of 1 March 2024 stay in file order
    // although the first of them is released later. The last row has no sixth cell and gets an
    // empty one.
    const Tabelle t = CSV::lesen(
        "\xEF\xBB\xBF\"Allokationsdatum\";\"Instrument\";\"Grant Price\";\"Verfügbar ab\";\"Stückzahl\";\"Geschätzter Wert\"\r\n"
        "15.06.2024;SAP SE;180,5;15.06.2027;10;1.900\r\n"
        "01.03.2024; SAP SE ;170;31.02.2027;5;900\r\n"
        "01.03.2024;SAP SE;170;2026-03-01;4;800\r\n"
        "1.3.2024;SAP SE;165;1.3.2025;3\r\n");
    ASSERT_TRUE(SAPZeitplan::erkennt(t));
    const auto r = SAPZeitplan::zeilen(t);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], (Zeile{"01.03.12024 (Fr)", "SAP SE", "170", "01.03.12026 (So)", "4", "800"}));
    EXPECT_EQ(r[1], (Zeile{"01.03.12024 (Fr)", "SAP SE", "165", "01.03.12025 (Sa)", "3", ""}));
    EXPECT_EQ(r[2][0], "15.06.12024 (Sa)");
    EXPECT_EQ(SAPZeitplan::zeilenText(r[0]), "SAP SE: 4 Stück frei ab 01.03.12026");
    // Price and count stay out of the key, so a corrected count is compared with the old row
    // instead of appearing as one new and one dropped row.
    EXPECT_EQ(SAPZeitplan::schluessel(r[0]), "01.03.12024 (Fr)|SAP SE|01.03.12026 (So)");

    const VollPlan p = SAPZeitplan::vollPlan(t, "Zeitplan.csv", std::nullopt, SAPZeitplan::dateiname);
    EXPECT_EQ(p.titel, "SAP-Zeitplan (gesperrte RSU)");
    EXPECT_EQ(p.hinweise, SAPZeitplan::hinweis());
    EXPECT_EQ(p.ergebnis.kopf, SAPZeitplan::spalten());
    EXPECT_EQ(p.dateiname, "Depot_SAP-Zeitplan_Ulvard.csv");
    // Written and read back, the same export is no change.
    const Tabelle geschrieben = CSV::lesen(CSV::schreiben(p.ergebnis));
    const VollPlan q = SAPZeitplan::vollPlan(t, "Zeitplan.csv", geschrieben, SAPZeitplan::dateiname);
    EXPECT_TRUE(q.unveraendert());
    EXPECT_TRUE(q.neu.empty() && q.geaendert.empty() && q.entfallen.empty());

    // This header passes recognition, but x and y are no days, so no row is left. Throwing keeps
    // an empty table from replacing the stored one.
    EXPECT_THROW(SAPZeitplan::vollPlan(CSV::lesen("Allokationsdatum;Verfügbar ab;Stückzahl\nx;y;1\n"), "x",
                                       std::nullopt, "d.csv"),
                 DepotFehler);
}
