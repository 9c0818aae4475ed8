/*
 * Checks how the exports of different banks become rows of one common layout. A file is read into
 * a table with a header, erkennen picks the format from that header, and umwandeln converts the
 * rows and counts the pending ones it leaves out; bad input ends in an ImportFehler whose message
 * is compared. The later tests use Umwandlung, which does the same work row by row, in parts on
 * several threads, or for day and amount alone. They take the single pass as the measure and
 * expect the same result from each of the other ways.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>
#include <utility>
#include <string>
#include <vector>

#include "core/konten/Bankformat.h"
#include "core/basis/CSV.h"
#include "core/basis/ImportFehler.h"
#include "core/basis/Tag.h"
#include "core/basis/Werte.h"
#include "core/konten/Buchung.h"
#include "core/konten/Export.h"
#include "tests/hilfe/TestHilfe.h"

namespace {

using Zeilen = std::vector<Zeile>;

// Goes through CSV::lesen alone, so the caller has to ask erkennen for the format. Tests that need
// the format or the hint about a cut row use Export::lesen instead.
Tabelle exportLesen(const char* name) { return CSV::lesen(testhilfe::dateiLesen(testhilfe::testdaten(name))); }

// The German message of the ImportFehler the call throws, or "" when it throws none.
template <typename Fn>
std::string meldungVon(Fn fn) {
    // Only ImportFehler is caught. Another exception leaves the function and fails the test, so it
    // cannot pass for a missing message.
    try {
        fn();
    } catch (const ImportFehler& f) {
        // The text is copied into the returned string here, because the pointer from what() is not
        // to be used once f is gone.
        return f.what();
    }
    return "";
}

}  // namespace

TEST(Bankformat, FaelleNamenUndAnzeige) {
    std::vector<std::string> roh, anzeige;
    for (auto f : Bankformat::allCases()) {
        roh.emplace_back(f.rawValue());
        anzeige.emplace_back(Bankformat::anzeigeName(f));
        // The raw value has to lead back to the same case, so two formats with equal raw values
        // would fail here.
        EXPECT_EQ(Bankformat::init(f.rawValue()), f);
    }
    // The comparison of whole lists fixes the order of allCases as well as the names.
    EXPECT_EQ(roh, (std::vector<std::string>{"budget", "amex", "mastercard", "cbGiro", "consors", "allgemein"}));
    EXPECT_EQ(anzeige, (std::vector<std::string>{"Budget-Export", "American Express", "Commerzbank Mastercard",
                                                 "Commerzbank Giro/Tagesgeld", "Consorsbank Giro/VISA",
                                                 "Allgemeines CSV"}));
    // init compares exactly: "amex" is a raw value, "Amex" is not.
    EXPECT_FALSE(Bankformat::init("Amex"));
    EXPECT_FALSE(Bankformat::init(""));
}

// A named format needs its marker columns, and a header without one of them falls back to the
// general format. Blanks around a name do not matter, as " Buchungstag" and "Umsatzart " show, but
// the header with the lower-case "iban kontoinhaber" is not taken for a Commerzbank one. An empty
// header is no error either; it gives the general format.
TEST(Bankformat, Erkennen) {
    struct Fall {
        Zeile kopf;
        Bankformat format;
    } faelle[] = {
        {{"Datum", "Name", "Kategorie", "Betrag", "Kategorie-Limit", "Karteninhaber", "Beschreibung"},
         Bankformat::budget},
        {{"Datum", "Beschreibung", "Karteninhaber", "Konto #", "Betrag"}, Bankformat::amex},
        // Without the column of the booking text it is some other card's export.
        {{"Datum", "Karteninhaber", "Betrag"}, Bankformat::allgemein},
        {{"Buchungstag", "Umsatz", "Buchungstext", "Betrag", "Belastete Kreditkarte", "IBAN Kontoinhaber",
          "Umsatzart"},
         Bankformat::mastercard},
        {{"Buchungstag", "Belastete Kreditkarte", "Betrag"}, Bankformat::allgemein},
        {{" Buchungstag", "Wertstellung", "Umsatzart ", "Buchungstext", "Betrag", "Währung", "IBAN Kontoinhaber",
          "Kategorie"},
         Bankformat::cbGiro},
        {{"Buchungstag", "Umsatzart", "Buchungstext", "Betrag", "iban kontoinhaber"}, Bankformat::allgemein},
        // A savings bank's export shares "Buchungstag" and an IBAN column but has no "Umsatzart".
        {{"Auftragskonto", "Buchungstag", "Valutadatum", "Buchungstext", "Verwendungszweck",
          "Beguenstigter/Zahlungspflichtiger", "Kontonummer/IBAN", "Betrag", "Waehrung"},
         Bankformat::allgemein},
        {{"Buchung", "Valuta", "Sender / Empfänger", "IBAN", "BIC", "Buchungstext", "Verwendungszweck", "Betrag",
          "Währung"},
         Bankformat::consors},
        // Decomposed umlauts, as a file saved on a Mac may have them.
        {{"Buchung", "Valuta", "Sender / Empfa\u0308nger", "Buchungstext", "Verwendungszweck", "Betrag"},
         Bankformat::consors},
        {{"Buchung", "Valuta", "Auftraggeber/Empfänger", "Buchungstext", "Verwendungszweck", "Saldo", "Währung",
          "Betrag", "Währung"},
         Bankformat::allgemein},
        {{}, Bankformat::allgemein},
    };
    for (const auto& f : faelle) {
        // The header is joined into one text merely to name the case when the comparison fails.
        std::string kopf;
        for (const auto& k : f.kopf) kopf += k + ";";
        EXPECT_EQ(Bankformat::erkennen(f.kopf).rawValue(), f.format.rawValue()) << kopf;
    }
}

// Real layouts, read from the file as the import does, converted cell for cell.
TEST(Bankformat, ExporteDerBanken) {
    const std::string iban = "DE02120300000000202051";
    struct Fall {
        const char* datei;
        Bankformat format;
        // The account name handed to umwandeln. It becomes the first cell of each row, except for
        // American Express, where the expected rows carry a fixed name in its place.
        const char* konto;
        // The nine cells are account, booking day, value day, type, text, amount, currency,
        // counterparty and reference. Days are written with 10000 added to the year and the
        // weekday behind, so 28.02.2024 stands as "28.02.12024 (Mi)". Amounts have a decimal
        // comma, two decimals and grouped thousands, as in "-1.150,50 €".
        Zeilen zeilen;
        // Pending rows are counted here and have no row in zeilen: the first Consorsbank file
        // gives three rows and a count of one.
        std::int64_t vorgemerkt;
    } faelle[] = {
        {"bank/commerzbank_giro.csv",
         Bankformat::cbGiro,
         "Commerzbank[Erika]",
         {{"Commerzbank[Erika]", "28.02.12024 (Mi)", "28.02.12024 (Mi)", "Lastschrift",
           "REWE Markt GmbH//Musterstadt/DE 2024-02-27T18:02:11 Karte Nr. 4871 78XX XXXX 1234", "-23,45 €", "EUR", "",
           iban},
          {"Commerzbank[Erika]", "29.02.12024 (Do)", "01.03.12024 (Fr)", "Gutschrift",
           "Muster GmbH Gehalt Februar 2024", "2.450,00 €", "EUR", "", iban},
          {"Commerzbank[Erika]", "01.03.12024 (Fr)", "", "Überweisung", "Hausverwaltung Beispiel Miete März",
           "-1.150,50 €", "EUR", "", iban}},
         0},
        {"bank/commerzbank_mastercard.csv",
         Bankformat::mastercard,
         "Karte",
         {{"Karte", "04.03.12024 (Mo)", "02.03.12024 (Sa)", "Shopping", "AMAZON.DE AMAZON.DE", "-19,99 €", "EUR", "",
           "5232XXXXXXXX1234"},
          {"Karte", "05.03.12024 (Di)", "03.03.12024 (So)", "Unterhaltung", "APPLE.COM/BILL ITUNES.COM", "-11,23 €",
           "EUR", "", "5232XXXXXXXX1234 | -12,34 USD"},
          {"Karte", "06.03.12024 (Mi)", "", "", "Gutschrift Rueckerstattung", "5,00 €", "EUR", "",
           "5232XXXXXXXX1234"}},
         0},
        {"bank/consorsbank_giro.csv",
         Bankformat::consors,
         "Giro",
         {{"Giro", "07.03.12024 (Do)", "07.03.12024 (Do)", "Gutschrift", "Rückzahlung Kino", "15,00 €", "EUR",
           "Max Mustermann", "DE89370400440532013000"},
          {"Giro", "06.03.12024 (Mi)", "07.03.12024 (Do)", "Kartenzahlung", "Bäckerei Sonnenschein", "-4,80 €", "EUR",
           "", "Girocard 1234 Musterstadt"},
          {"Giro", "05.03.12024 (Di)", "05.03.12024 (Di)", "Lastschrift", "Beitrag 2024", "-1.234,56 €", "EUR",
           "Beispiel Versicherung AG", "DE12500105170648489890"}},
         1},
        {"bank/consorsbank_visa.csv",
         Bankformat::consors,
         "Visa",
         {{"Visa", "08.03.12024 (Fr)", "08.03.12024 (Fr)", "Kartenzahlung", "HOTEL BEISPIEL LONDON", "-99,41 €", "EUR",
           "", "VISA 4111 XXXX XXXX 1111 GBP 85,00"},
          {"Visa", "04.03.12024 (Mo)", "04.03.12024 (Mo)", "Gutschrift", "Ausgleich Kartenkonto", "250,00 €", "EUR",
           "", "Monatsabrechnung"}},
         2},
        {"bank/amex.csv",
         Bankformat::amex,
         "wird nicht genommen",
         {{"American Express", "13.02.12024 (Di)", "13.02.12024 (Di)", "", "LUFTHANSA          FRANKFURT",
           "1.234,56 €", "EUR", "ERIKA MUSTERMANN", "-41009"},
          {"American Express", "01.02.12024 (Do)", "01.02.12024 (Do)", "", "ZAHLUNG ERHALTEN. BESTEN DANK.",
           "-500,00 €", "EUR", "ERIKA MUSTERMANN", "-41009"}},
         0},
        // Preamble, two-digit years, "Betrag (€)" with whole amounts written "2.450".
        {"bank/allgemein_vorspann.csv",
         Bankformat::allgemein,
         "Giro",
         // The payee is the counterparty of a debit, the payer that of a credit; the purpose is the text.
         {{"Giro", "08.03.12024 (Fr)", "08.03.12024 (Fr)", "", "Kartenzahlung", "-23,45 €", "EUR", "REWE Markt GmbH",
           "Status=Gebucht | Umsatztyp=Ausgang | IBAN=" + iban},
          {"Giro", "07.03.12024 (Do)", "07.03.12024 (Do)", "", "Gehalt März", "2.450,00 €", "EUR", "Muster GmbH",
           "Status=Gebucht | Umsatztyp=Eingang | IBAN=DE89370400440532013000"},
          {"Giro", "01.03.12024 (Fr)", "01.03.12024 (Fr)", "", "Miete März", "-1.450,00 €", "EUR",
           "Hausverwaltung Beispiel",
           "Status=Gebucht | Umsatztyp=Ausgang | IBAN=DE12500105170648489890 | Gläubiger-ID=DE98ZZZ09999999999 | "
           "Mandatsreferenz=M-2020-17"}},
         0},
        // ISO dates, Soll and Haben, a running balance "Guthaben" before them.
        {"bank/allgemein_soll_haben.csv",
         Bankformat::allgemein,
         "Tagesgeld",
         {{"Tagesgeld", "01.03.12024 (Fr)", "01.03.12024 (Fr)", "", "Lastschrift", "-85,00 €", "EUR",
           "Stadtwerke Musterstadt", "Verwendungszweck=Abschlag Strom | Guthaben=1.915,00"},
          {"Tagesgeld", "02.03.12024 (Sa)", "04.03.12024 (Mo)", "", "Gutschrift", "2.450,00 €", "EUR", "Muster GmbH",
           "Verwendungszweck=Gehalt März | Guthaben=4.365,00"},
          {"Tagesgeld", "03.03.12024 (So)", "03.03.12024 (So)", "", "Kartenzahlung", "-12,00 €", "EUR",
           "Bäckerei Sonnenschein", "Guthaben=4.353,00"}},
         0},
        // The euro amount is the account's; the foreign amount and its currency stay in Referenz.
        {"bank/allgemein_fremdwaehrung.csv",
         Bankformat::allgemein,
         "Neu",
         {{"Neu", "01.03.12024 (Fr)", "01.03.12024 (Fr)", "", "Coffee Shop NYC", "-4,62 €", "EUR", "Coffee Shop NYC",
           "Transaktionstyp=MasterCard Zahlung | Betrag (Fremdwährung)=-5.0 | Fremdwährung=USD | "
           "Wechselkurs=1.0822"},
          {"Neu", "02.03.12024 (Sa)", "02.03.12024 (Sa)", "", "Erika Mustermann", "400,00 €", "EUR",
           "Erika Mustermann",
           "Kontonummer=DE89370400440532013000 | Transaktionstyp=Gutschrift | Verwendungszweck=Miete Anteil"},
          {"Neu", "03.03.12024 (So)", "03.03.12024 (So)", "", "Elektromarkt", "-1.250,00 €", "EUR", "Elektromarkt",
           "Transaktionstyp=MasterCard Zahlung"}},
         0},
        // Has Buchung, Valuta and Verwendungszweck like Consorsbank, but not its other columns.
        {"bank/allgemein_direktbank.csv",
         Bankformat::allgemein,
         "Giro",
         {{"Giro", "08.03.12024 (Fr)", "08.03.12024 (Fr)", "", "REWE Markt GmbH", "-23,45 €", "EUR",
           "REWE Markt GmbH",
           "Buchungstext=Lastschrift | Verwendungszweck=NR XXXX 1234 Musterstadt KAUFUMSATZ | Saldo=1.234,56 | "
           "Währung=EUR"},
          {"Giro", "07.03.12024 (Do)", "07.03.12024 (Do)", "", "Muster GmbH", "2.450,00 €", "EUR", "Muster GmbH",
           "Buchungstext=Gehalt/Rente | Verwendungszweck=Gehalt März | Saldo=1.258,01 | Währung=EUR"}},
         0},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.datei);
        const Tabelle t = exportLesen(f.datei);
        const Bankformat format = Bankformat::erkennen(t.kopf);
        // ASSERT ends the test here, since rows converted under another format would only bury the
        // real cause in further failures.
        ASSERT_EQ(format.rawValue(), f.format.rawValue());
        const Umgewandelt u = Bankformat::umwandeln(format, t.kopf, t.zeilen, f.konto);
        // The counts have to agree first, because the loop below uses one index for both lists.
        ASSERT_EQ(u.zeilen.size(), f.zeilen.size());
        for (std::size_t i = 0; i < u.zeilen.size(); ++i) EXPECT_EQ(u.zeilen[i], f.zeilen[i]) << "Zeile " << i;
        EXPECT_EQ(u.vorgemerkt, f.vorgemerkt);
    }
}

TEST(Bankformat, BudgetExportUndFremdeKodierung) {
    const Tabelle budget = exportLesen("bank/budget.csv");
    ASSERT_EQ(Bankformat::erkennen(budget.kopf), Bankformat::budget);
    // The format is recognised, yet converting it throws, so spending from a budget file does not
    // end up among the bank bookings.
    EXPECT_EQ(meldungVon([&] { Bankformat::umwandeln(Bankformat::budget, budget.kopf, budget.zeilen, "K"); }),
              "Das ist ein Budget-Export (Ausgaben), kein Bank-Export. Ausgaben kommen in einer späteren Version.");
    // The refusal comes from reading the file, before a format is chosen.
    EXPECT_EQ(meldungVon([] { exportLesen("bank/latin1.csv"); }), "Die Datei ist nicht als UTF-8 lesbar.");
}

// Named formats read exactly their columns; missing ones are empty, a missing amount is 0.
TEST(Bankformat, BenannteFormateEinzeln) {
    // The rows show where each format looks when a cell is empty. In the first cbGiro row
    // Empfänger is empty and the counterparty is "Erika" from Sender; in the second both are
    // filled and "Max" is taken. The Consorsbank row has no purpose, so the sender moves into the
    // text and the counterparty cell stays empty.
    struct Fall {
        Bankformat format;
        Zeile kopf;
        Zeile zeile;
        // An unreadable or missing value day stays empty for cbGiro, while Consorsbank repeats the
        // booking day. A missing currency becomes EUR. The reference joins what is there with " |
        // ", as in "DE02 | Zweck", and the IBAN "n/A" counts as none.
        Zeile erwartet;
    } faelle[] = {
        {Bankformat::cbGiro,
         {"Buchungstag", "Wertstellung", "Umsatzart", "Buchungstext", "Betrag", "Währung", "IBAN Kontoinhaber",
          "Empfänger", "Sender", "Verwendungszweck"},
         {"05.03.2024", "kein Datum", "Gutschrift", "Text", "1,5", "USD", "DE02", "", "Erika", "Zweck"},
         {"K", "05.03.12024 (Di)", "", "Gutschrift", "Text", "1,50 €", "USD", "Erika", "DE02 | Zweck"}},
        {Bankformat::cbGiro,
         {"Buchungstag", "Umsatzart", "Buchungstext", "Betrag", "IBAN Kontoinhaber", "Empfänger", "Sender"},
         {"05.03.2024", "Lastschrift", "Text", "-2", "", " Max ", "Erika"},
         {"K", "05.03.12024 (Di)", "", "Lastschrift", "Text", "-2,00 €", "EUR", "Max", ""}},
        // A short row: the cells beyond its end read as empty.
        {Bankformat::mastercard,
         {"Buchungstag", "Umsatz", "Buchungstext", "Betrag", "Belastete Kreditkarte", "Währung"},
         {"05.03.2024", "04.03.2024", "Laden"},
         {"K", "05.03.12024 (Di)", "04.03.12024 (Mo)", "", "Laden", "0,00 €", "EUR", "", ""}},
        {Bankformat::consors,
         {"Buchung", "Valuta", "Sender / Empfänger", "IBAN", "Buchungstext", "Verwendungszweck", "Betrag"},
         {"05.03.2024", "", "Händler", "n/A", "Kartenzahlung", "", "-3"},
         {"K", "05.03.12024 (Di)", "05.03.12024 (Di)", "Kartenzahlung", "Händler", "-3,00 €", "EUR", "", ""}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.format.rawValue());
        auto u = Bankformat::umwandeln(f.format, f.kopf, {f.zeile}, "K");
        // The row has to exist before it is indexed; a row taken for pending would leave the list
        // empty.
        ASSERT_EQ(u.zeilen.size(), 1u);
        EXPECT_EQ(u.zeilen[0], f.erwartet);
    }
}

// Which header word fills which role of the general format, shown on a one-row export.
TEST(Bankformat, AllgemeineKopfwoerter) {
    // Each row isolates one rule for giving columns their roles. A column that gets no role is not
    // lost: if its cell holds something, it goes into the reference as name=value, in the order of
    // the columns.
    struct Fall {
        const char* was;
        // A header word counts when it stands alone or ends a compound: "Zahlungsempfänger" is a
        // payee, but the "art" inside "Partner" makes no type column. Balances such as
        // "Saldobetrag" are passed over as amounts, and "Betrag (EUR)" is preferred to
        // "Ursprungsbetrag".
        Zeile kopf;
        // Cells are trimmed, blank ones are left out of the reference, and a cell beyond the end
        // of the header, like "jenseits", is dropped. A debit of "4,62" turns into -4,62 €, while
        // a debit already written as "-12,00" keeps its sign and is not turned into a credit.
        Zeile zeile;
        // Without a text column the counterparty also serves as the text, so "Max" appears twice.
        // A value day that is missing or unreadable repeats the booking day; without a booking day
        // both cells are empty.
        Zeile erwartet;  // without the account cell
    } faelle[] = {
        {"Partner holds no Art",
         {"Datum", "Partner", "Betrag"},
         {"01.03.2024", "Max", "5"},
         {"01.03.12024 (Fr)", "01.03.12024 (Fr)", "", "", "5,00 €", "EUR", "", "Partner=Max"}},
        {"compound endings count",
         {"Datum", "Umsatzart", "Zahlungsempfänger", "Betrag"},
         {"01.03.2024", "Lastschrift", "Max", "5"},
         {"01.03.12024 (Fr)", "01.03.12024 (Fr)", "Lastschrift", "Max", "5,00 €", "EUR", "Max", ""}},
        {"whole words of a cell count",
         {"Date", "Merchant Name", "Amount", "Currency Code"},
         {"2024-03-01", "Shop", "-5.5", "GBP"},
         {"01.03.12024 (Fr)", "01.03.12024 (Fr)", "", "Shop", "-5,50 €", "GBP", "Shop", ""}},
        {"an amount column is no currency column",
         {"Datum", "Betrag", "Betrag (Fremdwährung)", "Original Currency Amount"},
         {"01.03.2024", "-4,62", "-5,00", "-5.00"},
         {"01.03.12024 (Fr)", "01.03.12024 (Fr)", "", "", "-4,62 €", "EUR", "",
          "Betrag (Fremdwährung)=-5,00 | Original Currency Amount=-5.00"}},
        {"a foreign amount is not the amount when there is another",
         {"Datum", "Ursprungsbetrag", "Betrag (EUR)", "Währung"},
         {"01.03.2024", "-5,00", "-4,62", "EUR"},
         {"01.03.12024 (Fr)", "01.03.12024 (Fr)", "", "", "-4,62 €", "EUR", "", "Ursprungsbetrag=-5,00"}},
        {"a balance is never the amount",
         {"Datum", "Saldobetrag", "Umsatzbetrag"},
         {"01.03.2024", "100,00", "-4,62"},
         {"01.03.12024 (Fr)", "01.03.12024 (Fr)", "", "", "-4,62 €", "EUR", "", "Saldobetrag=100,00"}},
        {"a balance is never debit or credit",
         {"Datum", "Guthaben", "Belastung", "Gutschrift"},
         {"01.03.2024", "100,00", "4,62", ""},
         {"01.03.12024 (Fr)", "01.03.12024 (Fr)", "", "", "-4,62 €", "EUR", "", "Guthaben=100,00"}},
        {"a lone credit column does not replace the amount",
         {"Datum", "Betrag", "Gutschrift-Referenz"},
         {"01.03.2024", "7,00", "GS-2024-17"},
         {"01.03.12024 (Fr)", "01.03.12024 (Fr)", "", "", "7,00 €", "EUR", "", "Gutschrift-Referenz=GS-2024-17"}},
        {"debit and credit replace the amount",
         {"Datum", "Betrag", "Soll", "Haben"},
         {"01.03.2024", "99", "-12,00", ""},
         {"01.03.12024 (Fr)", "01.03.12024 (Fr)", "", "", "-12,00 €", "EUR", "", ""}},
        {"a turnover named with its currency is the amount",
         {"Buchungstag", "Wertstellung (Valuta)", "Vorgang", "Buchungstext", "Umsatz in EUR"},
         {"01.03.2024", "01.03.2024", "Lastschrift", "Auftraggeber: Stadtwerke", "-1.234,56"},
         {"01.03.12024 (Fr)", "01.03.12024 (Fr)", "", "Auftraggeber: Stadtwerke", "-1.234,56 €", "EUR", "",
          "Vorgang=Lastschrift"}},
        {"a lone credit column without amount column",
         {"Datum", "Haben"},
         {"01.03.2024", "5"},
         {"01.03.12024 (Fr)", "01.03.12024 (Fr)", "", "", "5,00 €", "EUR", "", ""}},
        {"one column for both sides next to an amount",
         {"Buchungstag", "Betrag", "Soll/Haben"},
         {"01.03.2024", "12,00", "S"},
         {"01.03.12024 (Fr)", "01.03.12024 (Fr)", "", "", "12,00 €", "EUR", "", "Soll/Haben=S"}},
        {"one column for both sides holds the signed amount",
         {"Buchungstag", "Soll / Haben"},
         {"01.03.2024", "-12,00"},
         {"01.03.12024 (Fr)", "01.03.12024 (Fr)", "", "", "-12,00 €", "EUR", "", ""}},
        {"value day, currency and trimmed cells",
         {"Buchungstag", "Wertstellung", "Beschreibung", "Gegenpartei", "Amount", "Währung"},
         {"01.03.2024", "kein Tag", " Text\n", " Erika ", "5", " CHF "},
         {"01.03.12024 (Fr)", "01.03.12024 (Fr)", "", "Text", "5,00 €", "CHF", "Erika", ""}},
        {"rest: named, unnamed and short rows",
         {"Datum", "Betrag", "Kundennummer", "", " Notiz "},
         {"01.03.2024", "5", "4711", " x ", " ", "jenseits"},
         {"01.03.12024 (Fr)", "01.03.12024 (Fr)", "", "", "5,00 €", "EUR", "", "Kundennummer=4711 | Feld3=x"}},
        {"no booking-day column",
         {"Text", "Betrag"},
         {"kein Datum", "5"},
         {"", "", "", "kein Datum", "5,00 €", "EUR", "", ""}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        auto zeilen = Bankformat::allgemeinUmwandeln(f.kopf, {f.zeile}, "K");
        ASSERT_EQ(zeilen.size(), 1u);
        Zeile erwartet = f.erwartet;
        // The table leaves out the account, so it is put in front to get the full nine cells.
        erwartet.insert(erwartet.begin(), "K");
        EXPECT_EQ(zeilen[0], erwartet);
        // The general way through umwandeln has to give the same rows as the direct call.
        EXPECT_EQ(Bankformat::umwandeln(Bankformat::allgemein, f.kopf, {f.zeile}, "K").zeilen, zeilen);
    }
    // The eighth column without a name stands in Referenz as Feld7.
    Zeile kopf{"Datum", "Betrag", "a", "b", "c", "d", "e", ""};
    auto zeilen = Bankformat::allgemeinUmwandeln(kopf, {{"01.03.2024", "1", "", "", "", "", "", "Wert"}}, "K");
    // Cell 8 is the reference. The number in "Feld7" counts from zero, and the named but empty
    // columns a to e leave nothing there.
    EXPECT_EQ(zeilen.at(0).at(8), "Feld7=Wert");
}

// The notation of an amount column is decided once, from all its cells.
TEST(Bankformat, BetragsschreibweiseDerSpalte) {
    // A cell such as "1.450" can be read in two ways, so the other cells of its column decide.
    // "-23,45" shows a decimal comma, which makes "-1.450" a whole amount of 1450. In the column
    // with "1,234.56" the roles are reversed, and "1,450" is 1450 there.
    struct Fall {
        // Some cells settle the question alone. "0,450" cannot be a group of thousands because of
        // its leading zero and gives 0,45. "1234.567" has four digits before the point, so the
        // point is a decimal one and the value is rounded to 1.234,57.
        std::vector<std::string> zellen;
        // This list can be shorter than zellen: a row with an empty amount gives no row, so four
        // cells lead to three amounts.
        std::vector<std::string> euro;
    } faelle[] = {
        {{"-1.450", "-23,45"}, {"-1.450,00 €", "-23,45 €"}},
        {{"2.450", "1.234.567", "5"}, {"2.450,00 €", "1.234.567,00 €", "5,00 €"}},
        {{"12.50", "12,50"}, {"12,50 €", "12,50 €"}},
        {{"1,234.56", "1,450", "-0.5"}, {"1.234,56 €", "1.450,00 €", "-0,50 €"}},
        // A row without an amount is no booking.
        {{"1.234,56 €", "EUR -7", "", "+3"}, {"1.234,56 €", "-7,00 €", "3,00 €"}},
        // Nothing in the column tells the separator; money has no three decimals.
        {{"1.450", "3", "-2,300"}, {"1.450,00 €", "3,00 €", "-2.300,00 €"}},
        {{"0,450", "1.000"}, {"0,45 €", "1.000,00 €"}},
        {{"1234.567"}, {"1.234,57 €"}},
        // Leading zeros, a negative zero, a lone separator at either end.
        {{"007,50", "-0,00", "+12", ",5", "5,"}, {"7,50 €", "0,00 €", "12,00 €", "0,50 €", "5,00 €"}},
    };
    for (const auto& f : faelle) {
        Zeilen zeilen;
        for (const auto& z : f.zellen) zeilen.push_back({"01.03.2024", z});
        // The same cells go once through an amount column and once through a lone credit column.
        // Both must read them alike, also the negative ones, which keep their sign under "Haben".
        for (const char* spalte : {"Betrag", "Haben"}) {
            auto aus = Bankformat::allgemeinUmwandeln({"Datum", spalte}, zeilen, "K");
            std::vector<std::string> euro;
            // Cell 5 of a converted row is the amount.
            for (const auto& z : aus) euro.push_back(z.at(5));
            EXPECT_EQ(euro, f.euro) << f.zellen.front() << " in " << spalte;
        }
    }
}

TEST(Bankformat, DatumsspalteNachInhalt) {
    // None of these names says "date", so the booking day has to be found by looking at what the
    // cells contain.
    Zeile kopf{"A", "B", "C", "Betrag"};
    // The rows with a date come first, so the two counts decide how many of them fall within the
    // first twenty.
    auto zeilenMit = [](int mitDatum, int ohne) {
        Zeilen z;
        for (int i = 0; i < mitDatum; ++i) z.push_back({"x", "2", "05.03.2024", "1"});
        for (int i = 0; i < ohne; ++i) z.push_back({"x", "2", "—", "1"});
        return z;
    };
    // Half of the first twenty rows is enough; rows beyond the twentieth are not looked at.
    auto aus = Bankformat::allgemeinUmwandeln(kopf, zeilenMit(10, 15), "K");
    // Ten of the first twenty rows have a date, which is just half. Measured against all 25 rows
    // it would be less than half, and the column would not be taken.
    EXPECT_EQ(aus.at(0).at(1), "05.03.12024 (Di)");
    // The "2" in column B does not read as a day, so B ends in the reference beside A. C is
    // missing there because it became the booking day.
    EXPECT_EQ(aus.at(0).at(8), "A=x | B=2");
    aus = Bankformat::allgemeinUmwandeln(kopf, zeilenMit(9, 15), "K");
    EXPECT_EQ(aus.at(0).at(1), "");
    // Nine of twenty are too few. The day stays empty, but the dates are still to be found in the
    // reference.
    EXPECT_EQ(aus.at(0).at(8), "A=x | B=2 | C=05.03.2024");
    aus = Bankformat::allgemeinUmwandeln(kopf, zeilenMit(1, 0), "K");
    // A table shorter than twenty rows is measured against its own length: one of one is enough.
    EXPECT_EQ(aus.at(0).at(1), "05.03.12024 (Di)");
    // On equal counts the earlier column wins.
    aus = Bankformat::allgemeinUmwandeln({"Erfasst", "Gebucht", "Betrag"}, {{"01.03.2024", "02.03.2024", "1"}}, "K");
    EXPECT_EQ(aus.at(0).at(1), "01.03.12024 (Fr)");
    // The date column that loses is kept in the reference like any other column without a role.
    EXPECT_EQ(aus.at(0).at(8), "Gebucht=02.03.2024");
}

TEST(Bankformat, Fehler) {
    // A text of 38 nines. In the case with both Soll and Haben the message quotes it without a
    // minus, which shows that the debit cell is the one refused.
    const std::string neun(38, '9');
    struct Fall {
        Bankformat format;
        Zeile kopf;
        // The rows may be empty: a missing amount column is reported from the header alone, and a
        // budget export is refused even without a header. In the Consorsbank case the first row is
        // pending, so its amount "x" is not read and the error names "1-1" from the second row.
        Zeilen zeilen;
        // The message quotes the cell trimmed, so " 12,50- " appears as „12,50-“. The list of
        // columns is trimmed too and leaves out the nameless one.
        std::string meldung;
    } faelle[] = {
        {Bankformat::allgemein, {"Wert", " Notiz\t", "", "Partner"}, {},
         "Keine Betragsspalte gefunden (Spalten: Wert, Notiz, Partner)"},
        {Bankformat::allgemein, {"Saldo (Betrag)", "Kontostand"}, {{"1", "2"}},
         "Keine Betragsspalte gefunden (Spalten: Saldo (Betrag), Kontostand)"},
        {Bankformat::allgemein, {"Datum", "Betrag"}, {{"01.03.2024", "5"}, {"02.03.2024", " 12,50- "}},
         "Unbekanntes Betragsformat: „12,50-“"},
        {Bankformat::allgemein, {"Datum", "Betrag"}, {{"01.03.2024", "-1.450"}, {"02.03.2024", "1,2,3"}},
         "Unbekanntes Betragsformat: „1,2,3“"},
        // Debit and credit found: they replace the amount, and "€" is no amount.
        {Bankformat::allgemein, {"Datum", "Betrag", "Gutschrift-Referenz", "Soll"}, {{"01.03.2024", "1", "", "€"}},
         "Unbekanntes Betragsformat: „€“"},
        // Amounts beyond any account's reach would overflow the arithmetic.
        {Bankformat::allgemein, {"Datum", "Soll", "Haben"}, {{"01.03.2024", neun, "-" + neun}},
         "Unbekanntes Betragsformat: „" + neun + "“"},
        {Bankformat::mastercard, {"Betrag"}, {{neun + "9"}}, "Unbekanntes Betragsformat: „" + neun + "9“"},
        {Bankformat::cbGiro, {"Buchungstag", "Betrag"}, {{"01.03.2024", "1"}, {"01.03.2024", "abc"}},
         "Unbekanntes Betragsformat: „abc“"},
        {Bankformat::consors, {"Buchung", "Valuta", "Betrag"}, {{"01.03.2024", "vorgemerkt", "x"}, {"", "", "1-1"}},
         "Unbekanntes Betragsformat: „1-1“"},
        {Bankformat::amex, {"Datum", "Betrag"}, {{"", "."}}, "Unbekanntes Betragsformat: „.“"},
        {Bankformat::budget, {}, {},
         "Das ist ein Budget-Export (Ausgaben), kein Bank-Export. Ausgaben kommen in einer späteren Version."},
    };
    // An input that throws nothing gives "", which differs from each expected message, so a
    // conversion that succeeds by mistake fails here.
    for (const auto& f : faelle)
        EXPECT_EQ(meldungVon([&] { Bankformat::umwandeln(f.format, f.kopf, f.zeilen, "K"); }), f.meldung);
}

TEST(Bankformat, KontoName) {
    struct Fall {
        Bankformat format;
        // The name is split at the underscores. After "Konto" comes the bank and at the end the
        // holder, which is put in brackets: "Konto_Bank_Giro_Inhaber" gives "Bank[Inhaber]". An
        // empty holder leaves the bank alone, and a name with a single part after "Konto" is that
        // part.
        const char* datei;
        // Rows that the target already holds. In the amex case the account cell of the first row
        // wins over the fixed name and is kept as it stands, with its trailing blank. An empty
        // first row gives no name, and the second row is not asked in its place.
        Zeilen ziel;
        const char* name;
    } faelle[] = {
        {Bankformat::cbGiro, "Konto_Bank_Giro_Inhaber", {}, "Bank[Inhaber]"},
        {Bankformat::allgemein, "Konto_Depot", {}, "Depot"},
        {Bankformat::allgemein, "Konto_Neu", {}, "Neu"},
        {Bankformat::consors, "Konto_Bank_Giro_", {}, "Bank"},
        {Bankformat::consors, "Konto_Bank__Konto_Erika", {}, "Bank[Erika]"},
        {Bankformat::amex, "Konto_Amex_Karte_Erika", {}, "American Express"},
        {Bankformat::amex, "Konto_Amex_Karte_Erika", {{"Giro ", "x"}}, "Giro "},
        {Bankformat::allgemein, "Konto_Bank_Giro_Inhaber", {{}, {"Zweite"}}, "Bank[Inhaber]"},
    };
    for (const auto& f : faelle) EXPECT_EQ(Bankformat::kontoName(f.format, f.datei, f.ziel), f.name) << f.datei;
}

TEST(Bankformat, PasstZuDateiname) {
    struct Fall {
        const char* datei;
        // Formats missing from this list must refuse the name. Thus the Mastercard file of
        // Commerzbank may not match cbGiro although the bank is the same, and the general format
        // matches none of these names.
        std::vector<Bankformat::Fall> passend;
    } faelle[] = {
        {"Konto_AmericanExpress_Karte_Erika.csv", {Bankformat::amex}},
        {"Konto_AMEX_Gold", {Bankformat::amex}},
        {"Konto_Commerzbank_Mastercard_Erika", {Bankformat::mastercard}},
        {"Konto_Commerzbank_Giro_Erika", {Bankformat::cbGiro}},
        {"Konto_Consorsbank_Visa_Erika", {Bankformat::consors}},
        {"Konto_Sparkasse_Giro_Erika", {}},
    };
    for (const auto& f : faelle) {
        // Running through allCases for each name tests the refusals too, not just the expected
        // matches.
        for (auto format : Bankformat::allCases()) {
            bool erwartet = std::find(f.passend.begin(), f.passend.end(), format.fall()) != f.passend.end();
            EXPECT_EQ(Bankformat::passtZuDateiname(format, f.datei), erwartet) << f.datei << " " << format.rawValue();
        }
    }
}

TEST(Bankformat, SpalteUndZellen) {
    Zeile kopf{" Betrag\n", "Betrag", "Währung"};
    // Trimmed, the first two names are equal, and the earlier column wins. The comparison still
    // minds the case, as the next line shows.
    EXPECT_EQ(Bankformat::spalte(kopf, "Betrag"), 0u);
    EXPECT_EQ(Bankformat::spalte(kopf, "betrag"), std::nullopt);
    // The value comes from the first matching column, without the line ending that is stuck to it.
    EXPECT_EQ(Bankformat::zelleNamens({" 5\r\n", "6"}, "Betrag", kopf), "5");
    // A cell beyond the end of a short row and a column that does not exist both give "". The
    // caller cannot tell them from an empty cell.
    EXPECT_EQ(Bankformat::zelleNamens({"5"}, "Währung", kopf), "");
    // The header has "a" followed by a combining diaeresis, the name asked for has a single "ä";
    // both have to count as the same letter.
    EXPECT_EQ(Bankformat::spalte({"Wa\u0308hrung"}, "Währung"), 0u);
    EXPECT_EQ(Bankformat::zelleNamens({"5"}, "Fehlt", kopf), "");
    EXPECT_EQ(Bankformat::zelleAn({"a", "\tb "}, 1), "b");
    EXPECT_EQ(Bankformat::zelleAn({"a"}, 1), "");
    EXPECT_EQ(Bankformat::zelleAn({"a"}, std::nullopt), "");
}

namespace {

// A converted row as a user checks it: day, value day, amount, counterparty and text.
std::string kurz(const Zeile& z) {
    // Reads the written day back, so "01.03.12024 (Fr)" shows as 01.03.2024. An empty or
    // unreadable cell shows as "-" and cannot go unnoticed.
    auto tag = [](const std::string& zelle) {
        auto t = Werte::datumLesen(zelle);
        return t ? t->description() : std::string("-");
    };
    // The cells are taken by position up to index 7, so z has to be a full converted row.
    return tag(z[1]) + " " + tag(z[2]) + " " + z[5] + " | " + z[7] + " | " + z[4];
}

}  // namespace

// Exports in the layouts of real banks, each with the rows its bank's customer expects.
TEST(Bankformat, ExporteEchterBanken) {
    struct Fall {
        const char* datei;
        // Each text has the form that kurz gives. Two blanks between the bars mean that the
        // counterparty is empty.
        std::vector<std::string> zeilen;
        // The default of 0 lets the cases without pending rows leave out the count.
        std::int64_t vorgemerkt = 0;
    } faelle[] = {
        // The typographic minus is a sign in every format.
        {"minuszeichen.csv",
         {"01.03.2024 01.03.2024 -12,50 € |  | Miete", "02.03.2024 02.03.2024 -1.234,50 € |  | Strom",
          "03.03.2024 03.03.2024 -7,00 € |  | Kaffee"}},
        // A lone "." groups thousands where the column writes decimal commas, in named formats too.
        {"commerzbank_tausender.csv",
         {"04.03.2024 04.03.2024 -1.050,00 € |  | Hausverwaltung Miete",
          "05.03.2024 05.03.2024 -10,70 € |  | Kiosk"}},
        {"consorsbank_tausender.csv",
         {"06.03.2024 06.03.2024 -1.450,00 € | Autohaus Beispiel | Inspektion",
          "07.03.2024 07.03.2024 -23,67 € | Bio-Laden | Einkauf"}},
        // "Brutto" is the amount; an empty "Versicherungsbetrag" is none.
        {"paypal_aktivitaet.csv",
         {"01.03.2024 01.03.2024 -12,99 € | Buchladen Beispiel | Buchladen Beispiel",
          "02.03.2024 02.03.2024 25,00 € | Max Muster | Max Muster"}},
        {"paypal_bericht.csv",
         {"03.03.2024 03.03.2024 -8,50 € | Musikladen | Zahlung",
          "04.03.2024 04.03.2024 40,00 € | Erika Muster | Zahlung erhalten"}},
        // A hold and its release move no balance: only the payment is a booking.
        {"paypal_autorisierung.csv", {"05.03.2024 05.03.2024 -25,00 € | Handyladen | Handyzahlung"}, 2},
        {"paypal_memo.csv", {"07.03.2024 07.03.2024 -12,00 € | Kino | Allgemeine Zahlung"}, 1},
        // Two account blocks, each under its own header; titles and balances are no bookings.
        {"comdirect_bloecke.csv",
         {"04.03.2024 04.03.2024 -85,00 € |  | Auftraggeber: Stadtwerke Buchungstext: Abschlag März",
          "01.03.2024 01.03.2024 2.100,00 € |  | Auftraggeber: Muster GmbH Buchungstext: Gehalt",
          "05.03.2024 03.03.2024 -4,10 € |  | BÄCKEREI SONNENSCHEIN", "06.03.2024 04.03.2024 -41,00 € |  | AMAZON EU"}},
        // Payer for credits, payee for debits; a pending row in the status column is left out.
        {"dkb_zahler_empfaenger.csv",
         {"08.03.2024 08.03.2024 -85,00 € | Stadtwerke Beispiel | Abschlag März",
          "07.03.2024 07.03.2024 2.450,00 € | Muster GmbH | Gehalt März"},
         1},
        // Umlauts spelt out in the header; "Umsatz vorgemerkt" in "Info" is pending.
        {"sparkasse_umlaute.csv",
         {"05.03.2024 06.03.2024 -85,00 € | Stadtwerke Beispiel | FOLGELASTSCHRIFT",
          "06.03.2024 06.03.2024 15,00 € | Erika Muster | GUTSCHR. UEBERWEISUNG"},
         1},
        // The merchant of an older card layout and its receipt day.
        {"karte_beleg.csv",
         {"05.03.2024 03.03.2024 -55,20 € |  | TANKSTELLE BEISPIEL",
          "06.03.2024 05.03.2024 -120,00 € |  | HOTEL MUSTER"}},
        {"wertstellung_englisch.csv", {"05.03.2024 07.03.2024 -10,00 € |  | Transfer"}},
        // A day's balance line without an amount is no booking.
        {"tagessaldo.csv",
         {"01.03.2024 01.03.2024 -5,00 € |  | Einkauf", "02.03.2024 02.03.2024 3,00 € |  | Erstattung"}},
        // A file cut inside its last row: that row is not imported.
        {"abgeschnitten.csv", {"01.03.2024 01.03.2024 -5,00 € |  | Einkauf"}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.datei);
        const std::string pfad = std::string("bank/banken/") + f.datei;
        // Unlike the earlier test of whole files, this one goes through Export::lesen, which also
        // picks the format and takes off a cut last row.
        const Export e = Export::lesen(f.datei, testhilfe::dateiLesen(testhilfe::testdaten(pfad)));
        // Read from the file as the program does, with the same result.
        EXPECT_EQ(Export::ausDatei(testhilfe::testdaten(pfad)), e);
        // The table carries one header, yet its rows can contain another, as in
        // comdirect_bloecke.csv. The conversion has to change its columns at that row and go on.
        const Umgewandelt u = Bankformat::umwandeln(e.format, e.tabelle->kopf, e.tabelle->zeilen, "K");
        std::vector<std::string> zeilen;
        for (const auto& z : u.zeilen) zeilen.push_back(kurz(z));
        EXPECT_EQ(zeilen, f.zeilen);
        EXPECT_EQ(u.vorgemerkt, f.vorgemerkt);
        // The comparison works in both directions: the cut file must be noticed, and no other file
        // here may lose its last row as cut.
        EXPECT_EQ(e.abgeschnitten.has_value(), std::string(f.datei) == "abgeschnitten.csv");
    }
}

TEST(Bankformat, AbgeschnitteneLetzteZeile) {
    // The header and one whole row, both with four cells, give the measure for the last rows added
    // below.
    const std::string kopf = "Datum;Text;Betrag;Währung\n01.03.2024;Einkauf;-5,00;EUR\n";
    // Cut: named in the hint, not imported.
    Export e = Export::lesen("x.csv", kopf + "02.03.2024;Mie");
    // The added row stops after two of four cells and has no line break behind it. Both signs are
    // needed, as the loop further down shows with one of them missing at a time.
    EXPECT_EQ(e.tabelle->zeilen.size(), 1u);
    // The piece is kept as it stood in the file, so that the hint can quote it.
    EXPECT_EQ(e.abgeschnitten, "02.03.2024;Mie");
    EXPECT_EQ(e.hinweis(),
              "Die Datei endet mitten in ihrer letzten Zeile, die deshalb nicht importiert wurde: „02.03.2024;Mie“");
    // A whole last row without a final line break, or a short row that ends with one, stays.
    for (const std::string& ende : {std::string("02.03.2024;Miete;-500,00;EUR"), std::string("02.03.2024;Mie\n")}) {
        e = Export::lesen("x.csv", kopf + ende);
        EXPECT_EQ(e.tabelle->zeilen.size(), 2u) << ende;
        EXPECT_EQ(e.abgeschnitten, std::nullopt) << ende;
        EXPECT_EQ(e.hinweis(), std::nullopt) << ende;
    }
    // Banks that leave out empty trailing cells write every row short: the last one is whole.
    e = Export::lesen("x.csv", "Datum;Text;Betrag;Notiz\n01.03.2024;A;-1,00\n02.03.2024;B;-2,00");
    // The last row has three cells under a header of four and no line break, but the row before it
    // has three cells as well. The header alone is therefore not the measure.
    EXPECT_EQ(e.tabelle->zeilen.size(), 2u);
    // A file of one cut row has nothing to import.
    EXPECT_EQ(meldungVon([] { Export::lesen("x.csv", "Datum;Text;Betrag\n01.03.2024;Ein"); }),
              ImportFehler::leer().what());
}

// Thousands of distinct days, each named by several rows, some with a value day of their own:
// every converted row carries its own days.
TEST(Bankformat, VieleVerschiedeneTage) {
    // Buchungstag, Umsatzart, Buchungstext, Betrag and IBAN Kontoinhaber stand here with a
    // value-day column, which the checks below need.
    const Zeile kopf = {"Buchungstag", "Wertstellung", "Umsatzart", "Buchungstext", "Betrag", "IBAN Kontoinhaber"};
    auto text = [](const Tag& t) {
        // Ten characters and the closing zero fit easily, since the days made here have years of
        // four digits.
        char s[16];
        std::snprintf(s, sizeof s, "%02d.%02d.%04d", static_cast<int>(t.tag), static_cast<int>(t.monat),
                      static_cast<int>(t.jahr));
        return std::string(s);
    };
    const Tag erster{2000, 1, 1};
    std::vector<Zeile> zeilen;
    std::vector<std::pair<Tag, Tag>> erwartet;
    // With i % 6000 each day comes up twice, 6000 rows apart, and every third row has its value
    // day one day later. For i = 3 the booking day is 04.01.2000 and the value day 05.01.2000; for
    // i = 4 both are 05.01.2000.
    for (int i = 0; i < 12000; ++i) {
        const Tag buchung = erster.plusTage(i % 6000);
        const Tag wert = i % 3 == 0 ? buchung.plusTage(1) : buchung;
        zeilen.push_back({text(buchung), text(wert), "Lastschrift", "Laden", "-1,00", ""});
        erwartet.emplace_back(buchung, wert);
    }
    const auto u = Bankformat::umwandeln(Bankformat::cbGiro, kopf, zeilen, "K");
    ASSERT_EQ(u.zeilen.size(), erwartet.size());
    for (std::size_t i = 0; i < erwartet.size(); ++i) {
        // ASSERT stops at the first wrong row, so one mistake does not print thousands of
        // failures.
        ASSERT_EQ(u.zeilen[i][1], Werte::datumText(erwartet[i].first)) << i;
        ASSERT_EQ(u.zeilen[i][2], Werte::datumText(erwartet[i].second)) << i;
    }
}

// A hold or its release is named at the end of a type cell, in any case, before dots and blanks.
TEST(Bankformat, AutorisierungAmEndeDerArt) {
    const struct {
        // The literals are split after \xBC because a hex escape takes in as many hex digits as
        // follow, and the "c" of "ckgabe" is one.
        const char* art;
        // The word has to stand whole at the end of the cell. "Autorisierungen" is another word,
        // and in "Autorisierung Rückgabe" something follows it.
        bool vorgemerkt;
    } faelle[] = {
        {"ALLGEMEINE AUTORISIERUNG.", true}, {"Authorization ", true},         {"Pre-authorisation", true},
        {"R\xC3\xBC" "ckgabe der Autorisierung", true},                          {"Autorisierungen", false},
        {"Autorisierung R\xC3\xBC" "ckgabe", false},                            {"Zahlung", false},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.art);
        // The second row is an ordinary payment. It stays in each case, so the result is one row
        // or two and shows that just the hold was left out.
        const auto u = Bankformat::umwandeln(Bankformat::allgemein, {"Datum", "Art", "Betrag"},
                                             {{"05.03.2024", f.art, "-1,00"}, {"06.03.2024", "Zahlung", "-2,00"}}, "K");
        EXPECT_EQ(u.vorgemerkt, f.vorgemerkt ? 1 : 0);
        EXPECT_EQ(u.zeilen.size(), f.vorgemerkt ? 1u : 2u);
    }
}

// Any booking made again from its export row, in any order and from a copy on another thread,
// is the row the conversion gave in its pass; the pass gives what umwandeln gives.
TEST(Bankformat, ZeilenEinzelnWiederGemacht) {
    // Counts the files that could be read, since those that throw are skipped without a failure.
    int gelesen = 0;
    for (const char* ordner : {"bank", "bank/banken"}) {
        for (const auto& eintrag : std::filesystem::directory_iterator(testhilfe::testdaten(ordner))) {
            if (eintrag.path().extension() != ".csv") continue;
            SCOPED_TRACE(eintrag.path().filename().string());
            std::optional<Export> e;
            try {
                e = Export::ausDatei(eintrag.path());
            } catch (const std::exception&) {
                continue;  // a budget export or another encoding
            }
            const Tabelle& t = *e->tabelle;
            const Umgewandelt erwartet = Bankformat::umwandeln(e->format, t.kopf, t.zeilen, "K");
            Bankformat::Umwandlung u(e->format, t.kopf, t.zeilen, "K");
            std::vector<std::size_t> indizes;
            Zeilen zeilen;
            // The index i is the row's place in the export table. Rows left out make gaps in the
            // numbers, so the index is kept beside each row to ask for it again later.
            u.durchlaufen([&](std::size_t i, const Zeile& z) {
                indizes.push_back(i);
                zeilen.push_back(z);
            });
            EXPECT_EQ(zeilen, erwartet.zeilen);
            EXPECT_EQ(u.vorgemerkt(), erwartet.vorgemerkt);
            // The full size is set beforehand, because the thread fills the places from the back
            // by index.
            Zeilen wieder(zeilen.size());
            // kopie is a copy made before the thread starts, and mutable keeps it from being const
            // inside the lambda. The join has to come before wieder is compared, as the thread
            // writes into it by reference.
            std::thread([&, kopie = u]() mutable {
                // The condition tests k before lowering it, so the unsigned counter ends at 0
                // without wrapping around. Going backwards shows that a row does not depend on the
                // one before it having been made first.
                for (std::size_t k = indizes.size(); k-- > 0;) kopie.zeile(indizes[k], wieder[k]);
            }).join();
            EXPECT_EQ(wieder, zeilen);
            ++gelesen;
        }
    }
    // A lower limit on the count, so that a moved folder or files that all throw cannot let the
    // test pass with nothing compared.
    EXPECT_GE(gelesen, 20);
}

// Converted in parts on several threads, an export gives the same bookings, pending count and
// first error as in one pass, also when a further header in a later part changes the columns.
TEST(Bankformat, InTeilenWieInEinemDurchlauf) {
    // Builds an export whose columns change order from row zweiterKopfBei on, after a title row
    // and a second header. The arguments 1 << 30 and -1 lie outside the loop's range and switch
    // the second header and the error off.
    auto allgemein = [](int zeilen, int zweiterKopfBei, int fehlerBei) {
        std::string csv = "Datum;Text;Betrag;Status\r\n";
        for (int i = 0; i < zeilen; ++i) {
            // Days run from 1 to 28, so each of them exists in each month.
            const std::string tag = std::to_string(1 + i % 28) + "." + std::to_string(1 + i % 12) + ".2024";
            if (i == zweiterKopfBei) csv += "Zweites Konto;;;\r\nBetrag;Buchungstag;Beschreibung;Info\r\n";
            const std::string betrag = i == fehlerBei ? "abc" : "-" + std::to_string(i % 97) + ",50";
            // Every eleventh row is pending. Row 17000, which gets the bad amount, is not one of
            // them (17000 % 11 is 5), so its amount is really read and leads to the error.
            const std::string status = i % 11 == 0 ? "vorgemerkt" : "";
            // From the second header on, the amount comes before the day. A part that starts after
            // that header and still used the first one would read the wrong cells.
            if (i < zweiterKopfBei)
                csv += tag + ";T" + std::to_string(i) + ";" + betrag + ";" + status + "\r\n";
            else
                csv += betrag + ";" + tag + ";B" + std::to_string(i) + ";" + status + "\r\n";
        }
        return csv;
    };
    std::string giro = "Buchungstag;Wertstellung;Umsatzart;Buchungstext;Betrag;Währung;IBAN Kontoinhaber\r\n";
    // A named format with one header for all rows, as a counterpart to the general exports. The
    // empty value day is allowed.
    for (int i = 0; i < 20000; ++i)
        giro += std::to_string(1 + i % 28) + ".03.2024;;Lastschrift;G" + std::to_string(i) + ";-" +
                std::to_string(i % 1000) + ",00;EUR;DE02120300000000202051\r\n";
    const std::pair<const char*, std::string> faelle[] = {
        {"Giro", giro},
        {"ein Kopf", allgemein(20000, 1 << 30, -1)},
        {"zweiter Kopf spät", allgemein(20000, 15000, -1)},
        {"zweiter Kopf früh", allgemein(20000, 100, -1)},
        {"Fehler nach zweitem Kopf", allgemein(20000, 3000, 17000)},
    };
    for (const auto& [name, csv] : faelle) {
        SCOPED_TRACE(name);
        const Export e = Export::lesen("x.csv", csv);
        const Tabelle& t = *e.tabelle;
        Bankformat::Umwandlung eins(e.format, t.kopf, t.zeilen, "K");
        std::vector<std::pair<std::size_t, Zeile>> erwartet;
        // The single pass gives both measures, the rows and the message; fehler is "" when nothing
        // was thrown.
        const std::string fehler = meldungVon([&] {
            eins.durchlaufen([&](std::size_t i, const Zeile& z) { erwartet.emplace_back(i, z); });
        });
        for (std::size_t teile : {2, 3, 8}) {
            SCOPED_TRACE(teile);
            Bankformat::Umwandlung u(e.format, t.kopf, t.zeilen, "K");
            // One list for each part, made before the work starts. A part writes to its own list
            // alone, so the callbacks need no lock.
            std::vector<std::vector<std::pair<std::size_t, Zeile>>> stuecke(teile);
            EXPECT_EQ(meldungVon([&] {
                          // The first callback collects the rows of a part. The second empties the
                          // list of that part, so that rows handed over earlier do not count twice
                          // when the part is done again.
                          u.durchlaufenInTeilen(
                              teile, [&](std::size_t teil, std::size_t i, const Zeile& z) { stuecke[teil].emplace_back(i, z); },
                              [&](std::size_t teil, std::size_t) { stuecke[teil].clear(); });
                      }),
                      fehler);
            // After an error only the message has to agree; the rows collected until then are not
            // compared.
            if (!fehler.empty()) continue;
            std::vector<std::pair<std::size_t, Zeile>> alle;
            // Joined in the order of the parts, without sorting, the lists must give the order of
            // the single pass.
            for (auto& s : stuecke) alle.insert(alle.end(), s.begin(), s.end());
            EXPECT_EQ(alle, erwartet);
            EXPECT_EQ(u.vorgemerkt(), eins.vorgemerkt());
            Zeile z;
            // After a run in parts, u must still be able to make single rows. Every 97th is enough
            // as a sample across all parts and both headers.
            for (std::size_t k = 0; k < alle.size(); k += 97) {
                u.zeile(alle[k].first, z);
                EXPECT_EQ(z, alle[k].second);
            }
        }
    }
}

TEST(Bankformat, KennwerteWieDieZeilen) {
    // The day and amount of a booking without its row: what the row's cells read back as.
    std::vector<std::pair<std::string, std::string>> exporte;
    for (const char* ordner : {"bank", "bank/banken"})
        for (const auto& eintrag : std::filesystem::directory_iterator(testhilfe::testdaten(ordner)))
            if (eintrag.path().extension() == ".csv")
                exporte.emplace_back(eintrag.path().filename().string(), testhilfe::dateiLesen(eintrag.path()));
    std::string giro = "Buchungstag;Wertstellung;Umsatzart;Buchungstext;Betrag;Währung;IBAN Kontoinhaber\r\n";
    // The amounts sit at edges: halves of a cent on both sides of zero, a negative one that is
    // smaller than half a cent, whole and one-decimal numbers, and sums whose cents do not fit
    // into 64 bits.
    const char* const betraege[] = {"0,005", "-0,005", "-0,004", "1.234,565", "12", "-7.000.000,10",
                                    "99.999.999.999.999.999.999,99", "-1.000.000.000.000.000.000,00", "+3,1"};
    // Beside plain days there is one that does not exist (29.02.2023), an empty one, one with a
    // two-digit year and one in ISO form.
    const char* const tage[] = {"01.03.2024", "29.02.2023", "", "31.12.9999", "1.1.24", "2024-03-05"};
    // The steps of 6 and 9 give 18 different pairs of day and amount, which the 9000 rows repeat
    // 500 times.
    for (int i = 0; i < 9000; ++i)
        giro += std::string(tage[i % 6]) + ";;Lastschrift;G;" + betraege[i % 9] + ";EUR;DE02120300000000202051\r\n";
    exporte.emplace_back("giro.csv", giro);
    std::string allgemein = "Datum;Soll;Haben;Text\n";
    // Debit and credit are both filled, with the credit four places further in the list, so the
    // two cells of a row are never the same text.
    for (int i = 0; i < 9000; ++i)
        allgemein += std::string(tage[i % 6]) + ";" + betraege[i % 9] + ";" + betraege[(i + 4) % 9] + ";T\n";
    exporte.emplace_back("allgemein.csv", allgemein);

    int verglichen = 0;
    for (const auto& [name, csv] : exporte) {
        SCOPED_TRACE(name);
        std::optional<Export> e;
        try {
            e = Export::lesen(name, csv);
        } catch (const std::exception&) {
            continue;  // a budget export or another encoding
        }
        const Tabelle& t = *e->tabelle;
        Bankformat::Umwandlung zeilen(e->format, t.kopf, t.zeilen, "K");
        std::vector<std::pair<std::size_t, Bankformat::Umwandlung::Kennwerte>> erwartet;
        const std::string fehler = meldungVon([&] {
            zeilen.durchlaufen([&](std::size_t i, const Zeile& z) {
                // The expected values are read back from the written cells, day from cell 1 and
                // amount from cell 5. A row too short for them gives no day and a default Dezimal,
                // so it is not read out of range.
                erwartet.emplace_back(i, Bankformat::Umwandlung::Kennwerte{
                                             z.size() >= 2 ? Werte::datum(z[1]) : std::nullopt,
                                             z.size() >= 6 ? Buchung::betragLesen(z[5]) : Dezimal()});
            });
        });
        // One part covers the way without a split, three the way with several.
        for (std::size_t teile : {1, 3}) {
            Bankformat::Umwandlung u(e->format, t.kopf, t.zeilen, "K");
            std::vector<std::vector<std::pair<std::size_t, Bankformat::Umwandlung::Kennwerte>>> stuecke(teile);
            EXPECT_EQ(meldungVon([&] {
                          // Follows the pattern of durchlaufenInTeilen, with a list for each part
                          // and a callback that empties it, but hands over day and amount in place
                          // of a row.
                          u.kennwerteInTeilen(
                              teile,
                              [&](std::size_t teil, std::size_t i, const Bankformat::Umwandlung::Kennwerte& k) {
                                  stuecke[teil].emplace_back(i, k);
                              },
                              [&](std::size_t teil, std::size_t) { stuecke[teil].clear(); });
                      }),
                      fehler);
            if (!fehler.empty()) continue;
            // k runs on across the parts, since erwartet is one list for the whole export.
            std::size_t k = 0;
            for (const auto& s : stuecke)
                for (const auto& [i, werte] : s) {
                    // Stops before erwartet is read beyond its end, should the parts give more
                    // bookings than the single pass.
                    ASSERT_LT(k, erwartet.size());
                    EXPECT_EQ(i, erwartet[k].first);
                    EXPECT_EQ(werte.datum, erwartet[k].second.datum) << i;
                    // The same number in the same form, not merely of equal value.
                    EXPECT_EQ(werte.betrag.mantisse(), erwartet[k].second.betrag.mantisse()) << i;
                    EXPECT_EQ(werte.betrag.skala(), erwartet[k].second.betrag.skala()) << i;
                    ++k;
                }
            // The other direction: too few bookings would pass the loop above and are caught here.
            EXPECT_EQ(k, erwartet.size());
            EXPECT_EQ(u.vorgemerkt(), zeilen.vorgemerkt());
        }
        // Exports whose conversion ends in an error count as well, because their messages were
        // compared.
        ++verglichen;
    }
    // The two exports built above always take part, so the limit makes sure that files from the
    // folders were compared too.
    EXPECT_GT(verglichen, 10);
}
