#include "core/budget/Einnahmenregel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/basis/Werte.h"
#include "core/konten/Bankformat.h"
#include "core/konten/Export.h"
#include "core/konten/Konto.h"
#include "tests/core/budget/BudgetTestHilfe.h"
#include "tests/hilfe/TestHilfe.h"

using namespace budgettest;
using Einnahmenregel::monatsIndex;

TEST(EinnahmenregelText, DatumsTextUndMonatLesen) {
    EXPECT_EQ(Einnahmenregel::datumsText(2026, 1), "12026 Jan");
    EXPECT_EQ(Einnahmenregel::datumsText(2025, 3), "12025 Mär");
    EXPECT_EQ(Einnahmenregel::monatsText(2025, 12), "12025 Dez");

    const std::int64_t maerz = 2026 * 12 + 2;
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> faelle{
        {"12026 Mär", maerz},
        {"2026 märz", maerz},
        {"2026 Mrz", maerz},
        {"12026 MÄRZ", maerz},
        {"  2026   Mär  Zusatz", maerz},
        {"12026 Dez", 2026 * 12 + 11},
        {"9999 Jan", 9999 * 12},
        {"Jan 2026", std::nullopt},
        {"2026", std::nullopt},
        {"2026 Foo", std::nullopt},
        {"2026.5 Jan", std::nullopt},
        {"99999999999999999999 Jan", std::nullopt},
        {"9223372036854775807 Jan", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, erwartet] : faelle) EXPECT_EQ(Einnahmenregel::monatLesen(text), erwartet) << text;
}

TEST(EinnahmenregelText, BetragTextRundetHalbZurGeraden) {
    const std::vector<std::pair<const char*, const char*>> faelle{
        {"1234.5", "1.234,50 €"},   {"-3", "-3,00 €"},           {"0.125", "0,12 €"},
        {"0.135", "0,14 €"},        {"0.1251", "0,13 €"},        {"999.995", "1.000,00 €"},
        {"1234567.891", "1.234.567,89 €"}, {"0", "0,00 €"},       {"-1200", "-1.200,00 €"},
        {"-0.001", "0,00 €"},       {"100", "100,00 €"},
    };
    for (const auto& [zahl, text] : faelle) EXPECT_EQ(Einnahmenregel::betragText(d(zahl)), text) << zahl;
}

TEST(EinnahmenregelText, ZahlerName) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> faelle{
        {"Nordwind GmbH Gehalt 12/2025", "Nordwind"},
        {"Lohn/Gehalt 03.2025", std::nullopt},
        {"Tierarztpraxis Sonnenhof Überweisung Mai", "Tierarztpraxis Sonnenhof Überweisung"},
        {"Müller & Co KG Miete Juni", "Müller Miete Juni"},
        {"ACME - Rechnung", "ACME"},
        {"Zeile\nzwei drei vier", "Zeile zwei drei"},
        {"Laden \xD9\xA3 Ort", "Laden"},          // Arabic-Indic digit three
        {"Kapitel \xE2\x85\xAB Ende", "Kapitel"},  // Roman numeral twelve (Nl)
        {"Anteil \xC2\xBD mehr", "Anteil"},         // one half (No)
        {"GmbH", std::nullopt},
        {"", std::nullopt},
        {"Stadtwerke End-to-End-Ref. 123", "Stadtwerke"},
        {"Stadtwerke Ref.: 123", "Stadtwerke Ref.:"},
    };
    for (const auto& [text, erwartet] : faelle) EXPECT_EQ(Einnahmenregel::zahlerName(text), erwartet) << text;
}

TEST(EinnahmenregelText, ArtAusText) {
    const auto art = [](std::string beschreibung, std::string gegenpartei = "") {
        return Einnahmenregel::artAusText(
            Buchung::ausZeile(0, zeile({tag(2026, 1, 5), std::move(beschreibung), d("10"), std::move(gegenpartei)})));
    };
    EXPECT_EQ(art("Rückzahlung Mietkaution"), std::nullopt);
    EXPECT_EQ(art("Familienkasse Nord"), "Kindergeld");
    EXPECT_EQ(art("FAMILIEN KASSE"), "Kindergeld");
    EXPECT_EQ(art("Elterngeld Mai"), "Elterngeld");
    EXPECT_EQ(art("Finanzamt Mannheim"), "Steuern");
    EXPECT_EQ(art("Mieteinnahme Garage"), "Mieteinnahme Garage");
    EXPECT_EQ(art("Miete Mai Whg 3"), "Miete");
    EXPECT_EQ(art("Whg.(Miete)"), "Miete");
    EXPECT_EQ(art("Mietzahlung Juni"), "Miete");
    EXPECT_EQ(art("", "Nordwind GmbH"), "Nordwind");
    // A blank counts as content and names no payer; nothing marks the credit as pay, so the
    // counterparty is not read.
    EXPECT_EQ(art(" ", "Nordwind GmbH"), std::nullopt);
}

TEST(EinnahmenregelText, InhaberNamenUndKanonischeArt) {
    EXPECT_EQ(Einnahmenregel::inhaberNamen({konto("Konto_Sparkasse_Giro_Kim-Jo.csv", {})}),
              std::set<std::string>{"kim"});
    EXPECT_EQ(Einnahmenregel::inhaberNamen({konto("Konto_Bank_Giro_Anna-Bernd.csv", {}), konto("Depot_X_Lena.csv", {})}),
              (std::set<std::string>{"anna", "bernd", "lena"}));

    const std::set<std::string> bekannt{"Gehalt", "Gehalt Nordwind", "Miete"};
    EXPECT_EQ(Einnahmenregel::kanonischeArt("gehalt", bekannt), "Gehalt");
    EXPECT_EQ(Einnahmenregel::kanonischeArt("gehalt nordwind gmbh", bekannt), "Gehalt Nordwind");
    EXPECT_EQ(Einnahmenregel::kanonischeArt("Gehalt Süd", bekannt), "Gehalt");
    EXPECT_EQ(Einnahmenregel::kanonischeArt("Gehaltsnachzahlung", bekannt), "Gehaltsnachzahlung");
    EXPECT_EQ(Einnahmenregel::kanonischeArt("MIETE", bekannt), "Miete");
    EXPECT_EQ(Einnahmenregel::kanonischeArt("Bonus", {}), "Bonus");
    // Two known kinds differing in case: the smaller by code points, whatever the order.
    EXPECT_EQ(Einnahmenregel::kanonischeArt("GEHALT", {"gehalt", "Gehalt"}), "Gehalt");
}

class EinnahmenPosten : public ::testing::Test {
protected:
    const std::int64_t jahr = 2026, monat = 3;
    std::vector<Einnahmenregel::Posten> posten(const std::vector<Konto>& konten, bool mitMonat = false,
                                               const std::vector<EinnahmenArtRegel>& regeln = {}) {
        return Einnahmenregel::posten(konten, konten, {}, jahr, monat, mitMonat, regeln);
    }
};

TEST_F(EinnahmenPosten, UmbuchungZwischenEigenenKonten) {
    // Credit on the 3rd; debit of the same amount in another file n days later.
    for (const auto& [abstand, einnahme] : std::vector<std::pair<int, bool>>{{4, true}, {6, false}, {5, true}}) {
        const auto a = konto("Konto_Bank_Giro_A.csv", {{tag(2025, 6, 3), "Nordwind", d("500")}});
        const auto b = konto("Konto_Bank_Tagesgeld_A.csv", {{tag(2025, 6, 3 + abstand), "Nordwind", d("-500")}});
        EXPECT_EQ(posten({a, b}).empty(), einnahme) << abstand;
    }
    // The same pair within one file is no transfer.
    const auto eins = konto("Konto_Bank_Giro_A.csv",
                            {{tag(2025, 6, 3), "Nordwind", d("500")}, {tag(2025, 6, 4), "Nordwind", d("-500")}});
    EXPECT_EQ(posten({eins}).size(), 1u);
}

TEST_F(EinnahmenPosten, FuenfTageUeberDieZeitumstellung) {
    // Winter time begins on 26 October 2025: the two noons are five days and an hour apart.
    const auto a = konto("Konto_Bank_Giro_A.csv", {{tag(2025, 10, 24), "Nordwind", d("500")}});
    const auto b = konto("Konto_Bank_Tagesgeld_A.csv", {{tag(2025, 10, 29), "Nordwind", d("-500")}});
    EXPECT_EQ(posten({a, b}).size(), 1u);
    const auto c = konto("Konto_Bank_Tagesgeld_A.csv", {{tag(2025, 10, 19), "Nordwind", d("-500")}});
    EXPECT_TRUE(posten({a, c}).empty());
}

TEST_F(EinnahmenPosten, SteuernUndFenster) {
    const auto k = konto("Konto_Bank_Giro_Kim.csv", {
                                                        {tag(2025, 5, 2), "Finanzamt Nord", d("-480")},
                                                        {tag(2025, 6, 2), "Finanzamt Nord", d("-1200")},
                                                        {tag(2025, 7, 2), "Finanzamt Nord", d("35")},
                                                        {tag(2025, 8, 2), "Nordwind", d("-900")},
                                                        {tag(2023, 2, 28), "Alt", d("10")},
                                                        {tag(2023, 3, 1), "Erster", d("10")},
                                                        {tag(2026, 2, 28), "Letzter", d("10")},
                                                        {tag(2026, 3, 1), "Laufend", d("10")},
                                                        {tag(2025, 9, 1), "Kim Sommer", d("70")},
                                                    });
    const auto p = posten({k});
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0], (Einnahmenregel::Posten{monatsIndex(2025, 6), "Steuern", d("-1200"), 2025}));
    EXPECT_EQ(p[1], (Einnahmenregel::Posten{monatsIndex(2025, 7), "Steuern", d("35"), 2025}));
    EXPECT_EQ(p[2].art, "Erster");
    EXPECT_EQ(p[3].art, "Letzter");
    const auto mit = posten({k}, true);
    ASSERT_EQ(mit.size(), 5u);
    EXPECT_EQ(mit.back().art, "Laufend");
}

TEST_F(EinnahmenPosten, RegelnGeltenDemErkanntenText) {
    const auto k = konto("Konto_Bank_Giro_Kim.csv", {{tag(2025, 12, 28), "Nordwind GmbH Gehalt 12/2025", d("3000")}});
    EXPECT_EQ(posten({k}, false, {{"gehalt", "Lohn", false}})[0].art, "Nordwind");
    EXPECT_EQ(posten({k}, false, {{"nordwind", "Gehalt", false}})[0].art, "Gehalt");
    EXPECT_EQ(posten({k}, false, {{"nord", "", false}})[0].art, "Nordwind");
    EXPECT_TRUE(posten({k}, false, {{"NORDWIND", "", true}}).empty());
    // Mapped onto a known kind after the rules.
    const auto p = Einnahmenregel::posten({k}, {k}, {"Gehalt"}, jahr, monat, false, {{"nordwind", "gehalt", false}});
    EXPECT_EQ(p[0].art, "Gehalt");
}

TEST(EinnahmenArtRegel, TabelleLesen) {
    Tabelle t;
    t.kopf = {"Ignorieren", " art ", "STICHWORT", "Notiz"};
    t.zeilen = {{"x", "Lohn", "  Nordwind  "}, {" x", "", "Bonus"}, {"JA", "", "Kaution"}, {"", "", "  "}, {"X"}};
    const auto r = EinnahmenArtRegel::ausTabelle(t);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], (EinnahmenArtRegel{"Nordwind", "Lohn", true}));
    EXPECT_EQ(r[1], (EinnahmenArtRegel{"Bonus", "", false}));
    EXPECT_EQ(r[2], (EinnahmenArtRegel{"Kaution", "", true}));
    t.kopf = {"Wort", "Art"};
    EXPECT_TRUE(EinnahmenArtRegel::ausTabelle(t).empty());
    EXPECT_TRUE(EinnahmenArtRegel::ausTabelle(std::nullopt).empty());
}

TEST(EinnahmenArtRegel, LaengstesStichwortGewinnt) {
    const std::vector<EinnahmenArtRegel> regeln{{"gehalt", "A", false}, {"gehalt nordwind", "B", false},
                                                {"wind gmbh", "C", false}, {"[a-z]+", "D", false}};
    EXPECT_EQ(EinnahmenArtRegel::passendeRegel("Gehalt Nordwind GmbH", regeln)->art, "B");
    EXPECT_EQ(EinnahmenArtRegel::passendeRegel("Nordwind GmbH", regeln)->art, "C");
    EXPECT_EQ(EinnahmenArtRegel::passendeRegel("abc", regeln), std::nullopt);  // no pattern matching
    EXPECT_EQ(EinnahmenArtRegel::passendeRegel("x [A-Z]+", regeln)->art, "D");
    const std::vector<EinnahmenArtRegel> gleich{{"abc", "A", false}, {"bcd", "B", false}};
    EXPECT_EQ(EinnahmenArtRegel::passendeRegel("abcd", gleich)->art, "A");
}

TEST(EinnahmenArtRegel, AnwendenUndNeueZeilen) {
    const std::vector<EinnahmenArtRegel> regeln{{"nordwind", "Gehalt", false}, {"kaution", "", true},
                                                {"miete", "", false}};
    Tabelle t = budgettest::einnahmenTabelle(
        {{"12026 Jan", " Nordwind GmbH ", "1,00 €"}, {"12026 Jan", "Kaution", "2,00 €"}, {"12026 Jan", "Miete", "3"},
         {"12026 Jan"}});
    t.bom = false;
    const Tabelle a = EinnahmenArtRegel::anwenden(t, regeln);
    EXPECT_EQ(a.zeilen, (std::vector<Zeile>{{"12026 Jan", "Gehalt", "1,00 €"}, {"12026 Jan", "Miete", "3"}, {"12026 Jan"}}));
    EXPECT_FALSE(a.bom);
    EXPECT_EQ(EinnahmenArtRegel::anwenden(t, {}), t);

    EXPECT_EQ(EinnahmenArtRegel::neueZeilen({"Miete", "Kindergeld", "Miete"}, {}),
              (std::vector<Zeile>{{"Kindergeld", "Kindergeld", ""}, {"Miete", "Miete", ""}}));
    EXPECT_EQ(EinnahmenArtRegel::neueZeilen({"Mietkaution", "Nordwind AG", "Bonus"}, regeln),
              (std::vector<Zeile>{{"Bonus", "Bonus", ""}}));
}

// Banks write a salary as "Gehalt 11/2026" with the employer only as counterparty.
TEST(EinnahmenregelText, GegenparteiWennDieBeschreibungKeinenZahlerNennt) {
    struct Fall {
        const char* beschreibung;
        const char* gegenpartei;
        std::optional<std::string> art;
    };
    const Fall faelle[] = {
        {"Gehalt 11/2026", "Nordwind GmbH", "Nordwind"},
        {"Lohn/Gehalt 03.2026", "Muster GmbH & Co. KG", "Muster Co."},  // "Co." is no legal-form word
        {"LOHN 11/2026", "Nordwind\nGmbH", "Nordwind"},
        {"Gehalt 11/2026", "", std::nullopt},
        {"Gehalt 11/2026", "Ref. 4711", std::nullopt},
        // The built-in tests still decide on the description.
        {"Kaution Rückzahlung", "Nordwind GmbH", std::nullopt},
        {"Familienkasse", "Nordwind GmbH", "Kindergeld"},
        // A description that names a payer keeps it.
        {"Nordwind GmbH Gehalt 12/2025", "Südwind AG", "Nordwind"},
    };
    for (const Fall& f : faelle) {
        const Buchung b = Buchung::ausZeile(0, zeile({tag(2026, 11, 30), f.beschreibung, d("3250"), f.gegenpartei}));
        EXPECT_EQ(Einnahmenregel::artAusText(b), f.art) << f.beschreibung << " / " << f.gegenpartei;
    }
}

// Credits that are no pay: the counterparty (or a layout's payer field) is read only when the
// description or the purpose names pay, or when it pays a built-in kind. Cells as the importers
// write them: Art, Beschreibung, Gegenpartei, Referenz.
TEST(EinnahmenregelText, GutschriftenDieKeinLohnSind) {
    struct Fall {
        const char* layout;
        const char* art;
        const char* beschreibung;
        const char* gegenpartei;
        const char* referenz;
        std::optional<std::string> erwartet;
    };
    const Fall faelle[] = {
        // A shop's refund: no pay word, no payer of a built-in kind.
        {"Consorsbank", "Gutschrift", "Gutschrift 4711", "Zalando SE", "DE12500105170648489890", std::nullopt},
        {"DKB alt", "", "Gutschrift", "Hausverwaltung Lindner", "Verwendungszweck=Rückzahlung Nebenkosten 2025",
         std::nullopt},
        {"DKB alt", "", "Gutschrift", "Hausverwaltung Lindner", "Verwendungszweck=Rückzahlung Kaution Whg 3", std::nullopt},
        {"DKB alt", "", "Gutschrift", "Nordwind GmbH", "Verwendungszweck=Gehalt 11/2026", "Nordwind"},
        {"DKB alt", "", "Lohn, Gehalt, Rente", "Nordwind GmbH", "Verwendungszweck=11/2026", "Nordwind"},
        // Child benefit: the counterparty pays a built-in kind.
        {"Consorsbank", "Gutschrift", "KG 123FK456789 11/2026", "Familienkasse Bayern Nord", "DE1234", "Kindergeld"},
        {"ING", "Gutschrift", "Familienkasse Bayern Nord", "Familienkasse Bayern Nord", "Verwendungszweck=KG 123FK456789",
         "Kindergeld"},
        {"comdirect", "Gutschrift",
         "Auftraggeber: Familienkasse Bayern Nord Buchungstext: KG 123FK456789 11/2026", "", "", "Kindergeld"},
        // Pay words and month names stop the payer name; the counterparty then pays.
        {"Consorsbank", "Gutschrift", "Bezüge November", "LBV NRW", "DE1234", "LBV NRW"},
        {"Consorsbank", "Gutschrift", "Versorgungsbezüge Dezember", "Ruhegehaltskasse Nord", "", "Ruhegehaltskasse Nord"},
        {"Consorsbank", "Gutschrift", "Entgelt", "Klinikum Süd gGmbH", "", "Klinikum Süd gGmbH"},
        {"Consorsbank", "Gutschrift", "VERGÜTUNG 11/2026", "Nordwind AG", "", "Nordwind"},
        {"Consorsbank", "Gutschrift", "Payroll", "Nordwind Ltd", "", "Nordwind Ltd"},
        // comdirect: "Auftraggeber: X Buchungstext: …" gives X.
        {"comdirect", "Gutschrift", "Auftraggeber: Nordwind Buchungstext: Gehalt", "", "", "Nordwind"},
        {"comdirect", "Gutschrift", "Auftraggeber: Nordwind GmbH Buchungstext: Lohn 11/2026", "", "", "Nordwind"},
        {"comdirect", "Gutschrift", "Auftraggeber: Zalando SE Buchungstext: Gutschrift 4711", "", "", std::nullopt},
        // Sparkasse CAMT and MT940: the description is a booking kind, the payer the counterparty.
        {"Sparkasse", "", "GUTSCHR. UEBERWEISUNG", "Nordwind GmbH",
         "Auftragskonto=DE12 | Verwendungszweck=LOHN/GEHALT 11/2026 | Info=Umsatz gebucht", "Nordwind"},
        {"Sparkasse", "", "GUTSCHR. UEBERWEISUNG", "Familienkasse Bayern Nord",
         "Auftragskonto=DE12 | Verwendungszweck=KG 123FK456789 11/2026", "Kindergeld"},
        {"Sparkasse", "", "GUTSCHR. UEBERWEISUNG", "Jo Beispiel", "Auftragskonto=DE12 | Verwendungszweck=Umbuchung",
         std::nullopt},
        {"Sparkasse", "", "SEPA-Überweisung", "Jo Beispiel", "Verwendungszweck=Haushaltsgeld", std::nullopt},
        {"Sparkasse", "", "Überweisung", "Nordwind GmbH", "Verwendungszweck=Gehalt November", "Nordwind"},
        // A description that names a payer keeps it, pay or not.
        {"N26", "Gutschrift", "Oma Erna", "Oma Erna", "", "Oma Erna"},
        {"Consorsbank", "Gutschrift", "Nordwind GmbH Gehalt 12/2025", "Südwind AG", "", "Nordwind"},
        {"Consorsbank", "Gutschrift", "Überweisung Oma Erna", "Erna Beispiel", "", "Überweisung Oma Erna"},
    };
    for (const Fall& f : faelle) {
        const Buchung b = Buchung::ausZeile(
            0, Zeile{"Bank", "30.11.2026", "", f.art, f.beschreibung, "120,00 €", "EUR", f.gegenpartei, f.referenz});
        EXPECT_EQ(Einnahmenregel::artAusText(b), f.erwartet) << f.layout << ": " << f.beschreibung << " / " << f.gegenpartei;
    }
}

// The smallest cases of the income recognition: four refunds of one shop in a year are no
// regular income, and a Sparkasse November of salary 3.250, child benefit 255 and the household's
// own 300 gives 3.505 in two kinds, not 3.805 as "GUTSCHR. UEBERWEISUNG".
TEST_F(EinnahmenPosten, GutschriftenDieKeinLohnSindZaehlenNicht) {
    auto zeile = [](const Tag& t, const char* text, const char* betrag, const char* gegen, const char* referenz) {
        return Zeile{"Bank", Werte::datumText(t), "", "", text, betrag, "EUR", gegen, referenz};
    };
    Tabelle consors = Konto::neueTabelle();
    for (int m : {3, 6, 9, 12})
        consors.zeilen.push_back(zeile(tag(2025, m, 10), "Gutschrift 4711", "120,00 €", "Zalando SE", "DE12"));
    EXPECT_TRUE(posten({Konto::ausTabelle("Konto_Consorsbank_Giro_Kim.csv", consors)}).empty());

    Tabelle sparkasse = Konto::neueTabelle();
    sparkasse.zeilen = {
        zeile(tag(2025, 11, 28), "GUTSCHR. UEBERWEISUNG", "3.250,00 €", "Nordwind GmbH",
              "Verwendungszweck=LOHN/GEHALT 11/2025"),
        zeile(tag(2025, 11, 5), "GUTSCHR. UEBERWEISUNG", "255,00 €", "Familienkasse Bayern Nord",
              "Verwendungszweck=KG 123FK456789 11/2025"),
        zeile(tag(2025, 11, 2), "GUTSCHR. UEBERWEISUNG", "300,00 €", "Jo Beispiel", "Verwendungszweck=Haushalt"),
    };
    const auto p = posten({Konto::ausTabelle("Konto_Sparkasse_Giro_Kim.csv", sparkasse)});
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0], (Einnahmenregel::Posten{monatsIndex(2025, 11), "Nordwind", d("3250"), 2025}));
    EXPECT_EQ(p[1], (Einnahmenregel::Posten{monatsIndex(2025, 11), "Kindergeld", d("255"), 2025}));
}

// The credits of exports in three banks' layouts, as the importer writes them into the account
// file: each layout's payer field names the payer, and a refund names none.
TEST(EinnahmenregelText, GutschriftenAusDenExportenDerBanken) {
    struct Fall {
        const char* datei;
        std::vector<std::optional<std::string>> arten;  // the credits in file order
        std::string text = {};                          // the export itself, else the stored file
    };
    // A Sparkasse November in both of its CSV layouts: salary, child benefit and the household's own
    // transfer all carry the booking kind "GUTSCHR. UEBERWEISUNG" as their text.
    const std::string zeilenMt940 =
        "\"DE12500105170648489890\";\"30.11.26\";\"30.11.26\";\"GUTSCHR. UEBERWEISUNG\";\"LOHN/GEHALT 11/2026\";"
        "\"Nordwind GmbH\";\"0532013000\";\"37040044\";\"3.250,00\";\"EUR\";\"Umsatz gebucht\"\n"
        "\"DE12500105170648489890\";\"30.11.26\";\"30.11.26\";\"GUTSCHR. UEBERWEISUNG\";\"KG 123FK456789 11/2026\";"
        "\"Familienkasse Bayern Nord\";\"0012345678\";\"76000000\";\"255,00\";\"EUR\";\"Umsatz gebucht\"\n"
        "\"DE12500105170648489890\";\"30.11.26\";\"30.11.26\";\"GUTSCHR. UEBERWEISUNG\";\"Umbuchung\";"
        "\"Jo Beispiel\";\"0648489891\";\"50010517\";\"300,00\";\"EUR\";\"Umsatz gebucht\"\n";
    const std::string mt940 =
        "\"Auftragskonto\";\"Buchungstag\";\"Valutadatum\";\"Buchungstext\";\"Verwendungszweck\";"
        "\"Beguenstigter/Zahlungspflichtiger\";\"Kontonummer\";\"BLZ\";\"Betrag\";\"Waehrung\";\"Info\"\n" +
        zeilenMt940;
    std::string camt =
        "\"Auftragskonto\";\"Buchungstag\";\"Valutadatum\";\"Buchungstext\";\"Verwendungszweck\";\"Glaeubiger ID\";"
        "\"Mandatsreferenz\";\"Kundenreferenz (End-to-End)\";\"Sammlerreferenz\";\"Lastschrift Ursprungsbetrag\";"
        "\"Auslagenersatz Ruecklastschrift\";\"Beguenstigter/Zahlungspflichtiger\";\"Kontonummer/IBAN\";"
        "\"BIC (SWIFT-Code)\";\"Betrag\";\"Waehrung\";\"Info\"\n";
    for (const auto& [zweck, von, betrag] : {std::tuple{"LOHN/GEHALT 11/2026", "Nordwind GmbH", "3.250,00"},
                                             std::tuple{"KG 123FK456789 11/2026", "Familienkasse Bayern Nord", "255,00"},
                                             std::tuple{"Umbuchung", "Jo Beispiel", "300,00"}})
        camt += std::string("\"DE12500105170648489890\";\"30.11.26\";\"30.11.26\";\"GUTSCHR. UEBERWEISUNG\";\"") + zweck +
                "\";\"\";\"\";\"NOTPROVIDED\";\"\";\"\";\"\";\"" + von + "\";\"DE89370400440532013000\";\"COBADEFFXXX\";\"" +
                betrag + "\";\"EUR\";\"Umsatz gebucht\"\n";
    const Fall faelle[] = {
        {"sparkasse_mt940.csv", {"Nordwind", "Kindergeld", std::nullopt}, mt940},
        {"sparkasse_camt.csv", {"Nordwind", "Kindergeld", std::nullopt}, camt},
        // "Auftraggeber: Muster GmbH Buchungstext: Gehalt" (before: "Auftraggeber: Muster Buchungstext:").
        {"comdirect_bloecke.csv", {"Muster"}},
        // Payer column for a credit, purpose "Gehalt März".
        {"dkb_zahler_empfaenger.csv", {"Muster"}},
        // "GUTSCHR. UEBERWEISUNG" from "Erika Muster", purpose "Rueckzahlung" (before: the booking kind).
        {"sparkasse_umlaute.csv", {std::nullopt}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.datei);
        const Export e = Export::lesen(
            f.datei, f.text.empty() ? testhilfe::dateiLesen(testhilfe::testdaten(std::string("bank/banken/") + f.datei)) : f.text);
        Tabelle t = Konto::neueTabelle();
        t.zeilen = Bankformat::umwandeln(e.format, e.tabelle->kopf, e.tabelle->zeilen, "K").zeilen;
        std::vector<std::optional<std::string>> arten;
        for (const Buchung& b : Konto::ausTabelle("Konto_Bank_Giro_Kim.csv", t).buchungen)
            if (b.betrag.vorzeichen() > 0) arten.push_back(Einnahmenregel::artAusText(b));
        EXPECT_EQ(arten, f.arten);
    }
}

// Pay words in the spellings banks write, and refunds: cells as the importers write them (Art,
// Beschreibung, Gegenpartei, Referenz).
TEST(EinnahmenregelText, LohnInJederSchreibweiseUndErstattungen) {
    struct Fall {
        const char* layout;
        const char* beschreibung;
        const char* gegenpartei;
        const char* referenz;
        std::optional<std::string> erwartet;
    };
    const Fall faelle[] = {
        // A civil servant's pay behind a booking kind: the purpose names pay without umlauts.
        {"Sparkasse", "GUTSCHR. UEBERWEISUNG", "Landesamt fuer Besoldung NRW", "Verwendungszweck=BEZUEGE 11/2026",
         "Landesamt fuer Besoldung"},
        {"DKB alt", "Gutschrift", "Ruhegehaltskasse Nord", "Verwendungszweck=VERSORGUNGSBEZUEGE", "Ruhegehaltskasse Nord"},
        {"DKB alt", "Gutschrift", "Nordwind AG", "Verwendungszweck=VERGUETUNG 11/2026", "Nordwind"},
        {"DKB alt", "Gutschrift", "Nordwind AG", "Verwendungszweck=Verguetung", "Nordwind"},
        {"DKB alt", "Gutschrift", "Nordwind AG", "Verwendungszweck=Versorgungsbezu\u0308ge", "Nordwind"},
        {"DKB alt", "Gutschrift", "Nordwind AG", "Verwendungszweck=GEHALT", "Nordwind"},
        // A pay word ends a payer name read from the description, in any spelling.
        {"Consorsbank", "BEZUEGE NOVEMBER 2026", "LBV NRW", "", "LBV NRW"},
        {"Consorsbank", "Versorgungsbezuege", "Ruhegehaltskasse Nord", "", "Ruhegehaltskasse Nord"},
        // The payer field is not cut at a pay word.
        {"comdirect", "Auftraggeber: Landesamt fuer Besoldung NRW Buchungstext: BEZUEGE 11/2026", "", "",
         "Landesamt fuer Besoldung"},
        // Refunds where the description is the payee: no income.
        {"ING", "Zalando SE", "Zalando SE", "Verwendungszweck=Rückerstattung Bestellung 4711", std::nullopt},
        {"N26", "Zalando SE", "Zalando SE", "RUECKERSTATTUNG 4711", std::nullopt},
        {"PayPal", "Zalando SE", "Zalando SE", "Storno 4711", std::nullopt},
        {"Consorsbank", "Zalando SE", "", "Retour 4711", std::nullopt},
        {"DKB 2025", "Erstattung Retoure 10203040506 Zalando", "Zalando SE", "", std::nullopt},
        {"DKB 2025", "Rueckzahlung Bestellung 4711", "Otto GmbH", "", std::nullopt},
        {"DKB 2025", "Retoure", "Otto GmbH", "", std::nullopt},
        // A refund word inside another word is none; a built-in kind or a pay word decides first.
        {"ING", "Retourenlager Nord", "", "", "Retourenlager Nord"},
        {"ING", "Erstattung Finanzamt", "", "", "Steuern"},
        {"ING", "Familienkasse Nord", "", "Rückzahlung", "Kindergeld"},
        {"Sparkasse", "GUTSCHR. UEBERWEISUNG", "Nordwind GmbH", "Verwendungszweck=Erstattung Reisekosten Gehalt 11/2026",
         "Nordwind"},
        // What still needs no pay word: maintenance, sick pay, a scholarship named in the description.
        {"ING", "Unterhalt Lea 11/2026", "Jo Beispiel", "", "Unterhalt Lea"},
        {"ING", "Krankengeld AOK", "AOK", "", "Krankengeld AOK"},
        {"N26", "Stiftung Nordwind Stipendium", "Stiftung Nordwind", "", "Stiftung Nordwind Stipendium"},
    };
    for (const Fall& f : faelle) {
        const Buchung b = Buchung::ausZeile(
            0, Zeile{"Bank", "30.11.2026", "", "Gutschrift", f.beschreibung, "120,00 €", "EUR", f.gegenpartei, f.referenz});
        EXPECT_EQ(Einnahmenregel::artAusText(b), f.erwartet) << f.layout << ": " << f.beschreibung << " / " << f.referenz;
    }
}

// The smallest cases as postings: four refunds of 120 € a year from one shop are no regular
// income (before: the kind "Zalando" with 4 rows); a pension of 2.100,00 € under
// "VERSORGUNGSBEZUEGE" counts each month (before: nothing).
TEST_F(EinnahmenPosten, ErstattungenZaehlenNichtBezuegeSchon) {
    auto zeile = [](const Tag& t, const char* text, const char* betrag, const char* gegen, const char* referenz) {
        return Zeile{"Bank", Werte::datumText(t), "", "", text, betrag, "EUR", gegen, referenz};
    };
    Tabelle ing = Konto::neueTabelle();
    for (int m : {3, 6, 9, 12})
        ing.zeilen.push_back(zeile(tag(2025, m, 10), "Zalando SE", "120,00 €", "Zalando SE", "Rückerstattung 4711"));
    for (int m = 1; m <= 12; ++m)
        ing.zeilen.push_back(zeile(tag(2025, m, 28), "Gutschrift", "2.100,00 €", "Ruhegehaltskasse Nord",
                                   "Verwendungszweck=VERSORGUNGSBEZUEGE"));
    const auto p = posten({Konto::ausTabelle("Konto_ING_Giro_Kim.csv", ing)});
    ASSERT_EQ(p.size(), 12u);
    for (const auto& q : p) EXPECT_EQ(q.art, "Ruhegehaltskasse Nord");
    // 2.100 × 12 = 25.200 in 2025.
    Dezimal summe;
    for (const auto& q : p) summe += q.betrag;
    EXPECT_EQ(summe, d("25200"));
}
