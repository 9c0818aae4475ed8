// Regular incomes and the update of the table "Einnahmen".
#include <gtest/gtest.h>

#include <map>

#include "tests/core/budget/BudgetTestHilfe.h"
#include "core/budget/Einnahmenregel.h"
#include "core/budget/FixeAusgaben.h"
#include "core/basis/Werte.h"

using namespace budgettest;
using Einnahmenregel::monatsIndex;
using Einnahmenregel::Posten;

namespace {

const std::int64_t R = monatsIndex(2026, 3);

// Postings of one kind with the given sums in months R − 1, R − 2, …
std::vector<Posten> monatsPosten(const std::string& art, const std::vector<const char*>& summen) {
    std::vector<Posten> p;
    for (std::size_t i = 0; i < summen.size(); ++i) {
        const std::int64_t m = R - 1 - static_cast<std::int64_t>(i);
        p.push_back({m, art, d(summen[i]), m / 12});
    }
    return p;
}

}  // namespace

TEST(EinnahmenGruppieren, RegelmaessigeArten) {
    struct Fall {
        std::vector<const char*> summen;
        std::optional<const char*> typisch;
    };
    const std::vector<Fall> faelle{
        {{"2000", "2000", "2000", "2000", "2000", "2000", "2000", "2000", "2000", "2000", "2000", "2000"}, "2000"},
        {{"400", "400", "400"}, "400"},
        {{"100", "200", "300", "400", "500", "600"}, "400"},
        {{"50", "300", "900", "1000", "1200"}, std::nullopt},
        {{"99.99", "99.99", "99.99", "99.99", "99.99", "99.99", "99.99"}, std::nullopt},
        {{"400", "400"}, std::nullopt},
        {{"440", "400", "360"}, "400"},
        {{"441", "400", "360"}, std::nullopt},
    };
    for (const auto& f : faelle) {
        const auto g = Einnahmenregel::gruppieren(monatsPosten("A", f.summen), R);
        if (f.typisch) {
            ASSERT_EQ(g.size(), 1u) << f.summen.size();
            EXPECT_EQ(g.at("A"), d(*f.typisch));
        } else {
            EXPECT_TRUE(g.empty()) << f.summen.size() << " " << f.summen[0];
        }
    }
}

TEST(EinnahmenGruppieren, MonateWerdenZuerstSummiert) {
    // Sums of 400 in three months: regular, though every single posting is 200.
    auto p = monatsPosten("A", {"200", "200", "200"});
    for (const auto& q : monatsPosten("A", {"200", "200", "200"})) p.push_back(q);
    p.push_back({R - 2, "A", d("-500"), 2026});  // tax payments never count
    p.push_back({R, "B", d("5000"), 2026});      // the reference month is not looked at
    p.push_back({R - 13, "B", d("5000"), 2024});
    const auto g = Einnahmenregel::gruppieren(p, R);
    EXPECT_EQ(g, (std::map<std::string, Dezimal>{{"A", d("400")}}));
}

TEST(EinnahmenWiederkehrend, GebuchtErstMitDerBuchung) {
    std::vector<Zahlung> gehalt;
    for (std::int64_t m = R - 12; m < R; ++m) gehalt.push_back({tagIm(m, 28), "Nordwind GmbH Gehalt", d("2000")});
    gehalt.push_back({tagIm(R - 3, 10), "Nebenjob Sommer", d("150")});
    const Tabelle leer = einnahmenTabelle({});
    const auto vorher = Einnahmenregel::wiederkehrende({konto("Konto_Bank_Giro_Kim.csv", gehalt)},
                                                       {konto("Konto_Bank_Giro_Kim.csv", gehalt)}, leer, {}, 2026, 3);
    ASSERT_EQ(vorher.size(), 1u);
    EXPECT_EQ(vorher[0], (Einnahmenregel::Erwartung{"Nordwind", d("2000"), std::nullopt}));

    gehalt.push_back({tagIm(R, 27), "Nordwind GmbH Gehalt", d("2000")});
    const auto k = konto("Konto_Bank_Giro_Kim.csv", gehalt);
    const Tabelle bekannt = einnahmenTabelle({{"12025 Dez", "NORDWIND", "2.000,00 €"}});
    const auto nachher = Einnahmenregel::wiederkehrende({k}, {k}, bekannt, {}, 2026, 3);
    ASSERT_EQ(nachher.size(), 1u);
    EXPECT_EQ(nachher[0], (Einnahmenregel::Erwartung{"NORDWIND", d("2000"), d("2000")}));
}

class EinnahmenAktualisieren : public ::testing::Test {
protected:
    std::vector<Zahlung> buchungen;
    void monatlich(const char* text, const char* betrag, std::int64_t von, std::int64_t bis, int t = 28) {
        for (std::int64_t m = von; m <= bis; ++m) buchungen.push_back({tagIm(m, t), text, d(betrag)});
    }
    std::optional<Tabelle> aktualisieren(const Tabelle& t, const std::vector<EinnahmenArtRegel>& regeln = {}) {
        const auto k = konto("Konto_Bank_Giro_Kim.csv", buchungen);
        return Einnahmenregel::tabelleAktualisieren(t, {k}, {k}, regeln, 2026, 3);
    }
    std::vector<Zeile> neu(const Tabelle& t, const std::vector<EinnahmenArtRegel>& regeln = {}) {
        const auto k = konto("Konto_Bank_Giro_Kim.csv", buchungen);
        return Einnahmenregel::monatsZeilen({k}, {k}, t, regeln, 2026, 3);
    }
};

TEST_F(EinnahmenAktualisieren, LeereTabelleBekommtSechsunddreissigMonate) {
    monatlich("Nordwind GmbH Gehalt", "3000", R - 40, R);
    monatlich("Familienkasse", "255", R - 40, R, 5);
    const auto t = aktualisieren(einnahmenTabelle({}));
    ASSERT_TRUE(t);
    ASSERT_EQ(t->zeilen.size(), 72u);
    EXPECT_EQ(t->zeilen[0], (Zeile{"12023 Mär", "Kindergeld", "255,00 €"}));
    EXPECT_EQ(t->zeilen[1], (Zeile{"12023 Mär", "Nordwind", "3.000,00 €"}));
    EXPECT_EQ(t->zeilen[71], (Zeile{"12026 Feb", "Nordwind", "3.000,00 €"}));
    EXPECT_EQ(t->kopf, (Zeile{"Datum", "Art", "Einnahmen"}));
    EXPECT_EQ(aktualisieren(*t), std::nullopt);
}

TEST_F(EinnahmenAktualisieren, VorhandeneMonateBleiben) {
    monatlich("Nordwind GmbH Gehalt", "3000", R - 36, R - 1);
    const Tabelle t = einnahmenTabelle({{"12025 Jun", "Nordwind", "2.999,00 €"}, {"kein Monat", "Nordwind", "1"}});
    const auto n = aktualisieren(t);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->zeilen.size(), 37u);
    const auto juni = std::find_if(n->zeilen.begin(), n->zeilen.end(), [](const Zeile& z) { return z[0] == "12025 Jun"; });
    EXPECT_EQ((*juni)[2], "2.999,00 €");
    EXPECT_EQ(std::count_if(n->zeilen.begin(), n->zeilen.end(), [](const Zeile& z) { return z[0] == "12025 Jun"; }), 1);
}

TEST_F(EinnahmenAktualisieren, UnregelmaessigeUndGrosseZahlungen) {
    // Allowance of 150 and salary of 2000 from R − 36 to R − 13 only.
    monatlich("Taschengeld Oma", "150", R - 36, R - 13);
    monatlich("Nordwind GmbH Gehalt", "2000", R - 36, R - 13);
    // Bonus of 3000 in one year; of 800 and 1500 in two years, with smaller payments.
    buchungen.push_back({tagIm(R - 5, 15), "Praemie Eins", d("3000")});
    buchungen.push_back({tagIm(R - 30, 15), "Bonus Zwei", d("800")});
    buchungen.push_back({tagIm(R - 6, 15), "Bonus Zwei", d("1500")});
    buchungen.push_back({tagIm(R - 7, 15), "Bonus Zwei", d("200")});
    // Tax refunds of 900 in two years and a payment of −1200 in a third.
    buchungen.push_back({tagIm(R - 34, 10), "Finanzamt Nord", d("900")});
    buchungen.push_back({tagIm(R - 20, 10), "Finanzamt Nord", d("900")});
    buchungen.push_back({tagIm(R - 2, 10), "Finanzamt Nord", d("-1200")});
    const auto z = neu(einnahmenTabelle({}));
    const auto anzahl = [&](const std::string& art) {
        return std::count_if(z.begin(), z.end(), [&](const Zeile& r) { return r[1] == art; });
    };
    EXPECT_EQ(anzahl("Taschengeld Oma"), 0);
    EXPECT_EQ(anzahl("Nordwind"), 24);
    EXPECT_EQ(anzahl("Praemie Eins"), 0);
    EXPECT_EQ(anzahl("Bonus Zwei"), 2);
    EXPECT_EQ(anzahl("Steuern"), 3);
    const auto steuer = std::find_if(z.begin(), z.end(), [](const Zeile& r) { return r[2] == "-1.200,00 €"; });
    ASSERT_NE(steuer, z.end());
    EXPECT_EQ((*steuer)[0], "12026 Jan");
}

TEST_F(EinnahmenAktualisieren, AufhebendeBuchungenUndRegeln) {
    monatlich("Nordwind GmbH Gehalt", "2000", R - 36, R - 1);
    buchungen.push_back({tagIm(R - 4, 3), "Nordwind GmbH Korrektur", d("-2000")});  // no income: not taxes
    const Tabelle t = einnahmenTabelle({{"12025 Dez", "Gehalt Nordwind GmbH", "2.000,00 €"}});
    const auto z = neu(t, {{"nordwind", "Gehalt", false}});
    EXPECT_EQ(z.size(), 35u);
    for (const auto& r : z) EXPECT_NE(r[0], "12025 Dez");
    EXPECT_EQ(z[0][1], "Gehalt");

    // A refund and a tax payment of the same kind cancelling within a month: no row.
    buchungen.clear();
    buchungen.push_back({tagIm(R - 30, 10), "Finanzamt", d("900")});
    buchungen.push_back({tagIm(R - 18, 10), "Finanzamt", d("900")});
    buchungen.push_back({tagIm(R - 6, 10), "Finanzamt", d("900")});
    buchungen.push_back({tagIm(R - 6, 20), "Finanzamt", d("-900")});
    EXPECT_EQ(neu(einnahmenTabelle({})).size(), 2u);
}

TEST(EinnahmenNormalisieren, VierteSpalteUndLeereZeilen) {
    const Tabelle vier = einnahmenTabelle({{"12026 Jan", "Miete", "700", "Notiz"}, {"", " ", "\t", "nur hier"}, {"12026 Feb"}},
                                          {"Datum", "Art", "Einnahmen", "Notiz"});
    const Tabelle n = Einnahmenregel::normalisieren(vier);
    EXPECT_EQ(n.kopf, (Zeile{"Datum", "Art", "Einnahmen"}));
    EXPECT_EQ(n.zeilen, (std::vector<Zeile>{{"12026 Jan", "Miete", "700"}, {"12026 Feb", "", ""}}));
    // Even without new rows, the cut table comes back.
    EXPECT_EQ(Einnahmenregel::tabelleAktualisieren(vier, {}, {}, {}, 2026, 3), n);

    const Tabelle drei = einnahmenTabelle({{"12026 Jan", "Miete", "700", "Notiz"}, {"", "", "", "nur hier"}});
    EXPECT_EQ(Einnahmenregel::normalisieren(drei), drei);
    EXPECT_EQ(Einnahmenregel::tabelleAktualisieren(drei, {}, {}, {}, 2026, 3), std::nullopt);
    const Tabelle leereZeile = einnahmenTabelle({{"12026 Jan", "Miete", "700"}, {}});
    EXPECT_EQ(Einnahmenregel::normalisieren(leereZeile).zeilen, (std::vector<Zeile>{{"12026 Jan", "Miete", "700"}}));
}

TEST(EinnahmenEintragen, NachDemGleichenMonat) {
    const Tabelle t = einnahmenTabelle({{"12026 Jan", "A", "1"}, {"12026 Mär", "A", "2"}, {"kaputt", "A", "3"},
                                        {"12026 Mai", "A", "4"}});
    const Tabelle n = Einnahmenregel::eintragen(
        t, {{"12026 Mär", "B", "5"}, {"ohne Monat", "C", "6"}, {"12026 Mär", "C", "7"}, {"12026 Jun", "D", "8"},
            {"12025 Dez", "E", "9"}, {"12026 Apr", "F", "10"}});
    std::vector<std::string> arten;
    for (const auto& z : n.zeilen) arten.push_back(z[1] + z[2]);
    EXPECT_EQ(arten, (std::vector<std::string>{"E9", "A1", "A2", "A3", "B5", "C7", "F10", "A4", "C6", "D8"}));

    const Tabelle drei = einnahmenTabelle({{"12026 Jan", "A", "1"}, {"12026 Mär", "A", "2"}, {"12026 Mai", "A", "4"}});
    EXPECT_EQ(Einnahmenregel::eintragen(drei, {{"12026 Mär", "B", "3"}}).zeilen[2], (Zeile{"12026 Mär", "B", "3"}));
}

TEST(EinnahmenAktualisierenGrenzen, RiesigeBetraegeWerfenNicht) {
    // Amounts of 38 digits from a damaged file: their sums do not fit the decimal type.
    const std::string riesig = "99999999999999999999999999999999999999";
    Tabelle t = Konto::neueTabelle();
    for (std::int64_t m = R - 12; m < R; ++m)
        for (const char* vorzeichen : {"", "", "-"})
            t.zeilen.push_back({"Bank", Werte::datumText(tagIm(m, 5)), "", "", "Nordwind", vorzeichen + riesig, "EUR", "", ""});
    const auto k = Konto::ausTabelle("Konto_Bank_Giro_Kim.csv", t);
    ASSERT_ANY_THROW(k.buchungen[0].betrag + k.buchungen[1].betrag);
    EXPECT_NO_THROW(Einnahmenregel::tabelleAktualisieren(einnahmenTabelle({}), {k}, {k}, {}, 2026, 3));
    EXPECT_NO_THROW(Einnahmenregel::wiederkehrende({k}, {k}, einnahmenTabelle({}), {}, 2026, 3));
    EXPECT_NO_THROW(FixeAusgaben::erkennen({k}, {}, std::nullopt, 2026, 3));
}

// "Gehalt MM/YYYY" from "Nordwind GmbH": recognised by its counterparty; months that already hold
// the same amount under the user's own kind get no second row.
TEST_F(EinnahmenAktualisieren, GehaltMitArbeitgeberAlsGegenpartei) {
    for (std::int64_t m = R - 12; m <= R - 1; ++m)
        buchungen.push_back({tagIm(m, 28), "Gehalt " + std::to_string(m % 12 + 1) + "/" + std::to_string(m / 12),
                             d("3250"), "Nordwind GmbH"});
    const auto leer = neu(einnahmenTabelle({}));
    ASSERT_EQ(leer.size(), 12u);
    EXPECT_EQ(leer.front(), (Zeile{"12025 Mär", "Nordwind", "3.250,00 €"}));
    EXPECT_EQ(leer.back(), (Zeile{"12026 Feb", "Nordwind", "3.250,00 €"}));

    // December to February under "Gehalt" with the same amount, November with another one,
    // January also with an allowance of 3.250 € beside it; October already as "Nordwind".
    const Tabelle t = einnahmenTabelle({{"12025 Okt", "Nordwind", "3.250,00 €"},
                                        {"12025 Nov", "Gehalt", "3.200,00 €"},
                                        {"12025 Dez", "Gehalt", "3.250,00 €"},
                                        {"12026 Jan", "Gehalt", "3.250,00 €"},
                                        {"12026 Jan", "Zuschuss", "3.250,00 €"},
                                        {"12026 Feb", "Gehalt", "3.250,00 €"}});
    const auto z = neu(t);
    // March to September and November: eight months.
    ASSERT_EQ(z.size(), 8u);
    EXPECT_EQ(z[6], (Zeile{"12025 Sep", "Nordwind", "3.250,00 €"}));
    EXPECT_EQ(z[7], (Zeile{"12025 Nov", "Nordwind", "3.250,00 €"}));
}

// The phone keeps the salary under its own kind "Gehalt" (2026 typed in whole euros, April with the
// bonus in one row); the bank books "LOHN/GEHALT MM/YYYY" from "SAP SE" and a yearly "SAP SE
// BONUS". "SAP" lies in the band of "Gehalt" in all 23 months both hold (April with its bonus): the
// start offers it, with "SAP BONUS", and appends neither until the user answers. With the answer
// "SAP;Gehalt;" only December 2024, which the table lacks, is appended. Before the band test,
// "SAP" and "SAP BONUS" were appended beside "Gehalt" in 13 months.
TEST_F(EinnahmenAktualisieren, EigeneArtDesTelefonsHaeltDieMonate) {
    const std::int64_t dez24 = monatsIndex(2024, 12), nov26 = monatsIndex(2026, 11);
    for (std::int64_t m = dez24; m <= nov26; ++m)
        buchungen.push_back({tagIm(m, 28), "LOHN/GEHALT " + std::to_string(m % 12 + 1) + "/" + std::to_string(m / 12),
                             d("7012.34"), "SAP SE"});
    for (int jahr : {2025, 2026}) buchungen.push_back({tag(jahr, 4, 28), "SAP SE BONUS " + std::to_string(jahr), d("5970.05")});
    std::vector<Zeile> zeilen;
    for (std::int64_t m = monatsIndex(2025, 1); m <= nov26; ++m) {
        const bool april = m % 12 == 3;
        const char* betrag = m / 12 == 2025 ? (april ? "12.982,39 €" : "7.012,34 €") : (april ? "12.982,00 €" : "7.012,00 €");
        zeilen.push_back({Einnahmenregel::datumsText(m / 12, m % 12 + 1), "Gehalt", betrag});
        zeilen.push_back({Einnahmenregel::datumsText(m / 12, m % 12 + 1), "Kindergeld", "255,00 €"});
    }
    const Tabelle t = einnahmenTabelle(zeilen);
    const auto k = konto("Konto_Consorsbank_Giro_Kim.csv", buchungen);
    EXPECT_EQ(Einnahmenregel::angebote({k}, {k}, t, {}, 2026, 12),
              (std::vector<EinnahmenAngebot>{{"SAP", {"SAP BONUS"}, {"Gehalt"}}}));
    EXPECT_EQ(Einnahmenregel::tabelleAktualisieren(t, {k}, {k}, {}, 2026, 12), std::nullopt);
    const std::vector<EinnahmenArtRegel> regeln{{"SAP", "Gehalt", false}};
    EXPECT_EQ(Einnahmenregel::monatsZeilen({k}, {k}, t, regeln, 2026, 12),
              (std::vector<Zeile>{{"12024 Dez", "Gehalt", "7.012,34 €"}}));
    // With the answer in "EinnahmenArten" the next start finds nothing more.
    const auto n = Einnahmenregel::tabelleAktualisieren(t, {k}, {k}, regeln, 2026, 12);
    ASSERT_TRUE(n);
    EXPECT_TRUE(Einnahmenregel::angebote({k}, {k}, *n, regeln, 2026, 12).empty());
    EXPECT_EQ(Einnahmenregel::tabelleAktualisieren(*n, {k}, {k}, regeln, 2026, 12), std::nullopt);
    // Every month once: 2025 = 11 × 7.012,34 + 12.982,39 + 12 × 255 = 93.178,13;
    // 2026 = 10 × 7.012 + 12.982 + 11 × 255 = 85.907.
    std::map<std::int64_t, Dezimal> jahre;
    for (const auto& z : n->zeilen)
        jahre[*Einnahmenregel::monatLesen(z[0]) / 12] =
            jahre[*Einnahmenregel::monatLesen(z[0]) / 12] + *Werte::dezimal(*Werte::betragNormalisieren(z[2]));
    EXPECT_EQ(jahre, (std::map<std::int64_t, Dezimal>{{2024, d("7012.34")}, {2025, d("93178.13")}, {2026, d("85907")}}));
}

// The band holds in every month both hold and in at least three of them; a kind the table already
// names, or one a rule decides on, is not offered.
TEST_F(EinnahmenAktualisieren, GleicheArtNurImBandUndAbDreiMonaten) {
    struct Fall {
        const char* name;
        std::vector<const char*> gehalt;  // the table's "Gehalt" in R − 1, R − 2, …; "" for none
        std::vector<EinnahmenArtRegel> regeln;
        bool gleich;
    };
    const Fall faelle[] = {
        // 3.000 lies in the band of 2.728 (× 1,1 = 3.000,80) and of 3.333 (× 0,9 = 2.999,70).
        {"drei Monate im Band", {"3000", "3333", "2728"}, {}, true},
        {"zwei Monate", {"3000", "3000", ""}, {}, false},
        // Above 2.727 × 1,1 = 2.999,70, below 3.334 × 0,9 = 3.000,60.
        {"ein Monat über dem Band", {"3000", "3000", "3000", "2727"}, {}, false},
        {"ein Monat unter dem Band", {"3000", "3000", "3000", "3334"}, {}, false},
        {"Regel ohne Art", {"3000", "3000", "3000"}, {{"nordwind", "", false}}, false},
    };
    monatlich("Gehalt", "3000", R - 12, R - 1);
    for (auto& b : buchungen) b.gegenpartei = "Nordwind GmbH";
    const auto k = konto("Konto_Bank_Giro_Kim.csv", buchungen);
    for (const Fall& f : faelle) {
        std::vector<Zeile> zeilen;
        for (std::size_t i = 0; i < f.gehalt.size(); ++i)
            if (*f.gehalt[i]) {
                const std::int64_t m = R - 1 - static_cast<std::int64_t>(i);
                zeilen.push_back({Einnahmenregel::datumsText(m / 12, m % 12 + 1), "Gehalt", f.gehalt[i]});
            }
        const auto r = Einnahmenregel::angebote({k}, {k}, einnahmenTabelle(zeilen), f.regeln, 2026, 3);
        const std::vector<EinnahmenAngebot> erwartet =
            f.gleich ? std::vector<EinnahmenAngebot>{{"Nordwind", {}, {"Gehalt"}}} : std::vector<EinnahmenAngebot>{};
        EXPECT_EQ(r, erwartet) << f.name;
    }
    // "Nordwind" already a kind of the table: its months are held by name.
    const Tabelle mitName = einnahmenTabelle({{"12026 Feb", "Gehalt", "3000"}, {"12026 Jan", "Gehalt", "3000"},
                                              {"12025 Dez", "Gehalt", "3000"}, {"12025 Nov", "Nordwind", "3000"}});
    EXPECT_TRUE(Einnahmenregel::angebote({k}, {k}, mitName, {}, 2026, 3).empty());
}

// What the program infers it offers, and the user decides. The smallest cases, reference month
// December 2026 (the window ends with November 2026):
TEST(EinnahmenAngebote, WasDasProgrammFolgertBietetEsAn) {
    const std::int64_t jan26 = monatsIndex(2026, 1), nov26 = monatsIndex(2026, 11);
    const auto kept = [&](std::vector<std::pair<const char*, const char*>> arten) {
        std::vector<Zeile> zeilen;
        for (std::int64_t m = jan26; m <= nov26; ++m)
            for (const auto& [art, betrag] : arten) zeilen.push_back({Einnahmenregel::datumsText(m / 12, m % 12 + 1), art, betrag});
        return einnahmenTabelle(zeilen);
    };
    const auto zeilenDer = [](const std::vector<Zeile>& z, const std::string& art) {
        return std::count_if(z.begin(), z.end(), [&](const Zeile& r) { return r[1] == art; });
    };

    {
        // The phone keeps "Unterhalt" 240 €, the bank books child benefit of 250 to 259 € from the
        // Familienkasse, June 2025 to November 2026: a built-in kind, never offered or held back;
        // all 18 months are appended as "Kindergeld" (before: the rule "Kindergeld;Unterhalt;").
        std::vector<Zahlung> b;
        for (std::int64_t m = monatsIndex(2025, 6); m <= nov26; ++m)
            b.push_back({tagIm(m, 5), "Familienkasse Nord KG 4711", d(m % 2 ? "250" : "259")});
        const auto k = konto("Konto_Bank_Giro_Kim.csv", b);
        const Tabelle t = kept({{"Unterhalt", "240,00 €"}});
        EXPECT_TRUE(Einnahmenregel::angebote({k}, {k}, t, {}, 2026, 12).empty());
        const auto z = Einnahmenregel::monatsZeilen({k}, {k}, t, {}, 2026, 12);
        EXPECT_EQ(zeilenDer(z, "Kindergeld"), 18);
        EXPECT_EQ(z.size(), 18u);
        // Also where the kept amount equals the child benefit of a month (250 €): still 18.
        EXPECT_EQ(zeilenDer(Einnahmenregel::monatsZeilen({k}, {k}, kept({{"Unterhalt", "250,00 €"}}), {}, 2026, 12),
                            "Kindergeld"),
                  18);
    }
    {
        // "Miete Einlieger" 900 € kept, a side job of 950 € ("Lohn 11/2026" from Mueller Catering
        // GmbH) from January 2026: 950 lies within 810 to 990, so it is offered and held back (before:
        // the rule "Mueller Catering;Miete Einlieger" and the side job gone from 2026). "Nein" writes
        // "Mueller Catering;;": all 11 months are appended under its own name, 11 × 950 = 10.450 €.
        std::vector<Zahlung> b;
        for (std::int64_t m = jan26; m <= nov26; ++m)
            b.push_back({tagIm(m, 28), "Lohn " + std::to_string(m % 12 + 1) + "/2026", d("950"), "Mueller Catering GmbH"});
        const auto k = konto("Konto_Bank_Giro_Kim.csv", b);
        const Tabelle t = kept({{"Miete Einlieger", "900,00 €"}});
        const auto a = Einnahmenregel::angebote({k}, {k}, t, {}, 2026, 12);
        ASSERT_EQ(a, (std::vector<EinnahmenAngebot>{{"Mueller Catering", {}, {"Miete Einlieger"}}}));
        EXPECT_EQ(Einnahmenregel::tabelleAktualisieren(t, {k}, {k}, {}, 2026, 12), std::nullopt);
        const std::vector<EinnahmenArtRegel> nein{a[0].antwort("")};
        EXPECT_EQ(nein, (std::vector<EinnahmenArtRegel>{{"Mueller Catering", "", false}}));
        EXPECT_TRUE(Einnahmenregel::angebote({k}, {k}, t, nein, 2026, 12).empty());
        const auto z = Einnahmenregel::monatsZeilen({k}, {k}, t, nein, 2026, 12);
        EXPECT_EQ(zeilenDer(z, "Mueller Catering"), 11);
        EXPECT_EQ(z.front(), (Zeile{"12026 Jan", "Mueller Catering", "950,00 €"}));
    }
    {
        // Two earners kept as "Gehalt Maren" 2.900 € and "Gehalt Ulvard" 3.000 €, the bank pays 2.900 €
        // from Nordwind and 3.000 € from Suedwind: each fits both (2.900 × 1,1 = 3.190 and 3.000 × 0,9 =
        // 2.700), so each offer names both, the closer first (before: both mapped onto "Gehalt Maren").
        std::vector<Zahlung> b;
        for (std::int64_t m = jan26; m <= nov26; ++m) {
            b.push_back({tagIm(m, 27), "Gehalt", d("2900"), "Nordwind GmbH"});
            b.push_back({tagIm(m, 28), "Gehalt", d("3000"), "Suedwind AG"});
        }
        const auto k = konto("Konto_Bank_Giro_Kim.csv", b);
        const Tabelle t = kept({{"Gehalt Maren", "2.900,00 €"}, {"Gehalt Ulvard", "3.000,00 €"}});
        EXPECT_EQ(Einnahmenregel::angebote({k}, {k}, t, {}, 2026, 12),
                  (std::vector<EinnahmenAngebot>{{"Nordwind", {}, {"Gehalt Maren", "Gehalt Ulvard"}},
                                                 {"Suedwind", {}, {"Gehalt Ulvard", "Gehalt Maren"}}}));
        EXPECT_EQ(Einnahmenregel::tabelleAktualisieren(t, {k}, {k}, {}, 2026, 12), std::nullopt);
    }
    {
        // The keyword "Nordwind" would also take "Stiftung Nordwind Stipendium" 300 €: the offer names
        // it, and both wait (before: Gehalt 33.000 € in 2026 and the scholarship gone). "Ja" maps both
        // onto "Gehalt": that is the user's choice; "Nein" appends 11 × 300 = 3.300 € of scholarship.
        std::vector<Zahlung> b;
        for (std::int64_t m = jan26; m <= nov26; ++m) {
            b.push_back({tagIm(m, 27), "Gehalt", d("2700"), "Nordwind GmbH"});
            b.push_back({tagIm(m, 15), "Stiftung Nordwind Stipendium", d("300")});
        }
        const auto k = konto("Konto_Bank_Giro_Kim.csv", b);
        const Tabelle t = kept({{"Gehalt", "2.700,00 €"}});
        const auto a = Einnahmenregel::angebote({k}, {k}, t, {}, 2026, 12);
        ASSERT_EQ(a, (std::vector<EinnahmenAngebot>{{"Nordwind", {"Stiftung Nordwind Stipendium"}, {"Gehalt"}}}));
        EXPECT_EQ(Einnahmenregel::tabelleAktualisieren(t, {k}, {k}, {}, 2026, 12), std::nullopt);
        const auto z = Einnahmenregel::monatsZeilen({k}, {k}, t, {a[0].antwort("")}, 2026, 12);
        EXPECT_EQ(zeilenDer(z, "Stiftung Nordwind Stipendium"), 11);
        EXPECT_EQ(zeilenDer(z, "Nordwind"), 11);
    }
}

// The answer's rule row: appended in the table's own column order, a missing table created as the
// start creates it; a table without a column for the kind cannot say "Ja" and is left alone.
TEST(EinnahmenAngebot, AntwortAlsRegelzeile) {
    const EinnahmenAngebot a{"Nordwind", {}, {"Gehalt"}};
    const auto neu = a.mitAntwort(std::nullopt, "Gehalt");
    ASSERT_TRUE(neu);
    EXPECT_EQ(neu->kopf, EinnahmenArtRegel::kopf());
    EXPECT_EQ(neu->zeilen, (std::vector<Zeile>{{"Nordwind", "Gehalt", ""}}));
    EXPECT_TRUE(a.beantwortet(EinnahmenArtRegel::ausTabelle(neu)));

    Tabelle umgestellt = einnahmenTabelle({{"", "x", "Bonus"}}, {"Ignorieren", "Notiz", "Stichwort", "Art"});
    const auto nein = a.mitAntwort(umgestellt, "");
    ASSERT_TRUE(nein);
    EXPECT_EQ(nein->zeilen.back(), (Zeile{"", "", "Nordwind", ""}));
    EXPECT_EQ(EinnahmenArtRegel::ausTabelle(nein).back(), (EinnahmenArtRegel{"Nordwind", "", false}));

    const Tabelle ohneArt = einnahmenTabelle({}, {"Stichwort"});
    EXPECT_EQ(a.mitAntwort(ohneArt, "Gehalt"), std::nullopt);
    EXPECT_TRUE(a.mitAntwort(ohneArt, ""));
    // Answered by any rule that decides on the keyword, also one the user wrote by hand.
    EXPECT_TRUE(a.beantwortet({{"nordwind", "", true}}));
    EXPECT_FALSE(a.beantwortet({{"suedwind", "Gehalt", false}}));
}
