/*
 * Checks how the rows of an account (contributions, value adjustments, guarantees) become yearly
 * rows, totals, forecasts and a complete view. Accounts come from fixture files or are built in
 * memory, where konto writes R rows as text cells and Konto::ausTabelle reads them back. The
 * amount of a Wertanpassung row is a change and not a level, so 1,000 paid in followed by an
 * adjustment of 210 means a value of 1,210. The yearly rows from jahre are the input of
 * riesterPrognose, and auswerten joins years, totals and forecast in one view. Where a call
 * depends on the current day or month, the test passes it in, which keeps the expected years
 * fixed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "core/basis/Werte.h"
#include "core/vermoegen/LVAuswertung.h"
#include "tests/hilfe/TestHilfe.h"

// Amounts in failure messages as numbers, not bytes.
inline void PrintTo(const Dezimal& d, std::ostream* os) { *os << d.text(); }

namespace {

// Dereferences the parse result without a check, so it is meant for literals that are known to
// parse, written with a decimal point and no thousands separator.
Dezimal d(const char* text) { return *Dezimal::lesen(text); }

// One row of a test account. The amount is converted on the way into the table, while the three
// guarantee cells are passed on exactly as written, so a test must give those in German notation
// such as "9.000,00".
struct R {
    std::optional<Tag> datum;
    std::string art;
    std::string betrag;          // POSIX notation, empty for an empty cell
    std::string garantie = "";   // cell 9 as written
    std::string rente = "";      // cell 10
    std::string gilt = "";       // cell 11
    std::string referenz = "";
};

// Builds an account from rows by way of its text form. The name matters as much as the rows,
// because the kind of contract is derived from the file name.
Konto konto(const std::vector<R>& zeilen, std::string name = "Konto_Versicherer_LV_X.csv", bool geschlossen = false) {
    Tabelle t = Konto::neueTabelle();
    // The rows below fill nine cells before the guarantee, so these three headings must follow the
    // standard ones directly to land on cells 9, 10 and 11.
    t.kopf.insert(t.kopf.end(), {"Garantierte Auszahlung", "Garantierte Rente", "Garantie gilt zum"});
    for (const R& r : zeilen)
        t.zeilen.push_back({"LV", Werte::datumText(r.datum), "", r.art, "",
                            r.betrag.empty() ? "" : Werte::euroText(d(r.betrag.c_str())), "EUR", "Versicherer",
                            r.referenz, r.garantie, r.rente, r.gilt});
    Konto k = Konto::ausTabelle(std::move(name), std::move(t));
    // Set after parsing, so a test can close an account whatever its rows contain.
    k.geschlossen = geschlossen;
    return k;
}

Konto fixture(const char* name) { return Konto::ausDatei(testhilfe::testdaten(std::string("vermoegen/") + name)); }

// The fixed "today" for the evaluations; expected year counts such as 2021 to 2026 for the Riester
// fixture depend on it.
const Tag heute{2026, 6, 15};

// Monthly contributions of the given amounts in consecutive years from 2020.
Konto beitraege(const std::vector<const char*>& proJahr, std::string name = "Konto_Versicherer_LV_X.csv") {
    // Each amount stands for one year and is booked on the first of all twelve months: {"100",
    // "105"} gives twelve times 100 in 2020 and twelve times 105 in 2021.
    std::vector<R> z;
    for (std::size_t i = 0; i < proJahr.size(); ++i)
        for (int m = 1; m <= 12; ++m) z.push_back({Tag{2020 + static_cast<int>(i), m, 1}, "Beitrag", proJahr[i]});
    return konto(z, std::move(name));
}

}  // namespace

TEST(LVArten, DateinameUndKonto) {
    // One file name with the classification and guaranteed rate expected from it; the account
    // itself has no rows, so nothing but the name can decide.
    struct Fall {
        const char* datei;
        bool riester, depot;
        double zins;
    };
    // Riester takes precedence over the fund pension: a name with both gets rate 0, not 0.0275.
    // The transcribed spelling "Foerderrente" counts as Riester, while the capital spelling with
    // an umlaut does not and falls back to the general rate of 0.0325.
    for (const Fall& f : {Fall{"Konto_Versicherer_Riester_X.csv", true, false, 0},
                          Fall{"Konto_Versicherer_FondsRente_X.csv", false, false, 0.0275},
                          Fall{"Konto_Bank_Depot_X.csv", false, true, 0},
                          Fall{"Konto_V_Fondsrente-Riester_X.csv", true, false, 0},
                          Fall{"Konto_V_FÖRDERRENTE_X.csv", false, false, 0.0325},
                          Fall{"Konto_V_Foerderrente_X.csv", true, false, 0},
                          Fall{"Konto_Versicherer_LV_X.csv", false, false, 0.0325}}) {
        const Konto k = konto({}, f.datei);
        EXPECT_EQ(LVAuswertung::istRiester(k), f.riester) << f.datei;
        EXPECT_EQ(LVAuswertung::istDepot(k), f.depot) << f.datei;
        EXPECT_DOUBLE_EQ(LVAuswertung::garantiezins(k), f.zins) << f.datei;
    }
    // A depot keeps 31 December as its key date even when its only value row is dated 30 June; the
    // same row in a contract account would move the key date.
    EXPECT_EQ(LVAuswertung::stichtag(konto({{Tag{2024, 6, 30}, "Wertanpassung", "1"}}, "Konto_Bank_Depot_X.csv")),
              (LVAuswertung::Stichtag{12, 31}));

    // Contract accounts: the guarantee column, or else a value row.
    EXPECT_TRUE(LVAuswertung::istLVKonto(konto({})));
    // A table without the guarantee columns. The payment row alone does not make it a contract
    // account, but a value row does, even one that has no date and ends before the amount cell.
    Tabelle ohne = Konto::neueTabelle();
    ohne.zeilen = {{"a", "01.01.2024", "", "Beitrag", "", "1"}};
    EXPECT_FALSE(LVAuswertung::istLVKonto(Konto::ausTabelle("Konto_A.csv", ohne)));
    ohne.zeilen.push_back({"a", "", "", "Wertanpassung"});
    EXPECT_TRUE(LVAuswertung::istLVKonto(Konto::ausTabelle("Konto_A.csv", ohne)));

    // The colour compares a return with the guaranteed rate: negative is red, positive but below
    // the rate is yellow, and reaching the rate exactly is already green.
    for (auto [w, s, f] : std::vector<std::tuple<double, double, LVFarbe>>{
             {-0.01, 0.03, LVFarbe::rot}, {0.01, 0.03, LVFarbe::gelb}, {0.03, 0.03, LVFarbe::gruen}})
        EXPECT_EQ(LVAuswertung::farbe(w, s), f) << w;
    EXPECT_EQ(lvFarbeAusRohwert("gruen"), LVFarbe::gruen);
    EXPECT_EQ(rohwert(LVFarbe::gelb), "gelb");
    // Raw values are matched case-sensitively, so "Gruen" yields nothing although "gruen" is
    // valid.
    EXPECT_FALSE(lvFarbeAusRohwert("Gruen"));
}

TEST(LVArten, StichtagUndVersicherungsjahr) {
    // 1 July and 31 December occur twice each, so the count alone does not decide; the later day
    // of the year wins. The undated row takes no part.
    const Konto gleich = konto({{Tag{2021, 7, 1}, "Wertanpassung", "1"}, {Tag{2022, 7, 1}, "Wertanpassung", "1"},
                                {Tag{2021, 12, 31}, "Wertanpassung", "1"}, {Tag{2022, 12, 31}, "Wertanpassung", "1"},
                                {std::nullopt, "Wertanpassung", "1"}});
    EXPECT_EQ(LVAuswertung::stichtag(gleich), (LVAuswertung::Stichtag{12, 31}));
    // Only the value row sets the key date, here 15 March; the contribution of 1 April has no say.
    const std::vector<R> einer{{Tag{2024, 3, 15}, "Wertanpassung", "1"}, {Tag{2024, 4, 1}, "Beitrag", "1"}};
    EXPECT_EQ(LVAuswertung::stichtag(konto(einer)), (LVAuswertung::Stichtag{3, 15}));
    // The same rows in a closed account give 31 December, as does an account with no rows at all.
    EXPECT_EQ(LVAuswertung::stichtag(konto(einer, "Konto_V_LV_X.csv", true)), (LVAuswertung::Stichtag{12, 31}));
    EXPECT_EQ(LVAuswertung::stichtag(konto({})), (LVAuswertung::Stichtag{12, 31}));
    // An insurance year is named after the calendar year in which it ends, and the key day is its
    // last day. With key date 30 June, 30 June 2024 still belongs to 2024 and 1 July 2024 opens
    // 2025.
    EXPECT_EQ(LVAuswertung::versicherungsjahr(2024, 6, 30, 6, 30), 2024);
    EXPECT_EQ(LVAuswertung::versicherungsjahr(2024, 7, 1, 6, 30), 2025);
    EXPECT_EQ(LVAuswertung::versicherungsjahr(2024, 12, 31, 12, 31), 2024);
}

TEST(LVArten, Zellenleser) {
    // Cell 9 holds only spaces, cell 10 unreadable text and cell 11 a valid amount, so the three
    // outcomes of the cell reader can be told apart.
    const Buchung b = Buchung::ausZeile(0, {"", "01.01.2024", "", "", "", "", "", "", "", "   ", "abc", "12.345,67"});
    // Spaces count as no amount, unreadable text as 0, and an index beyond the end of the row
    // gives no amount instead of an out-of-range access.
    EXPECT_FALSE(LVAuswertung::zellenBetrag(9, b));
    EXPECT_EQ(LVAuswertung::zellenBetrag(10, b), d("0"));
    EXPECT_EQ(LVAuswertung::zellenBetrag(11, b), d("12345.67"));
    EXPECT_FALSE(LVAuswertung::zellenBetrag(40, b));
    const auto g = LVAuswertung::garantieAusZeile(b);
    ASSERT_TRUE(g);
    EXPECT_EQ(*g, (LVGarantie{Tag{2024, 1, 1}, d("0"), d("0")}));  // blanks read as 0 here
    // A truly empty cell 9 leaves the capital unset, unlike the cell of spaces above, which became
    // 0. The pension in cell 10 is enough for a guarantee on its own.
    EXPECT_EQ(LVAuswertung::garantieAusZeile(Buchung::ausZeile(0, {"", "01.01.2024", "", "", "", "", "", "", "", "",
                                                                    "5,00"})),
              (LVGarantie{Tag{2024, 1, 1}, std::nullopt, d("5")}));
    // This row stops at cell 9, before the pension cell, and gives no guarantee although it has a
    // date and a capital. The next row has both cells but no date, which also gives none.
    EXPECT_FALSE(LVAuswertung::garantieAusZeile(Buchung::ausZeile(0, {"", "01.01.2024", "", "", "", "", "", "", "", "1"})));
    EXPECT_FALSE(LVAuswertung::garantieAusZeile(Buchung::ausZeile(0, {"", "", "", "", "", "", "", "", "", "1", "2"})));
}

TEST(LVArten, AbgeleiteteWerte) {
    // 30,000 paid in and worth 36,000 gives a gain of 6,000 and a return of 0.2. The yearly figure
    // is that return divided by the years, without compounding.
    const LVGesamt g{d("30000"), d("36000"), Tag{2024, 12, 1}, Tag{2010, 7, 1}, std::nullopt};
    EXPECT_DOUBLE_EQ(*g.rendite(), 0.2);
    EXPECT_EQ(g.gewinn(), d("6000"));
    EXPECT_NEAR(*g.renditeProJahr(), 0.2 / g.jahre(), 1e-15);
    // Both divisors are guarded: with the value day equal to the start there is no yearly return,
    // and with nothing paid in there is no return at all.
    EXPECT_FALSE((LVGesamt{d("1"), d("2"), Tag{2024, 1, 1}, Tag{2024, 1, 1}, std::nullopt}).renditeProJahr());
    EXPECT_FALSE((LVGesamt{d("0"), d("2"), Tag{2025, 1, 1}, Tag{2024, 1, 1}, std::nullopt}).rendite());
    LVSicht s;
    EXPECT_EQ(s.eingezahltBisher(), d("0"));
    // Three rows in ascending order: one with a value, one evaluated without a value, and one
    // forecast.
    LVJahr a, b, p;
    a.einzahlungGesamt = d("100");
    a.wert = d("110");
    a.gewinn = d("10");
    b.einzahlungGesamt = d("200");
    p.einzahlungGesamt = d("300");
    p.prognose = true;
    s.jahre = {a, b, p};
    // The last value comes from row a, and the sum paid in so far is taken from that same row:
    // 100, not the 200 of the later row b. That keeps value and contributions on the same date.
    EXPECT_EQ(s.letzterWert(), d("110"));
    EXPECT_EQ(s.letzterGewinn(), d("10"));
    EXPECT_EQ(s.eingezahltBisher(), d("100"));
    // With no valued row left, the sum paid in falls back to the last row that is not a forecast,
    // hence 200 and not 300.
    s.jahre = {b, p};
    EXPECT_EQ(s.eingezahltBisher(), d("200"));
    EXPECT_FALSE(s.letzterStand());
    s.dateiname = "Konto_X_Depot_Y.csv";
    EXPECT_TRUE(s.istDepot());
}

TEST(LVJahre, ZahlungenUndLuecken) {
    // The years run without a gap from the first to the last dated payment, 2019 to 2022, and not
    // on to today. The undated 999 appears in no year.
    const auto nur = LVAuswertung::jahre(konto({{Tag{2019, 5, 1}, "Beitrag", "100"}, {Tag{2022, 5, 1}, "Beitrag", "50"},
                                                {Tag{2022, 6, 1}, "Erstattung", "-20"}, {std::nullopt, "Beitrag", "999"}}),
                                         heute);
    ASSERT_EQ(nur.size(), 4u);
    EXPECT_EQ(nur[0].jahr, 2019);
    EXPECT_EQ(nur[1].einzahlung, d("0"));
    EXPECT_EQ(nur[2].einzahlungGesamt, d("100"));
    // The refund lowers the year's payments to 50 − 20 = 30, while the monthly contribution stays
    // at 50.
    EXPECT_EQ(nur[3].einzahlung, d("30"));
    EXPECT_EQ(nur[3].einzahlungGesamt, d("130"));
    EXPECT_EQ(nur[3].monatsbeitrag, d("50"));
    for (const LVJahr& j : nur) {
        EXPECT_FALSE(j.wert || j.gewinn || j.rendite || j.prognose);
        // With no value in the account the distance to the last value stays at 1 in each row.
        EXPECT_EQ(j.jahreSeitLetztemStand, 1);
    }
    // Neither an undated contribution nor a dated amendment opens a year, so the result is empty.
    EXPECT_TRUE(LVAuswertung::jahre(konto({{std::nullopt, "Beitrag", "5"}, {Tag{2020, 1, 1}, "Nachtrag", "5"}}), heute).empty());
}

TEST(LVJahre, RenditeNachDietz) {
    // 10,000 at the end of 2022, 600 paid in on 1 July 2023, 10,700 at the end of 2023.
    const auto j = LVAuswertung::jahre(fixture("Konto_Versicherer_FondsRente_Haushalt.csv"), heute);
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0].wert, d("10000"));
    // The first value has no earlier one to be measured against, so it gets no return.
    EXPECT_FALSE(j[0].rendite);
    EXPECT_EQ(j[1].wert, d("10700"));
    // The gain is 10,700 − 10,000 − 600 = 100. The 600 count in the capital only for the 183 days
    // left from 1 July to 31 December.
    EXPECT_NEAR(*j[1].rendite, 100.0 / (10000.0 + 600.0 * 183.0 / 365.0), 1e-12);
    EXPECT_NEAR(*j[1].rendite, 0.0097, 0.0001);
    // The gain, unlike the return, looks at the whole contract: 10,700 less the 9,600 paid in
    // since the start.
    EXPECT_EQ(j[1].gewinn, d("1100"));
    EXPECT_NEAR(*j[1].gewinnProzent, 1100.0 / 9600.0, 1e-12);

    // Letters two years apart: annualised over two years.
    const auto zwei = LVAuswertung::jahre(konto({{Tag{2020, 1, 1}, "Beitrag", "1000"},
                                                 {Tag{2020, 12, 31}, "Wertanpassung", "0"},
                                                 {Tag{2022, 12, 31}, "Wertanpassung", "210"}}),
                                          heute);
    ASSERT_EQ(zwei.size(), 3u);
    EXPECT_EQ(zwei[2].jahreSeitLetztemStand, 2);
    // An adjustment of 0 still sets a value, 1,000 at the end of 2020. Two years later it is
    // 1,210, a growth of 1.21 in all and so 10 % a year.
    EXPECT_NEAR(*zwei[2].rendite, std::sqrt(1.21) - 1, 1e-12);

    // A loss below −100 % cannot be annualised; a value that cancels the money in gives no return.
    const auto verlust = LVAuswertung::jahre(konto({{Tag{2020, 1, 1}, "Beitrag", "1000"},
                                                    {Tag{2020, 12, 31}, "Wertanpassung", "0"},
                                                    {Tag{2022, 6, 1}, "Erstattung", "-5000"},
                                                    {Tag{2022, 12, 31}, "Wertanpassung", "0"}}),
                                             heute);
    // The refund of 5,000 with 213 of 730 days left weighs about 1,459, more than the starting
    // 1,000. The average capital turns negative, and no return is given. The distance of two years
    // is still reported.
    EXPECT_FALSE(verlust[2].rendite);
    EXPECT_EQ(verlust[2].jahreSeitLetztemStand, 2);
    const auto minus = LVAuswertung::jahre(konto({{Tag{2020, 1, 1}, "Beitrag", "1000"},
                                                  {Tag{2020, 12, 31}, "Wertanpassung", "0"},
                                                  {Tag{2022, 12, 31}, "Wertanpassung", "-1500"}}),
                                           heute);
    // 1,000 − 1,500 leaves −500, a loss of 150 %. The growth factor would be −0.5, which has no
    // real square root, so the return stays empty.
    EXPECT_EQ(minus[2].wert, d("-500"));
    EXPECT_FALSE(minus[2].rendite);

    // Key date 29 February: only two leap years give both key days.
    std::vector<R> schalt{{Tag{2019, 1, 1}, "Beitrag", "100"}};
    // The comparison subtracts one day for 2025, which has no 29 February. That day occurs four
    // times against one 28 February and so becomes the key date.
    for (int y : {2020, 2020, 2024, 2024, 2025}) schalt.push_back({Tag{y, 2, 29 - (y == 2025)}, "Wertanpassung", "1"});
    const auto sj = LVAuswertung::jahre(konto(schalt), heute);
    for (const LVJahr& r : sj) {
        if (!r.wert || r.jahr == 2020) continue;
        // From 29 February 2020 to 29 February 2024 both ends exist, giving a return over four
        // years. In 2025 the key day is missing, so there is a value but no return.
        if (r.jahr == 2024) {
            EXPECT_TRUE(r.rendite) << r.jahr;
            EXPECT_EQ(r.jahreSeitLetztemStand, 4);
        } else {
            EXPECT_FALSE(r.rendite) << r.jahr;
            EXPECT_EQ(r.jahreSeitLetztemStand, 1);
        }
    }
}

TEST(LVJahre, Garantien) {
    // The letter's own row beats an amendment of the same year, whatever the order.
    const auto j = LVAuswertung::jahre(konto({{Tag{2023, 1, 1}, "Beitrag", "100"},
                                              {Tag{2023, 3, 1}, "Nachtrag", "", "9.000,00", "50,00", "01.01.2024"},
                                              {Tag{2023, 12, 31}, "Wertanpassung", "0", "10.000,00", "60,00", "01.01.2024"},
                                              {Tag{2024, 3, 1}, "Nachtrag", "", "8.000,00", "", "01.01.2024"},
                                              {Tag{2025, 12, 31}, "Wertanpassung", "0", "12.100,00", "", "31.12.2026"},
                                              {Tag{2026, 1, 1}, "Nachtrag", "", "11.025,00", "", "01.07.2026"},
                                              {Tag{2026, 1, 2}, "Nachtrag", "", "99,00", "", "01.07.2099"}}),
                                       heute);
    ASSERT_EQ(j.back().jahr, 2026);  // the guarantee of 2099 adds no years
    // A guarantee belongs to the year it holds for, not to the year of the letter. For 2024 three
    // rows compete, and the value row's 10,000 beats both the amendment written before it and the
    // one written after it.
    const LVJahr& j24 = j[1];
    EXPECT_EQ(j24.garantie, d("10000"));
    EXPECT_EQ(j24.garantieRente, d("60"));
    EXPECT_EQ(j.back().garantie, d("12100"));  // priority 2 wins over the earlier amendment
    EXPECT_EQ(j.back().jahreSeitLetzterGarantie, 2);
    // The last guarantee before 2026 is that of 2024, since 2025 has none: 12,100 / 10,000 = 1.21
    // over two years is 10 % a year.
    EXPECT_NEAR(*j.back().garantieWachstum, 0.1, 1e-12);
    // Pension and capital are followed separately. The winning row of 2026 has an empty pension
    // cell, so no pension is shown for that year.
    EXPECT_FALSE(j.back().garantieRente);
    EXPECT_EQ(j.back().jahreSeitLetzterRente, 1);
    EXPECT_FALSE(j[2].garantie);
}

TEST(LVJahre, RiesterUndGeschlossen) {
    const Konto riester = fixture("Konto_Versicherer_Riester_Haushalt.csv");
    const auto j = LVAuswertung::jahre(riester, heute);
    ASSERT_EQ(j.size(), 6u);  // 2021 … 2026
    // A year without allowances has no amount, which is different from an amount of 0.
    EXPECT_FALSE(j[0].zulagen);
    EXPECT_EQ(j[1].zulagen, d("600"));
    EXPECT_EQ(j[2].zulagen, d("700"));
    EXPECT_EQ(j[2].gewinn, d("500"));  // value 12,500 over the guarantee 12,000
    EXPECT_EQ(j[2].abstandGarantie, d("500"));
    EXPECT_NEAR(*j[2].gewinnProzent, 500.0 / 12000.0, 1e-12);
    // Value without guarantee: no gain for a Riester contract.
    const auto ohne = LVAuswertung::jahre(konto({{Tag{2022, 1, 1}, "Beitrag", "100"}, {Tag{2022, 12, 31}, "Wertanpassung", "5"}},
                                                "Konto_V_Riester_X.csv"),
                                          heute);
    EXPECT_TRUE(ohne[0].wert);
    // Without a guarantee there is nothing to measure a Riester value against; the gain stays
    // empty and does not fall back to the contributions.
    EXPECT_FALSE(ohne[0].gewinn);

    const Konto aus = fixture("Konto_Versicherer_Kapital-LV_Haushalt.csv");
    ASSERT_TRUE(aus.geschlossen);
    const auto k = LVAuswertung::jahre(aus, heute);
    ASSERT_EQ(k.back().jahr, 2024);
    const auto bilanz = Rentenbilanz::auswerten(aus);
    ASSERT_TRUE(bilanz && bilanz->zinsfuss);
    // In a closed account the last year carries the internal rate of the whole term from the
    // pension balance, not a return since the previous value. Its span is therefore the full term,
    // 2010 to 2024.
    EXPECT_EQ(k.back().rendite, bilanz->zinsfuss);
    EXPECT_EQ(k.back().jahreSeitLetztemStand, 14);
}

TEST(LVGesamt, SummenUndGarantien) {
    const auto aus = LVAuswertung::gesamt(fixture("Konto_Versicherer_Kapital-LV_Haushalt.csv"));
    ASSERT_TRUE(aus);
    EXPECT_EQ(aus->einzahlungen, d("30000"));
    EXPECT_EQ(aus->wert, d("36000"));
    EXPECT_EQ(aus->stand, (Tag{2024, 12, 1}));
    EXPECT_EQ(aus->beginn, (Tag{2010, 7, 1}));
    EXPECT_DOUBLE_EQ(*aus->rendite(), 0.2);
    // The rate of the totals is the pension balance's, to the last bit.
    const auto bilanz = Rentenbilanz::auswerten(fixture("Konto_Versicherer_Kapital-LV_Haushalt.csv"));
    ASSERT_TRUE(aus->zinsfuss && bilanz && bilanz->zinsfuss);
    EXPECT_EQ(*aus->zinsfuss, *bilanz->zinsfuss);

    // Contribution and value fall on the same day, so no time has passed and there are no totals.
    EXPECT_FALSE(LVAuswertung::gesamt(konto({{Tag{2020, 1, 1}, "Beitrag", "100"}, {Tag{2020, 1, 1}, "Wertanpassung", "5"}})));
    // Covers three choices at once: an undated payment, two value rows on the latest day, and a
    // contribution after that day. The payment of June 2022 lies after the value and is left out
    // of both sums.
    const auto laufend = LVAuswertung::gesamt(konto({{Tag{2021, 1, 1}, "Beitrag", "1000"},
                                                     {std::nullopt, "Beitrag", "500"},
                                                     {Tag{2022, 1, 1}, "Wertanpassung", "100"},
                                                     {Tag{2022, 1, 1}, "Wertanpassung", "50"},
                                                     {Tag{2022, 6, 1}, "Beitrag", "100"}}));
    ASSERT_TRUE(laufend);
    EXPECT_EQ(laufend->einzahlungen, d("1500"));  // the undated one counts in the sum
    EXPECT_EQ(laufend->wert, d("1600"));          // the first of the two rows of the latest day
    EXPECT_NEAR(*laufend->zinsfuss, 0.6, 0.001);   // but not in the flows: 1000 became 1600 in a year
    // Payments in are negative flows and the value is the positive closing flow, as the balance's
    // own calculation expects.
    EXPECT_EQ(laufend->zinsfuss, Rentenbilanz::zinsfussBerechnen({{Tag{2021, 1, 1}, -1000}, {Tag{2022, 1, 1}, 1600}},
                                                                 Tag{2021, 1, 1}));

    const Konto riester = fixture("Konto_Versicherer_Riester_Haushalt.csv");
    EXPECT_EQ(LVAuswertung::zulagenGesamt(riester), d("1600"));
    const auto rg = LVAuswertung::riesterGarantie(riester);
    ASSERT_TRUE(rg);
    // Allowances are not own contributions: 10,400 paid plus 1,600 in allowances make up the
    // guarantee of 12,000. The return relates the guarantee to the own part, 12,000 / 10,400 − 1 =
    // 0.1538.
    EXPECT_EQ(rg->eigenbeitraege, d("10400"));
    EXPECT_EQ(rg->garantie, d("12000"));
    EXPECT_EQ(rg->beginn, (Tag{2021, 1, 1}));
    EXPECT_NEAR(*rg->rendite(), 0.1538, 0.0001);
    ASSERT_TRUE(rg->zinsfuss && *rg->zinsfuss > 0);
    // Rebuilds the flows by hand: dated contributions up to and including the guarantee's day,
    // then the guarantee as closing flow. Allowances stay out, or the rate would come out lower.
    std::vector<Rentenbilanz::Fluss> fluesse;
    for (const Buchung& b : riester.buchungen)
        if (b.art() == "Beitrag" && b.datum && !(Tag{2023, 12, 31} < *b.datum)) fluesse.push_back({*b.datum, -b.betrag.alsDouble()});
    fluesse.push_back({Tag{2023, 12, 31}, 12000});
    // An exact comparison is possible because both sides run the same calculation on the same
    // flows; a different selection of rows would show up here.
    EXPECT_EQ(*rg->zinsfuss, Rentenbilanz::zinsfussBerechnen(fluesse, rg->beginn));
    // The guarantee stands in for the paid-in sum of a Riester contract.
    EXPECT_EQ(LVAuswertung::gesamt(riester)->einzahlungen, d("12000"));

    const Konto klassik = fixture("Konto_Versicherer_LV-Klassik_Haushalt.csv");
    EXPECT_FALSE(LVAuswertung::riesterGarantie(klassik));
    EXPECT_FALSE(LVAuswertung::zulagenGesamt(klassik));
    EXPECT_EQ(LVAuswertung::garantie(klassik)->kapital, d("23000"));
    // The newest row with a guarantee is taken as a whole. Its empty capital cell stays empty and
    // is not filled from the 5,00 of the year before.
    const auto nachtrag = LVAuswertung::garantie(konto({{Tag{2023, 12, 31}, "Wertanpassung", "1", "5,00", "", ""},
                                                        {Tag{2024, 2, 1}, "Nachtrag", "", "", "77,00", ""}}));
    EXPECT_EQ(nachtrag, (LVGarantie{Tag{2024, 2, 1}, std::nullopt, d("77")}));
}

TEST(LVPrognose, Dynamik) {
    struct Fall {
        std::vector<const char*> beitraege;
        std::optional<double> dynamik;
    };
    // Dynamics needs three yearly rises of the same recognised rate. Three rises of 5 % or 10 %
    // count, two of 10 % are too few, and three of 7 % are not recognised. In the last case the 5
    // % rises are separated by unchanged years and one jump of 30 %, yet still count.
    for (const Fall& f : std::vector<Fall>{{{"100", "105", "110.25", "115.76"}, 0.05},
                                           {{"100", "107", "114.49", "122.5"}, std::nullopt},
                                           {{"100", "110", "121"}, std::nullopt},
                                           {{"100", "110", "121", "133.1"}, 0.1},
                                           {{"100", "100", "105", "110.25", "143.33", "143.33", "150.5"}, 0.05}}) {
        // The rate is compared exactly although the amounts are rounded to cents: 115.76 / 110.25
        // is about 1.04998 and must still come out as 0.05.
        EXPECT_EQ(LVAuswertung::dynamik(beitraege(f.beitraege)), f.dynamik) << f.beitraege.size();
    }
    EXPECT_EQ(LVAuswertung::monatsbeitrag(beitraege({"100", "105"}), 2021), d("105"));
    // A negative contribution is a refund and gives no monthly contribution.
    EXPECT_FALSE(LVAuswertung::monatsbeitrag(konto({{Tag{2024, 1, 1}, "Beitrag", "-5"}}), 2024));
}

TEST(LVPrognose, Jahre) {
    const Konto klassik = fixture("Konto_Versicherer_LV-Klassik_Haushalt.csv");
    std::vector<std::pair<std::int64_t, std::int64_t>> gesehen;
    // The callback receives each forecast year with the number of monthly contributions counted in
    // it, which the result rows do not show directly.
    const auto p = LVAuswertung::prognose(klassik, std::nullopt, 12, 31, 0.05, std::nullopt,
                                          [&](std::int64_t y, std::int64_t n) { gesehen.emplace_back(y, n); });
    // With no contract end given, the forecast covers ten years.
    ASSERT_EQ(p.size(), 10u);
    EXPECT_EQ(p.front().jahr, 2026);
    EXPECT_EQ(p.back().jahr, 2035);
    for (const auto& [y, n] : gesehen) EXPECT_EQ(n, 12) << y;
    EXPECT_EQ(p[0].monatsbeitrag, d("127.63"));  // 121.55 × 1.05
    EXPECT_EQ(p[1].monatsbeitrag, d("134.01"));  // 121.55 × 1.05²
    // The rounded monthly amount is what gets multiplied: 127.63 × 12 = 1,531.56.
    EXPECT_EQ(p[0].einzahlung, d("1531.56"));
    EXPECT_TRUE(p[0].prognose);

    // Overwrites the count on each call and so returns the months of the final forecast year, or 0
    // if there was no forecast year.
    auto monateBis = [&](Tag ende) {
        std::int64_t letzte = 0;
        LVAuswertung::prognose(klassik, ende, 12, 31, 0.05, std::nullopt, [&](std::int64_t, std::int64_t n) { letzte = n; });
        return letzte;
    };
    // An end on 15 May still includes the contribution of 1 May, five in all. An end on 1 May
    // excludes that day's contribution and leaves four.
    EXPECT_EQ(monateBis({2030, 5, 15}), 5);
    EXPECT_EQ(monateBis({2030, 5, 1}), 4);
    EXPECT_TRUE(LVAuswertung::prognose(klassik, Tag{2020, 1, 1}, 12, 31, 0.05).empty());  // end before the last contribution
    EXPECT_TRUE(LVAuswertung::prognose(klassik, std::nullopt, 12, 31, 1e300).empty());     // growth beyond any amount
    // A base passed in replaces the account's own 121.55, so the first forecast year is 100 ×
    // 1.05.
    const auto basis = LVAuswertung::prognose(klassik, std::nullopt, 12, 31, 0.05, d("100"));
    EXPECT_EQ(basis[0].monatsbeitrag, d("105"));
    EXPECT_EQ(basis[1].monatsbeitrag, d("110.25"));
}

TEST(LVPrognose, Riester) {
    const Konto riester = fixture("Konto_Versicherer_Riester_Haushalt.csv");
    const auto jahre = LVAuswertung::jahre(riester, heute);
    // Today June 2026: 200 a month in March to May; allowances shrink to 12 × 200 / 3,200 of 700.
    const auto p = LVAuswertung::riesterPrognose(riester, jahre, std::nullopt, 12, 31, 2026, 6);
    ASSERT_EQ(p.size(), 10u);
    // 2026 is already an evaluated row, so the forecast starts in the year after it.
    EXPECT_EQ(p[0].jahr, 2027);
    EXPECT_EQ(p[0].einzahlung, d("2400"));
    EXPECT_EQ(p[0].zulagen, d("525"));
    EXPECT_EQ(p[0].garantie, d("22825"));  // 12,000 + 3,100 + 3,100 + 1,700, then 2,400 + 525
    // Each forecast year adds its contributions and allowances to the guarantee before it: 22,825
    // + 2,400 + 525 = 25,750.
    EXPECT_EQ(p[1].garantie, d("25750"));
    // Nothing paid in the three months before today: contributions and allowances 0.
    const auto null = LVAuswertung::riesterPrognose(riester, jahre, std::nullopt, 12, 31, 2030, 1);
    ASSERT_FALSE(null.empty());
    for (const LVJahr& j : null) {
        EXPECT_EQ(j.einzahlung, d("0"));
        EXPECT_EQ(j.zulagen, d("0"));
    }
    // Today in February: January, December and November count.
    const Konto winter = konto({{Tag{2024, 11, 1}, "Beitrag", "30"}, {Tag{2024, 12, 1}, "Beitrag", "30"},
                                {Tag{2025, 1, 1}, "Beitrag", "30"}, {Tag{2024, 10, 1}, "Beitrag", "300"},
                                {Tag{2024, 12, 31}, "Wertanpassung", "0", "100,00", "", "31.12.2024"}},
                               "Konto_V_Riester_X.csv");
    // A hand-made evaluated year, so the forecast's starting point does not depend on jahre.
    std::vector<LVJahr> zeilen(1);
    zeilen[0].jahr = 2024;
    zeilen[0].garantie = d("100");
    zeilen[0].zulagen = d("10");
    zeilen[0].einzahlung = d("360");
    const auto w = LVAuswertung::riesterPrognose(winter, zeilen, std::nullopt, 12, 31, 2025, 2);
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(w[0].monatsbeitrag, d("30"));
    // Without evaluated years there is no guarantee to start from, and the forecast is empty.
    EXPECT_TRUE(LVAuswertung::riesterPrognose(winter, {}, std::nullopt, 12, 31, 2025, 2).empty());
}

TEST(LVSicht, Vertraege) {
    const Konto klassik = fixture("Konto_Versicherer_LV-Klassik_Haushalt.csv");
    // Four register entries: one without a contract number, two whose numbers are accepted for
    // this account, and one of another contract.
    VermoegenStand ohneNummer, alt, neu, fremd;
    ohneNummer.ende = Tag{2027, 1, 1};
    alt.vertrag = "V-12";
    alt.datum = Tag{2023, 12, 31};
    alt.ende = Tag{2040, 1, 1};
    neu.vertrag = "V-123-01";
    neu.datum = Tag{2024, 6, 30};
    neu.ende = Tag{2030, 5, 15};
    fremd.vertrag = "W-1";
    fremd.datum = Tag{2025, 1, 1};
    fremd.ende = Tag{2029, 1, 1};
    const std::vector<VermoegenStand> eintraege{ohneNummer, alt, neu, fremd};
    // Of the two matching entries the one with the later date is expected. The entry of the other
    // contract is newer still but does not match, and the one without a number never stands in, as
    // the third check shows.
    EXPECT_EQ(LVAuswertung::vermoegenStand(klassik, eintraege), neu);
    EXPECT_EQ(LVAuswertung::vertragsende(klassik, eintraege), (Tag{2030, 5, 15}));
    EXPECT_EQ(LVAuswertung::vermoegenStand(klassik, {alt, ohneNummer}), alt);
    EXPECT_FALSE(LVAuswertung::vermoegenStand(klassik, {ohneNummer, fremd}));
    // The newest matching entry has no end date here. The contract end then comes from the older
    // entry that has one, so this lookup is not simply the end of the newest entry.
    VermoegenStand ohneEnde = neu;
    ohneEnde.ende.reset();
    ohneEnde.datum = Tag{2026, 1, 1};
    EXPECT_EQ(LVAuswertung::vertragsende(klassik, {alt, ohneEnde}), (Tag{2040, 1, 1}));

    const auto s = LVAuswertung::auswerten(klassik, eintraege, heute);
    ASSERT_TRUE(s);
    // The display name drops the "Konto_" prefix and the file extension, and turns both
    // underscores and hyphens into spaces.
    EXPECT_EQ(s->name, "Versicherer LV Klassik Haushalt");
    EXPECT_EQ(s->dynamik, 0.05);
    EXPECT_EQ(s->vertragsende, (Tag{2030, 5, 15}));
    EXPECT_EQ(s->jahre.back().jahr, 2030);
    EXPECT_TRUE(s->jahre.back().prognose);
    // The contract ends on 15 May 2030, so the last forecast year has five contributions and not
    // twelve.
    EXPECT_EQ(s->jahre.back().einzahlung, *s->jahre.back().monatsbeitrag * Dezimal(5));
    // The view shows the contribution paid now, not the first forecast amount of 127.63.
    EXPECT_EQ(s->monatsbeitrag, d("121.55"));
    EXPECT_DOUBLE_EQ(s->garantiezins, 0.0325);
    // A running contract that is not Riester has neither a balance nor any of the Riester figures.
    EXPECT_FALSE(s->bilanz || s->riester || s->riesterGarantie || s->zulagenGesamt);
    EXPECT_TRUE(s->gesamt);
    EXPECT_EQ(s->eingezahltBisher(), s->letzterStand()->einzahlungGesamt);
    const auto ohneRegister = LVAuswertung::auswerten(klassik, {}, heute);
    EXPECT_EQ(ohneRegister->jahre.back().jahr, 2035);

    // Closed: balance, no forecast, no dynamics even with rising contributions.
    Konto zu = klassik;
    // Works on a copy, so the same bookings are evaluated once running and once closed.
    zu.geschlossen = true;
    const auto z = LVAuswertung::auswerten(zu, eintraege, heute);
    EXPECT_FALSE(z->dynamik);
    EXPECT_TRUE(std::none_of(z->jahre.begin(), z->jahre.end(), [](const LVJahr& j) { return j.prognose; }));
    EXPECT_FALSE(z->bilanz);  // nothing paid out yet
    const auto kapital = LVAuswertung::auswerten(fixture("Konto_Versicherer_Kapital-LV_Haushalt.csv"), {}, heute);
    ASSERT_TRUE(kapital && kapital->bilanz);
    EXPECT_DOUBLE_EQ(*kapital->gesamt->rendite(), 0.2);

    // Fund pension without dynamics: only evaluated rows.
    const auto fonds = LVAuswertung::auswerten(fixture("Konto_Versicherer_FondsRente_Haushalt.csv"), eintraege, heute);
    // The register entries are passed in here too, yet without recognised dynamics no forecast
    // rows are added.
    EXPECT_EQ(fonds->jahre.size(), 2u);
    EXPECT_DOUBLE_EQ(fonds->garantiezins, 0.0275);

    // Riester: forecast although no dynamics is recognised.
    const auto r = LVAuswertung::auswerten(fixture("Konto_Versicherer_Riester_Haushalt.csv"), eintraege, heute);
    EXPECT_FALSE(r->dynamik);
    EXPECT_TRUE(r->riester);
    EXPECT_EQ(r->zulagenGesamt, d("1600"));
    // Six evaluated years, 2021 to 2026, plus ten forecast years.
    EXPECT_EQ(r->jahre.size(), 16u);
    EXPECT_TRUE(r->jahre.back().prognose);

    const auto depot = LVAuswertung::auswerten(fixture("Konto_Bank_Depot_Haushalt.csv"), eintraege, heute);
    ASSERT_TRUE(depot);
    EXPECT_TRUE(depot->istDepot());
    EXPECT_EQ(depot->stichtagMonat, 12);
    EXPECT_EQ(depot->stichtagTag, 31);
    EXPECT_DOUBLE_EQ(depot->garantiezins, 0);
    EXPECT_EQ(depot->jahre.size(), 3u);

    // An account without rows gives no view at all, whereas a single refund is enough for one,
    // though it has no monthly contribution.
    EXPECT_EQ(LVAuswertung::auswerten(konto({}, "Konto_Versicherer_Fonds-Rente_X.csv"), {}, heute), std::nullopt);
    const auto name = LVAuswertung::auswerten(konto({{Tag{2024, 1, 1}, "Beitrag", "-5"}}, "Konto_Versicherer_Fonds-Rente_X.csv"),
                                              {}, heute);
    EXPECT_EQ(name->name, "Versicherer Fonds Rente X");
    EXPECT_FALSE(name->monatsbeitrag);
}

// Feeds in malformed, oversized and very long tables. Most of it asks only that evaluation does
// not throw and that ratios stay finite; just the last two checks say whether a view results.
TEST(LVSicht, FeindlicheKonten) {
    std::vector<Tabelle> tabellen;
    Tabelle t = Konto::neueTabelle();
    t.kopf.push_back("Garantierte Auszahlung");
    // Mixes an empty row, rows that stop early, unreadable dates and amounts, a guarantee for the
    // impossible 31 February, and a contribution in the year 9999, which would stretch the range
    // of years enormously if each were filled in.
    t.zeilen = {{}, {"x"}, {"x", "kein Datum", "", "Beitrag", "", "abc"}, {"x", "01.01.2024", "", "Wertanpassung"},
                {"x", "29.02.2024", "", "Wertanpassung", "", "1", "", "", "", "1", "2", "31.02.2024"},
                {"x", "28.02.2025", "", "Wertanpassung", "", "1"}, {"x", "01.01.9999", "", "Beitrag", "", "100"},
                {"x", "01.03.2024", "", "Beitrag", "", "100", "", "", "", "abc", "", "kein Tag"},
                {"x", "01.02.2024", "", "Auszahlung", "", "-5"}};
    tabellen.push_back(t);
    Tabelle riesig = t;
    // Amounts of 38 digits test the limits of the decimal type, and one guarantee is written with
    // an exponent.
    riesig.zeilen = {{"x", "01.01.2024", "", "Beitrag", "", "12345678901234567890123456789012345678"},
                     {"x", "31.12.2024", "", "Wertanpassung", "", "1", "", "", "", "1e30"},
                     {"x", "31.12.2025", "", "Wertanpassung", "", "1", "", "", "", "99999999999999999999999999999999999999"}};
    tabellen.push_back(riesig);
    Tabelle viele = t;
    viele.zeilen.clear();
    // 10,000 consecutive days, more than 27 years. Each 30th row is a value row, and each second
    // one of those carries a guarantee that holds for one and the same day.
    for (int i = 0; i < 10000; ++i)
        viele.zeilen.push_back({"x", Werte::datumText(Tag::ausTageszahl(10000 + i)), "", i % 30 ? "Beitrag" : "Wertanpassung",
                                "", i % 30 ? "100,00" : "-50,00", "", "V-1", "", i % 60 ? "" : "1.000,00", "", "01.01.2020"});
    tabellen.push_back(viele);
    for (const Tabelle& x : tabellen)
        for (const char* name : {"Konto_V_Riester_X.csv", "Konto_V_LV_X.csv"}) {
            const Konto k = Konto::ausTabelle(name, x);
            // The two forecasts at the end are called only to see that they return: one has an end
            // in year 1, key date 30 February and a growth of −100 %, the other an end in the year
            // 99999.
            EXPECT_NO_THROW({
                const auto s = LVAuswertung::auswerten(k, {}, heute);
                if (s) {
                    for (const LVJahr& j : s->jahre)
                        for (const auto& v : {j.rendite, j.gewinnProzent, j.garantieWachstum, j.renteWachstum}) {
                            // An absent ratio is fine; one that is present must not be infinite or
                            // NaN, as a division by zero would make it.
                            if (v) {
                                EXPECT_TRUE(std::isfinite(*v)) << j.jahr;
                            }
                        }
                }
                LVAuswertung::prognose(k, Tag{1, 1, 1}, 2, 30, -1);
                LVAuswertung::prognose(k, Tag{99999, 1, 1}, 12, 31, 0.05);
            });
        }
    // The account with the 38-digit amounts gives no view, while the long but well-formed one
    // does.
    EXPECT_FALSE(LVAuswertung::auswerten(Konto::ausTabelle("Konto_V_LV_X.csv", riesig), {}, heute));
    EXPECT_TRUE(LVAuswertung::auswerten(Konto::ausTabelle("Konto_V_LV_X.csv", viele), {}, heute));
}

// Cells 9 and 10 are guarantees only under their names; a share depot keeps share count and price there.
TEST(LVGarantien, NurUnterIhrenSpaltennamen) {
    struct Fall {
        const char* spalte9;
        const char* spalte10;
        bool garantie;
    };
    // Both headings must match together: if only one of cells 9 and 10 has a guarantee name,
    // neither cell is read as a guarantee. Two names are accepted for the pension column.
    const Fall faelle[] = {
        {"Garantierte Auszahlung", "Garantierte Monatsrente", true},
        {"Garantierte Auszahlung", "Garantierte Rente", true},
        {"Menge", "Einstandskurs", false},
        {"Garantierte Auszahlung", "Einstandskurs", false},
        {"Menge", "Garantierte Monatsrente", false},
    };
    for (const Fall& f : faelle) {
        Tabelle t = Konto::neueTabelle();
        t.kopf.insert(t.kopf.end(), {f.spalte9, f.spalte10, "Garantie gilt zum"});
        t.zeilen = {{"SAP Depot", "01.03.2026", "", "Beitrag", "", "1.000,00", "EUR", "", "", "", "", ""},
                    {"SAP Depot", "31.12.2026", "", "Wertanpassung", "", "50,00", "EUR", "", "", "464,1283", "223,19",
                     "31.12.2026"}};
        // The file name says depot in all cases, so the differing results can come only from the
        // headings.
        const Konto k = Konto::ausTabelle("Konto_SAP_Depot_Ulvard.csv", std::move(t));
        const auto g = LVAuswertung::garantie(k);
        const auto j = LVAuswertung::jahre(k, Tag{2026, 12, 31});
        ASSERT_EQ(j.size(), 1u) << f.spalte9;
        if (f.garantie) {
            EXPECT_EQ(g, (LVGarantie{Tag{2026, 12, 31}, d("464.1283"), d("223.19")})) << f.spalte9;
            EXPECT_EQ(j[0].garantie, d("464.1283"));
            EXPECT_EQ(j[0].garantieRente, d("223.19"));
        } else {
            EXPECT_FALSE(g) << f.spalte9 << " " << f.spalte10;
            EXPECT_FALSE(j[0].garantie);
            EXPECT_FALSE(j[0].garantieRente);
            // Without a guarantee there is no distance to it either, so the share count cannot
            // leak into a derived figure.
            EXPECT_FALSE(j[0].abstandGarantie);
        }
        // The value and the gain stay as they were: 1.050 € against 1.000 € paid in.
        EXPECT_EQ(j[0].wert, d("1050"));
        EXPECT_EQ(j[0].gewinn, d("50"));
    }
}

// A depot's only 2026 value is dated 30 June: measured against what was paid in up to that day,
// not up to 31 December.
TEST(LVJahre, DepotwertVorDemStichtag) {
    // The value at the end of 2025 is 10,000 + 300 = 10,300, the starting point for the return of
    // 2026.
    std::vector<R> z{{Tag{2025, 1, 1}, "Beitrag", "10000"}, {Tag{2025, 12, 31}, "Wertanpassung", "300"}};
    for (int m = 1; m <= 6; ++m) z.push_back({Tag{2026, m, 1}, "Beitrag", "300"});
    z.push_back({Tag{2026, 6, 30}, "Wertanpassung", "-305"});  // 10.300 + 1.800 − 305 = 11.795
    // Five payments of 150 after the last value, 750 in all. They belong to the year but must not
    // count as a loss against the older value.
    for (int m = 7; m <= 11; ++m) z.push_back({Tag{2026, m, 1}, "Beitrag", "150"});
    const Konto depot = konto(z, "Konto_Consorsbank_Depot_Maren.csv");
    const auto j = LVAuswertung::jahre(depot, Tag{2026, 12, 10});
    ASSERT_EQ(j.size(), 2u);
    const LVJahr& j25 = j[0];
    EXPECT_EQ(j25.wertTag, (Tag{2025, 12, 31}));
    EXPECT_EQ(j25.gewinn, d("300"));
    const LVJahr& j26 = j[1];
    EXPECT_EQ(j26.wert, d("11795"));
    EXPECT_EQ(j26.wertTag, (Tag{2026, 6, 30}));
    EXPECT_EQ(j26.einzahlungGesamt, d("12550"));  // the year's column keeps July to November
    // The sum up to the value's day is 10,000 + 1,800 = 11,800; the gain and its percentage are
    // built on it, not on the 12,550 of the whole year.
    EXPECT_EQ(j26.eingezahltZumWert, d("11800"));
    EXPECT_EQ(j26.gewinn, d("-5"));
    EXPECT_NEAR(*j26.gewinnProzent, -5.0 / 11800.0, 1e-12);
    // From 31.12.2025 to 30.06.2026 (181 days): 1.800 paid in, weighted by the days left
    // (180 + 149 + 121 + 90 + 60 + 29) / 181; the 750 of July to November take no part.
    EXPECT_NEAR(*j26.rendite, -305.0 / (10300.0 + 300.0 * 629.0 / 181.0), 1e-9);
    // The totals agree: 11.795 against 11.800.
    const auto g = LVAuswertung::gesamt(depot);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->gewinn(), d("-5"));
    // A contract's year keeps its key day.
    const auto lv = LVAuswertung::jahre(konto(z, "Konto_Versicherer_LV_X.csv"), Tag{2026, 12, 10});
    // With the same rows under a contract's name, no separate value day is recorded.
    EXPECT_FALSE(lv.back().wertTag);
}

// A depot's values carry their own days: the rate between them is annualised over the days
// between them ÷ 365.25 when that is more than a year, whatever the calendar years say. 1.100 €
// on the first day grow to 1.331 € on the second with nothing paid in between: 21 % in all.
// A contract's letters keep their key day and whole years.
TEST(LVJahre, DepotrenditeUeberDieTageZwischenDenWerten) {
    // One pair of values with the expected rate; the span is set only for a depot whose values lie
    // more than a year apart.
    struct Fall {
        const char* datei;
        Tag von, bis;
        std::optional<double> jahre;  // the span the rate is annualised over, when a depot's
        double rendite;
    };
    // 1,331 / 1,100, the growth shared by all cases, so only the span between the days makes the
    // rates differ.
    const double zuwachs = 1.21;
    const std::vector<Fall> faelle{
        // 31.03.2024 to 30.09.2026: 730 + 183 = 913 days (the 2 years counted 10,0 %).
        {"Konto_Bank_Depot_X.csv", {2024, 3, 31}, {2026, 9, 30}, 913 / 365.25, std::pow(zuwachs, 365.25 / 913) - 1},
        // One calendar year apart but 365 + 364 = 729 days (counted 21 % unannualised).
        {"Konto_Bank_Depot_X.csv", {2025, 1, 1}, {2026, 12, 31}, 729 / 365.25, std::pow(zuwachs, 365.25 / 729) - 1},
        // Two key days: 365 + 365 = 730 days, a little under two years.
        {"Konto_Bank_Depot_X.csv", {2024, 12, 31}, {2026, 12, 31}, 730 / 365.25, std::pow(zuwachs, 365.25 / 730) - 1},
        // 182 days: the rate of the half year as it is.
        {"Konto_Bank_Depot_X.csv", {2025, 9, 30}, {2026, 3, 31}, std::nullopt, 0.21},
        // Letters of a contract: key day 30.09. (the later of two equal days), two insurance years.
        {"Konto_Versicherer_LV_X.csv", {2024, 3, 31}, {2026, 9, 30}, std::nullopt, std::sqrt(zuwachs) - 1},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.datei) + " " + Werte::datumText(f.von));
        // The contribution and the first adjustment fall on the same day, making 1,100; since no
        // payment follows, weighting by days has no influence on the rate.
        const Konto k = konto({{f.von, "Beitrag", "1000"}, {f.von, "Wertanpassung", "100"}, {f.bis, "Wertanpassung", "231"}},
                              f.datei);
        const auto j = LVAuswertung::jahre(k, Tag{2027, 1, 1});
        ASSERT_FALSE(j.empty());
        const LVJahr& r = j.back();
        EXPECT_EQ(r.wert, d("1331"));
        ASSERT_TRUE(r.rendite);
        EXPECT_NEAR(*r.rendite, f.rendite, 1e-12);
        // Also checks the absence of a span, for the half year and for the contract, and stops
        // before the dereference below if the two sides disagree.
        ASSERT_EQ(r.jahreZwischenWerten.has_value(), f.jahre.has_value());
        if (f.jahre) {
            EXPECT_NEAR(*r.jahreZwischenWerten, *f.jahre, 1e-12);
        }
    }
}
