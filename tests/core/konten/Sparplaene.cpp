/*
 * Checks how savings plans are read from a table, turned into deposit rows for an account and
 * written to its file. Most tests build an account in memory with `kontoMit` and a plan with
 * `termin`, hand both to `einzahlungenBuchen` along with a chosen today, and compare the rows that
 * come back. Plans with a `giroMuster` take their days from debits in another account, the others
 * from the calendar. One test goes through `buchen` with real files in a temporary folder, and the
 * last one renames an account inside the raw text of the plan table.
 */
#include <gtest/gtest.h>

#include "core/basis/CSV.h"
#include "core/basis/Werte.h"
#include "core/konten/KontenOrdner.h"
#include "tests/core/konten/Schreibuhr.h"
#include "core/konten/Sparplaene.h"
#include "tests/hilfe/TestHilfe.h"

namespace fs = std::filesystem;
using testhilfe::dateiLesen;
using testhilfe::dateiSchreiben;

namespace {

// A fixed instant handed to each `buchen` call, so the result does not depend on when the tests
// run.
const auto morgens = std::chrono::system_clock::from_time_t(1735894800);

// The text must be a readable amount, because the result is dereferenced unchecked.
Dezimal euro(std::string_view text) { return *Dezimal::lesen(text); }

// Nine cells in the order of the account header. Both date cells get the same day, and the amount
// goes in exactly as spelled, so a test can pick sign, decimals and currency mark itself.
Zeile buchung(const Tag& tag, std::string_view art, std::string_view text, std::string_view betrag,
              std::string_view gegen = "") {
    return {"Konto", Werte::datumText(tag), Werte::datumText(tag), std::string(art), std::string(text),
            std::string(betrag), "EUR", std::string(gegen), ""};
}

// The name is the file name by which a plan finds its account; it has to equal the plan's `datei`,
// or nothing is booked.
Konto kontoMit(std::string name, std::vector<Zeile> zeilen) {
    Tabelle t = Konto::neueTabelle();
    t.zeilen = std::move(zeilen);
    return Konto::ausTabelle(std::move(name), std::move(t));
}

// Leaves `giroMuster` unset, so the plan falls due by the calendar. `tag` is the day of the month
// and `ab` the first day on which it may book.
Sparplan termin(std::string datei, std::string_view betrag, std::int64_t tag, Tag ab, std::string text = "") {
    Sparplan p;
    p.datei = std::move(datei);
    p.betrag = euro(betrag);
    p.tag = tag;
    p.ab = ab;
    p.text = std::move(text);
    return p;
}

// Cuts the booking date to its first 11 characters, which drops the weekday: "03.01.12024 (Mi)"
// becomes "03.01.12024". The year has five digits in these files. A row without a second cell
// makes `at` throw.
std::vector<std::string> daten(const std::vector<Zeile>& zeilen) {
    std::vector<std::string> r;
    for (const Zeile& z : zeilen) r.push_back(z.at(1).substr(0, 11));
    return r;
}

}  // namespace

// Columns are found by their heading, since the input order differs from the written one. Five of
// the eight rows are dropped. A row may lack the Giro cell at its end, as the last one does, but
// not the Ab cell. An unreadable amount does not drop the row; it stays as a plan over zero.
TEST(Sparplaene, TabelleLesenUndSchreiben) {
    Tabelle t;
    t.kopf = {"Text", "File", "Betrag", "Tag", "Ab", "Giro"};
    t.zeilen = {
        {"Sparen", "Konto_Tagesgeld.csv", "50,00 €", "15", "01.01.12024 (Mo)", ""},
        {"", "Konto_Depot.csv", "1.234,5", "+3", "1.2.2024", "ETF"},
        {"", "Konto_X.csv", "10", "0", "01.01.2024"},        // day 0
        {"", "Konto_X.csv", "10", "32", "01.01.2024"},       // day 32
        {"", "Konto_X.csv", "10", "1", "gestern"},           // no date
        {"", "../Konto_X.csv", "10", "1", "01.01.2024"},     // no bare name
        {"", "Konto_Kurz.csv", "10", "1"},                   // too short
        {"", "Konto_Null.csv", "abc", "1", "01.01.2024"},    // amount unreadable: 0
    };
    const auto plaene = Sparplaene::ausTabelle(t);
    ASSERT_EQ(plaene.size(), 3u);
    // "01.01.12024 (Mo)" reads as 1 January 2024, so the long year and the weekday are accepted
    // alongside the plain "1.2.2024" of the next row.
    EXPECT_EQ(plaene[0], termin("Konto_Tagesgeld.csv", "50", 15, {2024, 1, 1}, "Sparen"));
    EXPECT_EQ(plaene[1].betrag, euro("1234.5"));
    EXPECT_EQ(plaene[1].tag, 3);
    EXPECT_EQ(plaene[1].giroMuster, "ETF");
    EXPECT_EQ(plaene[2].betrag, Dezimal());

    // Written and read again gives the same plans.
    const Tabelle geschrieben = Sparplaene::alsTabelle(plaene);
    EXPECT_EQ(geschrieben.kopf, (Zeile{"File", "Betrag", "Tag", "Ab", "Text", "Giro"}));
    EXPECT_TRUE(geschrieben.bom);
    // Goes through the CSV text and not just the table, so quoting, amounts and dates must survive
    // the round trip too.
    EXPECT_EQ(Sparplaene::ausTabelle(CSV::lesen(CSV::schreiben(geschrieben))), plaene);

    // Without a heading "Ab" no row can give a start day, so the whole table yields no plans.
    Tabelle ohneAb = t;
    ohneAb.kopf[4] = "Start";
    EXPECT_TRUE(Sparplaene::ausTabelle(ohneAb).empty());
}

// Each case is one plan against one account. A day past the end of the month falls on its last
// day, so 31 gives 28.02. and 30.04.2023, and a date equal to today already counts. With day 10
// and a start on 20 January, January's date lies before the start and 10.03. after today (09.03.),
// which leaves 10.02. alone. A booking of the same amount in the same month settles that month
// even on another day, with the plan's text found in the counterparty; 50,01 does not settle 50.
TEST(Sparplaene, TerminPlaene) {
    struct Fall {
        const char* name;
        Sparplan plan;
        Tag heute;
        std::vector<Zeile> vorhanden;
        std::vector<std::string> erwartet;
    };
    // The last two cases mark the limit. February 1974 to January 2024 is exactly 600 months and
    // all are booked; January 1970 to January 2024 is 649, and then nothing is booked, not even
    // the recent months.
    const std::string k = "Konto_Tagesgeld.csv";
    const std::vector<Fall> faelle = {
        {"Tag 31 ab 15. Januar", termin(k, "50", 31, {2023, 1, 15}), {2023, 4, 30}, {},
         {"31.01.12023", "28.02.12023", "31.03.12023", "30.04.12023"}},
        {"Schaltjahr", termin(k, "50", 31, {2024, 2, 1}), {2024, 2, 29}, {}, {"29.02.12024"}},
        {"Beginn nach dem Tag", termin(k, "50", 10, {2024, 1, 20}), {2024, 3, 9}, {}, {"10.02.12024"}},
        {"faellig morgen", termin(k, "50", 16, {2024, 1, 1}), {2024, 2, 15}, {}, {"16.01.12024"}},
        {"schon gebucht, Text in der Gegenpartei", termin(k, "50", 5, {2024, 1, 1}, "ETF-Plan"), {2024, 1, 31},
         {buchung({2024, 1, 20}, "Beitrag", "Überweisung", "50,00", "ETF-Plan")}, {}},
        {"anderer Betrag zaehlt nicht", termin(k, "50", 5, {2024, 1, 1}), {2024, 1, 31},
         {buchung({2024, 1, 5}, "Beitrag", "x", "50,01")}, {"05.01.12024"}},
        {"anderes Konto", termin("Konto_Anders.csv", "50", 5, {2024, 1, 1}), {2024, 3, 31}, {}, {}},
        {"mehr als 600 Monate", termin(k, "50", 1, {1970, 1, 1}), {2024, 1, 31}, {}, {}},
        {"genau 600 Monate", termin(k, "50", 1, {1974, 2, 1}), {2024, 1, 1}, {}, {}},
    };
    for (const Fall& f : faelle) {
        const Konto konto = kontoMit(k, f.vorhanden);
        const auto zeilen = Sparplaene::einzahlungenBuchen(konto, f.heute, {}, {f.plan});
        // This case is picked by its name and checked by count, as 600 dates are too many to list.
        // If the name changes here or in the table, its empty `erwartet` is compared instead and
        // the test fails.
        if (std::string(f.name) == "genau 600 Monate") {
            EXPECT_EQ(zeilen.size(), 600u) << f.name;
            continue;
        }
        EXPECT_EQ(daten(zeilen), f.erwartet) << f.name;
    }
}

// With no booking to copy from, the first cell is made from the file name: "Konto_" and ".csv" go,
// underscores and hyphens become spaces. A plan without text gets the description "Einzahlung
// (Sparplan)", and "25" is written as "25,00 €".
TEST(Sparplaene, ZeilenForm) {
    const Konto leer = kontoMit("Konto_Tages-Geld_Anna.csv", {});
    auto zeilen = Sparplaene::einzahlungenBuchen(leer, {2024, 1, 31}, {}, {termin(leer.dateiname, "25", 3, {2024, 1, 1})});
    ASSERT_EQ(zeilen.size(), 1u);
    EXPECT_EQ(zeilen[0], (Zeile{"Tages Geld Anna", "03.01.12024 (Mi)", "03.01.12024 (Mi)", "Beitrag",
                                "Einzahlung (Sparplan)", "25,00 €", "EUR", "Sparplan", ""}));

    // Padded to a wider header; the first cell follows the last booking.
    Tabelle breit = Konto::neueTabelle();
    breit.kopf.push_back("Quelle");
    breit.kopf.push_back("Extra");
    breit.zeilen.push_back({"Mein Konto", "01.12.12023 (Fr)", "", "Zins", "", "1,00"});
    const Konto k = Konto::ausTabelle("Konto_B.csv", breit);
    zeilen = Sparplaene::einzahlungenBuchen(k, {2024, 1, 31}, {}, {termin("Konto_B.csv", "25", 3, {2024, 1, 1})});
    ASSERT_EQ(zeilen.size(), 1u);
    // Nine standard columns plus two make 11 cells. The width follows the header and not the last
    // row, which has six.
    EXPECT_EQ(zeilen[0].size(), 11u);
    EXPECT_EQ(zeilen[0][0], "Mein Konto");
}

// The day comes from the matching debit and not from the plan's own day 1. The debit must carry
// the negated plan amount to the cent and the pattern in the same case.
TEST(Sparplaene, GiroPlaene) {
    const Konto giro = kontoMit("Konto_Bank_Giro.csv",
                                {buchung({2024, 1, 3}, "Lastschrift", "Sparrate ETF", "-100,00"),
                                 buchung({2024, 1, 20}, "Lastschrift", "Sparrate ETF", "-100,00"),
                                 buchung({2024, 2, 3}, "Lastschrift", "Sparrate ETF", "-100,01"),
                                 buchung({2024, 3, 3}, "Lastschrift", "sparrate etf", "-100,00"),
                                 buchung({2023, 12, 3}, "Lastschrift", "Sparrate ETF", "-100,00"),
                                 buchung({2024, 4, 3}, "Lastschrift", "Sparrate ETF", "-100,00")});
    Sparplan p = termin("Konto_Depot.csv", "100", 1, {2024, 1, 1});
    p.giroMuster = "Sparrate ETF";
    const Konto ziel = kontoMit("Konto_Depot.csv", {buchung({2023, 11, 1}, "Kauf", "x", "5")});
    // Two debits in January: the earlier one only; one cent off, other case, before the start and
    // after today: none.
    const auto zeilen = Sparplaene::einzahlungenBuchen(ziel, {2024, 3, 31}, {giro}, {p});
    ASSERT_EQ(daten(zeilen), (std::vector<std::string>{"03.01.12024"}));
    EXPECT_EQ(zeilen[0][4], "Einzahlung");
    EXPECT_EQ(zeilen[0][7], "Giro");
    // The reference names the receiving account first, then the one debited, both in their display
    // form.
    EXPECT_EQ(zeilen[0][8], "Depot | Bank Giro");

    // Booked once, the month counts as done.
    Konto danach = ziel;
    // The deposit of 3 January settles the whole month. Otherwise the second debit, of 20 January,
    // would be booked on the next run.
    danach = kontoMit("Konto_Depot.csv", {buchung({2023, 11, 1}, "Kauf", "x", "5"),
                                          buchung({2024, 1, 3}, "Beitrag", "Einzahlung", "100,00 €", "Giro")});
    EXPECT_TRUE(Sparplaene::einzahlungenBuchen(danach, {2024, 3, 31}, {giro}, {p}).empty());
}

// The account closes on 10 February. The dates due before that are still booked, while those from
// 1 March on are not, although today is 31 May.
TEST(Sparplaene, GeschlossenesKontoBleibtZu) {
    const Konto zu = kontoMit("Konto_Alt.csv", {buchung({2024, 2, 10}, "Abschluss", "Konto geschlossen", "0")});
    ASSERT_TRUE(zu.geschlossen);
    const auto zeilen =
        Sparplaene::einzahlungenBuchen(zu, {2024, 5, 31}, {}, {termin("Konto_Alt.csv", "10", 1, {2024, 1, 1})});
    EXPECT_EQ(daten(zeilen), (std::vector<std::string>{"01.01.12024", "01.02.12024"}));
}

// Two plans due on the same day for one account give a single row per call, and the plan listed
// first supplies the amount.
TEST(Sparplaene, ZweiPlaeneAmSelbenTag) {
    const Konto k = kontoMit("Konto_S.csv", {});
    const auto zeilen = Sparplaene::einzahlungenBuchen(
        k, {2024, 1, 31}, {}, {termin("Konto_S.csv", "10", 5, {2024, 1, 1}), termin("Konto_S.csv", "20", 5, {2024, 1, 1})});
    ASSERT_EQ(zeilen.size(), 1u);
    EXPECT_EQ(zeilen[0][5], "10,00 €");
}

TEST(Sparplaene, BuchenInDieDateiAufDerPlatte) {
    testhilfe::TempOrdner tmp;
    const KontenOrdner ordner{tmp / "Tiloma", tmp / "Sicherungen", schreibuhr::vorlage()};
    fs::create_directories(ordner.kontenUrl());
    const std::string name = "Konto_Tagesgeld.csv";
    Tabelle t = Konto::neueTabelle();
    t.kopf.push_back("Quelle");
    t.zeilen.push_back(buchung({2024, 1, 2}, "Zins", "x", "1,00"));
    t.zeilen.back().push_back("");
    // Untouched rows keep their bytes: line ends, quotes.
    std::string alt = CSV::schreiben(t);
    // Each pass removes one "\r\n", so the loop ends once none is left. The file then differs from
    // what `CSV::schreiben` would produce, and a rewrite of the old rows would show up.
    for (std::size_t p; (p = alt.find("\r\n")) != std::string::npos;) alt.replace(p, 2, "\n");
    // The length 6 covers ";Zins;" with both separators. The quotes are needless in CSV, so
    // parsing and writing the row again would lose them.
    alt.replace(alt.find(";Zins;"), 6, ";\"Zins\";");
    dateiSchreiben(ordner.kontenUrl() / name, alt);
    const std::vector<Sparplan> plaene = {termin(name, "50", 5, {2024, 1, 1})};

    // Due on 5 January and 5 February by 10 February, so two rows join the one already there.
    EXPECT_TRUE(Sparplaene::buchen(ordner, name, {2024, 2, 10}, {}, plaene, morgens));
    // The old text must be a byte-for-byte prefix of the new file: rows are appended at the end.
    EXPECT_TRUE(dateiLesen(ordner.kontenUrl() / name).starts_with(alt));
    const Tabelle neu = CSV::lesen(dateiLesen(ordner.kontenUrl() / name));
    ASSERT_EQ(neu.zeilen.size(), 3u);
    EXPECT_EQ(neu.kopf.back(), "Quelle");
    // The added "Quelle" column is the last one, and booked rows name their origin in it.
    EXPECT_EQ(neu.zeilen[1].back(), "Sparplan");
    EXPECT_EQ(neu.zeilen[2][1].substr(0, 11), "05.02.12024");
    // Two rows but one write, hence one entry in the backup folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(ordner.sicherungen), fs::directory_iterator()), 1);

    // Booked: nothing more, no write; a missing file books nothing.
    EXPECT_FALSE(Sparplaene::buchen(ordner, name, {2024, 2, 10}, {}, plaene, morgens));
    EXPECT_FALSE(Sparplaene::buchen(ordner, "Konto_Fehlt.csv", {2024, 2, 10}, {}, plaene, morgens));
    EXPECT_FALSE(fs::exists(ordner.kontenUrl() / "Konto_Fehlt.csv"));
}

TEST(Sparplaene, UmbenennenLaesstDenRestStehen) {
    // The byte-order mark stands in a literal of its own, because the "F" of "File" is a hex digit
    // and would be read as part of the last escape.
    const std::string alt =
        "\xEF\xBB\xBF" "File;Betrag;Tag;Ab;Text\r\n"
        "Konto_A.csv;50,00 €;1;01.01.12024 (Mo);\"Konto_A.csv\"\r\n"
        "\"Konto_A.csv\";\"1,5\";2;01.01.12024;x\r\n"
        "Konto_B.csv;1;3;01.01.2024;Konto_A.csv\r\n";
    // Only cells under "File" change, quoted or not; the same name under "Text" stays. The new
    // name contains a semicolon and so has to be quoted.
    const auto neu = Sparplaene::kontoUmbenennen(alt, "Konto_A.csv", "Konto_Neu;1.csv");
    ASSERT_TRUE(neu);
    EXPECT_EQ(*neu,
              "\xEF\xBB\xBF" "File;Betrag;Tag;Ab;Text\r\n"
              "\"Konto_Neu;1.csv\";50,00 €;1;01.01.12024 (Mo);\"Konto_A.csv\"\r\n"
              "\"Konto_Neu;1.csv\";\"1,5\";2;01.01.12024;x\r\n"
              "Konto_B.csv;1;3;01.01.2024;Konto_A.csv\r\n");
    // An empty result means there is nothing to write: either no row names the account or, as in
    // the next call, there is no "File" column to look in.
    EXPECT_FALSE(Sparplaene::kontoUmbenennen(alt, "Konto_C.csv", "Konto_D.csv"));
    EXPECT_FALSE(Sparplaene::kontoUmbenennen("Datei;Betrag\nKonto_A.csv;1\n", "Konto_A.csv", "Konto_D.csv"));
}
