/*
 * Builds artificial OCR readings of a pension table and checks the replacement plans made from
 * them against an account folder on disk. One test follows the file through its life: a first
 * plan, writing it, the same reading again, a later reading, a misread start day and a reading
 * without words. The order matters, because the second and third plans read the file written after
 * the first. The misread case is instead compared directly with the first plan's result table.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/konten/SapBetriebsrente.h"
#include "core/vermoegen/SapBetriebsrentePlan.h"
#include "tests/hilfe/TestHilfe.h"

namespace {

// Three periods in the date column and their nine cells, as one recognition pass.
OCRLesung seite(const char* letztesEnde, const char* letzterAlter, const char* letzterGesamt) {
    struct R {
        const char *von, *bis, *gesamt, *alter;
    };
    const R reihen[] = {{"01.01.2022", "31.12.2022", "1234,56", "1100,00"},
                        {"01.01.2023", "31.12.2023", "1234,56", "1100,00"},
                        {"01.01.2024", letztesEnde, letzterGesamt, letzterAlter}};
    OCRLesung w;
    for (int r = 0; r < 3; ++r) {
        // Rows lie 0.06 apart, and the two days of a period stand 0.01 before and after the middle
        // of their row. For the second row that is 0.35 and 0.37 around 0.36, while the next start
        // follows at 0.41, so a period's own days stay closer together than days of neighbouring
        // rows.
        const double y = 0.3 + 0.06 * r;
        w.push_back({reihen[r].von, 0.06, y - 0.01});
        w.push_back({reihen[r].bis, 0.06, y + 0.01});
        // The amounts of a row add up: 1100,00 + 100,00 + 34,56 = 1234,56. The callers below keep
        // this sum when they change the last period, as 2200,00 with 2334,56 shows.
        const char* zellen[9] = {"85000,00", reihen[r].gesamt, "24000,00", "Max.", "100,00", "170000,00", "Ind.", "34,56",
                                 reihen[r].alter};
        for (int c = 0; c < 9; ++c) w.push_back({zellen[c], 0.2 + 0.085 * c, y});
    }
    return w;
}

}  // namespace

TEST(SapBetriebsrentePlan, ErsetztDieRentendatei) {
    testhilfe::TempOrdner ordner;
    const KontenOrdner konten{ordner / "Tiloma", ordner / "Sicherungen"};
    const std::vector<OCRLesung> erste = {seite("31.05.2024", "1100,00", "1234,56")};
    const VollPlan p = SapBetriebsrente::vollPlanFuerKonto(erste, "SAP.PNG", konten);
    EXPECT_TRUE(p.neuesKonto);
    EXPECT_EQ(p.titel, "SAP Betriebsrente");
    EXPECT_EQ(p.quelle, "SAP.PNG");
    EXPECT_EQ(p.bereich, KontenOrdner::Bereich::konten);
    EXPECT_EQ(p.dateiname, "Konto_SAP_Betriebsrente_Ulvard.csv");
    EXPECT_EQ(p.vorgabeArt, Kontoart::rente);
    EXPECT_EQ(p.ergebnis.kopf.size(), 17u);
    EXPECT_EQ(p.hinweise, std::vector<std::string>{std::string(SapBetriebsrente::summenHinweis)});
    ASSERT_EQ(p.neu.size(), 3u);
    // The text shows the period and the amount from the ninth cell, not the larger total of
    // 1234,56 from the second.
    EXPECT_EQ(p.neu[2], "01.01.12024 bis 31.05.12024: 1.100,00 €");

    // Written and read again from the same screenshot: unchanged.
    konten.schreiben(p.ergebnis, p.dateiname, p.bereich, std::chrono::system_clock::now());
    // The plan finds the file by the folder and the fixed file name, which is why the account no
    // longer counts as new.
    const VollPlan wieder = SapBetriebsrente::vollPlanFuerKonto(erste, "SAP.PNG", konten);
    EXPECT_FALSE(wieder.neuesKonto);
    EXPECT_TRUE(wieder.unveraendert());
    EXPECT_TRUE(wieder.neu.empty() && wieder.geaendert.empty() && wieder.entfallen.empty());

    // A later screenshot: the current period ends later and books more; its start keeps it one row.
    const VollPlan spaeter =
        SapBetriebsrente::vollPlanFuerKonto({seite("31.12.2024", "2200,00", "2334,56")}, "SAP2.PNG", konten);
    EXPECT_TRUE(spaeter.neu.empty());
    EXPECT_TRUE(spaeter.entfallen.empty());
    // The first two periods equal the stored rows and yield no entry; the third puts all its
    // differing columns into one text. The loop looks for the column labels only and leaves the
    // wording of the values open.
    ASSERT_EQ(spaeter.geaendert.size(), 1u);
    for (const char* spalte : {"Datum: ", "Beschreibung: ", "Betrag: ", "Finanzierungsbeitrag gesamt: "})
        EXPECT_NE(spaeter.geaendert[0].find(spalte), std::string::npos) << spalte;

    // A start read as another day: once new, once dropped.
    OCRLesung verlesen = seite("31.05.2024", "1100,00", "1234,56");
    // The loop takes references so that the reading itself is altered; only the start of the
    // second period changes.
    for (OCRWort& w : verlesen)
        if (w.text == "01.01.2023") w.text = "07.01.2023";
    // Here the old table and the file name are passed in directly, without a folder. End and
    // amount of the second period still match, but the start is what identifies a row, so the two
    // versions are not paired.
    const VollPlan anders = SapBetriebsrente::vollPlan({verlesen}, "SAP.PNG", p.ergebnis, "Konto_X.csv");
    EXPECT_EQ(anders.dateiname, "Konto_X.csv");
    EXPECT_EQ(anders.neu, std::vector<std::string>{"07.01.12023 bis 31.12.12023: 1.100,00 €"});
    EXPECT_EQ(anders.entfallen, std::vector<std::string>{"01.01.12023 bis 31.12.12023: 1.100,00 €"});

    // A refused reading plans nothing.
    EXPECT_THROW(SapBetriebsrente::vollPlanFuerKonto({OCRLesung{}}, "SAP.PNG", konten), SapFehler);
}
