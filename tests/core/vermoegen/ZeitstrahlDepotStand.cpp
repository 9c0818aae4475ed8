/*
 * Checks how share counts and a price are derived from a depot table. ermitteln adds up rows by
 * their reference, assigns each resulting tranche to Own, Move or locked shares, and takes the
 * price from the last valuation row unless a live price is passed in. Without a depot table or a
 * usable price it returns nothing. The helpers build full 15-cell rows in header order, and the
 * tests then shorten or vary them to pin down which cells are needed.
 */
#include "core/vermoegen/ZeitstrahlDepotStand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Cells are found by position in the rows below: plan at index 7, reference at 8, quantity at 9,
// price at 10 and status at 13.
const Zeile depotKopf = {"Konto",  "Datum",         "Wertstellung", "Art",          "Beschreibung",
                         "Betrag", "Währung",       "Gegenpartei",  "Referenz",     "Menge",
                         "Einstandskurs", "Verfügbar ab", "Ablaufdatum", "Status", "Instrument"};

// The defaults describe an available allocation, so a test spells out status and type only where
// they matter.
Zeile tranche(std::string plan, std::string referenz, std::string menge, std::string status = "Verfügbar",
              std::string art = "Zuteilung") {
    return {"SAP Depot", "01.03.12024 (Fr)", "01.03.12024 (Fr)", art, "x", "0,00 €", "EUR", plan, referenz,
            menge, "", "", "", status, "SAP"};
}

// "Wertanpassung" marks the row as a valuation. Its price sits in the Einstandskurs column, and
// its quantity is 0.
Zeile bewertung(std::string datum, std::string kurs) {
    return {"SAP Depot", datum, datum, "Wertanpassung", "Kursstand", "0,00 €", "EUR", "SAP Aktienportal",
            "Portfolio", "0", kurs, "", "", "Kursstand", ""};
}

Tabelle depot(std::vector<Zeile> zeilen) {
    Tabelle t;
    t.kopf = depotKopf;
    t.zeilen = std::move(zeilen);
    return t;
}

Dezimal d(const char* text) { return *Dezimal::lesen(text); }

}  // namespace

TEST(ZeitstrahlDepotStand, OhneDepotTabelleOderPreisNichts) {
    EXPECT_FALSE(ZeitstrahlDepotStand::ermitteln(std::nullopt, d("100")));
    Tabelle konto;
    // Keeps the first nine headings and so ends before Menge. Such a table is not treated as a
    // depot, although it has a valuation row and a live price is given.
    konto.kopf = Zeile(depotKopf.begin(), depotKopf.begin() + 9);
    konto.zeilen = {bewertung("01.03.12024 (Fr)", "100")};
    EXPECT_FALSE(ZeitstrahlDepotStand::ermitteln(konto, d("100")));

    const Tabelle ohneBewertung = depot({tranche("Own SAP", "a", "3")});
    EXPECT_FALSE(ZeitstrahlDepotStand::ermitteln(ohneBewertung, std::nullopt));
    auto live = ZeitstrahlDepotStand::ermitteln(ohneBewertung, d("150"));
    ASSERT_TRUE(live);
    EXPECT_TRUE(live->kursLive);
    // With no valuation row there is no date to report, so stand stays empty even though the live
    // price makes a result possible.
    EXPECT_FALSE(live->stand);
    EXPECT_EQ(live->ownStueck, d("3"));

    // The last valuation decides, even when an earlier one carries a price.
    for (const char* kurs : {"", "abc", "0"}) {
        const Tabelle t = depot({bewertung("01.02.12024 (Do)", "99"), tranche("Own", "a", "1"),
                                 bewertung("01.03.12024 (Fr)", kurs)});
        // An empty, unreadable or zero price all count as no price, and the 99 from February is
        // not used in its place.
        EXPECT_FALSE(ZeitstrahlDepotStand::ermitteln(t, std::nullopt)) << kurs;
    }
}

TEST(ZeitstrahlDepotStand, LivePreisVorTabellenpreisStandBleibt) {
    const Tabelle t = depot({tranche("Own SAP", "a", "2"), bewertung("15.03.12024 (Fr)", "180,5")});
    auto ausTabelle = ZeitstrahlDepotStand::ermitteln(t, std::nullopt);
    ASSERT_TRUE(ausTabelle);
    // The values are own, move and locked shares, price, whether it is live, and the valuation
    // date.
    EXPECT_EQ(*ausTabelle, (ZeitstrahlDepotStand{d("2"), 0, 0, d("180.5"), false, Tag{2024, 3, 15}}));
    auto live = ZeitstrahlDepotStand::ermitteln(t, d("192.35"));
    ASSERT_TRUE(live);
    // The live price replaces 180.5, but the date still comes from the table's valuation row.
    EXPECT_EQ(*live, (ZeitstrahlDepotStand{d("2"), 0, 0, d("192.35"), true, Tag{2024, 3, 15}}));
}

TEST(ZeitstrahlDepotStand, TranchenNachPlanUndSperre) {
    // Rows with the same reference form one tranche. "verkauft" nets to 3 - 3 = 0, and the
    // negative tranche is left out instead of reducing Move.
    const Tabelle t = depot({
        tranche("Own SAP", "own1", "5"),
        tranche("own", "own2", "1,5"),
        tranche("Move SAP", "move", "4"),
        tranche("", "ohnePlan", "2"),
        tranche("Own SAP", "verkauft", "3"),
        tranche("Own SAP", "verkauft", "-3", "Verfügbar", "Abgang"),
        tranche("Move SAP", "negativ", "-1"),
        tranche("Own SAP", "rsu", "7"),
        tranche("Own SAP", "rsu", "1", "Gesperrt", "Zukauf"),  // the last row's status decides
        tranche("Own SAP", "", "100"),                           // no reference: no tranche
        Zeile{"SAP Depot", "", "", "Zuteilung", "", "", "", "Own SAP", "kurz", "9", "", "", ""},  // 13 cells
        bewertung("15.03.12024 (Fr)", "10"),
    });
    auto s = ZeitstrahlDepotStand::ermitteln(t, std::nullopt);
    ASSERT_TRUE(s);
    // 5 + 1.5 from own1 and own2; the plan name matches in lower case too. The row with 13 cells
    // ends before the status cell and is ignored, otherwise its 9 would be added here.
    EXPECT_EQ(s->ownStueck, d("6.5"));
    // 4 from "move" plus 2 from the tranche with an empty plan, which counts as Move.
    EXPECT_EQ(s->moveStueck, d("6"));
    // The final status applies to the whole tranche, so 7 + 1 = 8 are locked, including the 7 that
    // were entered as available. They are not counted under Own.
    EXPECT_EQ(s->gesperrtStueck, d("8"));
    EXPECT_FALSE(s->kursLive);
}

TEST(ZeitstrahlDepotStand, KurzeBewertungszeilen) {
    // 11 cells still hold the price; fewer cells read as an unreadable price.
    Zeile elf = bewertung("15.03.12024 (Fr)", "12");
    // Leaves indexes 0 to 10, which makes the price the last cell.
    elf.resize(11);
    auto s = ZeitstrahlDepotStand::ermitteln(depot({tranche("x", "a", "1"), elf}), std::nullopt);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->kurs, d("12"));
    EXPECT_EQ(s->stand, (Tag{2024, 3, 15}));
    Zeile vier = {"SAP Depot", "15.03.12024 (Fr)", "", "Wertanpassung"};
    EXPECT_FALSE(ZeitstrahlDepotStand::ermitteln(depot({tranche("x", "a", "1"), vier}), std::nullopt));
    auto live = ZeitstrahlDepotStand::ermitteln(depot({tranche("x", "a", "1"), vier}), d("5"));
    ASSERT_TRUE(live);
    // Four cells include the date at index 1, so the valuation still supplies stand while the
    // price comes from the caller.
    EXPECT_EQ(live->stand, (Tag{2024, 3, 15}));
}

TEST(ZeitstrahlDepotStand, WerteJeEinzelnGerundet) {
    struct Fall {
        const char* stueck;
        const char* kurs;
        const char* wert;
    };
    // The product is rounded to cents, half upwards, and the price is not rounded beforehand: 3 ×
    // 10.005 = 30.015 gives 30.02, whereas a price first rounded to 10.01 would give 30.03.
    for (const Fall& f : {Fall{"3", "10.005", "30.02"}, Fall{"1", "0.005", "0.01"}, Fall{"0.5", "0.01", "0.01"},
                          Fall{"2.5", "100", "250"}}) {
        // The same quantity goes into all three share fields, so each value method must return the
        // same rounded amount.
        ZeitstrahlDepotStand s{d(f.stueck), d(f.stueck), d(f.stueck), d(f.kurs), true, std::nullopt};
        EXPECT_EQ(s.ownWert(), d(f.wert)) << f.stueck << " × " << f.kurs;
        EXPECT_EQ(s.moveWert(), d(f.wert));
        EXPECT_EQ(s.gesperrtWert(), d(f.wert));
    }
}
