/*
 * Checks the search over bookings: which rows a query hits, when a longer query may search just
 * the earlier hits, and how hits from several accounts are ordered. The tests share `giro`, whose
 * six rows are numbered 0 to 5 in table order, and those numbers are the ids they expect. A query
 * matches either text inside a cell or, if it reads as an amount, the booking's amount. The same
 * answer has to come from the account, from a single booking and from cells folded beforehand.
 */
#include <gtest/gtest.h>

#include "core/konten/Suche.h"

namespace {

// The text must be readable as an amount, because the result is dereferenced unchecked.
Dezimal d(const char* t) { return *Dezimal::lesen(t); }

Konto konto(std::string name, std::vector<Zeile> zeilen) {
    Tabelle t = Konto::neueTabelle();
    t.zeilen = std::move(zeilen);
    return Konto::ausTabelle(std::move(name), std::move(t));
}

// Konto, Datum, Wertstellung, Art, Beschreibung, Betrag, Währung, Gegenpartei, Referenz
const Konto giro = konto("Konto_Bank_Giro_A.csv",
                         {
                             {"Giro Markt", "03.01.12025 (Fr)", "", "Lastschrift", "WOCHENMARKT 12", "-12,50 €", "EUR", "", ""},
                             {"Giro", "04.01.12025 (Sa)", "05.01.12025 (So)", "Karte", "Café Rösterei", "12,50 €", "EUR", "", ""},
                             {"Giro", "05.01.12025 (So)", "", "Gutschrift", "Miete 2025", "1.234,56 €", "EUR", "MÜLLER GmbH", "R-77"},
                             {"Giro", "06.01.12025 (Mo)", "", "Dauerauftrag", "Sparen", "-2.025,00 €", "EUR", "", ""},
                             {"Giro", "", "", "Vormerkung", "ohne Tag", "0,00 €", "EUR", "Muller", ""},
                             {"Giro", "07.01.12025 (Di)", "", "Zinsen", "Abschluss"},
                         });

// Keeps the order of the hits, so a comparison checks their sequence as well as the set.
std::vector<std::int64_t> ids(const std::vector<Buchung>& b) {
    std::vector<std::int64_t> r;
    for (const auto& x : b) r.push_back(x.id);
    return r;
}

}  // namespace

// Case and accents do not count: "cafe" finds "Café" and "muller" finds "MÜLLER". An amount
// matches as a whole and without its sign, so "+12.50" finds both -12,50 and 12,50. "2025" hits
// row 2 by its text and row 3 by its amount of -2.025,00.
TEST(Suche, TextUndBetrag) {
    struct Fall {
        const char* anfrage;
        std::vector<std::int64_t> ids;
    } faelle[] = {
        {"", {0, 1, 2, 3, 4, 5}},
        {" \n\t", {0, 1, 2, 3, 4, 5}},
        {"markt", {0}},
        {"cafe", {1}},
        {"RÖSTEREI", {1}},
        {"muller", {2, 4}},
        {"r-77", {2}},
        {"dauerauftrag", {3}},
        {"Giro", {}},          // only in the account-name cell
        {"12025", {}},         // only in a day cell
        {"12,50", {0, 1}},
        {"-12,50 €", {0, 1}},
        {"+12.50", {0, 1}},
        {"12,50\u00A0€", {0, 1}},
        {"1.234,56", {2}},
        {"2025", {2, 3}},      // text of one, amount of the other
        {"1.2.3", {4, 5}},     // the form of an amount, but no number: compared as 0
        {".", {}},
        {",", {}},
        {"12 EUR", {}},
        {"€", {}},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(ids(giro.treffer(f.anfrage)), f.ids) << f.anfrage;
        // One query object serves all bookings of the case, as in a real search.
        const Suche::Anfrage a(f.anfrage);
        for (const auto& b : giro.buchungen) {
            const bool erwartet = std::find(f.ids.begin(), f.ids.end(), b.id) != f.ids.end();
            EXPECT_EQ(b.passt(f.anfrage), erwartet) << f.anfrage << " #" << b.id;
            // Cells folded once give the same answer.
            EXPECT_EQ(a.passtGefaltet(Suche::Anfrage::gefalteteZellen(b), b), erwartet) << f.anfrage << " #" << b.id;
        }
    }
    // A query never matches across two cells, with NUL or without.
    const Buchung& cafe = giro.buchungen[1];
    const std::string zellen = Suche::Anfrage::gefalteteZellen(cafe);
    // "Rösterei" ends in "rei" and another cell is "Karte", so plainly joined cells could match
    // this query.
    EXPECT_FALSE(Suche::Anfrage("reikarte").passtGefaltet(zellen, cafe));
    // The length 11 is 3 + 3 + 5 and has to be given, as a C string would end at the first NUL.
    EXPECT_FALSE(Suche::Anfrage(std::string_view("rei\0\0\0karte", 11)).passtGefaltet(zellen, cafe));
}

TEST(Suche, EngereAnfrageSuchtNurInFrueherenTreffern) {
    struct Fall {
        const char* frueher;
        const char* neu;
        bool enger;
    } faelle[] = {
        {"", "m", true},          {"mie", "miete", true},  {"MIE", "Miete", true},    {"ete", "miete", true},
        {"miete", "mie", false},  {"markt", "mark", false}, {"12", "12,5", false},    {"12,5", "12,5 x", true},
        {"cafe", "café r", true}, {"m", "", false},         {"€", "€ x", true},      {"1.2.3", "1.2.3 x", true},
    };
    // Narrower means that the new query contains the old one after folding, at any place: "ete" to
    // "miete" counts. Amounts break this rule. "12" to "12,5" is not narrower, since a booking
    // over 12,50 is a hit for "12,5" but not for "12" as an amount.
    for (const auto& f : faelle)
        EXPECT_EQ(Suche::Anfrage(f.neu).engerAls(Suche::Anfrage(f.frueher)), f.enger) << f.frueher << " -> " << f.neu;
    // Whenever a query counts as narrower, its hits are among the earlier ones.
    const char* anfragen[] = {"", "m", "mi", "miete", "12", "12,5", "12,50 €", "r", "rö", "röst", "2025", "2025 ", "x", "€"};
    for (const char* frueher : anfragen)
        for (const char* neu : anfragen) {
            // Pairs not counted as narrower are skipped, so a wrong "no" passes here; the table
            // above has to catch it.
            if (!Suche::Anfrage(neu).engerAls(Suche::Anfrage(frueher))) continue;
            for (const auto& b : giro.buchungen)
                if (b.passt(neu)) EXPECT_TRUE(b.passt(frueher)) << frueher << " -> " << neu << " #" << b.id;
        }
}

// Newest day first, bookings without a day last. On the same day the order of the accounts handed
// in decides, not the file name: on 4 January amex comes before giro and giro before b.
TEST(Suche, UeberAlleKontenNeuesteZuerst) {
    const Konto amex = konto("Konto_American-Express_Kreditkarte_Haushalt.csv",
                             {{"Amex", "04.01.12025 (Sa)", "", "", "Hotel", "30,00 €"},
                              {"Amex", "", "", "", "ohne Tag", "30"}});
    const Konto b = konto("Konto_B.csv", {{"B", "04.01.12025 (Sa)", "", "", "Tanken", "-30"}});

    const auto treffer = Suche::suchen({amex, giro, b}, "30");
    ASSERT_EQ(treffer.size(), 3u);
    EXPECT_EQ(treffer[0].id(), "Konto_American-Express_Kreditkarte_Haushalt.csv#0");
    EXPECT_EQ(treffer[0].kontoName, "American Express Kreditkarte Haushalt");
    // The card account stores 30,00 but shows -30, while `buchung` keeps the stored value. The -30
    // of `b` is shown as it is.
    EXPECT_EQ(treffer[0].anzeigeBetrag, d("-30"));
    EXPECT_EQ(treffer[0].buchung, amex.buchungen[0]);
    EXPECT_EQ(treffer[1].id(), "Konto_B.csv#0");
    EXPECT_EQ(treffer[1].anzeigeBetrag, d("-30"));
    EXPECT_EQ(treffer[2].id(), "Konto_American-Express_Kreditkarte_Haushalt.csv#1");

    // An empty query hits all nine bookings, which shows the full order across the three accounts.
    std::vector<std::string> alle;
    for (const auto& t : Suche::suchen({amex, giro, b}, "")) alle.push_back(t.id());
    const std::vector<std::string> erwartet = {
        "Konto_Bank_Giro_A.csv#5", "Konto_Bank_Giro_A.csv#3", "Konto_Bank_Giro_A.csv#2",
        "Konto_American-Express_Kreditkarte_Haushalt.csv#0", "Konto_Bank_Giro_A.csv#1", "Konto_B.csv#0",
        "Konto_Bank_Giro_A.csv#0", "Konto_American-Express_Kreditkarte_Haushalt.csv#1", "Konto_Bank_Giro_A.csv#4"};
    EXPECT_EQ(alle, erwartet);
}
