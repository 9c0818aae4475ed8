/*
 * Checks both directions of the company pension table: writing periods as account rows and reading
 * them from recognised words of a screenshot. For reading, made-up pages place words at fixed
 * positions; lesen pairs dates to periods, assigns cells to columns, merges several passes and
 * uses the sum of the three shares to check or fill in amounts. What can be repaired yields a
 * period plus a note, and what cannot raises SapFehler with nothing taken over. The distances and
 * offsets in the page helpers are chosen to suit the reader's limits, so change them together with
 * the cases.
 */
#include <gtest/gtest.h>

#include "core/konten/SapBetriebsrente.h"
#include "core/konten/SapFehler.h"

namespace {

Dezimal d(const char* t) { return *Dezimal::lesen(t); }
Tag tag(int j, int m, int t) { return *Tag::init(j, m, t); }

// Varies just the dates and the last share. The shares need not add up to 87, because kontoZeilen
// writes the numbers as given.
SapBetriebsrente::Zeitraum zeitraum(Tag von, Tag bis, const char* alter) {
    return {von, bis, d("85000"), d("87"), d("12345.678"), "Max.", d("20.5"), d("1000000"), "Ind.", d("0"), d(alter)};
}

}  // namespace

TEST(SapBetriebsrente, KontoZeilen) {
    EXPECT_TRUE(SapBetriebsrente::kontoZeilen({}).empty());

    // Given out of order, written by start day; the year boundary and an earlier day of the same
    // month decide the order, not the end day.
    const auto zeilen = SapBetriebsrente::kontoZeilen({
        zeitraum(tag(2024, 1, 1), tag(2024, 12, 31), "1234.5"),
        zeitraum(tag(2023, 7, 15), tag(2023, 12, 31), "-3"),
        zeitraum(tag(2023, 7, 2), tag(2023, 7, 14), "0"),
    });
    ASSERT_EQ(zeilen.size(), 3u);
    EXPECT_EQ(zeilen[0][2], "02.07.12023 (So)");
    EXPECT_EQ(zeilen[1][2], "15.07.12023 (Sa)");
    EXPECT_EQ(zeilen[2][2], "01.01.12024 (Mo)");

    // The end day comes before the start day, and the amount in cell 5 is the pension share, not
    // the total of 87. Numbers are rounded to two places, so 12345.678 becomes 12.345,68.
    const Zeile erwartet = {"SAP[Betriebsrente]",
                            "31.12.12024 (Di)",
                            "01.01.12024 (Mo)",
                            "Beitrag",
                            "Altersversorgung, Absicherungszeitraum 01.01.2024 bis 31.12.2024",
                            "1.234,50 €",
                            "EUR",
                            "SAP-Versorgungssystem",
                            "Wahlentscheidung",
                            "85.000,00",
                            "87,00",
                            "12.345,68",
                            "Max.",
                            "20,50",
                            "1.000.000,00",
                            "Ind.",
                            "0,00"};
    EXPECT_EQ(zeilen[2], erwartet);
    EXPECT_EQ(zeilen[1][5], "-3,00 €");
    EXPECT_EQ(zeilen[0][5], "0,00 €");
    for (const auto& z : zeilen) EXPECT_EQ(z.size(), 17u);
}

// --- reading a screenshot ------------------------------------------------------------

namespace {

using SapBetriebsrente::Zelle;

// A table as the recogniser gives it: per row the start date above the end date in the date
// column and nine cells to the right, each row 0.06 below the one before.
using Zellen = std::array<const char*, 9>;
struct Reihe {
    const char* von;
    const char* bis;
    Zellen zellen;
};
// The amounts are consistent, 100 + 34.56 + 1100 = 1234.56 in the second cell; a case that changes
// one of these four breaks the sum check on purpose.
constexpr Zellen standard = {"85000,00", "1234,56", "24000,00", "Max.", "100,00", "170000,00", "Ind.", "34,56", "1100,00"};

double zeilenMitte(std::size_t r) { return 0.30 + 0.06 * static_cast<double>(r); }
double spaltenX(std::size_t c) { return 0.20 + 0.085 * static_cast<double>(c); }

// Each word is text, x and y. The dates sit 0.01 above and below the row's middle and the cells
// 0.002 below it, so cells do not line up exactly with either date. An empty cell adds no word at
// all, as if it had not been recognised.
OCRLesung seite(const std::vector<Reihe>& reihen) {
    OCRLesung w = {{"Absicherungszeitraum", 0.30, 0.15}, {"Anrechenbare", spaltenX(0), 0.22}, {"Bezüge", spaltenX(0), 0.24}};
    for (std::size_t r = 0; r < reihen.size(); ++r) {
        const double y = zeilenMitte(r);
        w.push_back({reihen[r].von, 0.06, y - 0.01});
        w.push_back({reihen[r].bis, 0.06, y + 0.01});
        for (std::size_t c = 0; c < 9; ++c)
            if (reihen[r].zellen[c][0]) w.push_back({reihen[r].zellen[c], spaltenX(c), y + 0.002});
    }
    return w;
}

std::vector<Reihe> dreiReihen() {
    return {{"01.01.2022", "31.12.2022", standard}, {"01.01.2023", "31.12.2023", standard}, {"01.01.2024", "31.05.2024", standard}};
}

// The message of the refused reading, or "" when it was taken.
std::string fehlerText(const std::vector<OCRLesung>& d) {
    // Just SapFehler is turned into text; another exception type would pass through and fail the
    // test.
    try {
        SapBetriebsrente::lesen(d);
    } catch (const SapFehler& f) {
        return f.what();
    }
    return "";
}

const std::string unsicherKopf = "Die Texterkennung ist bei diesen Zeilen unsicher, es wurde nichts übernommen:\n";

}  // namespace

TEST(SapBetriebsrenteLesen, Zellleser) {
    EXPECT_EQ(SapBetriebsrente::datum("01.02.2024"), tag(2024, 2, 1));
    EXPECT_EQ(SapBetriebsrente::datum(" 01. 02. 2024\t"), tag(2024, 2, 1));
    // Day and month need two digits and the year four. One blank after a point is tolerated, as in
    // the case before, but two are not.
    for (const char* kein : {"1.02.2024", "01.02.24", "31.02.2024", "01.13.2024", "01.  02.2024", "01.02.2024x", "01,02,2024"})
        EXPECT_FALSE(SapBetriebsrente::datum(kein)) << kein;

    // Exactly two decimals are required, after a comma or a point, and neither sign nor thousands
    // separator is accepted. So 1.234,56 is refused rather than guessed at.
    EXPECT_EQ(SapBetriebsrente::betrag(" 1234,56 "), d("1234.56"));
    EXPECT_EQ(SapBetriebsrente::betrag("0.00"), d("0"));
    for (const char* kein : {"1.234,56", "1,234.56", "12,5", "-1,00", ",50", "12,345", "1 234,56", "Max."})
        EXPECT_FALSE(SapBetriebsrente::betrag(kein)) << kein;

    struct Stufe {
        const char* text;
        std::optional<const char*> stufe;
    };
    // Letter case, outer blanks and the final point do not matter, and an l read in place of an i
    // is accepted: mln is Min. and lnd. is Ind.
    for (const Stufe& s : std::vector<Stufe>{{"MAX", "Max."}, {"mln", "Min."}, {"lnd.", "Ind."}, {" Ind. ", "Ind."},
                                             {"Mittel", std::nullopt}, {"ma", std::nullopt}}) {
        const auto ist = SapBetriebsrente::stufe(s.text);
        EXPECT_EQ(ist.has_value(), s.stufe.has_value()) << s.text;
        if (ist && s.stufe) EXPECT_EQ(*ist, *s.stufe);
    }

    // Text that stood upside down is read from the back with each character replaced by the digit
    // it looks like when turned. From 00'SZ1 this gives 1, Z as 2, S as 5, the mark as the point,
    // then 00: 125.00. An unknown character, a second mark or too few digits gives no value.
    EXPECT_EQ(SapBetriebsrente::zurueckdrehen("00'SZ1"), "125.00");
    EXPECT_EQ(SapBetriebsrente::zurueckdrehen("00SZ1"), "125.00");      // the point goes before the last two
    EXPECT_EQ(SapBetriebsrente::zurueckdrehen("9L'h/E"), "374.76");
    EXPECT_FALSE(SapBetriebsrente::zurueckdrehen("0SZ1"));               // four characters
    EXPECT_FALSE(SapBetriebsrente::zurueckdrehen("00'SX1"));             // X is not in the table
    EXPECT_FALSE(SapBetriebsrente::zurueckdrehen("0'0'SZ1"));

    // The flag in Zelle tells whether the text had to be turned, which later decides between
    // passes and produces a note. Look-alike Cyrillic letters are replaced without setting it.
    struct Fall {
        const char* text;
        std::optional<Zelle> zelle;
    };
    const std::vector<Fall> zellen = {
        {"1234,56", Zelle{"1234.56", false}},
        {"\u041Cax", Zelle{"Max.", false}},                // Cyrillic capital Em
        {"M\u0430x.", Zelle{"Max.", false}},               // Cyrillic small a
        {"M\u0410x", std::nullopt},                        // Cyrillic capital A is not mapped
        {"00'SZ1", Zelle{"125.00", true}},
        {"Beitrag", std::nullopt},
    };
    for (const Fall& f : zellen) EXPECT_EQ(SapBetriebsrente::zelle(f.text), f.zelle) << f.text;

    using Z = std::array<std::optional<std::string>, 9>;
    // Compares cell 1 with the sum of cells 4, 7 and 8 and allows a difference of 0.02: 40 + 10 +
    // 50.02 = 100.02 passes, 100.03 does not. If one of these cells is missing or no number, there
    // is nothing to compare and the result is true.
    EXPECT_TRUE(SapBetriebsrente::summeStimmt(Z{"1", "100.00", "", "", "40.00", "", "", "10.00", "50.02"}));
    EXPECT_FALSE(SapBetriebsrente::summeStimmt(Z{"1", "100.00", "", "", "40.00", "", "", "10.00", "50.03"}));
    EXPECT_TRUE(SapBetriebsrente::summeStimmt(Z{"1", "100.00", "", "", "40.00", "", "", std::nullopt, "1.00"}));
    EXPECT_TRUE(SapBetriebsrente::summeStimmt(Z{"1", "100.00", "", "", "Max.", "", "", "10.00", "1.00"}));
}

TEST(SapBetriebsrenteLesen, GanzeTabelle) {
    const auto l = SapBetriebsrente::lesen({seite(dreiReihen())});
    ASSERT_EQ(l.zeitraeume.size(), 3u);
    EXPECT_TRUE(l.hinweise.empty());
    const SapBetriebsrente::Zeitraum erwartet = {tag(2024, 1, 1), tag(2024, 5, 31), d("85000"), d("1234.56"),
                                                 d("24000"), "Max.", d("100"), d("170000"), "Ind.", d("34.56"),
                                                 d("1100")};
    EXPECT_EQ(l.zeitraeume[2], erwartet);
    EXPECT_EQ(l.zeitraeume[0].von, tag(2022, 1, 1));
    // For a page without problems, the function for a single reading has to agree with lesen.
    EXPECT_EQ(SapBetriebsrente::zeitraeume(seite(dreiReihen())), l.zeitraeume);

    EXPECT_EQ(fehlerText({seite({})}), "Im Bild wurde keine Tabelle „Absicherungszeitraum“ erkannt.");
    EXPECT_EQ(fehlerText({seite({{"01.01.2022", "31.12.2022", {"", "", "", "", "", "", "", "", ""}}})}),
              "Im Bild wurde keine Tabelle „Absicherungszeitraum“ erkannt.");
    // Eight cells in every row: no complete row gives the columns.
    Zellen acht = standard;
    // Columns are found from a row with all nine cells. The only row here has eight, so the dates
    // alone are not enough.
    acht[5] = "";
    EXPECT_EQ(fehlerText({seite({{"01.01.2022", "31.12.2022", acht}})}),
              "Im Bild wurde keine Tabelle „Absicherungszeitraum“ erkannt.");
}

TEST(SapBetriebsrenteLesen, Reparaturen) {
    struct Fall {
        const char* name;
        Zellen zellen;
        std::vector<std::string> hinweise;
        const char* alter;  // expected old-age contribution
    };
    Zellen kopfstehend = standard;
    // The total is raised to fit the turned share: 125 + 34.56 + 1100 = 1259.56. The sum holds, so
    // the value is kept, but with a note.
    kopfstehend[1] = "1259,56";
    kopfstehend[4] = "00'SZ1";
    Zellen summeFalsch = standard;
    // A turned reading that breaks the sum is not believed. 100 + 34.56 + 100 is far from 1234.56,
    // so the share is worked out as 1234.56 - 100 - 34.56 = 1100, with the same note as for a
    // missing cell.
    summeFalsch[8] = "00'00I";  // reads 100.00, but 1100.00 is meant
    Zellen ohneAlter = standard;
    ohneAlter[8] = "";
    Zellen ohneGesamt = standard;
    // The thousands point makes this cell unreadable, so the total has to come from adding the
    // three shares.
    ohneGesamt[1] = "1.234,56";
    Zellen kyrillisch = standard;
    kyrillisch[3] = "\u041C\u0430x";
    const std::vector<Fall> faelle = {
        {"kopfstehend", kopfstehend,
         {"01.01.2024 bis 31.05.2024: „125.00“ stand kopfstehend im Bild und wurde zurückgedreht, bitte mit dem Bild "
          "vergleichen"},
         "1100"},
        {"Summe falsch", summeFalsch,
         {"01.01.2024 bis 31.05.2024: Beitrag Altersversorgung aus der Summe errechnet (nicht erkannt)"}, "1100"},
        {"ohne Alter", ohneAlter,
         {"01.01.2024 bis 31.05.2024: Beitrag Altersversorgung aus der Summe errechnet (nicht erkannt)"}, "1100"},
        {"ohne Gesamt", ohneGesamt,
         {"01.01.2024 bis 31.05.2024: Finanzierungsbeitrag gesamt aus der Summe der drei Teile errechnet (nicht "
          "erkannt)"},
         "1100"},
        {"kyrillisch", kyrillisch, {}, "1100"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        auto reihen = dreiReihen();
        // The first two rows stay complete, so the columns can still be found when the changed row
        // lacks a cell.
        reihen[2].zellen = f.zellen;
        const auto l = SapBetriebsrente::lesen({seite(reihen)});
        ASSERT_EQ(l.zeitraeume.size(), 3u);
        EXPECT_EQ(l.hinweise, f.hinweise);
        EXPECT_EQ(l.zeitraeume[2].altersversorgung, d(f.alter));
        EXPECT_EQ(l.zeitraeume[2].buStufe, "Max.");
    }
    // Blanks inside the dates are dropped in the label.
    auto reihen = dreiReihen();
    reihen[0] = {"01. 01.2022", "31.12. 2022", kopfstehend};
    EXPECT_EQ(SapBetriebsrente::lesen({seite(reihen)}).hinweise.at(0).substr(0, 26), "01.01.2022 bis 31.12.2022:");
}

TEST(SapBetriebsrenteLesen, DurchgaengeUndGedrehteZellen) {
    // The same cell plain in one pass and turned in another: the plain reading wins either way.
    auto reihen = dreiReihen();
    reihen[1].zellen[4] = "00'00I";  // 100.00 turned
    OCRLesung gedreht = seite(reihen);
    OCRLesung gerade = seite(dreiReihen());
    // The small shift keeps the two passes from having identical positions, while each word must
    // still fall into the same row and column.
    for (OCRWort& w : gerade) w.x += 0.005;
    for (const auto& durchgaenge : {std::vector<OCRLesung>{gedreht, gerade}, std::vector<OCRLesung>{gerade, gedreht}}) {
        const auto l = SapBetriebsrente::lesen(durchgaenge);
        // An empty list shows that the plain reading was used; the turned one would have left a
        // note.
        EXPECT_TRUE(l.hinweise.empty());
        ASSERT_EQ(l.zeitraeume.size(), 3u);
        EXPECT_EQ(l.zeitraeume[1].buBeitrag, d("100"));
    }
    // Two plain readings: the first pass wins.
    OCRLesung anders = seite(dreiReihen());
    for (OCRWort& w : anders)
        if (w.text == "85000,00") w.text = "86000,00";
    EXPECT_EQ(SapBetriebsrente::lesen({seite(dreiReihen()), anders}).zeitraeume[0].bezuege, d("85000"));
}

TEST(SapBetriebsrenteLesen, Unsicher) {
    auto reihen = dreiReihen();
    // Letters in place of zeros make this share unreadable and the next change removes a second
    // one. With two of three shares unknown the sum cannot fill the gap, so the row is refused.
    reihen[0].zellen[4] = "1OO,OO";
    reihen[0].zellen[7] = "";
    // All four amounts are plain readings, and 1300 does not match 1234.56. Nothing tells which
    // one is wrong, so the row is reported instead of corrected.
    reihen[2].zellen[1] = "1300,00";
    EXPECT_EQ(fehlerText({seite(reihen)}),
              unsicherKopf +
                  "01.01.2022 bis 31.12.2022: Zellen fehlen oder sind nicht lesbar (85000.00 1234.56 24000.00 Max. ? "
                  "170000.00 Ind. ? 1100.00)\n"
                  "01.01.2024 bis 31.05.2024: 1300 ist nicht 100 + 34.56 + 1100");
    try {
        SapBetriebsrente::lesen({seite(reihen)});
        FAIL();
    } catch (const SapFehler& f) {
        EXPECT_EQ(f.fall(), SapFehlerFall::unsicher);
        EXPECT_EQ(f.zeilen().size(), 2u);
    }
    // A level in an amount column counts as missing.
    reihen = dreiReihen();
    // The level is still shown in the message as it was read, although it does not count as an
    // amount.
    reihen[1].zellen[2] = "Min.";
    EXPECT_NE(fehlerText({seite(reihen)}).find("(85000.00 1234.56 Min. Max."), std::string::npos);
}

TEST(SapBetriebsrenteLesen, Datumspaare) {
    auto mit = [](std::vector<OCRWort> daten) {
        OCRLesung w;
        for (OCRWort& d : daten) w.push_back(std::move(d));
        return w;
    };
    // Supplies one complete row of cells at the height y, so that the outcome depends on the dates
    // alone.
    auto zellenBei = [](double y) {
        OCRLesung w;
        for (std::size_t c = 0; c < 9; ++c) w.push_back({standard[c], spaltenX(c), y});
        return w;
    };
    // A date seen twice within 0.008 counts once; 0.010 apart the two copies pair with each other.
    {
        // The copies at 0.400 and 0.405 merge into one start date, which pairs with 0.420. The
        // cells lie at 0.41, halfway between the two.
        OCRLesung a = mit({{"01.01.2024", 0.06, 0.400}, {"31.12.2024", 0.06, 0.420}});
        OCRLesung b = mit({{"01.01.2024", 0.06, 0.405}});
        OCRLesung z = zellenBei(0.41);
        const auto l = SapBetriebsrente::lesen({a, b, z});
        ASSERT_EQ(l.zeitraeume.size(), 1u);
        EXPECT_EQ(l.zeitraeume[0].bis, tag(2024, 12, 31));
    }
    {
        // 0.400 and 0.410 stay two dates and, as the nearest neighbours, form the period, so its
        // end is 1 January. The date at 0.425 is left without a partner.
        OCRLesung a = mit({{"01.01.2024", 0.06, 0.400}, {"31.12.2024", 0.06, 0.425}});
        OCRLesung b = mit({{"01.01.2024", 0.06, 0.410}});
        OCRLesung z = zellenBei(0.405);
        const auto l = SapBetriebsrente::lesen({a, b, z});
        ASSERT_EQ(l.zeitraeume.size(), 1u);
        EXPECT_EQ(l.zeitraeume[0].bis, tag(2024, 1, 1));
    }
    // 0.034 apart forms a period, 0.035 does not.
    {
        OCRLesung w = mit({{"01.01.2024", 0.06, 0.5}, {"31.12.2024", 0.06, 0.534}});
        OCRLesung z = zellenBei(0.517);
        // The cells go behind the dates, so that w[1] below is still the end date.
        w.insert(w.end(), z.begin(), z.end());
        EXPECT_EQ(SapBetriebsrente::zeitraeume(w).size(), 1u);
        w[1].y = 0.535;
        EXPECT_EQ(fehlerText({w}), "Im Bild wurde keine Tabelle „Absicherungszeitraum“ erkannt.");
    }
    // A date right of the date column is no period date.
    {
        // The start date at x 0.15 is outside the date column, which leaves one date and therefore
        // no pair, although the heights would fit.
        OCRLesung w = mit({{"01.01.2024", 0.15, 0.5}, {"31.12.2024", 0.06, 0.52}});
        OCRLesung z = zellenBei(0.51);
        w.insert(w.end(), z.begin(), z.end());
        EXPECT_EQ(fehlerText({w}), "Im Bild wurde keine Tabelle „Absicherungszeitraum“ erkannt.");
    }
}
