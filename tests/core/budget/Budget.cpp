/*
 * Checks the path from account payments and recurring costs to a monthly budget. Payments within a
 * window of whole months become kinds of income, and the stored settings decide which of them
 * count and with what amount. Fixed costs and own items are merged into one list of expenses,
 * which is then summed by group and set against the income. The tests share one twelve-month
 * window and one fixed current day, so no result depends on the clock.
 */
#include "core/budget/Budget.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/core/budget/BudgetTestHilfe.h"

using namespace budgettest;
using Einnahmenregel::monatsIndex;

namespace {

// The day lies inside the reference month, March 2026, while the window ends with the month before
// it. Changing either one shifts the expected results of the tests below.
const Tag heute = tag(2026, 3, 14);
const BudgetZeitraum zwoelf = BudgetZeitraum::init(12, 2026, 3);

// The first amount falls in the last month of the window and each further one a month earlier, so
// the number of amounts is also the number of months with income. More than twelve would reach
// back past the start of the window.
std::vector<Einnahmenregel::Posten> jeMonat(const std::string& art, const std::vector<const char*>& betraege) {
    std::vector<Einnahmenregel::Posten> p;
    for (std::size_t i = 0; i < betraege.size(); ++i) {
        const std::int64_t m = zwoelf.bis - static_cast<std::int64_t>(i);
        p.push_back({m, art, d(betraege[i]), m / 12});
    }
    return p;
}

// An own monthly item. Without dates it is valid on any day, and without a keyword it names no
// fixed cost to replace.
BudgetPosten eigener(std::string name, const char* betrag, BudgetGruppe g = BudgetGruppe::needs,
                     std::optional<Tag> ab = std::nullopt, std::optional<Tag> bis = std::nullopt,
                     std::string stichwort = "") {
    return {std::move(name), d(betrag), Rhythmus::monatlich, g, ab, bis, "", false, std::move(stichwort)};
}

// A recurring cost found in an account. The month index of its last payment decides together with
// the rhythm whether it still counts as running.
FixPosten fix(std::string name, Rhythmus r, const char* betrag, std::int64_t letzter, std::string art = "") {
    return {std::move(name), r, d(betrag), "Bank Giro Kim", letzter, std::move(art), false};
}

}  // namespace

TEST(BudgetZeitraum, TexteUndGrenzen) {
    // The reference month itself is excluded: twelve months before March 2026 run from March 2025
    // to February 2026, both ends included.
    EXPECT_EQ(zwoelf.bis, monatsIndex(2026, 2));
    EXPECT_EQ(zwoelf.von, monatsIndex(2025, 3));
    EXPECT_EQ(Budget::zeitraumText(zwoelf), "Mär 2025 – Feb 2026");
    // A length of zero is raised to one month, and from January the window steps back into
    // December of the year before.
    const auto eins = BudgetZeitraum::init(0, 2026, 1);
    EXPECT_EQ(eins.monate, 1);
    EXPECT_EQ(eins.von, eins.bis);
    EXPECT_EQ(Budget::monatsText(eins.bis), "Dez 2025");
    EXPECT_TRUE(zwoelf.enthaelt(monatsIndex(2025, 3)));
    EXPECT_FALSE(zwoelf.enthaelt(monatsIndex(2026, 3)));
    EXPECT_EQ(Budget::zeitraeume().size(), 5u);
}

TEST(BudgetEinnahmen, AusPosten) {
    // A total of 99.99 is too small to be listed as income, while 60 + 40 = 100 is enough.
    EXPECT_EQ(Budget::einnahmeAusPosten("A", jeMonat("A", {"99.99"}), 12, 6), std::nullopt);
    const auto hundert = Budget::einnahmeAusPosten("A", jeMonat("A", {"60", "40"}), 12, 6);
    ASSERT_TRUE(hundert);
    // 100 / 12 has no finite decimal form, so the product is rounded before it is compared.
    EXPECT_EQ((hundert->proMonat * Dezimal(12)).gerundet(10), d("100"));
    EXPECT_FALSE(hundert->vorgeschlagen);

    // Five months with income are too few for a suggestion when the last argument is 6; the sixth
    // month tips it. The monthly amount spreads over the whole window, 6 * 400 / 12 = 200, not
    // over the months that were paid.
    EXPECT_FALSE(Budget::einnahmeAusPosten("A", jeMonat("A", {"400", "400", "400", "400", "400"}), 12, 6)->vorgeschlagen);
    const auto sechs = Budget::einnahmeAusPosten("A", jeMonat("A", {"400", "400", "400", "400", "400", "400"}), 12, 6);
    EXPECT_TRUE(sechs->vorgeschlagen);
    EXPECT_EQ(sechs->monate, 6);
    EXPECT_EQ(sechs->proMonat, d("200"));
    // Enough months, but the typical month of 99 is too small. The total of 594 does not make up
    // for that.
    EXPECT_FALSE(Budget::einnahmeAusPosten("A", jeMonat("A", {"99", "99", "99", "99", "99", "99"}), 12, 6)->vorgeschlagen);
    // Months 100 and 300: the upper middle 300 is the median.
    EXPECT_TRUE(Budget::einnahmeAusPosten("A", jeMonat("A", {"100", "300"}), 3, 2)->vorgeschlagen);
    EXPECT_FALSE(Budget::einnahmeAusPosten("A", jeMonat("A", {"99", "300", "99"}), 3, 2)->vorgeschlagen);

    EXPECT_EQ(Budget::artBereinigt("Gehalt End-to-End-Ref.:"), "Gehalt");
    EXPECT_EQ(Budget::artBereinigt("Gehalt end-to-end-ref  "), "Gehalt");
    // The remark is removed only at the end and only if a name is left before it; otherwise the
    // text stays as it is.
    EXPECT_EQ(Budget::artBereinigt("End-to-End-Ref"), "End-to-End-Ref");
    EXPECT_EQ(Budget::artBereinigt("Gehalt End-to-End-Ref. mehr"), "Gehalt End-to-End-Ref. mehr");
    // White space is Unicode's: a no-break space before or after the remark goes with it, so
    // "Gehalt" stays one kind of income.
    const std::pair<const char*, const char*> unicode[] = {
        {"Gehalt\u00A0End-to-End-Ref", "Gehalt"},
        {"Gehalt \u00A0End-to-End-Ref.:\u00A0", "Gehalt"},
        {"Gehalt\u2009End-to-End-Ref:\u3000\r\n", "Gehalt"},
        {"Miete\u00A0 End-to-End-Ref.:\u00A0x", "Miete\u00A0 End-to-End-Ref.:\u00A0x"},
        {"\u00A0End-to-End-Ref", "\u00A0End-to-End-Ref"},
        {"\u00C4rzte\u00A0END-TO-END-REF", "\u00C4rzte"},
    };
    for (const auto& [art, erwartet] : unicode) EXPECT_EQ(Budget::artBereinigt(art), erwartet) << art;
}

TEST(BudgetEinnahmen, ErkanntAusKonten) {
    std::vector<Zahlung> z;
    for (std::int64_t m = zwoelf.von; m <= zwoelf.bis; ++m) {
        z.push_back({tagIm(m, 27), "Nordwind End-to-End-Ref.: 123", d("3000")});
        z.push_back({tagIm(m, 28), "Nordwind", d("100")});
    }
    z.push_back({tagIm(zwoelf.bis, 5), "Bonus Eins", d("1200")});
    z.push_back({tagIm(zwoelf.bis + 1, 5), "Bonus Eins", d("5000")});  // the reference month: outside
    const auto k = konto("Konto_Bank_Giro_Kim.csv", z);
    // Both spellings of Nordwind must end up as one kind of income, 3000 + 100 a month. The bonus
    // gives 1200 / 12 = 100; had the payment of the reference month counted, it would be more.
    const auto e = Budget::einnahmen({k}, {k}, {}, {}, 12, zwoelf.von, zwoelf.bis, 2026, 3);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0], (BudgetEinnahme{"Nordwind", d("3100"), 12, true}));
    EXPECT_EQ(e[1], (BudgetEinnahme{"Bonus Eins", d("100"), 1, false}));
}

TEST(BudgetEinnahmen, ZeilenUndEinkommen) {
    const std::vector<BudgetEinnahme> erkannt{{"Gehalt", d("3000"), 12, true}, {"Bonus", d("150"), 2, false}};
    BudgetEinstellungen e;
    auto z = Budget::einnahmeZeilen(erkannt, e);
    EXPECT_TRUE(z[0].aktiv);
    EXPECT_FALSE(z[1].aktiv);
    EXPECT_EQ(Budget::einkommen(z, e), d("3000"));

    // An empty stored choice means that nothing is chosen. It differs from no stored choice, where
    // the suggestion decides.
    e.einnahmen = std::vector<std::string>{};
    for (const auto& zeile : Budget::einnahmeZeilen(erkannt, e)) EXPECT_FALSE(zeile.aktiv);

    e.einnahmen = std::vector<std::string>{"Bonus"};
    e.einnahmenBetrag["Gehalt"] = 1234.5;
    // An infinite amount becomes zero, but the row stays active.
    e.einnahmenBetrag["Bonus"] = std::numeric_limits<double>::infinity();
    e.eigeneEinnahmen = {{"Miete Garage", 80.125, true}, {"Alt", 10, false}};
    z = Budget::einnahmeZeilen(erkannt, e);
    ASSERT_EQ(z.size(), 4u);
    EXPECT_EQ(z[0].betrag, d("1234.5"));
    EXPECT_TRUE(z[0].geaendert());
    EXPECT_FALSE(z[0].aktiv);
    EXPECT_EQ(z[1].betrag, Dezimal());
    EXPECT_TRUE(z[1].aktiv);
    // 80.125 is exact in binary and thus a true tie between two cents; it goes to the even one,
    // 80.12.
    EXPECT_EQ(z[2], (BudgetEinnahmeZeile{"Miete Garage", std::nullopt, d("80.12"), true, false, true}));
    EXPECT_FALSE(z[2].geaendert());
    // Gehalt is not chosen, Bonus is zero and Alt is switched off, which leaves the garage alone.
    EXPECT_EQ(Budget::einkommen(z, e), d("80.12"));
    // A stored total takes the place of the sum of the active rows.
    e.summe = 3000;
    EXPECT_EQ(Budget::einkommen(z, e), d("3000"));
    // Amounts from the file whose cents do not fit 64 bits count as unreadable.
    e.summe = 1e30;
    // An unreadable total still replaces the sum: the income is zero and does not fall back to
    // 80.12.
    EXPECT_EQ(Budget::einkommen(z, e), Dezimal());
    EXPECT_EQ(Budget::ausDouble(-1234.565), d("-1234.57"));
    EXPECT_EQ(Budget::ausDouble(2.675), d("2.67"));  // the binary value lies below the half
    EXPECT_EQ(Budget::ausDouble(std::nan("")), Dezimal());
}

TEST(BudgetEinnahmen, SparbetragAusKonten) {
    const auto karte = konto("Konto_American-Express_Karte_Kim.csv",
                             {{tagIm(zwoelf.bis, 3), "Einzahlung", d("-60")}, {tagIm(zwoelf.bis, 4), "x", d("60")}});
    const auto sparen = konto("Konto_Bank_Sparen_Kim.csv", {{tagIm(zwoelf.bis, 3), "Rate", d("49.99")},
                                                            {tagIm(zwoelf.bis, 3), "Rate", d("50")},
                                                            {tagIm(zwoelf.von - 1, 3), "Rate", d("500")}});
    // Just one of the card's two payments counts, and of the savings account only the 50: 49.99 is
    // too small and the 500 lies before the window. (60 + 50) / 2 = 55, divided by the number of
    // months passed in.
    EXPECT_EQ(Budget::einkommenAusKonten({karte, sparen}, 2, zwoelf.von, zwoelf.bis), d("55"));
}

TEST(BudgetAusgaben, ZeilenUndWahl) {
    FixeAusgaben f;
    // Two costs were last paid in the month before the window: the monthly one has lapsed, the
    // yearly one is still running. Amounts are converted to a month, 1200 / 12 = 100 and 300 / 3 =
    // 100.
    f.posten = {fix("NETFLIX.COM", Rhythmus::monatlich, "12.99", zwoelf.bis),
                fix("Alt Monatlich", Rhythmus::monatlich, "20", zwoelf.von - 1),
                fix("Kfz Versicherung", Rhythmus::jaehrlich, "1200", zwoelf.von - 1, "Versicherungen"),
                fix("Rundfunk", Rhythmus::vierteljaehrlich, "300", zwoelf.bis),
                fix("Fitness", Rhythmus::monatlich, "30", zwoelf.bis)};
    const std::vector<BudgetPosten> posten{
        eigener("Netflix Familie", "18", BudgetGruppe::wants, std::nullopt, std::nullopt, "  Netflix "),
        eigener("Gestern vorbei", "5", BudgetGruppe::needs, std::nullopt, tag(2026, 3, 13)),
        eigener("Heute vorbei", "6", BudgetGruppe::needs, std::nullopt, heute),
        eigener("Ab morgen", "7", BudgetGruppe::needs, tag(2026, 3, 15)),
        eigener("Hobby", "40", BudgetGruppe::wants),
        eigener("Verein", "15", BudgetGruppe::wants),
    };
    BudgetEinstellungen e;
    // The third value switches an expense off. It remains in the list, so that it can be switched
    // on again, but leaves the sums.
    e.zuordnung["Fitness"] = {std::nullopt, std::nullopt, true};
    e.zuordnung["Hobby"] = {BudgetKategorie::steuern, std::nullopt, false};
    e.zuordnung["Verein"] = {std::nullopt, std::nullopt, true};
    const auto rows = Budget::ausgaben(f, posten, d("0"), e, zwoelf, heute);
    std::vector<std::string> namen;
    for (const auto& r : rows) namen.push_back(std::string(r.kategorie.titel()) + ":" + r.name);
    // Sorted by category title, then by name.
    EXPECT_EQ(namen, (std::vector<std::string>{"Abgaben:Rundfunk", "Abgaben:Verein", "Sonstiges:Ab morgen",
                                               "Sonstiges:Heute vorbei", "Sport:Fitness", "Steuern:Hobby",
                                               "Unterhaltung:Netflix Familie", "Versicherungen:Kfz Versicherung"}));
    const auto finde = [&](std::string_view name) {
        return *std::find_if(rows.begin(), rows.end(), [&](const BudgetAusgabe& r) { return r.name == name; });
    };
    EXPECT_FALSE(finde("Fitness").aktiv);
    // Choosing a category without a group moves the item to that category's group, here from wants
    // to needs, and the group does not count as chosen by hand.
    EXPECT_EQ(finde("Hobby").gruppe, BudgetGruppe::needs);
    EXPECT_TRUE(finde("Hobby").kategorieGewaehlt);
    EXPECT_FALSE(finde("Hobby").gruppeGewaehlt);
    EXPECT_EQ(finde("Verein").gruppe, BudgetGruppe::wants);
    EXPECT_TRUE(finde("Ab morgen").kuenftig);
    EXPECT_TRUE(finde("Netflix Familie").eigene);
    EXPECT_EQ(finde("Kfz Versicherung").konto, "Bank Giro Kim");

    // A savings amount above zero adds a row of its own; the zero passed above added none.
    const auto mitSparen = Budget::ausgaben({}, {}, d("250"), e, zwoelf, heute);
    ASSERT_EQ(mitSparen.size(), 1u);
    EXPECT_EQ(mitSparen[0].name, Budget::sparenName);
    EXPECT_EQ(mitSparen[0].kategorie, BudgetKategorie::sparen);
    EXPECT_EQ(mitSparen[0].gruppe, BudgetGruppe::savings);

    // Income 3000: needs 100 + 100 + 6 + 40 (Hobby), wants 18, Fitness and Verein off, 7 later.
    const auto r = Budget::ergebnis(d("3000"), rows);
    ASSERT_EQ(r.zeilen.size(), 3u);
    EXPECT_EQ(r.zeilen[0].gruppe, BudgetGruppe::needs);
    EXPECT_EQ(r.zeilen[0].summe, d("246"));
    ASSERT_EQ(r.zeilen[0].kategorien.size(), 4u);
    EXPECT_EQ(r.zeilen[0].kategorien.front().summe, d("100"));
    // Categories run from the largest sum down. The 7 that starts tomorrow belongs to Sonstiges
    // too, but is kept out of its 6.
    EXPECT_EQ(r.zeilen[0].kategorien.back(), (BudgetKategorieSumme{BudgetKategorie::sonstiges, d("6")}));
    EXPECT_EQ(r.zeilen[1].summe, d("18"));
    // A group without expenses keeps its line, with a sum of zero.
    EXPECT_EQ(r.zeilen[2].summe, Dezimal());
    EXPECT_TRUE(r.zeilen[2].kategorien.empty());
    EXPECT_DOUBLE_EQ(*r.zeilen[1].anteil, 18.0 / 3000.0);
    EXPECT_EQ(r.kuenftig, d("7"));
    // 3000 - 246 - 18 = 2736; the future 7 is reported separately and not deducted.
    EXPECT_EQ(r.uebrig, d("2736"));
    EXPECT_EQ(r.summe(), d("264"));

    const auto ohne = Budget::ergebnis(Dezimal(), rows);
    // Without income there is nothing to divide by, so the shares stay empty, while the expenses
    // still show as a shortfall.
    for (const auto& z : ohne.zeilen) EXPECT_EQ(z.anteil, std::nullopt);
    EXPECT_EQ(ohne.uebrig, d("-264"));
}

TEST(BudgetKonten, AngeboteneKonten) {
    const std::vector<Konto> liste{konto("Konto_Bank_Giro_Kim.csv", {}), konto("Konto_DRV_Rente_Kim.csv", {}),
                                   konto("Konto_Bank_Sparen_Kim.csv", {})};
    std::vector<KontoEinstellung> e(3);
    e[0].datei = "Konto_Bank_Giro_Kim.csv";
    e[0].art = Kontoart::giro;
    e[1].datei = "Konto_DRV_Rente_Kim.csv";
    e[1].art = Kontoart::rente;
    e[2].datei = "Konto_Bank_Sparen_Kim.csv";
    e[2].art = Kontoart::sparen;
    // The account set to Kontoart::rente is not offered; the others keep their order.
    EXPECT_EQ(Budget::konten(e, liste), (std::vector<std::string>{"Konto_Bank_Giro_Kim.csv", "Konto_Bank_Sparen_Kim.csv"}));
}
