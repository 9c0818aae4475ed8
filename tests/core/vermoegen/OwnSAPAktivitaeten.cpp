/*
 * Tests the reading of Own SAP activity sheets, from raw cells up to the finished plan. The first
 * test checks how the heading row is found and how the bytes of a workbook are recognised. The
 * second sends one small sheet through zeilen, then packs the same sheet into a workbook and
 * expects vollPlan to give the same rows. Its end covers input without usable rows and broken
 * bytes, which both surface as DepotFehler.
 */
#include "core/vermoegen/OwnSAPAktivitaeten.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/basis/DepotFehler.h"
#include "tests/hilfe/Arbeitsmappe.h"

using Zeilen = std::vector<std::vector<std::string>>;

namespace {
const std::string tag14 = "45365";  // 14 March 2024
const std::string tag13 = "45364";
}  // namespace

TEST(OwnSAPAktivitaeten, Kopfzeile) {
    struct Fall {
        const char* name;
        Zeilen zeilen;
        std::optional<std::size_t> kopf;
    };
    // kopf is a zero-based row index and an empty row counts too, so the heading below a title and
    // a blank row is found at 2. "Datum " with a trailing blank does not match.
    const std::vector<Fall> faelle = {
        {"Titelblock darueber", {{"Own SAP"}, {}, {"Datum", "Aktivität", "Menge"}}, 2},
        {"ohne Menge", {{"Datum", "Aktivität", "Kurs"}}, std::nullopt},
        {"Datum nicht zuerst", {{"Aktivität", "Datum", "Menge"}}, std::nullopt},
        {"Datum mit Blank", {{"Datum ", "Aktivität", "Menge"}}, std::nullopt},
        {"leere Zeile", {{}}, std::nullopt},
    };
    for (const Fall& f : faelle) EXPECT_EQ(OwnSAPAktivitaeten::kopfZeile(f.zeilen), f.kopf) << f.name;
    EXPECT_TRUE(OwnSAPAktivitaeten::erkennt(testhilfe::arbeitsmappe({{"x"}, {"Datum", "Aktivität", "Menge"}})));
    EXPECT_FALSE(OwnSAPAktivitaeten::erkennt(testhilfe::arbeitsmappe({{"Datum", "Aktivität"}})));
    // Starting with PK, as zip files do, is not enough to be recognised.
    EXPECT_FALSE(OwnSAPAktivitaeten::erkennt("PK kein zip"));
}

TEST(OwnSAPAktivitaeten, ZeilenUndPlan) {
    const Zeilen blatt = {
        {"Aktivitäten"},
        {"Datum", "Aktivität", "Menge", "Beschreibung des Instruments", " Kauf-/Verkaufspreis "},
        {tag14, " Verkauf ", "10", "SAP SE", "150.50"},
        {tag13 + ".5", "Kauf", "12.000", "-", "-"},
        {"14.03.2024", "Kauf", "1", "SAP SE", "1"},  // a text date: skipped
        {tag14, "Kauf", "2", "SAP SE", "120"},
    };
    const auto r = OwnSAPAktivitaeten::zeilen(blatt);
    // Of four data rows the text date drops out. 45364.5 loses its fraction and becomes 13 March,
    // a "-" cell becomes empty, and 12.000 becomes 12.
    ASSERT_EQ(r.size(), 3u);
    // By day; the same day in sheet order. The price column is found trimmed.
    EXPECT_EQ(r[0], (Zeile{"13.03.12024 (Mi)", "Kauf", "", "", "12"}));
    EXPECT_EQ(r[1], (Zeile{"14.03.12024 (Do)", "Verkauf", "SAP SE", "150,5", "10"}));
    EXPECT_EQ(r[2], (Zeile{"14.03.12024 (Do)", "Kauf", "SAP SE", "120", "2"}));
    EXPECT_EQ(OwnSAPAktivitaeten::zeilenText(r[1]), "14.03.12024 · Verkauf 10 Stück zu 150,5 €");
    // The key leaves out instrument and price, so rows that differ just there share one key.
    EXPECT_EQ(OwnSAPAktivitaeten::schluessel(r[1]), "14.03.12024 (Do)|Verkauf|10");
    EXPECT_TRUE(OwnSAPAktivitaeten::zeilen({{"Datum", "Aktivität"}}).empty());

    const std::string daten = testhilfe::arbeitsmappe(blatt);
    const VollPlan p = OwnSAPAktivitaeten::vollPlan(daten, "Own.xlsx", std::nullopt, OwnSAPAktivitaeten::dateiname);
    EXPECT_EQ(p.titel, "Own SAP – Käufe und Verkäufe");
    EXPECT_EQ(p.ergebnis.kopf, (Zeile{"Datum", "Aktivität", "Instrument", "Kurs", "Menge"}));
    EXPECT_EQ(p.ergebnis.zeilen, r);
    EXPECT_EQ(p.neu.size(), 3u);
    // With the plan's own result passed in as the existing table, nothing may count as changed.
    EXPECT_TRUE(OwnSAPAktivitaeten::vollPlan(daten, "Own.xlsx", p.ergebnis, "d.csv").unveraendert());

    try {
        // The heading is valid but no row has a serial date, so the call throws instead of
        // returning an empty plan.
        OwnSAPAktivitaeten::vollPlan(testhilfe::arbeitsmappe({{"Datum", "Aktivität", "Menge"}, {"kein Tag", "Kauf", "1"}}),
                                     "x", std::nullopt, "d.csv");
        FAIL();
    } catch (const DepotFehler& f) {
        EXPECT_EQ(f.fall(), DepotFehlerFall::keinePositionen);
    }
    EXPECT_THROW(OwnSAPAktivitaeten::vollPlan("kaputt", "x", std::nullopt, "d.csv"), DepotFehler);
}
