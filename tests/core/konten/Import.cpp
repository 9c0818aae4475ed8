/*
 * Tests how a bank export is read, matched to an account and merged into it. Helpers turn short
 * booking records into account rows or into CSV text; Export::lesen parses the text, and
 * Import::planen takes the export with a pointer to the target account, or null for a new one. The
 * returned ImportPlan carries the merged table, the counts, the overwritten day window and the
 * balances, which the tests compare with fixed values. Several tests feed the merged table back
 * through Konto::ausTabelle and plan again, because importing the same export twice must change
 * nothing.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "core/basis/CSV.h"
#include "core/konten/Import.h"
#include "core/basis/ImportFehler.h"
#include "core/basis/Werte.h"
#include "plattform/Dateikoordinator.h"

namespace {

// The parse result is dereferenced without a check, here and in maerz, so pass only literals that
// are readable numbers or real days of March.
Dezimal d(const char* t) { return *Dezimal::lesen(t); }
Tag maerz(int t) { return *Tag::init(2024, 3, t); }

// A booking as the tests write it: day in March 2024, text, amount.
struct B {
    int tag;
    std::string text;
    // Written with a decimal point, as in "2.5"; exportAus turns it into a comma for the CSV.
    const char* betrag;
    // Reaches the account only when konto() is called with mitQuelle; exportAus ignores it.
    std::string quelle = "";
};

// Cell order matters, because the tests address cells by index: 0 account name, 1 day, 2 value
// date, 3 kind, 4 text, 5 amount, 6 currency, 7 counterparty, 8 reference.
Zeile kontoZeile(const B& b) {
    const std::string tag = Werte::datumText(maerz(b.tag));
    return {"Giro", tag, tag, "", b.text, Werte::euroText(d(b.betrag)), "EUR", "", ""};
}

// Builds the account through Konto::ausTabelle, so its bookings come from parsed cells as they
// would from a file. With mitQuelle the header and each row grow by one cell together, which keeps
// them aligned.
Konto konto(const std::vector<B>& buchungen, std::string name = "Konto_Bank_Giro_A.csv", bool mitQuelle = false) {
    Tabelle t = Konto::neueTabelle();
    if (mitQuelle) t.kopf.push_back("Quelle");
    for (const auto& b : buchungen) {
        Zeile z = kontoZeile(b);
        if (mitQuelle) z.push_back(b.quelle);
        t.zeilen.push_back(std::move(z));
    }
    return Konto::ausTabelle(std::move(name), std::move(t));
}

// A general bank export with the columns Datum, Text, Gegenpartei and Betrag.
Export exportAus(const std::vector<B>& buchungen, std::string extraKopf = "", std::string extra = "") {
    // extraKopf and extra are appended as they stand, so both must begin with their own ";" and
    // add the same number of columns. The same extra goes on every row.
    std::string csv = "Datum;Text;Gegenpartei;Betrag" + extraKopf + "\r\n";
    for (const auto& b : buchungen) {
        std::string betrag = b.betrag;
        std::replace(betrag.begin(), betrag.end(), '.', ',');
        // The empty field between text and amount is the counterparty, matching the empty cell 7
        // that kontoZeile writes. Without that match, account and export rows would never get
        // equal keys.
        csv += maerz(b.tag).description() + ";" + b.text + ";;" + betrag + extra + "\r\n";
    }
    return Export::lesen("Umsaetze.csv", csv);
}

std::string texte(const std::vector<Zeile>& zeilen) {
    std::string r;
    // A row too short to have a text cell shows as "-", so it still appears in the compared string
    // instead of vanishing.
    for (const auto& z : zeilen) r += (r.empty() ? "" : " ") + (z.size() > 4 ? z[4] : "-");
    return r;
}

std::string texte(const std::vector<Buchung>& b) {
    std::string r;
    for (const auto& x : b) r += (r.empty() ? "" : " ") + x.beschreibung();
    return r;
}

// Bookkeeping rules that hold for any plan. Each booking of the export is either inserted or
// already present. The row count follows from the other numbers: with 5 rows before, 2 replaced
// and 3 inserted, 6 remain.
void invariantenPruefen(const ImportPlan& p) {
    EXPECT_EQ(p.buchungen, p.eingefuegt + p.schonVorhanden);
    EXPECT_EQ(p.nachher, p.vorher - p.ersetzt + p.eingefuegt);
    // A replaced row that comes back from the export is not listed as removed, so the list can be
    // shorter than the count. With A, Z and B replaced and A and B exported again, only Z is
    // listed.
    EXPECT_LE(static_cast<std::int64_t>(p.entfernt.size()), p.ersetzt);
    EXPECT_EQ(p.fensterAb.has_value(), p.fensterBis.has_value());
    // The window may start later than the export's first day, but it never reaches beyond the
    // export's own range.
    if (p.fensterAb) {
        EXPECT_LE(p.von, *p.fensterAb);
        EXPECT_LE(*p.fensterAb, *p.fensterBis);
        EXPECT_LE(*p.fensterBis, p.bis);
    }
    // Removed rows are numbered from 0 in list order, so an id can serve as an index into the
    // list.
    for (std::size_t i = 0; i < p.entfernt.size(); ++i) EXPECT_EQ(p.entfernt[i].id, static_cast<std::int64_t>(i));
}

}  // namespace

TEST(Import, Schluessel) {
    using S = Import::Schluessel;
    // The long year with a weekday must be read as the same day as "5.3.2024"; the second case
    // depends on it.
    const Zeile basis = {"Giro", "05.03.12024 (Di)", "", "", "Miete März", "1.234,50 €", "EUR", "Haus GmbH", "R1"};
    struct Fall {
        const char* name;
        Zeile zeile;
        bool gleich;
    } faelle[] = {
        {"anderer Kontoname, Wertstellung, Art, Währung, Referenz",
         {"Anders", "05.03.12024 (Di)", "06.03.2024", "Lastschrift", "Miete März", "1.234,50 €", "USD", "Haus GmbH", "R2", "x"}, true},
        {"Groß- und Kleinschreibung, Leerraum, Zeilenumbruch",
         {"", "5.3.2024", "", "", "  MIETE\r\n \t März\u00A0 ", "1234,5", "", " haus\u2003 gmbh"}, true},
        {"anderer Tag", {"", "06.03.2024", "", "", "Miete März", "1.234,50 €", "", "Haus GmbH"}, false},
        {"anderer Betrag", {"", "05.03.2024", "", "", "Miete März", "1.234,51 €", "", "Haus GmbH"}, false},
        {"andere Gegenpartei", {"", "05.03.2024", "", "", "Miete März", "1.234,50 €", "", "Haus AG"}, false},
        {"Umlaut ohne Punkte", {"", "05.03.2024", "", "", "Miete Marz", "1.234,50 €", "", "Haus GmbH"}, false},
    };
    // The key is built from day, text, amount and counterparty. Case and all kinds of white space,
    // including no-break and em spaces, are levelled out, but "März" and "Marz" stay different.
    for (const auto& f : faelle) EXPECT_EQ(S::ausZeile(f.zeile) == S::ausZeile(basis), f.gleich) << f.name;
    // Equal keys need equal hashes, or a hash container would miss rows that compare as equal.
    EXPECT_EQ(std::hash<S>()(S::ausZeile(faelle[1].zeile)), std::hash<S>()(S::ausZeile(basis)));

    // Without a readable day only rows without one match; an unreadable amount counts 0.
    EXPECT_EQ(S::ausZeile({"", "kein Tag", "", "", "x", "abc"}), S::ausZeile({"", "", "", "", "x", "0"}));
    // A missing day is a value of its own and not a wildcard, so the same text with a day does not
    // match.
    EXPECT_NE(S::ausZeile({"", "kein Tag", "", "", "x"}), S::ausZeile({"", "05.03.2024", "", "", "x"}));
    // Cells beyond the end of a row count as empty, so a row with just an account name gives the
    // default key.
    EXPECT_EQ(S::ausZeile({"K"}), S());
    // Amounts are rounded to cents in the key: half a cent, 0.005, becomes 0.01.
    EXPECT_EQ(S::ausZeile({"", "", "", "", "", "0,005"}).betrag, d("0.01"));
    EXPECT_EQ(Import::zelle({"a", " b \n c  d "}, 1), "b c d");
    EXPECT_EQ(Import::zelle({"a"}, 4), "");
}

TEST(Import, ExportLesen) {
    // Returns the message of an ImportFehler, or a marker text when nothing is thrown, so that a
    // missing error shows up as a readable mismatch.
    auto fehler = [](std::string_view bytes) {
        try {
            Export::lesen("x.csv", bytes);
        } catch (const ImportFehler& f) {
            return std::string(f.what());
        }
        return std::string("kein Fehler");
    };
    EXPECT_EQ(fehler("Datum;Text;Betrag\r\n"), "Die Datei enthält keine Buchungen.");
    EXPECT_EQ(fehler("Datum;Name;Kategorie;Betrag;Kategorie-Limit\r\n01.03.2024;A;B;1;2\r\n"),
              "Das ist ein Budget-Export (Ausgaben), kein Bank-Export. Ausgaben kommen in einer späteren Version.");
    // The same budget header without rows gives the message about missing bookings, so emptiness
    // is reported ahead of the budget format.
    EXPECT_EQ(fehler("Datum;Name;Kategorie;Betrag;Kategorie-Limit\r\n"), "Die Datei enthält keine Buchungen.");
    // The byte FF cannot occur in UTF-8 at all. The ";" after it also ends the hex escape in the
    // literal.
    EXPECT_EQ(fehler("Datum;Text\r\n\xFF;x\r\n"), "Die Datei ist nicht als UTF-8 lesbar.");
    // One byte above the limit, the smallest size that must be refused.
    EXPECT_THROW(Export::lesen("gross.csv", std::string(Export::maxGroesse + 1, 'x')), DateiFehler);

    const std::string a = "DE22500105175407324931", b = "DE11520513735120710131", c = "DE89370400440532013000";
    std::string csv = "Buchung;Valuta;Sender / Empfänger;IBAN;BIC;Buchungstext;Verwendungszweck;Betrag;Währung\r\n";
    // Of the ten rows, all name a, six name b and five name c. Only a and b are expected, so five
    // of ten is too few to count as an IBAN of the export and six is enough. The IBANs are found
    // both in their own column and inside the purpose text, and pending rows count too.
    for (int i = 0; i < 10; ++i)
        csv += maerz(i + 1).description() + ";vorgemerkt;Shop;" + (i < 6 ? b : "") + ";;Karte;" +
               (i < 5 ? c : "") + " Konto " + a + ";1,00;EUR\r\n";
    const Export e = Export::lesen("Consors.csv", csv);
    EXPECT_EQ(e.format, Bankformat::consors);
    EXPECT_EQ(e.ibans, (std::set<std::string>{a, b}));
    // The set is sorted, so b comes first although a occurs in more rows.
    EXPECT_EQ(e.ersteIban(), b);
    EXPECT_EQ(e.dateiname, "Consors.csv");
    EXPECT_FALSE(exportAus({{1, "x", "1"}}).ersteIban());
}

TEST(Import, Ziele) {
    const std::string a = "DE22500105175407324931", b = "DE11520513735120710131";
    // Builds an account with one row per IBAN, placed in the text cell. With geschlossen set, a
    // further row marks the account as closed; it uses ibans[0], so the list must not be empty
    // then.
    auto mitIbans = [](std::string name, std::vector<std::string> ibans, bool geschlossen = false) {
        Tabelle t = Konto::neueTabelle();
        for (const auto& i : ibans) t.zeilen.push_back({"K", "01.03.12024 (Fr)", "", "", "Konto " + i});
        if (geschlossen) t.zeilen.push_back({"K", "01.03.12024 (Fr)", "", "", "Konto geschlossen " + ibans[0]});
        return Konto::ausTabelle(std::move(name), std::move(t));
    };
    const Export e = exportAus({{1, "x", "1"}, {2, "y", "2"}}, ";Konto", ";" + a + " " + b);
    // The cases below rest on the export having both IBANs, so the test stops here if it does not.
    ASSERT_EQ(e.ibans.size(), 2u);

    const std::vector<Konto> zweiEinzelne = {mitIbans("Konto_1.csv", {b}), mitIbans("Konto_2.csv", {a})};
    // Each account matches one of the two IBANs, and the first in the list is expected. The
    // returned pointer points into the vector passed in, so the vector must outlive it.
    EXPECT_EQ(Import::zielNachIban(e, zweiEinzelne), &zweiEinzelne[0]);
    const std::vector<Konto> doppelt = {mitIbans("Konto_1.csv", {b}), mitIbans("Konto_2.csv", {a + " " + b})};
    // Two matching IBANs beat one, even though the account with one stands earlier in the list.
    EXPECT_EQ(Import::zielNachIban(e, doppelt), &doppelt[1]);
    const std::vector<Konto> nurGeschlossen = {mitIbans("Konto_Alt.csv", {a}, true), mitIbans("Konto_X.csv", {})};
    EXPECT_EQ(Import::zielNachIban(e, nurGeschlossen), nullptr);
    // A closed account is not chosen by itself but is still offered as a candidate. The account
    // without IBANs is not offered.
    EXPECT_EQ(Import::zielKandidaten(e, nurGeschlossen), std::vector<const Konto*>{&nurGeschlossen[0]});

    // Without IBANs: the bank's words in the file name, then the rows already present.
    auto mitZeilen = [](std::string name, int n) {
        std::vector<B> b;
        for (int i = 1; i <= n; ++i) b.push_back({i, "Text " + std::to_string(i), "1"});
        return konto(b, std::move(name));
    };
    // The row counts are set against the names: the Mastercard account is empty, while the others
    // already hold "Text 1" of 1 March.
    const std::vector<Konto> konten = {mitZeilen("Konto_Commerzbank_Giro_A.csv", 3),
                                       mitZeilen("Konto_Commerzbank_Mastercard_A.csv", 0),
                                       mitZeilen("Konto_Sparkasse_A.csv", 12), mitZeilen("Konto_Bank_B.csv", 3)};
    const Export mastercard = Export::lesen(
        "Karte.csv", "Buchungstag;Wertstellung;Umsatzart;Buchungstext;Betrag;Währung;Belastete Kreditkarte\r\n"
                     "01.03.2024;01.03.2024;;Text 1;1,00;EUR;1234\r\n");
    EXPECT_EQ(mastercard.format, Bankformat::mastercard);
    // The name match decides alone. The empty account is the only candidate, although the other
    // three already contain the exported row.
    EXPECT_EQ(Import::zielKandidaten(mastercard, konten), std::vector<const Konto*>{&konten[1]});

    std::vector<B> export12;
    for (int i = 1; i <= 12; ++i) export12.push_back({i, "Text " + std::to_string(i), "1"});
    const Export allgemein = exportAus(export12);
    EXPECT_EQ(Import::vorhandeneZeilen(allgemein, konten[2]), 12);
    // Candidates are ordered by rows already present: 12 for konten[2], then 3 each for konten[0]
    // and konten[3], which keep their list order. The empty konten[1] is left out.
    EXPECT_EQ(Import::zielKandidaten(allgemein, konten),
              (std::vector<const Konto*>{&konten[2], &konten[0], &konten[3]}));
    EXPECT_TRUE(Import::zielKandidaten(allgemein, {mitZeilen("Konto_Leer.csv", 0)}).empty());
    // Each export row counts by itself.
    EXPECT_EQ(Import::vorhandeneZeilen(exportAus({{1, "Text 1", "1"}, {1, "Text 1", "1"}}), konten[0]), 2);
}

// Each case: the account, the export, and what the plan must say.
TEST(Import, Zusammenfuehren) {
    struct Fall {
        const char* name;
        // Without a value the loop passes a null pointer, which plans a new account.
        std::optional<Konto> ziel;
        Export exp;
        // Row texts joined by texte(), so the strings check which rows are there and also their
        // order in the file.
        std::string ergebnis, entfernt;
        // eingefuegt includes rows that replace an equal one. Importing the same export again
        // therefore gives 3 inserted and 3 replaced, with no change to the file.
        std::int64_t eingefuegt, ersetzt, schonVorhanden;
        std::optional<int> fensterAb, fensterBis;
        const char *saldoVorher, *saldoNachher;
    };
    // Shared by three cases: a first import, a repeated one, and an account with a row the bank no
    // longer lists.
    const Export ueberlappend = exportAus({{5, "A", "-10"}, {6, "B", "20"}, {8, "C", "-5"}});
    // The temporary account lives until the end of this full expression, so the table has to be
    // taken out of the plan within it.
    const Konto nachErstemImport = Konto::ausTabelle(
        "Konto_Bank_Giro_A.csv",
        Import::planen(ueberlappend, std::make_unique<Konto>(konto({{1, "X", "100"}, {5, "A", "-10"}, {6, "B", "20"}})).get())
            .ergebnis);
    // The bank's pending booking of the 6th stays out; the booked ones replace the window.
    const Export mitVorgemerkt = Export::lesen(
        "Consors.csv", "Buchung;Valuta;Sender / Empfänger;IBAN;BIC;Buchungstext;Verwendungszweck;Betrag;Währung\r\n"
                       "05.03.2024;05.03.2024;Shop;;;Karte;Kauf;-1,00;EUR\r\n"
                       "06.03.2024;vorgemerkt;Shop;;;Karte;Kauf;-2,00;EUR\r\n"
                       "07.03.2024;07.03.2024;Laden;;;Karte;Kauf;-3,00;EUR\r\n");
    // In "Fenster ab dem ersten übereinstimmenden Tag" the account has A on day 5, which the
    // export lacks, so that day stays outside the window and its B counts as already present. From
    // day 6 to 20 the window replaces C and D and inserts F, C, D and E. The balance goes from 10
    // to 3 + 5 + 3 + 4 + 6 = 21. In "älterer Export entfernt nichts" H on day 14 stays, since the
    // account runs on to day 31, past the window's end on day 20.
    Fall faelle[] = {
        {"neues Konto", std::nullopt, exportAus({{6, "B", "20"}, {5, "A", "-10"}}), "A B", "", 2, 0, 0, 5, 6, "0", "10"},
        // Without account rows nothing is matched: twins stay twins, the day order is stable.
        {"neues Konto mit Zwillingen", std::nullopt,
         exportAus({{6, "B", "20"}, {5, "A", "-10"}, {6, "B", "20"}, {5, "C", "1.5"}}), "A C B B", "", 4, 0, 0, 5, 6,
         "0", "31.5"},
        {"Konto ohne Zeilen", konto({}), exportAus({{6, "B", "20"}, {5, "A", "-10"}, {5, "A", "-10"}}), "A A B", "", 3,
         0, 0, 5, 6, "0", "0"},
        {"überlappender Export", konto({{1, "X", "100"}, {5, "A", "-10"}, {6, "B", "20"}}), ueberlappend, "X A B C", "",
         3, 2, 0, 5, 8, "110", "105"},
        {"derselbe Export noch einmal", nachErstemImport, ueberlappend, "X A B C", "", 3, 3, 0, 5, 8, "105", "105"},
        {"bei der Bank entfernt", konto({{1, "X", "100"}, {5, "A", "-10"}, {6, "Z", "-7"}, {6, "B", "20"}}),
         ueberlappend, "X A B C", "Z", 3, 3, 0, 5, 8, "103", "105"},
        {"Zwillinge im Fenster", konto({{2, "W", "1"}}), exportAus({{5, "T", "3"}, {5, "T", "3"}, {6, "U", "1"}}),
         "W T T U", "", 3, 0, 0, 5, 6, "1", "8"},
        {"Zwillinge vor dem Fenster", konto({{4, "T", "3"}, {4, "Q", "2"}}),
         exportAus({{4, "T", "3"}, {4, "T", "3"}, {5, "U", "1"}}), "T Q T U", "", 2, 0, 1, 5, 5, "5", "9"},
        {"Handeintrag im Fenster",
         konto({{1, "X", "1"}, {10, "A", "2"}, {14, "M", "50", "manuell"}, {15, "B", "3"}, {31, "Y", "4"}},
               "Konto_Bank_Giro_A.csv", true),
         exportAus({{10, "A", "2"}, {15, "B", "3"}, {18, "C", "5"}}), "X A M B C Y", "", 3, 2, 0, 10, 18, "60", "65"},
        {"Fenster ab dem ersten übereinstimmenden Tag",
         konto({{5, "A", "1"}, {5, "B", "2"}, {7, "C", "3"}, {10, "D", "4"}}),
         exportAus({{5, "B", "2"}, {6, "F", "5"}, {7, "C", "3"}, {10, "D", "4"}, {20, "E", "6"}}), "A B F C D E", "", 4, 2,
         1, 6, 20, "10", "21"},
        {"kein Fenster", konto({{5, "A", "1"}, {5, "Q", "2"}}), exportAus({{5, "A", "1"}}), "A Q", "", 0, 0, 1,
         std::nullopt, std::nullopt, "3", "3"},
        {"älterer Export entfernt nichts", konto({{1, "X", "1"}, {12, "P", "2"}, {14, "H", "3"}, {31, "Y", "4"}}),
         exportAus({{1, "X", "1"}, {12, "P", "2"}, {20, "N", "5"}}), "X P H N Y", "", 3, 2, 0, 1, 20, "10", "15"},
        {"vorgemerkte Zeile", konto({{1, "X", "100"}, {5, "Shop", "-1"}}), mitVorgemerkt, "X Shop Laden", "", 2, 1, 0, 5,
         7, "99", "96"},
    };
    for (auto& f : faelle) {
        SCOPED_TRACE(f.name);
        // The plan is made from the account without altering it; f.ziel is read again below for
        // the row count before the import.
        const ImportPlan p = Import::planen(f.exp, f.ziel ? &*f.ziel : nullptr);
        EXPECT_EQ(texte(p.ergebnis.zeilen), f.ergebnis);
        EXPECT_EQ(texte(p.entfernt), f.entfernt);
        EXPECT_EQ(p.eingefuegt, f.eingefuegt);
        EXPECT_EQ(p.ersetzt, f.ersetzt);
        EXPECT_EQ(p.schonVorhanden, f.schonVorhanden);
        EXPECT_EQ(p.fensterAb, f.fensterAb ? std::optional<Tag>(maerz(*f.fensterAb)) : std::nullopt);
        EXPECT_EQ(p.fensterBis, f.fensterBis ? std::optional<Tag>(maerz(*f.fensterBis)) : std::nullopt);
        EXPECT_EQ(p.saldoVorher, d(f.saldoVorher));
        EXPECT_EQ(p.saldoNachher, d(f.saldoNachher));
        EXPECT_EQ(p.neuesKonto, !f.ziel);
        EXPECT_EQ(p.vorher, f.ziel ? static_cast<std::int64_t>(f.ziel->buchungen.size()) : 0);
        // Only these two leave the file as it is.
        EXPECT_EQ(p.ohneAenderung(), std::string(f.name) == "derselbe Export noch einmal" ||
                                         std::string(f.name) == "kein Fenster");
        EXPECT_FALSE(p.hatWarnung());
        EXPECT_EQ(p.vorgemerkt, std::string(f.name) == "vorgemerkte Zeile" ? 1 : 0);
        invariantenPruefen(p);
    }
}

TEST(Import, PlanDetails) {
    // A new account: standard header, no byte-order mark, CR LF, the name from the file name.
    const Export e = exportAus({{5, "A", "-10"}});
    const ImportPlan neu = Import::planen(e, nullptr);
    EXPECT_EQ(neu.zielDateiname, "Konto_Neu.csv");
    EXPECT_EQ(neu.ergebnis.kopf, Konto::neueTabelle().kopf);
    EXPECT_FALSE(neu.ergebnis.bom);
    EXPECT_EQ(neu.ergebnis.zeilenende, "\r\n");
    EXPECT_FALSE(neu.alt);
    EXPECT_EQ(neu.ergebnis.zeilen[0][0], "Neu");
    // The third argument replaces the default file name, and the account name in cell 0 follows
    // from it: the last part of the file name goes into brackets.
    EXPECT_EQ(Import::planen(e, nullptr, "Konto_Bank_Giro_Ich.csv").ergebnis.zeilen[0][0], "Bank[Ich]");

    // An existing empty account keeps its file's settings; a "," file is written with ";".
    Tabelle t = Konto::neueTabelle();
    t.bom = true;
    t.zeilenende = "\n";
    t.trenner = ',';
    // The export is in the general format, so the reversed sign checked below comes from the
    // account's file name alone.
    const Konto leer = Konto::ausTabelle("Konto_American-Express_Karte.csv", t);
    const ImportPlan p = Import::planen(e, &leer);
    EXPECT_TRUE(p.ergebnis.bom);
    EXPECT_EQ(p.ergebnis.zeilenende, "\n");
    EXPECT_EQ(p.ergebnis.trenner, ';');
    EXPECT_TRUE(p.alt);
    EXPECT_EQ(p.saldoNachher, d("10"));  // American Express: sign reversed
    EXPECT_EQ(p.fensterAb, maerz(5));
    // The plan already carries ";" as separator, so planning on its result finds nothing left to
    // change.
    const ImportPlan nochmal = Import::planen(e, std::make_unique<Konto>(Konto::ausTabelle(leer.dateiname, p.ergebnis)).get());
    EXPECT_TRUE(nochmal.ohneAenderung());
    // Same rows, but t still has "," as separator. That difference alone counts as a change,
    // because the file would be written anew with ";".
    t.zeilen = p.ergebnis.zeilen;
    EXPECT_FALSE(Import::planen(e, std::make_unique<Konto>(Konto::ausTabelle(leer.dateiname, t)).get()).ohneAenderung());

    // Without a "Betrag" column both balances are 0; rows without a day move to the top.
    Tabelle ohneBetrag;
    // The amount column is looked up by its name: "Summe" stands in the usual place but is not
    // summed.
    ohneBetrag.kopf = {"Konto", "Datum", "Wertstellung", "Art", "Beschreibung", "Summe"};
    ohneBetrag.zeilen = {kontoZeile({9, "S", "5"}), {"Giro", "irgendwann", "", "", "U", "7"}};
    const ImportPlan ob = Import::planen(e, std::make_unique<Konto>(Konto::ausTabelle("Konto_X.csv", ohneBetrag)).get());
    EXPECT_EQ(ob.saldoVorher, Dezimal());
    EXPECT_EQ(ob.saldoNachher, Dezimal());
    EXPECT_EQ(texte(ob.ergebnis.zeilen), "U A S");

    // IBANs that do not fit: a warning, not an error.
    const std::string de22 = "DE22500105175407324931", de11 = "DE11520513735120710131", de33 = "DE33370400440532013000";
    const Export mitIbans = exportAus({{5, "A", "1"}, {6, "B", "2"}}, ";Konto", ";" + de22 + " " + de11);
    Konto fremd = konto({{1, "X", "1"}});
    fremd.tabelle.bearbeiten().zeilen[0][8] = de33;
    // The account is built again from the edited table, so that what it derives from the cells
    // takes in the new IBAN.
    fremd = Konto::ausTabelle(fremd.dateiname, fremd.tabelle);
    const ImportPlan konflikt = Import::planen(mitIbans, &fremd);
    // Stops the test if there is no conflict, since the next lines dereference it.
    ASSERT_TRUE(konflikt.ibanKonflikt);
    EXPECT_EQ(konflikt.ibanKonflikt->export_, de11 + ", " + de22);
    EXPECT_EQ(konflikt.ibanKonflikt->konto, de33);
    EXPECT_TRUE(konflikt.hatWarnung());
    // A conflict needs IBANs on both sides. It is absent here because the account has none, and on
    // the next line because the export has none.
    EXPECT_FALSE(Import::planen(mitIbans, std::make_unique<Konto>(konto({{1, "X", "1"}})).get()).ibanKonflikt);
    EXPECT_FALSE(Import::planen(e, &fremd).ibanKonflikt);

    const Konto zu = konto({{1, "X", "1"}, {1, "Konto geschlossen", "0"}});
    EXPECT_TRUE(Import::planen(e, &zu).zielGeschlossen);
    EXPECT_TRUE(Import::planen(e, &zu).hatWarnung());

    // Pending rows are left out and counted; rows without a day are counted and dropped.
    const Export consors = Export::lesen(
        "Consors.csv", "Buchung;Valuta;Sender / Empfänger;IBAN;BIC;Buchungstext;Verwendungszweck;Betrag;Währung\r\n"
                       "05.03.2024;05.03.2024;Shop;;;Karte;Kauf;-1,00;EUR\r\n"
                       "06.03.2024;vorgemerkt;Shop;;;Karte;Kauf;-2,00;EUR\r\n"
                       "kein Tag;;Shop;;;Karte;Kauf;-3,00;EUR\r\n");
    const ImportPlan vp = Import::planen(consors, nullptr);
    EXPECT_EQ(vp.vorgemerkt, 1);
    EXPECT_EQ(vp.ohneDatum, 1);
    EXPECT_EQ(vp.buchungen, 1);
    // Only the booked row sets the range; the pending one of the 6th does not extend it.
    EXPECT_EQ(vp.von, maerz(5));
    EXPECT_EQ(vp.bis, maerz(5));

    // The macro encloses both reading and planning. Neither an export without a single readable
    // day nor one without an amount column can lead to a plan.
    EXPECT_THROW(Import::planen(Export::lesen("x.csv", "Datum;Text;Betrag\r\nkein Tag;a;1\r\n"), nullptr), ImportFehler);
    EXPECT_THROW(Import::planen(Export::lesen("x.csv", "Datum;Text\r\n01.03.2024;a\r\n"), nullptr), ImportFehler);
}

TEST(Import, FensterFunktionen) {
    auto zeilen = [](const std::vector<B>& b) {
        std::vector<Zeile> r;
        for (const auto& x : b) r.push_back(kontoZeile(x));
        return r;
    };
    const auto exp = zeilen({{5, "B", "1"}, {6, "C", "1"}, {20, "D", "1"}});
    // Day 5 is skipped because the account holds A there and the export does not, so the window
    // begins on the next exported day, the 6th.
    EXPECT_EQ(Import::fensterBeginn(exp, zeilen({{5, "A", "1"}, {5, "B", "1"}})), maerz(6));
    EXPECT_EQ(Import::fensterBeginn(exp, {}), maerz(5));
    // Q on day 7 is missing from the export, but the account ends within the window, so the day is
    // not reported. With Z on day 21, past the window's end, the next check expects day 7.
    EXPECT_EQ(Import::abweichendeTage(exp, zeilen({{7, "Q", "1"}, {6, "C", "1"}}), maerz(5), maerz(20)), std::set<Tag>{});
    EXPECT_EQ(Import::abweichendeTage(exp, zeilen({{7, "Q", "1"}, {6, "C", "1"}, {21, "Z", "1"}}), maerz(5), maerz(20)),
              std::set<Tag>{maerz(7)});
    // The last argument is a factor for the sign: (1.5 + 2) times -1 gives -3.5. A row too short
    // for the column adds 0, and without a column the sum is 0.
    EXPECT_EQ(Import::summe(zeilen({{1, "a", "1.5"}, {2, "b", "2"}}), 5, Dezimal(-1)), d("-3.5"));
    EXPECT_EQ(Import::summe({{"kurz"}}, 5, Dezimal(1)), Dezimal());
    EXPECT_EQ(Import::summe(zeilen({{1, "a", "1.5"}}), std::nullopt, Dezimal(1)), Dezimal());
}

// Random accounts and overlapping exports: a second import of the same export changes nothing,
// and no booking outside the overwritten days goes.
TEST(Import, ZweimalImportierenAendertNichts) {
    // A fixed seed makes runs repeatable with one standard library. The distributions and
    // std::shuffle may differ between libraries, so nothing below should depend on exact draws.
    std::mt19937 zufall(20240305);
    auto zahl = [&](int von, int bis) { return std::uniform_int_distribution<int>(von, bis)(zufall); };
    int mitFenster = 0, mitEntfernt = 0, mitVorhanden = 0;
    for (int runde = 0; runde < 200; ++runde) {
        SCOPED_TRACE(runde);
        std::vector<B> kontoBuchungen;
        const int n = zahl(0, 25);
        // Five letters, two amounts and 28 days make twins and shared days likely.
        for (int i = 0; i < n; ++i)
            kontoBuchungen.push_back({zahl(1, 28), std::string(1, static_cast<char>('A' + zahl(0, 4))),
                                      zahl(0, 1) ? "1" : "2.5"});
        const Konto k = konto(kontoBuchungen);
        const int von = zahl(1, 28), bis = zahl(von, 28);
        std::vector<B> exportBuchungen;
        // About eight in ten of the account's bookings in the range are exported; the others look
        // as if the bank had removed them.
        for (const auto& b : kontoBuchungen)
            if (b.tag >= von && b.tag <= bis && zahl(0, 9) < 8) exportBuchungen.push_back(b);
        // At least one row is added, because an export without bookings is refused. The letters F
        // and G do not occur in the account, so some rows are new for certain.
        for (int i = zahl(1, 6); i > 0; --i)
            exportBuchungen.push_back({zahl(von, bis), std::string(1, static_cast<char>('A' + zahl(0, 6))), "1"});
        // Banks list rows in different orders, so the plan must not rely on the export being
        // sorted by day.
        std::shuffle(exportBuchungen.begin(), exportBuchungen.end(), zufall);
        const Export e = exportAus(exportBuchungen);

        const ImportPlan erst = Import::planen(e, &k);
        invariantenPruefen(erst);
        mitFenster += erst.fensterAb.has_value();
        mitEntfernt += !erst.entfernt.empty();
        mitVorhanden += erst.schonVorhanden > 0;
        // The second plan starts from the parsed result of the first, as a real second import
        // would.
        const Konto danach = Konto::ausTabelle(k.dateiname, erst.ergebnis);
        const ImportPlan zweit = Import::planen(e, &danach);
        EXPECT_EQ(zweit.ergebnis, erst.ergebnis);
        EXPECT_TRUE(zweit.ohneAenderung());
        EXPECT_TRUE(zweit.entfernt.empty());

        // Rows that left the file lie within the overwritten days.
        std::map<Zeile, int> bestand;
        for (const auto& z : erst.ergebnis.zeilen) ++bestand[z];
        for (const auto& b : k.buchungen) {
            // Each old booking uses up one copy in the new table. With two copies before and one
            // after, the first finds 1 and passes; the second finds 0 and must lie within the
            // window.
            if (bestand[b.zellen]-- > 0) continue;
            // If a row has gone there must be a window, and the next two lines dereference its
            // ends.
            ASSERT_TRUE(erst.fensterAb);
            EXPECT_GE(*b.datum, *erst.fensterAb);
            EXPECT_LE(*b.datum, *erst.fensterBis);
        }
    }
    // The rounds reach the interesting paths.
    EXPECT_GT(mitFenster, 100);
    // Without these lower bounds the test could pass while no round ever removed a row or met one
    // already present outside the window.
    EXPECT_GT(mitEntfernt, 10);
    EXPECT_GT(mitVorhanden, 10);
}
