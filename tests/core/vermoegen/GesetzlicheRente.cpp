/*
 * Checks what is read out of the bookings of a statutory pension account. One test covers the
 * parser for a single statement text, which finds the pension reached so far and an optional
 * projection. The others build a small account through konto and evaluate it as a whole:
 * contributions are summed, statements are collected by date, and the start of the pension is
 * taken from the references. Missing values are expected as empty optionals, so the tests assert
 * that a result exists before they look into it.
 */
#include <gtest/gtest.h>

#include "core/konten/Konto.h"
#include "core/vermoegen/GesetzlicheRente.h"

namespace {

// Dereferences the result unchecked, so tests may pass real calendar days only; d below likewise
// needs text that can be read as a number.
Tag tag(int j, int m, int t) { return *Tag::init(j, m, t); }
Dezimal d(const char* t) { return *Dezimal::lesen(t); }

// Holds the five cells the tests vary; konto fills in the others with fixed values.
struct R {
    const char* datum;
    const char* art;
    const char* beschreibung;
    const char* betrag;
    const char* referenz;
};
Konto konto(std::initializer_list<R> zeilen) {
    Tabelle t = Konto::neueTabelle();
    // The cells follow the column order of Konto::neueTabelle, so a change of the columns there
    // has to be repeated here.
    for (const R& r : zeilen) t.zeilen.push_back({"DRV", r.datum, "", r.art, r.beschreibung, r.betrag, "EUR", "", r.referenz});
    return Konto::ausTabelle("Konto_DRV_Rente_Test.csv", std::move(t));
}

}  // namespace

TEST(GesetzlicheRente, InformationLesen) {
    const Tag t = tag(2024, 7, 1);
    struct Fall {
        const char* text;
        // Empty means that no information at all is expected, even if the text names a projection.
        std::optional<const char*> erreicht;
        std::optional<const char*> hochrechnung;
    };
    // Points group and the comma is the decimal mark, so "1.234,56" is 1234.56 and "1.000.000" is
    // a million. A projection on its own yields nothing, and the euro sign after the amount may be
    // missing.
    const std::vector<Fall> faelle = {
        {"Renteninformation vom 01.07.2024: bislang erreichte Regelaltersrente 1.234,56 €; Hochrechnung bei "
         "weiteren Beitr\u00e4gen 2.345,00 € (von Hand eingetragen)",
         "1234.56", "2345"},
        {"bislang erreichte Regelaltersrente 987,00 €", "987", std::nullopt},
        {"bislang erreichte Regelaltersrente 987,00 €; Hochrechnung bei weiteren Beitr\u00e4gen unbekannt", "987",
         std::nullopt},
        {"Hochrechnung bei weiteren Beitr\u00e4gen 2.000,00 €", std::nullopt, std::nullopt},
        {"bislang erreichte Regelaltersrente ohne Zahl", std::nullopt, std::nullopt},
        {"Bislang erreichte Regelaltersrente 10,00 €", std::nullopt, std::nullopt},  // case counts
        {"bislang erreichte Regelaltersrente ,5", "0.5", std::nullopt},
        {"bislang erreichte Regelaltersrente 1.000.000", "1000000", std::nullopt},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.text);
        const auto info = GesetzlicheRente::informationLesen(f.text, t);
        // Fatal on purpose: the lines below dereference the optional.
        ASSERT_EQ(info.has_value(), f.erreicht.has_value());
        if (!info) continue;
        EXPECT_EQ(info->datum, t);
        EXPECT_EQ(info->erreicht, d(*f.erreicht));
        EXPECT_EQ(info->hochrechnung.has_value(), f.hochrechnung.has_value());
        if (f.hochrechnung) EXPECT_EQ(info->hochrechnung, d(*f.hochrechnung));
    }
}

TEST(GesetzlicheRente, Auswerten) {
    const auto r = GesetzlicheRente::auswerten(konto({
        {"01.03.12010 (Mo)", "Beitrag", "", "100,00 €", "Regelaltersrente ab 1.5.2041"},  // one digit: no match
        {"01.07.12024 (Mo)", "Nachtrag", "bislang erreichte Regelaltersrente 900,00 €", "", ""},
        {"", "Beitrag", "", "5.000,00 €", "Regelaltersrente ab 01.05.2041 laut Bescheid"},
        {"01.01.12000 (Sa)", "Beitrag", "", "50,50 €", "Regelaltersrente ab 01.06.2042"},
        {"01.07.12020 (Mi)", "Nachtrag", "bislang erreichte Regelaltersrente 700,00 €", "", ""},
        {"01.07.12024 (Mo)", "Nachtrag", "bislang erreichte Regelaltersrente 910,00 €", "", ""},
        {"", "Nachtrag", "bislang erreichte Regelaltersrente 10,00 €", "", ""},
        {"01.01.12025 (Mi)", "Zinsen", "bislang erreichte Regelaltersrente 10,00 €", "1,00 €", ""},
    }));
    ASSERT_TRUE(r);
    // 100 + 50.50 from the two dated contributions. The undated 5,000 is left out of the sum and
    // the count, although its reference still supplies the start of the pension. The interest of
    // 1.00 is no contribution.
    EXPECT_EQ(r->beitraege, d("150.5"));
    EXPECT_EQ(r->anzahl, 2);
    EXPECT_EQ(r->beginn, tag(2000, 1, 1));
    EXPECT_EQ(r->ende, tag(2010, 3, 1));
    // The first booking that names it wins, dated or not, even if a later one is newer.
    EXPECT_EQ(r->rentenbeginn, "01.05.2041");
    // The undated statement is dropped, and so is the text on the interest booking, which is not a
    // "Nachtrag". The one of 2020 moves to the front although it stands later in the file.
    ASSERT_EQ(r->informationen.size(), 3u);
    EXPECT_EQ(r->informationen[0].erreicht, d("700"));
    EXPECT_EQ(r->informationen[1].erreicht, d("900"));  // same day: file order
    EXPECT_EQ(r->informationen[2].erreicht, d("910"));
    // With two statements on the same day the later row counts as the latest.
    EXPECT_EQ(r->letzteInformation()->erreicht, d("910"));
    // Contributions paid per euro of pension reached: 150.50 / 910 is about 0.165.
    EXPECT_NEAR(*r->beitragJeEuroRente(), 150.5 / 910, 1e-12);
}

TEST(GesetzlicheRente, Randfaelle) {
    // Statements without contributions: sum 0, no days.
    const auto nurInfo = GesetzlicheRente::auswerten(
        konto({{"01.07.12024 (Mo)", "Nachtrag", "bislang erreichte Regelaltersrente 0,00 €", "", ""}}));
    ASSERT_TRUE(nurInfo);
    EXPECT_EQ(nurInfo->anzahl, 0);
    EXPECT_EQ(nurInfo->beitraege, d("0"));
    EXPECT_FALSE(nurInfo->beginn);
    EXPECT_FALSE(nurInfo->ende);
    EXPECT_FALSE(nurInfo->rentenbeginn);
    EXPECT_FALSE(nurInfo->beitragJeEuroRente());  // reached 0

    EXPECT_FALSE(GesetzlicheRente::auswerten(konto({})));
    // A contribution without a date does not count, so this account has as little to evaluate as
    // the empty one above.
    EXPECT_FALSE(GesetzlicheRente::auswerten(konto({{"", "Beitrag", "", "100,00 €", ""}})));
    const auto ohneInfo = GesetzlicheRente::auswerten(konto({{"01.01.12000 (Sa)", "Beitrag", "", "100,00 €", ""}}));
    ASSERT_TRUE(ohneInfo);
    // Without a statement there is no pension to divide by, so the ratio is missing although the
    // contributions are known.
    EXPECT_FALSE(ohneInfo->letzteInformation());
    EXPECT_FALSE(ohneInfo->beitragJeEuroRente());
}
