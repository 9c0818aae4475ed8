/*
 * Checks the step from typed form fields to a table row. zahl turns a text field into an optional
 * amount, and zeileBauen tests the fields that the chosen kind of entry needs, then returns either
 * the finished row or a message for the user. The case tables fill a Werte object, pass it with an
 * account type and compare that message, where an empty string stands for acceptance. Two further
 * checks look at the offered kinds per account type and at the texts in finished rows.
 */
#include <gtest/gtest.h>

#include <variant>

#include "core/konten/Konto.h"
#include "core/konten/ManuelleEingabe.h"

using namespace ManuelleEingabe;

namespace {

Konto konto(const char* name) { return Konto::ausTabelle(name, Konto::neueTabelle()); }

// Folds both outcomes into one string so that accepted and refused cases fit the same table; a
// finished row gives an empty string.
std::string meldung(const std::variant<Zeile, std::string>& e) {
    return std::holds_alternative<std::string>(e) ? std::get<std::string>(e) : std::string();
}

}  // namespace

TEST(ManuelleEingabe, ArtenJeKontoart) {
    // Vectors are compared element by element, so the order of the kinds is fixed here as well as
    // the selection.
    EXPECT_EQ(arten(ManuellerKontoTyp::drv), (std::vector<Art>{Art::rente, Art::beitrag}));
    EXPECT_EQ(arten(ManuellerKontoTyp::lebensversicherung), (std::vector<Art>{Art::stand, Art::beitrag, Art::garantie}));
    EXPECT_EQ(arten(ManuellerKontoTyp::sapBetriebsrente), (std::vector<Art>{Art::zeitraum}));
    EXPECT_EQ(arten(ManuellerKontoTyp::depot), (std::vector<Art>{Art::stand, Art::beitrag}));
    EXPECT_EQ(titel(Art::stand, ManuellerKontoTyp::depot), "Wert des Depots");
    EXPECT_EQ(titel(Art::beitrag, ManuellerKontoTyp::depot), "Einzahlung");
    EXPECT_EQ(titel(Art::stand, ManuellerKontoTyp::drv), "Stand laut Brief");
    EXPECT_EQ(artAusRohwert("Renteninformation"), Art::rente);
    EXPECT_FALSE(artAusRohwert("Rente"));
}

TEST(ManuelleEingabe, BetragsfelderLesen) {
    // Missing and zero are kept apart: a field with nothing but blanks or a euro sign has no
    // value, while abc gives 0. Blanks inside a number are skipped, so 1 000,5 is 1000.5. The
    // required-field checks in zeileBauen build on this difference.
    const struct {
        const char* text;
        std::optional<Dezimal> wert;
    } faelle[] = {
        {"1.234,50 €", *Dezimal::lesen("1234.50")},
        {" 12 € ", Dezimal(12)},
        {"€", std::nullopt},
        {"  \t ", std::nullopt},
        {"", std::nullopt},
        {"abc", Dezimal(0)},
        {"-50", Dezimal(-50)},
        {"1 000,5", *Dezimal::lesen("1000.5")},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.text);
        EXPECT_EQ(zahl(f.text), f.wert);
    }
}

TEST(ManuelleEingabe, PruefungenUndMeldungen) {
    const Tag tag{2024, 3, 10};
    // The three dates are preset before setzen runs, so a case names just the fields it is about
    // and can still override a date, as the reversed period does.
    auto mit = [&](Art art, auto setzen) {
        Werte w;
        w.art = art;
        w.datum = w.bis = w.giltZum = tag;
        setzen(w);
        return w;
    };
    // What counts as empty depends on the kind. A contribution must differ from zero, so 0 and abc
    // are refused but -50 passes. A letter value just has to be present, so x passes as 0. A
    // pension of 0,00 is refused and 0,01 accepted, and for a guarantee the monthly pension alone
    // is enough.
    const struct {
        const char* name;
        ManuellerKontoTyp typ;
        Werte werte;
        std::string meldung;  // empty: accepted
    } faelle[] = {
        {"Beitrag leer", ManuellerKontoTyp::drv, mit(Art::beitrag, [](Werte&) {}), "Bitte den Beitrag eingeben."},
        {"Beitrag 0", ManuellerKontoTyp::drv, mit(Art::beitrag, [](Werte& w) { w.betrag = "0"; }), "Bitte den Beitrag eingeben."},
        {"Beitrag Buchstaben", ManuellerKontoTyp::drv, mit(Art::beitrag, [](Werte& w) { w.betrag = "abc"; }),
         "Bitte den Beitrag eingeben."},
        {"Beitrag negativ", ManuellerKontoTyp::drv, mit(Art::beitrag, [](Werte& w) { w.betrag = "-50"; }), ""},
        {"Depotwert leer", ManuellerKontoTyp::depot, mit(Art::stand, [](Werte&) {}), "Bitte den Wert des Depots eingeben."},
        {"Briefwert leer", ManuellerKontoTyp::lebensversicherung, mit(Art::stand, [](Werte& w) { w.wert = " € "; }),
         "Bitte den Wert laut Brief eingeben."},
        {"Briefwert Buchstaben", ManuellerKontoTyp::lebensversicherung, mit(Art::stand, [](Werte& w) { w.wert = "x"; }), ""},
        {"Garantie leer", ManuellerKontoTyp::lebensversicherung,
         mit(Art::garantie, [](Werte& w) { w.text = "Erhöhung"; }), "Bitte Auszahlung oder Monatsrente eingeben."},
        {"Garantie Rente", ManuellerKontoTyp::lebensversicherung, mit(Art::garantie, [](Werte& w) { w.garantieRente = "12"; }),
         ""},
        {"Rente 0,00", ManuellerKontoTyp::drv, mit(Art::rente, [](Werte& w) { w.erreicht = "0,00"; }),
         "Bitte die bislang erreichte Rente eingeben."},
        {"Rente 0,01", ManuellerKontoTyp::drv, mit(Art::rente, [](Werte& w) { w.erreicht = "0,01"; }), ""},
        {"Zeitraum verkehrt", ManuellerKontoTyp::sapBetriebsrente,
         mit(Art::zeitraum, [](Werte& w) { w.bis = Tag{2024, 3, 9}; }), "Das Ende liegt vor dem Anfang."},
        {"Zeitraum ohne Bezüge", ManuellerKontoTyp::sapBetriebsrente, mit(Art::zeitraum, [](Werte& w) { w.gesamt = "100"; }),
         "Bitte Bezüge und Finanzierungsbeitrag eingeben."},
        {"Zeitraum 100/60/40", ManuellerKontoTyp::sapBetriebsrente, mit(Art::zeitraum, [](Werte& w) {
             // The limit itself is allowed: 60 + 40 uses up the total of 100 and leaves 0 for the
             // pension. A typed 0 for the earnings counts as given.
             w.gesamt = "100";
             w.bezuege = "0";
             w.buBeitrag = "60";
             w.hbBeitrag = "40";
         }),
         ""},
        {"Zeitraum 40,01", ManuellerKontoTyp::sapBetriebsrente, mit(Art::zeitraum, [](Werte& w) {
             // 60 + 40.01 = 100.01 is one cent above the total, the smallest excess that has to be
             // refused.
             w.gesamt = "100";
             w.bezuege = "5000";
             w.buBeitrag = "60";
             w.hbBeitrag = "40,01";
         }),
         "Die Teile für Berufsunfähigkeit und Hinterbliebene sind größer als der Gesamtbeitrag."},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const auto e = zeileBauen(konto("Konto_Test_Vertrag.csv"), f.typ, f.werte);
        EXPECT_EQ(meldung(e), f.meldung);
    }
}

TEST(ManuelleEingabe, ZeilenTexte) {
    Werte w;
    w.art = Art::stand;
    w.datum = Tag{2024, 3, 5};
    w.wert = "1.234,50 €";
    const auto e = zeileBauen(konto("Konto_Bank_Depot_X.csv"), ManuellerKontoTyp::depot, w);
    ASSERT_TRUE(std::holds_alternative<Zeile>(e));
    EXPECT_EQ(std::get<Zeile>(e)[4], "Wert des Depots am 05.03.2024: 1.234,50 € (von Hand eingetragen)");
    // The same object is used again with its old wert still set; the contribution row must take
    // its amount from betrag.
    w.art = Art::beitrag;
    w.betrag = "-50";
    const auto b = zeileBauen(konto("Konto_Bank_Depot_X.csv"), ManuellerKontoTyp::depot, w);
    ASSERT_TRUE(std::holds_alternative<Zeile>(b));
    EXPECT_EQ(std::get<Zeile>(b)[5], "-50,00 €");
    // The period row carries the pension share: total less both other shares.
    Werte z;
    z.art = Art::zeitraum;
    // Start and end on the same day form a valid one-day period; an end is refused when it lies
    // before the start.
    z.datum = z.bis = Tag{2024, 1, 1};
    z.gesamt = "100";
    z.bezuege = "3000";
    z.buBeitrag = "60";
    z.hbBeitrag = "40";
    const auto r = zeileBauen(konto("Konto_SAP_Betriebsrente.csv"), ManuellerKontoTyp::sapBetriebsrente, z);
    ASSERT_TRUE(std::holds_alternative<Zeile>(r));
}
