/*
 * Checks what an account derives from its rows and its file name: bookings, balances, closed
 * state, display names and own IBANs. Rows enter through Konto::ausDatei or, by way of kontoAus,
 * through Konto::ausTabelle, and the bookings built from them feed the date and balance queries.
 * Expected results are worked out by hand, often as small case tables run by one loop. The tests
 * share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "core/basis/CSV.h"
#include "core/konten/Konto.h"
#include "core/basis/Werte.h"
#include "tests/hilfe/TestHilfe.h"

namespace {

// The parse result is dereferenced unchecked, here and in tag below, so pass these helpers
// literals that parse.
Dezimal d(const char* t) { return *Dezimal::lesen(t); }
Tag tag(int j, int m, int t) { return *Tag::init(j, m, t); }

Konto kontoAus(std::string name, std::vector<Zeile> zeilen) {
    Tabelle t = Konto::neueTabelle();
    t.zeilen = std::move(zeilen);
    return Konto::ausTabelle(std::move(name), std::move(t));
}

}  // namespace

TEST(Konto, DateienBleibenByteGleich) {
    for (const char* name : {"Konto_Sparkasse_Giro_Haushalt.csv", "Konto_Versicherung_LV_Haushalt.csv"}) {
        const auto pfad = testhilfe::testdaten(std::string("konten/") + name);
        const Konto k = Konto::ausDatei(pfad);
        EXPECT_EQ(k.dateiname, name);
        // The written table must match the file byte for byte; comparing parsed cells would miss a
        // change in quoting, line endings or a byte order mark.
        EXPECT_EQ(CSV::schreiben(k.tabelle), testhilfe::dateiLesen(pfad)) << name;
    }
}

TEST(Konto, NeueDateiHatDenStandardkopf) {
    const Konto k = Konto::neu("Konto_Bank_Giro_A.csv");
    EXPECT_EQ(CSV::schreiben(k.tabelle),
              "Konto;Datum;Wertstellung;Art;Beschreibung;Betrag;Währung;Gegenpartei;Referenz\r\n");
    EXPECT_TRUE(k.buchungen.empty());
    EXPECT_FALSE(k.geschlossen);
    EXPECT_FALSE(k.iban());
    EXPECT_FALSE(k.erstesDatum());
    EXPECT_FALSE(k.letztesDatum());
    EXPECT_EQ(k.saldo(), Dezimal());
    EXPECT_TRUE(k.laufendeSalden().empty());
}

// Opening row, a pending row without value day, an undated pending row, a plain bank date
// and a closing row on the last day.
TEST(Konto, SaldenNachHandRechnung) {
    const Konto k = Konto::ausDatei(testhilfe::testdaten("konten/Konto_Sparkasse_Giro_Haushalt.csv"));
    ASSERT_EQ(k.buchungen.size(), 6u);
    EXPECT_EQ(k.summe(), d("383.83"));
    EXPECT_EQ(k.saldo(), d("383.83"));
    // saldoBis leaves the undated row of -10.50 out through 29 February, giving 394.33, but
    // includes it for the day in 9999: 394.33 - 10.50 = 383.83.
    EXPECT_EQ(k.saldoBis(tag(2024, 2, 4)), d("3500"));
    EXPECT_EQ(k.saldoBis(tag(2024, 2, 29)), d("394.33"));
    EXPECT_EQ(k.saldoBis(tag(9999, 1, 1)), d("383.83"));
    EXPECT_EQ(k.saldoBis(tag(2024, 1, 31)), Dezimal());
    // Results stand in file order but are added up by date, with undated rows first. Index 3 is
    // the undated row and starts at -10.50; index 4, dated 3 February, reaches 3500 - 10.50 =
    // 3489.50; the last row ends at the full balance.
    const std::vector<Dezimal> erwartet = {d("989.5"), d("3443.83"), d("3383.83"),
                                           d("-10.5"), d("3489.5"),  d("383.83")};
    EXPECT_EQ(k.laufendeSalden(), erwartet);
    EXPECT_EQ(k.erstesDatum(), tag(2024, 2, 1));
    EXPECT_EQ(k.letztesDatum(), tag(2024, 2, 29));
    EXPECT_TRUE(k.geschlossen);
    EXPECT_EQ(k.buchungen[1].beschreibung(), "REWE SAGT DANKE; Filiale \"Mitte\"");
    EXPECT_EQ(k.buchungen[2].wertstellung, std::nullopt);
    EXPECT_EQ(k.buchungen[4].datum, tag(2024, 2, 3));
}

TEST(Konto, BuchungAusZeile) {
    // Cells 1, 2 and 5 become date, value day and amount. The year may have five digits (12025
    // gives 2025) or four, and 2025-01-03 is read too; an impossible day such as 31.02. gives no
    // value. Text without digits counts as amount 0, and missing cells act like empty ones.
    struct Fall {
        Zeile zellen;
        std::optional<Tag> datum, wertstellung;
        const char* betrag;
    } faelle[] = {
        {{"K", "03.01.12025 (Fr)", "03.01.2025", "", "", "1.234,56 €"}, tag(2025, 1, 3), tag(2025, 1, 3), "1234.56"},
        {{"K", "2025-01-03", "31.02.12025 (Mo)", "", "", "-12,5"}, tag(2025, 1, 3), std::nullopt, "-12.5"},
        {{"K", "03.01.12025 (Fr)", "", "", "", "ohne Ziffern"}, tag(2025, 1, 3), std::nullopt, "0"},
        {{"K", "03.01.12025 (Fr)", "04.01.12025 (Sa)", "A", "B"}, tag(2025, 1, 3), tag(2025, 1, 4), "0"},
        {{"nur eine Zelle"}, std::nullopt, std::nullopt, "0"},
        {{}, std::nullopt, std::nullopt, "0"},
    };
    for (const auto& f : faelle) {
        const Buchung b = Buchung::ausZeile(7, f.zellen);
        EXPECT_EQ(b.id, 7);
        EXPECT_EQ(b.zellen, f.zellen);
        EXPECT_EQ(b.datum, f.datum) << f.zellen.size();
        EXPECT_EQ(b.wertstellung, f.wertstellung) << f.zellen.size();
        EXPECT_EQ(b.betrag, d(f.betrag)) << f.zellen.size();
        EXPECT_EQ(b.referenz(), "");
    }
    // Different texts joined in column order catch two accessors that read each other's column.
    const Buchung voll = Buchung::ausZeile(0, {"K", "", "", "Art", "Text", "1", "EUR", "Gegen", "Ref"});
    EXPECT_EQ(voll.konto() + voll.art() + voll.beschreibung() + voll.waehrung() + voll.gegenpartei() + voll.referenz(),
              "KArtTextEURGegenRef");
}

// The bookings of a read account point at the rows of its table; a change of the table goes to a
// copy, and the bookings keep the cells they were read with, as a copy of them would.
TEST(Konto, BuchungenTeilenDieZeilenDerTabelle) {
    Tabelle t = Konto::neueTabelle();
    t.zeilen = {{"K", "01.03.12024 (Fr)", "", "", "Eins", "1,00 €"}, {"K", "02.03.12024 (Sa)", "", "", "Zwei", "2,00 €"}};
    Konto k = Konto::ausTabelle("Konto_K.csv", t);
    ASSERT_EQ(k.buchungen.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // Addresses are compared because a booking with its own copy of the row would still pass
        // an equality check.
        EXPECT_EQ(&k.buchungen[i].zellen.zeile(), &k.tabelle->zeilen[i]);
        EXPECT_EQ(k.buchungen[i].zellen, t.zeilen[i]);
    }
    const Konto kopie = k;
    // bearbeiten gives write access to a detached table. Writing into the shared rows would change
    // the text under the bookings of both accounts.
    k.tabelle.bearbeiten().zeilen[0][4] = "Anders";
    EXPECT_EQ(k.tabelle->zeilen[0][4], "Anders");
    EXPECT_EQ(k.buchungen[0].beschreibung(), "Eins");
    EXPECT_EQ(kopie.tabelle->zeilen[0][4], "Eins");
    EXPECT_EQ(kopie.buchungen[0].beschreibung(), "Eins");
    // The copy's bookings still point into the table it shares; equal accounts compare equal.
    EXPECT_EQ(&kopie.buchungen[1].zellen.zeile(), &kopie.tabelle->zeilen[1]);
    EXPECT_EQ(kopie, Konto::ausTabelle("Konto_K.csv", t));
    EXPECT_NE(k, kopie);
}

TEST(Konto, GeschlossenNurAmLetztenTag) {
    const Zeile frueh = {"K", "01.03.12024 (Fr)", "", "", "Umsatz", "1"};
    // The note closes an account when it stands in a row of the latest readable day, whatever the
    // cell or letter case; 02.03.12024 and 02.03.2024 are the same day. On an earlier day or in an
    // undated row it has no effect.
    struct Fall {
        const char* name;
        std::vector<Zeile> zeilen;
        bool geschlossen;
    } faelle[] = {
        {"Vermerk am letzten Tag", {frueh, {"K", "02.03.12024 (Sa)", "", "", "Konto geschlossen"}}, true},
        {"Grossschrift in anderer Zelle", {frueh, {"K", "02.03.12024 (Sa)", "", "", "", "0", "", "KONTO GESCHLOSSEN"}}, true},
        {"zweite Zeile des letzten Tages", {{"K", "02.03.12024 (Sa)"}, {"K", "02.03.2024", "", "Konto Geschlossen"}}, true},
        {"Vermerk an einem früheren Tag", {{"K", "01.03.12024 (Fr)", "", "", "Konto geschlossen"}, frueh, {"K", "02.03.12024 (Sa)"}}, false},
        {"Vermerk ohne Datum", {{"K", "", "", "", "Konto geschlossen"}, frueh}, false},
        {"keine lesbaren Tage", {{"K", "kein Tag", "", "", "Konto geschlossen"}}, false},
    };
    for (const auto& f : faelle) EXPECT_EQ(kontoAus("Konto_X.csv", f.zeilen).geschlossen, f.geschlossen) << f.name;
}

TEST(Konto, GleicheTageBehaltenDieDateireihenfolge) {
    const Konto k = kontoAus("Konto_X.csv", {{"K", "02.03.12024 (Sa)", "", "", "", "5"},
                                             {"K", "01.03.12024 (Fr)", "", "", "", "1"},
                                             {"K", "02.03.12024 (Sa)", "", "", "", "7"},
                                             {"K", "", "", "", "", "100"}});
    // Added up as undated 100, then 1 (101), then 5 (106), then 7 (113), and stored at each row's
    // file position, hence 106 in front. A sort that is not stable could swap the 5 and the 7.
    const std::vector<Dezimal> erwartet = {d("106"), d("101"), d("113"), d("100")};
    EXPECT_EQ(k.laufendeSalden(), erwartet);
}

TEST(Konto, AmericanExpressKehrtDasVorzeichenUm) {
    const Konto k = kontoAus("Konto_American-Express_Kreditkarte_Haushalt.csv",
                             {{"K", "01.03.12024 (Fr)", "", "", "", "10"}, {"K", "05.03.12024 (Di)", "", "", "", "5"}});
    // The file name decides the sign. summe keeps the amounts as written, 10 + 5 = 15, while saldo
    // and laufendeSalden apply the factor -1.
    EXPECT_TRUE(k.vorzeichenUmgekehrt());
    EXPECT_EQ(k.vorzeichen(), Dezimal(-1));
    EXPECT_EQ(k.summe(), d("15"));
    EXPECT_EQ(k.saldo(), d("-15"));
    EXPECT_EQ(k.laufendeSalden(), (std::vector<Dezimal>{d("-10"), d("-15")}));
    // saldoBis does not apply the factor, so it gives 10 where the running balance of the same day
    // is -10.
    EXPECT_EQ(k.saldoBis(tag(2024, 3, 1)), d("10"));
    EXPECT_EQ(k.saldoBis(tag(2024, 3, 5)), d("15"));
    EXPECT_FALSE(kontoAus("Konto_american-express_X.csv", {}).vorzeichenUmgekehrt());
}

TEST(Konto, Dateinamen) {
    // Underscores separate the parts, so blanks, underscores and slashes inside a part become
    // hyphens. An empty part drops out together with its underscore; with no usable part,
    // Konto_.csv remains.
    struct Bauen {
        const char *bank, *art, *inhaber, *ergebnis;
    } bauen[] = {
        {"Commerzbank", "Giro", "Haus halt", "Konto_Commerzbank_Giro_Haus-halt.csv"},
        {" \nSpar kasse\t", "Tages_geld/Extra", "", "Konto_Spar-kasse_Tages-geld-Extra.csv"},
        {"  ", "\n", "", "Konto_.csv"},
        {"Bank", "", "Ich", "Konto_Bank_Ich.csv"},
    };
    for (const auto& f : bauen) EXPECT_EQ(Konto::dateinameBauen(f.bank, f.art, f.inhaber), f.ergebnis) << f.ergebnis;

    // A leading Konto_ and then a leading Depot_ are removed, in that order, before the wanted
    // prefix is added: Konto_Depot_X becomes Konto_X.csv, but Depot_Konto_X keeps its Konto_.
    // Unlike dateinameBauen, a name with nothing left gives an empty string.
    struct Normalisieren {
        const char *text, *praefix, *ergebnis;
    } normalisieren[] = {
        {"  Konto_Commerzbank Giro/Tagesgeld_Haushalt.CSV \n", "Konto_", "Konto_Commerzbank-Giro-Tagesgeld_Haushalt.csv"},
        {"Konto_.csv", "Konto_", ""},
        {"Depot_X", "Depot_", "Depot_X.csv"},
        {"Konto_Depot_X", "Konto_", "Konto_X.csv"},
        {"Depot_X", "Konto_", "Konto_X.csv"},
        {"Depot_Konto_X", "Konto_", "Konto_Konto_X.csv"},
        {"Bank-Name__Giro :\\ Alt", "Konto_", "Konto_Bank-Name_Giro-Alt.csv"},
        {" _ / : \\ ", "Konto_", ""},
        {"Grüße.Csv", "Konto_", "Konto_Grüße.csv"},
    };
    for (const auto& f : normalisieren)
        EXPECT_EQ(Konto::dateinameNormalisieren(f.text, f.praefix), f.ergebnis) << f.text;

    // Just the exact prefix Konto_ and a lower-case .csv are cut, so Depot_ and .CSV stay visible.
    struct Anzeige {
        const char *datei, *name, *teil;
    } anzeige[] = {
        {"Konto_American-Express_Kreditkarte_Haushalt.csv", "American Express Kreditkarte Haushalt",
         "American-Express_Kreditkarte_Haushalt"},
        {"Konto_Bank_Giro.CSV", "Bank Giro.CSV", "Bank_Giro.CSV"},
        {"Depot_X.csv", "Depot X", "Depot_X"},
    };
    for (const auto& f : anzeige) {
        const Konto k = Konto::neu(f.datei);
        EXPECT_EQ(k.name(), f.name);
        EXPECT_EQ(k.namensteil(), f.teil);
    }
    EXPECT_EQ(Konto::namensWoerter(" a_b/c  d_"), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(Konto, EigeneIbans) {
    const std::string a = "DE89370400440532013000", b = "DE11520513735120710131", c = "GB33BUKB20201555555555";
    auto zeilen = [](int mit, int ohne, const std::string& zelle) {
        std::vector<Zeile> z(static_cast<std::size_t>(mit), Zeile{"x", zelle});
        z.insert(z.end(), static_cast<std::size_t>(ohne), Zeile{"x", "nichts"});
        return z;
    };
    // An IBAN must stand alone as a run of 15 to 34 characters, with no letter, umlaut or digit
    // touching it. Rows are counted, not hits: three mentions per row in 5 of 10 rows still make
    // 0.5, below the limit of 0.6, which 6 of 10 just reaches.
    struct Fall {
        const char* name;
        std::vector<Zeile> zeilen;
        std::set<std::string> ibans;
    } faelle[] = {
        {"6 von 10", zeilen(6, 4, "Konto " + a), {a}},
        {"5 von 10", zeilen(5, 5, "Konto " + a), {}},
        {"zweimal in einer Zeile zählt einmal", zeilen(5, 5, a + " " + a + ";" + a), {}},
        {"in Gruppen geschrieben", zeilen(10, 0, "DE89 3704 0044 0532 0130 00"), {}},
        {"zwischen Satzzeichen", zeilen(3, 0, "(" + a + "), " + c + "."), {a, c}},
        {"nach Text jeder Länge", zeilen(3, 0, "a " + a + " bb " + c + " ccc 12 " + b + " 7" + a), {a, b, c}},
        {"mitten im Wort", zeilen(3, 0, "x" + a), {}},
        {"Kleinbuchstabe danach", zeilen(3, 0, a + "a"), {}},
        {"zu kurz", zeilen(3, 0, "DE893704004405"), {}},
        {"kürzeste Form", zeilen(3, 0, "DE8937040044053"), {"DE8937040044053"}},
        {"längste Form", zeilen(3, 0, "DE89" + std::string(30, '7')), {"DE89" + std::string(30, '7')}},
        {"zu lang", zeilen(3, 0, "DE89" + std::string(31, '7')), {}},
        {"Umlaut davor ist Wortzeichen", zeilen(3, 0, "ä" + a), {}},
        {"keine Zeilen", {}, {}},
    };
    for (const auto& f : faelle) EXPECT_EQ(Konto::ibansInZeilen(f.zeilen, 0.6), f.ibans) << f.name;

    // Both IBANs are in two of three rows and so tie; iban returns b, which sorts first although a
    // is read first.
    const Konto k = kontoAus("Konto_X.csv", {{"x", "", "", "", a + " " + b}, {"x", "", "", "", b}, {"x", "", "", "", a}});
    EXPECT_EQ(k.ibans(), (std::set<std::string>{a, b}));
    EXPECT_EQ(k.iban(), b);
}
