/*
 * Pins down how budget items come out of a loosely typed table, go back into a uniform one, and
 * are placed in time. The table tests feed cells through ausTabelle and compare whole items, then
 * take the opposite path through zeile, tabelle and the CSV writer to show that the result can be
 * read again. The time test skips tables and builds items directly, checking validity, due months
 * and the monthly share at their boundaries.
 */
#include "core/budget/BudgetPosten.h"

#include <gtest/gtest.h>

#include "core/basis/CSV.h"
#include "tests/core/budget/BudgetTestHilfe.h"

using namespace budgettest;

namespace {

Tabelle tabelle(Zeile kopf, std::vector<Zeile> zeilen) {
    Tabelle t;
    t.kopf = std::move(kopf);
    t.zeilen = std::move(zeilen);
    return t;
}

// The amount is fixed at 120 so that monthly shares come out whole: 120 / 12 = 10 for yearly and
// 120 / 3 = 40 for quarterly items.
BudgetPosten posten(Rhythmus r, std::optional<Tag> ab = std::nullopt, std::optional<Tag> bis = std::nullopt) {
    return {"P", d("120"), r, BudgetGruppe::needs, ab, bis, "", false, ""};
}

}  // namespace

TEST(BudgetPostenTabelle, ZellenLesen) {
    // Eight rows go in and seven items come out, because a row whose name is only spaces is
    // dropped even though it has an amount. Every index below is therefore one less than the row's
    // position.
    const Tabelle t = tabelle(BudgetPosten::kopf(), {
                                                        {"  ", "5", "", "", "", "", "", "", ""},
                                                        {"Nur Name"},
                                                        {"Abo", "-45,90", "Jährlich", "Wünsche", "2025-03-01",
                                                         "01.03.2026", " Notiz ", "X", "netflix"},
                                                        {"B", "abc", "jaehrlich", "wuensche", "kein Tag", "", "", "Ja", ""},
                                                        {"C", "1.234,5", "vierteljährlich", "Savings", "", "", "", "nein", ""},
                                                        {"D", "7", "Quartal", "Notwendig", "", "", "", "0", ""},
                                                        {"E", "7", "Jahr", "Sparen", "", "", "", "TRUE", ""},
                                                        {"F", "7", "jährlich", "Wants", "", "", "", "1", ""},
                                                    });
    const auto p = BudgetPosten::ausTabelle(t);
    ASSERT_EQ(p.size(), 7u);
    // A row shorter than the header is accepted; missing cells fall back to zero, monthly, needs
    // and no dates.
    EXPECT_EQ(p[0], (BudgetPosten{"Nur Name", Dezimal(), Rhythmus::monatlich, BudgetGruppe::needs, std::nullopt,
                                  std::nullopt, "", false, ""}));
    // The sign is dropped, so "-45,90" becomes 45.90. Dates are read in ISO and in German
    // notation, the note is trimmed, and a capital X counts as set.
    EXPECT_EQ(p[1], (BudgetPosten{"Abo", d("45.90"), Rhythmus::jaehrlich, BudgetGruppe::wants, tag(2025, 3, 1),
                                  tag(2026, 3, 1), "Notiz", true, "netflix"}));
    // An unreadable amount or date does not discard the row: "abc" turns into zero and "kein Tag"
    // into no date, while the other cells are still used.
    EXPECT_EQ(p[2].betrag, Dezimal());
    EXPECT_EQ(p[2].rhythmus, Rhythmus::jaehrlich);
    EXPECT_EQ(p[2].gruppe, BudgetGruppe::wants);
    EXPECT_EQ(p[2].ab, std::nullopt);
    EXPECT_TRUE(p[2].plan);
    EXPECT_EQ(p[3].rhythmus, Rhythmus::vierteljaehrlich);
    EXPECT_EQ(p[3].gruppe, BudgetGruppe::savings);
    EXPECT_EQ(p[3].betrag, d("1234.5"));
    EXPECT_FALSE(p[3].plan);
    // "Quartal" and, in the next row, "Jahr" are not accepted as rhythms, so both items fall back
    // to monthly.
    EXPECT_EQ(p[4].rhythmus, Rhythmus::monatlich);
    EXPECT_EQ(p[4].gruppe, BudgetGruppe::needs);
    EXPECT_EQ(p[5].rhythmus, Rhythmus::monatlich);
    EXPECT_EQ(p[5].gruppe, BudgetGruppe::savings);
    EXPECT_TRUE(p[5].plan);
    EXPECT_EQ(p[6].gruppe, BudgetGruppe::wants);
    EXPECT_TRUE(BudgetPosten::ausTabelle(std::nullopt).empty());
}

TEST(BudgetPostenTabelle, KurzerKopfUndNeuAufbau) {
    // Columns are found by name, ignoring case and surrounding spaces, not by position. The
    // unknown column is lost on rewriting, and the absent rhythm comes back as "Monatlich".
    const Tabelle t = tabelle({"name", "BETRAG ", " Gruppe", "Extra"}, {{"Kita", "320", "Notwendig", "weg"}});
    const auto p = BudgetPosten::ausTabelle(t);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].betrag, d("320"));
    const Tabelle neu = BudgetPosten::tabelle(p);
    EXPECT_EQ(neu.kopf, BudgetPosten::kopf());
    EXPECT_EQ(neu.zeilen[0], (Zeile{"Kita", "320,00 €", "Monatlich", "Notwendig", "", "", "", "", ""}));
    // The written text must start with the three bytes of the UTF-8 byte order mark.
    EXPECT_EQ(CSV::schreiben(neu).substr(0, 3), "\xEF\xBB\xBF");

    const BudgetPosten voll{"Versicherung", d("89.125"), Rhythmus::vierteljaehrlich, BudgetGruppe::savings,
                            tag(2024, 3, 15), tag(2027, 1, 2), "Brief", true, "allianz"};
    const Zeile z = BudgetPosten::zeile(voll);
    // 89.125 lies exactly between two cents and goes to the even one, 89,12.
    EXPECT_EQ(z, (Zeile{"Versicherung", "89,12 €", "Vierteljährlich", "Sparen", "2024-03-15", "2027-01-02", "Brief",
                        "x", "allianz"}));
    const auto zurueck = BudgetPosten::ausTabelle(CSV::lesen(CSV::schreiben(BudgetPosten::tabelle({voll}))));
    auto erwartet = voll;
    // Writing rounds to cents, so a round trip keeps everything except the third decimal.
    erwartet.betrag = d("89.12");
    EXPECT_EQ(zurueck, std::vector<BudgetPosten>{erwartet});
}

TEST(BudgetPostenZeit, GueltigFaelligSpaeter) {
    // Both limits are inclusive: the item applies on 1 July and on 31 December, but not a day
    // before or after.
    const auto p = posten(Rhythmus::monatlich, tag(2025, 7, 1), tag(2025, 12, 31));
    EXPECT_FALSE(p.giltAm(tag(2025, 6, 30)));
    EXPECT_TRUE(p.giltAm(tag(2025, 7, 1)));
    EXPECT_TRUE(p.giltAm(tag(2025, 12, 31)));
    EXPECT_FALSE(p.giltAm(tag(2026, 1, 1)));
    EXPECT_TRUE(p.beginntSpaeter(tag(2025, 6, 30)));
    EXPECT_FALSE(p.beginntSpaeter(tag(2025, 7, 1)));
    // An end before the start means the item never applies, so it must not be announced as
    // starting later either.
    EXPECT_FALSE(posten(Rhythmus::monatlich, tag(2025, 7, 1), tag(2025, 6, 1)).beginntSpaeter(tag(2025, 6, 30)));

    // Due months are counted in steps from the start month. March 2025 is 12 months on and
    // matches; March 2023 is also a multiple of 12 away but lies before the start.
    const auto jaehrlich = posten(Rhythmus::jaehrlich, tag(2024, 3, 15));
    EXPECT_TRUE(jaehrlich.faelligIm(2024, 3));
    EXPECT_TRUE(jaehrlich.faelligIm(2025, 3));
    EXPECT_FALSE(jaehrlich.faelligIm(2024, 2));
    EXPECT_FALSE(jaehrlich.faelligIm(2025, 4));
    EXPECT_FALSE(jaehrlich.faelligIm(2023, 3));
    // Without a start there is nothing to count from, so a quarterly item is never due, whereas a
    // monthly one needs no start.
    EXPECT_FALSE(posten(Rhythmus::vierteljaehrlich).faelligIm(2025, 1));
    EXPECT_TRUE(posten(Rhythmus::monatlich).faelligIm(2031, 9));
    // October is 9 months after January, a multiple of 3.
    EXPECT_TRUE(posten(Rhythmus::vierteljaehrlich, tag(2025, 1, 1)).faelligIm(2025, 10));

    EXPECT_EQ(jaehrlich.proMonat(), d("10"));
    EXPECT_EQ(posten(Rhythmus::vierteljaehrlich).proMonat(), d("40"));
    auto drittel = posten(Rhythmus::vierteljaehrlich);
    drittel.betrag = d("100");
    // 100 / 3 has no finite decimal form, so the product is rounded before comparing; an exact
    // comparison could fail on the last digits.
    EXPECT_EQ((drittel.proMonat() * Dezimal(3)).gerundet(10), d("100"));
}
