#include "core/budget/BudgetPlanDatei.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/budget/PlanGiro.h"
#include "core/basis/Werte.h"
#include "core/konten/Konto.h"
#include "core/basis/CSV.h"
#include "tests/core/budget/BudgetTestHilfe.h"
#include "tests/hilfe/TestHilfe.h"

using namespace budgettest;

namespace {

Tabelle plan(Zeile kopf, std::vector<Zeile> zeilen) {
    Tabelle t;
    t.kopf = std::move(kopf);
    t.zeilen = std::move(zeilen);
    return t;
}

}  // namespace

TEST(PlanKategorie, FaelleUndTelefon) {
    EXPECT_EQ(PlanKategorie::festeKategorien().size(), 11u);
    EXPECT_EQ(PlanKategorie::variableKategorien().front(), PlanKategorie(PlanKategorie::fun));
    EXPECT_EQ(PlanKategorie(PlanKategorie::fun).titel(), "Spaß");
    EXPECT_EQ(PlanKategorie::init("kids"), PlanKategorie(PlanKategorie::kids));
    EXPECT_EQ(PlanKategorie::init("Kids"), std::nullopt);
    const std::vector<std::pair<std::string, PlanKategorie::Fall>> faelle{
        {" Vacation ", PlanKategorie::fun}, {"dining", PlanKategorie::fun},      {"CARE", PlanKategorie::care},
        {"other", PlanKategorie::utilities}, {"", PlanKategorie::utilities},     {"groceries", PlanKategorie::utilities},
        {"housing", PlanKategorie::housing}};
    for (const auto& [text, fall] : faelle) EXPECT_EQ(PlanKategorie::ausTelefonKategorie(text), PlanKategorie(fall)) << text;
    const auto e = PlanEintrag::init("a", false, "Kino", 1001, 0, PlanKategorie::fun, "", "");
    EXPECT_EQ(e.alle, 1);
    EXPECT_EQ(e.typ(), "Variable");
    EXPECT_EQ(PlanEintrag::init("a", false, "x", 1001, 2, PlanKategorie::loans, "", "").centProMonat(), 501);
    EXPECT_EQ(PlanEintrag::init("a", true, "x", 1, 1, PlanKategorie::loans, "", "").typ(), "Income");
}

TEST(BudgetPlanDatei, Cent) {
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> faelle{
        {"12,5", 1250}, {"12.50", 1250}, {"1e1", 1000}, {"0x10", 1600}, {" 3 ", 300}, {"0.07", 7}, {"0.005", 1},
        {"1.234,56", std::nullopt}, {"0", std::nullopt}, {"-5", std::nullopt}, {"abc", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e400", std::nullopt}, {"1e17", std::nullopt},
        {"", std::nullopt}, {"\n12", std::nullopt}, {"12 €", std::nullopt}};
    for (const auto& [text, erwartet] : faelle) EXPECT_EQ(BudgetPlanDatei::cent(text), erwartet) << text;
    EXPECT_EQ(BudgetPlanDatei::betragText(7), "0.07");
    EXPECT_EQ(BudgetPlanDatei::betragText(1250), "12.50");
    EXPECT_EQ(BudgetPlanDatei::betragText(100000), "1000.00");
    EXPECT_EQ(BudgetPlanDatei::cent(BudgetPlanDatei::betragText(7)), 7);
}

TEST(BudgetPlanDatei, EintraegeLesen) {
    EXPECT_TRUE(BudgetPlanDatei::eintraege(plan({"Id", "Amount"}, {{"a", "5"}})).empty());
    EXPECT_TRUE(BudgetPlanDatei::eintraege(plan({"Id", "Name", "Summe"}, {{"a", "b", "5"}})).empty());
    EXPECT_TRUE(BudgetPlanDatei::eintraege(std::nullopt).empty());

    const Tabelle t = plan({"Id", "Name", "Amount", "Type", "Every", "Category"},
                           {{"", "Miete", "950", "Fixed", "", "housing"},
                            {"", "Gehalt", "3000", "Income", "+3", ""},
                            {"x", "Kino", "12,5", "Variable", "abc", "dining"},
                            {"", "Miete", "950", "Fixed", "", "housing"},
                            {"y", "Ohne Betrag", "0", "", "", ""},
                            {"z", "  ", "5", "", "", ""},
                            {"w", "Rate", "10", "EIN", "-2", " Vacation "}});
    const auto e = BudgetPlanDatei::eintraege(t);
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0], PlanEintrag::init("mac-0", false, "Miete", 95000, 1, PlanKategorie::housing, "", ""));
    EXPECT_EQ(e[1].id, "mac-1");
    EXPECT_TRUE(e[1].einnahme);
    EXPECT_EQ(e[1].alle, 3);
    EXPECT_EQ(e[2].alle, 1);
    EXPECT_EQ(e[2].kategorie, PlanKategorie(PlanKategorie::fun));
    // A row equal to an earlier one is still a row of its own.
    EXPECT_EQ(e[3].id, "mac-3");
    EXPECT_TRUE(e[4].einnahme);
    EXPECT_EQ(e[4].alle, 1);
}

TEST(BudgetPlanDatei, EintragSchreiben) {
    Tabelle t = BudgetPlanDatei::leereTabelle();
    const auto a = PlanEintrag::init("a", false, "Miete", 95000, 1, PlanKategorie::housing, "2026-01-01", "");
    const auto b = PlanEintrag::init("b", true, "Gehalt", 300000, 1, PlanKategorie::utilities, "", "");
    BudgetPlanDatei::eintragSchreiben(t, a);
    BudgetPlanDatei::eintragSchreiben(t, b);
    EXPECT_EQ(t.zeilen[0], (Zeile{"a", "Fixed", "Miete", "950.00", "1", "housing", "2026-01-01", ""}));
    EXPECT_EQ(t.zeilen[1], (Zeile{"b", "Income", "Gehalt", "3000.00", "1", "", "", ""}));
    auto teurer = a;
    teurer.cent = 99000;
    BudgetPlanDatei::eintragSchreiben(t, teurer);
    ASSERT_EQ(t.zeilen.size(), 2u);
    EXPECT_EQ(t.zeilen[0][3], "990.00");
    EXPECT_EQ(BudgetPlanDatei::eintraege(t), (std::vector<PlanEintrag>{teurer, b}));

    // A German header: every field lands where the reader finds it, and the id replaces.
    Tabelle deutsch = plan({"ID", "Art", "Name", "Betrag", "Alle", "Kategorie", "Start", "Ende"},
                           {{"a", "Fixed", "Miete", "950", "1", "housing", "", ""}});
    BudgetPlanDatei::eintragSchreiben(deutsch, teurer);
    ASSERT_EQ(deutsch.zeilen.size(), 1u);
    EXPECT_EQ(deutsch.zeilen[0], (Zeile{"a", "Fixed", "Miete", "990.00", "1", "housing", "2026-01-01", ""}));
    EXPECT_EQ(BudgetPlanDatei::eintraege(deutsch), std::vector<PlanEintrag>{teurer});

    Tabelle ohneKopf;
    BudgetPlanDatei::eintragSchreiben(ohneKopf, a);
    EXPECT_TRUE(ohneKopf.kopf.empty());
    EXPECT_EQ(ohneKopf.zeilen[0].size(), 8u);
}

// Two entries with Id 7 and two equal rows without an id: saving one entry, changed or not,
// touches its own row only; nothing is merged into another row or appended.
TEST(BudgetPlanDatei, DoppelteUndLeereIds) {
    const Tabelle datei =
        CSV::lesen(testhilfe::dateiLesen(testhilfe::testdaten("budget/BudgetPlan_doppelteId.csv")));
    const auto e = BudgetPlanDatei::eintraege(datei);
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].id, "7");
    EXPECT_EQ(e[1].id, "mac-1");
    EXPECT_EQ(e[2].id, "mac-2");
    EXPECT_EQ(e[3].id, "mac-3");
    for (std::size_t n = 0; n < e.size(); ++n) {
        SCOPED_TRACE(n);
        for (std::int64_t cent : {e[n].cent, e[n].cent + 100}) {
            Tabelle t = datei;
            auto eintrag = e[n];
            eintrag.cent = cent;
            BudgetPlanDatei::eintragSchreiben(t, eintrag);
            ASSERT_EQ(t.zeilen.size(), datei.zeilen.size());
            for (std::size_t i = 0; i < t.zeilen.size(); ++i) {
                if (i == n) continue;
                EXPECT_EQ(t.zeilen[i], datei.zeilen[i]) << i;
            }
            // The row keeps its Id cell; read again it gives the same entries but this amount.
            EXPECT_EQ(t.zeilen[n][0], datei.zeilen[n][0]);
            auto erwartet = e;
            erwartet[n].cent = cent;
            EXPECT_EQ(BudgetPlanDatei::eintraege(t), erwartet);
        }
    }
}

// Writing over a row changes only the cells of fields that changed: a column the program
// does not know, cells in another form ("Ausgabe", "350", "180,5") and a short row's
// missing cells stay as they were.
TEST(BudgetPlanDatei, SchreibenBehaeltFremdeZellen) {
    const Tabelle datei = plan({"Id", "Type", "Name", "Amount", "Every", "Category", "Start", "End", "Notiz"},
                               {{"h1", "Ausgabe", "Hausgeld", "350", "", "housing", "2026-01-01", "", "WEG-Konto"},
                                {"", "Einnahme", "Nachhilfe", "180,5", "1", "", "", "", "bar"},
                                {"k", "Fixed", "Kurz", "5"}});
    const auto e = BudgetPlanDatei::eintraege(datei);
    ASSERT_EQ(e.size(), 3u);
    Tabelle t = datei;
    for (const auto& x : e) BudgetPlanDatei::eintragSchreiben(t, x);
    EXPECT_EQ(t, datei) << "unchanged entries";

    struct Fall {
        const char* name;
        std::size_t n;
        std::function<void(PlanEintrag&)> aendern;
        Zeile erwartet;
    };
    const Fall faelle[] = {
        {"Betrag", 0, [](auto& x) { x.cent = 36000; },
         {"h1", "Ausgabe", "Hausgeld", "360.00", "", "housing", "2026-01-01", "", "WEG-Konto"}},
        {"variable Kategorie", 0, [](auto& x) { x.kategorie = PlanKategorie::fun; },
         {"h1", "Variable", "Hausgeld", "350", "", "fun", "2026-01-01", "", "WEG-Konto"}},
        {"Ende ohne Id", 1, [](auto& x) { x.ende = "2027-06-30"; },
         {"", "Einnahme", "Nachhilfe", "180,5", "1", "", "", "2027-06-30", "bar"}},
        {"Einnahme wird Ausgabe", 1, [](auto& x) { x.einnahme = false; },
         {"", "Fixed", "Nachhilfe", "180,5", "1", "utilities", "", "", "bar"}},
        {"kurze Zeile", 2, [](auto& x) { x.alle = 3; }, {"k", "Fixed", "Kurz", "5", "3", "", "", "", ""}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        Tabelle neu = datei;
        PlanEintrag x = e[f.n];
        f.aendern(x);
        BudgetPlanDatei::eintragSchreiben(neu, x);
        ASSERT_EQ(neu.zeilen.size(), datei.zeilen.size());
        for (std::size_t i = 0; i < datei.zeilen.size(); ++i)
            EXPECT_EQ(neu.zeilen[i], i == f.n ? f.erwartet : datei.zeilen[i]) << i;
        EXPECT_EQ(BudgetPlanDatei::eintraege(neu)[f.n], x);
    }
}

// Removing finds the row as the writer does: by id, and a row without an id (or with one an
// earlier row holds) by its position, but only while it still holds what the user saw.
TEST(BudgetPlanDatei, EntfernenAuchOhneId) {
    const Tabelle datei = plan(BudgetPlanDatei::kopf(), {{"a", "Fixed", "Miete", "900", "1", "housing", "", ""},
                                                         {"", "Fixed", "Garage", "60", "1", "housing", "", ""},
                                                         {"a", "Fixed", "Zweite", "10", "1", "housing", "", ""},
                                                         {"", "Fixed", "Garage", "60", "1", "housing", "", ""}});
    const auto e = BudgetPlanDatei::eintraege(datei);
    ASSERT_EQ(e.size(), 4u);
    for (std::size_t n = 0; n < e.size(); ++n) {
        Tabelle t = datei;
        ASSERT_TRUE(BudgetPlanDatei::entfernen(t, e[n])) << n;
        auto erwartet = datei.zeilen;
        erwartet.erase(erwartet.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(t.zeilen, erwartet) << n;
    }
    Tabelle t = datei;
    t.zeilen[1][3] = "65";
    EXPECT_FALSE(BudgetPlanDatei::entfernen(t, e[1])) << "changed meanwhile";
    t.zeilen.pop_back();
    EXPECT_FALSE(BudgetPlanDatei::entfernen(t, e[3])) << "row gone";
    EXPECT_FALSE(BudgetPlanDatei::entfernen(t, PlanEintrag::init("x", false, "X", 1, 1, PlanKategorie::housing, "", "")));
    EXPECT_EQ(t.zeilen.size(), 3u);
}

TEST(BudgetPlanDatei, TelefonPlanPruefenUndGiro) {
    MeinBudget::Plan p;
    p.einnahmen = {{"e1", "Gehalt", 300000, 1, "", "", ""}};
    p.ausgaben = {{"a1", "Urlaub", 120000, 12, "vacation", "2026-07", ""}, {"e1", "Doppelt", 5, 0, "", "", ""}};
    const Tabelle t = BudgetPlanDatei::ausMeinBudgetPlan(p);
    ASSERT_EQ(t.zeilen.size(), 2u);
    EXPECT_EQ(t.zeilen[0], (Zeile{"e1", "Fixed", "Doppelt", "0.05", "1", "utilities", "", ""}));
    EXPECT_EQ(t.zeilen[1], (Zeile{"a1", "Variable", "Urlaub", "1200.00", "12", "fun", "2026-07", ""}));

    const Tabelle pruefen = BudgetPlanDatei::pruefenTabelle({"b", "a"});
    EXPECT_EQ(pruefen.zeilen, (std::vector<Zeile>{{"a"}, {"b"}}));
    EXPECT_EQ(BudgetPlanDatei::pruefenIds(pruefen), (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(BudgetPlanDatei::pruefenIds(plan({"X"}, {{" c "}, {""}, {}})), std::set<std::string>{"c"});

    const auto w = BudgetPlanDatei::giroStichwoerter(plan({"Id", "Stichwort"}, {{"b", "alt"}, {"a", "x"}, {"b", "neu"}, {"c"}, {"", "y"}}));
    EXPECT_EQ(w, (std::map<std::string, std::string>{{"a", "x"}, {"b", "neu"}}));
    EXPECT_EQ(BudgetPlanDatei::giroTabelle(w).zeilen, (std::vector<Zeile>{{"a", "x"}, {"b", "neu"}}));
}

TEST(PlanGiro, LetzteBuchungUndAktualisieren) {
    const Tag heute = tag(2026, 3, 14);
    const auto giro = konto("Konto_Bank_Giro_Kim.csv", {{tag(2026, 1, 3), "MIETE MÜLLER JAN", d("-950")},
                                                        {tag(2026, 2, 3), "MIETE\tMÜLLER FEB", d("-980")},
                                                        {tag(2026, 2, 4), "Miete Müller Gutschrift", d("40")},
                                                        {tag(2026, 3, 20), "MIETE MÜLLER", d("-1000")}});
    const auto spar = konto("Konto_Bank_Sparen_Kim.csv", {{tag(2026, 3, 1), "Miete Müller", d("-2000")}});
    auto zu = konto("Konto_Bank_Giro2_Kim.csv", {{tag(2026, 3, 2), "Miete Müller", d("-3000")},
                                                 {tag(2026, 3, 5), "Konto geschlossen", d("0")}});
    ASSERT_TRUE(zu.geschlossen);
    const std::vector<Konto> konten{giro, spar, zu};
    EXPECT_EQ(PlanGiro::letzteBuchung("Miete Müller", false, konten, heute), (std::pair<std::int64_t, Tag>{98000, tag(2026, 2, 3)}));
    EXPECT_EQ(PlanGiro::letzteBuchung("miete müller", true, konten, heute), (std::pair<std::int64_t, Tag>{4000, tag(2026, 2, 4)}));
    EXPECT_EQ(PlanGiro::letzteBuchung("  ", false, konten, heute), std::nullopt);
    EXPECT_EQ(PlanGiro::normalisiert("A b\u00a0C\td"), "abcd");

    Tabelle t = BudgetPlanDatei::leereTabelle();
    BudgetPlanDatei::eintragSchreiben(t, PlanEintrag::init("m", false, "Miete", 95000, 1, PlanKategorie::housing, "", ""));
    BudgetPlanDatei::eintragSchreiben(t, PlanEintrag::init("g", false, "Gleich", 98000, 1, PlanKategorie::housing, "", ""));
    BudgetPlanDatei::eintragSchreiben(t, PlanEintrag::init("o", false, "Ohne", 5, 1, PlanKategorie::housing, "", ""));
    const std::map<std::string, std::string> woerter{{"m", "Miete Müller"}, {"g", "Miete Müller"}};
    EXPECT_EQ(PlanGiro::betraegeAktualisieren(t, woerter, konten, heute), std::vector<std::string>{"Miete"});
    EXPECT_EQ(t.zeilen[0][3], "980.00");
    EXPECT_EQ(t.zeilen[2][3], "0.05");
    EXPECT_TRUE(PlanGiro::betraegeAktualisieren(t, woerter, konten, heute).empty());
}

// A loan's rates and the ATM of the same bank share its name: the withdrawal never sets the amount,
// and the two rates of one day add up.
TEST(PlanGiro, BargeldZaehltNichtUndRatenEinesTagesAddierenSich) {
    const Tag heute = tag(2026, 12, 10);
    const auto giro = konto("Konto_Commerzbank_Giro_Haushalt.csv",
                            {{tag(2026, 10, 30), "Darlehen 4711 Rate", d("-1310.19"), "Volksbank Kraichgau"},
                             {tag(2026, 11, 30), "Darlehen 4711 Rate", d("-810.69"), "Volksbank Kraichgau"},
                             {tag(2026, 11, 30), "Darlehen 4712 Rate", d("-499.50"), "Volksbank Kraichgau"},
                             {tag(2026, 12, 2), "GA//Volksbank Kraichgau//Bargeldauszahlung", d("-100"), ""},
                             {tag(2026, 12, 3), "Volksbank Kraichgau", d("-50"), "Geldautomat 12"}});
    const std::vector<Konto> konten{giro};
    EXPECT_EQ(PlanGiro::letzteBuchung("Volksbank Kraichgau", false, konten, heute),
              (std::pair<std::int64_t, Tag>{131019, tag(2026, 11, 30)}));

    Tabelle t = BudgetPlanDatei::leereTabelle();
    BudgetPlanDatei::eintragSchreiben(t, PlanEintrag::init("d", false, "Darlehen (beide)", 131019, 1, PlanKategorie::loans, "", ""));
    const Tabelle vorher = t;
    EXPECT_TRUE(PlanGiro::aenderungen(t, {{"d", "Volksbank Kraichgau"}}, konten, heute).empty());
    EXPECT_EQ(t, vorher);

    // From a plan amount of 100,00: a jump, offered with both bookings of the day and written
    // only when the user takes it.
    Tabelle alt = BudgetPlanDatei::leereTabelle();
    BudgetPlanDatei::eintragSchreiben(alt, PlanEintrag::init("d", false, "Darlehen (beide)", 10000, 1, PlanKategorie::loans, "", ""));
    const auto a = PlanGiro::aenderungen(alt, {{"d", "Volksbank Kraichgau"}}, konten, heute);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0], (PlanGiro::Aenderung{"d", "Darlehen (beide)", 10000, 131019, tag(2026, 11, 30),
                                         {"Darlehen 4711 Rate", "Darlehen 4712 Rate"}}));
    EXPECT_TRUE(a[0].auffaellig());
    EXPECT_EQ(alt.zeilen[0][3], "100.00");
    EXPECT_TRUE(PlanGiro::betraegeAktualisieren(alt, {{"d", "Volksbank Kraichgau"}}, konten, heute).empty());
    EXPECT_EQ(alt.zeilen[0][3], "100.00");
    EXPECT_TRUE(PlanGiro::uebernehmen(alt, a[0]));
    EXPECT_EQ(alt.zeilen[0][3], "1310.19");
    // Taken twice, or after the entry changed meanwhile: nothing.
    EXPECT_FALSE(PlanGiro::uebernehmen(alt, a[0]));
    EXPECT_EQ(alt.zeilen[0][3], "1310.19");
}

// Withdrawals in the layouts the importers write: N26 names the ATM and the category, the
// Consorsbank reference says "Barauszahlung", comdirect labels "GA NR…"; a card withdrawal
// without any cash word is held back as a jump. The plan keeps 1310.19.
TEST(PlanGiro, BargeldJedesLayoutsUndSprungOhneBargeldwort) {
    const Tag heute = tag(2026, 12, 10);
    const std::string rate = "Volksbank Kraichgau";
    auto buchung = [](const Tag& t, const char* art, const char* text, const char* betrag, const char* gegen,
                      const char* referenz) {
        return Zeile{"Giro", Werte::datumText(t), "", art, text, betrag, "EUR", gegen, referenz};
    };
    Tabelle giro = Konto::neueTabelle();
    giro.zeilen = {
        buchung(tag(2026, 11, 30), "Lastschrift", "Darlehen 4711 Rate", "-810,69 €", "Volksbank Kraichgau", ""),
        buchung(tag(2026, 11, 30), "Lastschrift", "Darlehen 4712 Rate", "-499,50 €", "Volksbank Kraichgau", ""),
        // N26: the payee column is the text and the counterparty, the category the Art.
        buchung(tag(2026, 12, 1), "Bargeld", "Volksbank Kraichgau ATM", "-100,00 €", "Volksbank Kraichgau ATM",
                "Transaktionstyp=MasterCard Zahlung"),
        // Consorsbank card row: the merchant as text, the purpose as reference.
        buchung(tag(2026, 12, 2), "Lastschrift", "VOLKSBANK KRAICHGAU", "-200,00 €", "",
                "Barauszahlung 01.12. 10:14 Sinsheim"),
        // comdirect: the label before the ATM's number.
        buchung(tag(2026, 12, 3), "Lastschrift / Belastung",
                "Buchungstext: GA NR00001234 BLZ66190000 0 Volksbank Kraichgau", "-50,00 €", "", ""),
    };
    const std::vector<Konto> konten{Konto::ausTabelle("Konto_N26_Giro_Haushalt.csv", giro)};
    EXPECT_EQ(PlanGiro::letzteBuchung(rate, false, konten, heute), (std::pair<std::int64_t, Tag>{131019, tag(2026, 11, 30)}));
    Tabelle plan = BudgetPlanDatei::leereTabelle();
    BudgetPlanDatei::eintragSchreiben(plan, PlanEintrag::init("d", false, "Darlehen (beide)", 131019, 1, PlanKategorie::loans, "", ""));
    const Tabelle vorher = plan;
    EXPECT_TRUE(PlanGiro::aenderungen(plan, {{"d", rate}}, konten, heute).empty());
    EXPECT_EQ(plan, vorher);

    // A withdrawal with no cash word at all: 1310.19 → 100.00 is a drop of more than half.
    giro.zeilen.push_back(buchung(tag(2026, 12, 4), "Kartenzahlung", "Volksbank Kraichgau", "-100,00 €", "", ""));
    const std::vector<Konto> ohneWort{Konto::ausTabelle("Konto_N26_Giro_Haushalt.csv", giro)};
    const auto a = PlanGiro::aenderungen(plan, {{"d", rate}}, ohneWort, heute);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].vorher, 131019);
    EXPECT_EQ(a[0].nachher, 10000);
    EXPECT_TRUE(a[0].auffaellig());
    EXPECT_EQ(plan, vorher);
}

TEST(PlanGiro, BargeldAmBuchungstext) {
    struct Fall {
        const char* art;
        const char* text;
        bool bargeld;
        const char* gegenpartei = "";
        const char* referenz = "";
    };
    const Fall faelle[] = {
        {"Lastschrift", "GA//Volksbank Kraichgau", true},
        {"Lastschrift", "Bargeldauszahlung Volksbank Kraichgau", true},
        {"Bargeldauszahlung", "Volksbank Kraichgau", true},
        {"Lastschrift", "GA NR00001234 BLZ66000000 0 Volksbank", true},
        {"Lastschrift", "Geldautomat Volksbank Kraichgau", true},
        {"Lastschrift", "Darlehen 4711 Volksbank Kraichgau", false},
        {"Lastschrift", "Gartenbau Volksbank", false},
        {"Gutschrift", "Gage Konzert", false},
        {"Lastschrift", "Bargeldlos GmbH Rechnung 12", false},
        // "ATM" as the last word of description or counterparty.
        {"MasterCard Zahlung", "Volksbank Kraichgau ATM", true},
        {"Lastschrift", "Volksbank", true, "Sparkasse Musterstadt ATM"},
        {"Lastschrift", "BATMAN STORE", false},
        {"Lastschrift", "Atmosphäre Bar", false},
        // Elsewhere it starts a firm's name or stands in a tariff.
        {"Lastschrift", "Volksbank", false, "ATM Sinsheim"},
        {"Lastschrift", "ATM Autoteile Mueller GmbH", false},
        {"Lastschrift", "Stadtwerke Musterstadt", false, "", "Tarif ATM Strom"},
        // "Bargeld" as the whole category; a firm's name or a reference's word is none.
        {"Bargeld", "Volksbank Kraichgau", true},
        {"Lastschrift", "Volksbank", false, "", "Kategorie=Bargeld"},
        {"Lastschrift", "Bargeld-Service GmbH", false},
        {"Lastschrift", "Bargeld-Auszahlung Sinsheim", true},
        // The purpose in the reference, as the Consorsbank layout writes card rows.
        {"Lastschrift", "VOLKSBANK KRAICHGAU", true, "", "Barauszahlung 01.12. 10:14"},
        // "GA " at the start of any of the four cells, or right after a label.
        {"GA NR00001234", "Volksbank", true},
        {"Lastschrift", "Volksbank", true, "GA NR00001234 Sinsheim"},
        {"Lastschrift", "Buchungstext: GA NR00001234 BLZ66190000", true},
        {"Lastschrift", "Volksbank", true, "", "Verwendungszweck=GA NR00001234"},
        {"Lastschrift", "Empfänger: Volksbank Buchungstext: GA NR00001234", true},
        {"Lastschrift", "Rechnung 12 GA Gartenbau", false},
        {"Lastschrift", "Volksbank", false, "", "Mandat GA 1"},
        // "GA " before a name or a customer number is none.
        {"Lastschrift", "GA Versicherung AG", false},
        {"Lastschrift", "", false, "GA Versicherung AG"},
        {"Lastschrift", "Hausverwaltung Lindner", false, "", "Kd-Nr: GA 123 Hausgeld"},
        {"Lastschrift", "GA NR Sinsheim", false},
    };
    for (const Fall& f : faelle) {
        const Buchung b = Buchung::ausZeile(
            0, Zeile{"Bank", "01.12.2026", "", f.art, f.text, "-100,00 €", "EUR", f.gegenpartei, f.referenz});
        EXPECT_EQ(PlanGiro::istBargeld(b), f.bargeld) << f.art << " | " << f.text << " | " << f.gegenpartei << " | " << f.referenz;
    }
}

// The smallest case: a plan amount of 120,00 € follows a debit of 125,00 € (a step of 5, no jump)
// whatever firm name or reference holds a cash-like word; before, each of these rows was taken as
// a withdrawal and the plan kept 120,00 € without a word.
TEST(PlanGiro, FirmenMitBargeldwortSindKeinBargeld) {
    const Tag heute = tag(2026, 12, 10);
    struct Fall {
        const char* stichwort;
        const char* text;
        const char* gegenpartei;
        const char* referenz;
    };
    const Fall faelle[] = {
        {"GA Versicherung", "GA Versicherung AG", "GA Versicherung AG", "Beitrag 12/2026"},
        {"GA Versicherung", "", "GA Versicherung AG", "Beitrag 12/2026"},
        {"ATM Autoteile", "ATM Autoteile Mueller GmbH", "", ""},
        {"Bargeld-Service", "Bargeld-Service GmbH", "Bargeld-Service GmbH", ""},
        {"Stadtwerke", "Stadtwerke Musterstadt", "Stadtwerke Musterstadt", "Tarif ATM Strom"},
        {"Hausgeld", "Hausverwaltung Lindner", "", "Kd-Nr: GA 123 Hausgeld"},
    };
    for (const Fall& f : faelle) {
        Tabelle giro = Konto::neueTabelle();
        giro.zeilen = {Zeile{"Giro", Werte::datumText(tag(2026, 12, 1)), "", "Lastschrift", f.text, "-125,00 €", "EUR",
                             f.gegenpartei, f.referenz}};
        const std::vector<Konto> konten{Konto::ausTabelle("Konto_Bank_Giro_Haushalt.csv", giro)};
        Tabelle plan = BudgetPlanDatei::leereTabelle();
        BudgetPlanDatei::eintragSchreiben(plan, PlanEintrag::init("p", false, "Posten", 12000, 1, PlanKategorie::insurance, "", ""));
        EXPECT_EQ(PlanGiro::betraegeAktualisieren(plan, {{"p", f.stichwort}}, konten, heute),
                  std::vector<std::string>{"Posten"}) << f.text << " | " << f.gegenpartei << " | " << f.referenz;
        EXPECT_EQ(plan.zeilen[0][3], "125.00") << f.text;
    }
}

TEST(PlanGiro, SprungUmMehrAlsDieHaelfte) {
    struct Fall {
        std::int64_t vorher, nachher;
        bool auffaellig;
    };
    const Fall faelle[] = {{100000, 140000, false}, {100000, 150000, false}, {100000, 150001, true},
                           {100000, 50000, false},  {100000, 49999, true},   {131019, 10000, true}};
    for (const Fall& f : faelle) {
        PlanGiro::Aenderung a;
        a.vorher = f.vorher;
        a.nachher = f.nachher;
        EXPECT_EQ(a.auffaellig(), f.auffaellig) << f.vorher << " -> " << f.nachher;
    }
}

// Ticking and unticking on the check list as the phone wrote it: the note column, the order
// and the line ends stay; only the one row comes or goes.
TEST(BudgetPlanDatei, PruefenAendertNurDieEineZeile) {
    const std::string telefon = "Id;Notiz\nb-2;Telefon: Betrag pruefen\na-1;seit Mai\n";
    struct Fall {
        std::string alt;
        std::string id;
        bool markiert;
        std::string neu;
    };
    const std::vector<Fall> faelle{
        {telefon, "c-3", true, telefon + "c-3;\n"},
        {telefon, "b-2", false, "Id;Notiz\na-1;seit Mai\n"},
        {telefon, "a-1", true, telefon},
        {telefon, "x-9", false, telefon},
        // The reader's id is the trimmed first cell; every row of it goes.
        {"\xEF\xBB\xBFId\r\n a-1 \r\nb-2\r\na-1\r\n", "a-1", false, "\xEF\xBB\xBFId\r\nb-2\r\n"},
        // The last row without line end gets the file's one before the new row.
        {"Id,Notiz\r\nb-2,\"x,y\"", "c-3", true, "Id,Notiz\r\nb-2,\"x,y\"\r\nc-3,\r\n"},
    };
    for (const Fall& f : faelle) {
        const Tabelle t = BudgetPlanDatei::pruefenAendern(CSV::lesen(f.alt, {"Id"}), f.id, f.markiert);
        EXPECT_EQ(CSV::schreibenWie(t, f.alt, {"Id"}), f.neu) << f.alt << " " << f.id;
    }
    // No file yet: the list of that id alone, in the program's form.
    EXPECT_EQ(CSV::schreiben(BudgetPlanDatei::pruefenAendern(std::nullopt, "c-3", true)), "\xEF\xBB\xBFId\r\nc-3\r\n");
}

// Random check lists (separator, line ends, byte-order mark, note column, quoted notes with
// separators and line breaks, ids with spaces, repeated ids, a last row without line end) and
// random ticks: the file reads back with exactly the ids meant, and its bytes are the old
// records less the removed ones, plus the new row at the end; a last row without line end gets
// one only when a row follows it.
TEST(BudgetPlanDatei, PruefenSchreibenUndLesenZufall) {
    const std::vector<std::string> ids{"a-1", "b-2", "c-3", "d-4"};
    const std::vector<std::string> notizen{"seit Mai", "", "\"a;b,c\"", "\"zwei\nZeilen\"", "x\"y", "\"Zitat \"\"hier\"\"\""};
    for (unsigned saat = 1; saat <= 400; ++saat) {
        std::mt19937 zufall(saat);
        auto wahl = [&](std::size_t n) { return static_cast<std::size_t>(zufall() % n); };
        const char trenner = wahl(2) ? ';' : ',';
        const std::string ende = wahl(2) ? "\r\n" : "\n";
        const bool notiz = wahl(2);
        std::string kopf = wahl(2) ? "\xEF\xBB\xBF" : "";
        kopf += notiz ? std::string("Id") + trenner + "Notiz" : "Id";
        std::vector<std::string> saetze;  // each data record with its line end
        std::set<std::string> vorher;
        const std::size_t anzahl = wahl(6);
        for (std::size_t i = 0; i < anzahl; ++i) {
            const std::string& id = ids[wahl(ids.size())];
            vorher.insert(id);
            std::string satz = wahl(4) ? id : " " + id + " ";
            if (notiz) satz += trenner + notizen[wahl(notizen.size())];
            saetze.push_back(satz + ende);
        }
        const bool offenesEnde = !saetze.empty() && wahl(3) == 0;
        auto datei = [&](const std::vector<std::string>& s, bool offen) {
            std::string d = kopf + ende;
            for (const auto& x : s) d += x;
            if (offen) d.resize(d.size() - ende.size());
            return d;
        };
        const std::string alt = datei(saetze, offenesEnde);
        const std::string id = ids[wahl(ids.size())];
        const bool markiert = wahl(2);
        // The view writes only a tick that changes the list.
        if (markiert == (vorher.count(id) > 0)) continue;

        std::set<std::string> gemeint = vorher;
        std::vector<std::string> erwartet;
        // A last row without line end keeps it missing while it stays last.
        bool offenBleibt = false;
        if (markiert) {
            gemeint.insert(id);
            erwartet = saetze;
            erwartet.push_back(id + (notiz ? std::string(1, trenner) : "") + ende);
        } else {
            gemeint.erase(id);
            for (const std::string& s : saetze)
                if (s.rfind(id, 1) == std::string::npos) erwartet.push_back(s);
            offenBleibt = offenesEnde && saetze.back().rfind(id, 1) == std::string::npos;
        }
        const Tabelle t = BudgetPlanDatei::pruefenAendern(CSV::lesen(alt, {"Id"}), id, markiert);
        const std::string neu = CSV::schreibenWie(t, alt, {"Id"});
        SCOPED_TRACE("Saat " + std::to_string(saat) + ": " + alt + " | " + id + (markiert ? " an" : " aus"));
        EXPECT_EQ(BudgetPlanDatei::pruefenIds(CSV::lesen(neu, {"Id"})), gemeint);
        EXPECT_EQ(neu, datei(erwartet, offenBleibt));
    }
}
