/*
 * Checks how an EquatePlus workbook becomes a table of transactions and a plan for the account
 * file that holds them. The first test goes the whole way: a Python script writes a real workbook,
 * vollPlan compares it with the account folder, konten.schreiben stores the result, and a second
 * export is planned against what was stored. Its steps build on each other, so a plan must be
 * written before the next one can find it. The second test hands rows of text straight to the
 * parser, to reach odd cells and dates directly, and then covers the errors.
 */
#include "core/vermoegen/EquatePlus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/basis/CSV.h"
#include "core/basis/DepotFehler.h"
#include "tests/hilfe/Arbeitsmappe.h"
#include "tests/hilfe/TestHilfe.h"

using Zeilen = std::vector<std::vector<std::string>>;

namespace {

// Sixteen source columns become seventeen in the table, because the date is split into day and
// time. The blank after "Datum" is in the export script too, so the column has to be found in
// spite of it.
const std::vector<std::string> quellKopf = {
    "Auftragsnummer", "Datum ",     "Auftragsart", "Menge",     "Status",       "Ausführungspreis",
    "Instrument",     "Produktart", "Ausübungspreis / Einstandspreis", "Einbehaltene Steuern", "Gebühren",
    "Nettoerlös",     "Nettoanzahl", "Fremdwährung", "Wechselkurs", "Nettoerlös nach Umtausch in die Fremdwährung"};

// An EquatePlus export as openpyxl writes it: a title block above the header, numbers as numbers.
const char* exportSkript(const char* gebuehr) {
    // The returned pointer leads into this static string, so it outlives the call, but the next
    // call overwrites the text. Use one script before asking for another.
    static std::string s;
    // The row with "Auftragsnummer" and "Hinweis" is a decoy for the header search. Of the five
    // data rows, the one without a number and the one whose date is text must be dropped.
    s = std::string("wb = openpyxl.Workbook()\nws = wb.active\n"
                    "ws.append(['Abgeschlossene Transaktionen'])\nws.append(['Zeitraum', '01.01.2024 - 31.12.2024'])\n"
                    "ws.append([])\nws.append(['Auftragsnummer', 'Hinweis'])\n"
                    "ws.append(['Auftragsnummer', 'Datum ', 'Auftragsart', 'Menge', 'Status', 'Ausführungspreis', "
                    "'Instrument', 'Produktart', 'Ausübungspreis / Einstandspreis', 'Einbehaltene Steuern', 'Gebühren', "
                    "'Nettoerlös', 'Nettoanzahl', 'Fremdwährung', 'Wechselkurs', "
                    "'Nettoerlös nach Umtausch in die Fremdwährung'])\n"
                    "ws.append(['99', datetime.datetime(2024, 3, 15, 12, 0, 0), 'Verkauf', 10, 'Ausgeführt', 150.50, "
                    "'SAP SE', 'Aktie', 120.0, 12.34, ") +
        gebuehr +
        ", 1493.16, 10, 'USD', 1.0875, 1623.81])\n"
        "ws.append(['100', datetime.datetime(2024, 3, 15, 12, 0, 0), 'Kauf', 5, '-', 0.000, 'SAP SE', '-', None, None, "
        "None, None, None, None, None, None])\n"
        "ws.append(['101', datetime.datetime(2024, 1, 2), 'Dividende', None, 'Ausgeführt', None, 'SAP SE'])\n"
        "ws.append(['', datetime.datetime(2024, 1, 3), 'ohne Nummer'])\n"
        "ws.append(['102', '15.03.2024', 'Datum als Text'])\n"
        "wb.save(ziel)\n";
    return s.c_str();
}

}  // namespace

TEST(EquatePlus, ExportVonOpenpyxl) {
    testhilfe::TempOrdner ordner;
    const std::string daten = testhilfe::openpyxlXlsx(ordner.pfad(), exportSkript("1.5"));
    EXPECT_TRUE(EquatePlus::erkennt(daten));
    EXPECT_FALSE(EquatePlus::erkennt("kein xlsx"));
    // Both headings must stand in the same row, and the leading blank in " Auftragsnummer" is not
    // forgiven.
    EXPECT_FALSE(EquatePlus::erkennt(testhilfe::arbeitsmappe({{"Auftragsnummer", "Datum"}, {" Auftragsnummer", "Auftragsart"}})));

    KontenOrdner konten{ordner / "Tiloma", ordner / "Sicherungen"};
    const VollPlan p = EquatePlus::vollPlan(daten, "Transaktionen.xlsx", konten);
    EXPECT_TRUE(p.neuesKonto);
    EXPECT_EQ(p.dateiname, "Depot_EquatePlus_Ulvard.csv");
    EXPECT_EQ(p.titel, "EquatePlus-Transaktionen");
    EXPECT_EQ(p.quelle, "Transaktionen.xlsx");
    EXPECT_EQ(p.bereich, KontenOrdner::Bereich::depots);
    EXPECT_EQ(p.vorgabeArt, Kontoart::depot);
    EXPECT_EQ(p.ergebnis.kopf.size(), 17u);
    EXPECT_EQ(p.ergebnis.kopf, EquatePlus::kopf());
    // Orders 99, 100 and 101 remain, sorted by date instead of sheet order, so 101 of 2 January
    // comes first.
    ASSERT_EQ(p.ergebnis.zeilen.size(), 3u);
    // A time of midnight leaves the time cell empty, and cells the source row lacks are filled
    // with empty text up to the full width.
    EXPECT_EQ(p.ergebnis.zeilen[0], (Zeile{"101", "02.01.12024 (Di)", "", "Dividende", "", "Ausgeführt", "", "SAP SE",
                                           "", "", "", "", "", "", "", "", ""}));
    // Same instant: order number as text, "100" before "99".
    EXPECT_EQ(p.ergebnis.zeilen[1], (Zeile{"100", "15.03.12024 (Fr)", "12:00:00", "Kauf", "5", "", "0", "SAP SE", "",
                                           "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(p.ergebnis.zeilen[2], (Zeile{"99", "15.03.12024 (Fr)", "12:00:00", "Verkauf", "10", "Ausgeführt", "150,5",
                                           "SAP SE", "Aktie", "120", "12,34", "1,5", "1493,16", "10", "USD", "1,0875",
                                           "1623,81"}));
    // The quantity with its "×" appears because order 99 has one; the dividend below has none and
    // shows just the instrument.
    EXPECT_EQ(p.neu[2], "15.03.12024 · Verkauf 10 × SAP SE (99)");
    EXPECT_EQ(p.neu[0], "02.01.12024 · Dividende SAP SE (101)");

    // Written, then imported again with a changed fee and once more unchanged.
    konten.schreiben(p.ergebnis, p.dateiname, p.bereich, std::chrono::system_clock::now());
    // The fee is the one value that differs, 1.5 against 2, so order 99 must be reported as
    // changed and not as one row gone and one new.
    const std::string geaendert = testhilfe::openpyxlXlsx(ordner.pfad(), exportSkript("2"));
    const VollPlan q = EquatePlus::vollPlan(geaendert, "Transaktionen.xlsx", konten);
    EXPECT_FALSE(q.neuesKonto);
    EXPECT_TRUE(q.neu.empty());
    EXPECT_TRUE(q.entfallen.empty());
    EXPECT_EQ(q.geaendert, std::vector<std::string>{"15.03.12024 · Verkauf 10 × SAP SE (99) · Gebühren: 1,5 → 2"});
    konten.schreiben(q.ergebnis, q.dateiname, q.bereich, std::chrono::system_clock::now());
    EXPECT_TRUE(EquatePlus::vollPlan(geaendert, "Transaktionen.xlsx", konten).unveraendert());
    // neuPlanen compares with the table it is given instead of looking in the folder, and keeps
    // the file name passed to it.
    EXPECT_EQ(EquatePlus::neuPlanen(geaendert, "x", q.ergebnis, "anders.csv").dateiname, "anders.csv");
    EXPECT_TRUE(EquatePlus::neuPlanen(geaendert, "x", q.ergebnis, "anders.csv").unveraendert());

    // A column the user added to the file is named before it goes.
    Tabelle mitNotiz = q.ergebnis;
    // Header and rows grow together, so the table stays rectangular and the extra column is the
    // sole difference.
    mitNotiz.kopf.push_back("Notiz");
    for (Zeile& z : mitNotiz.zeilen) z.push_back("meins");
    const VollPlan n = EquatePlus::neuPlanen(geaendert, "x", mitNotiz, "d.csv");
    EXPECT_EQ(n.hinweise, std::vector<std::string>{"Die Spalte „Notiz“ fällt beim Ersetzen weg."});
    EXPECT_FALSE(n.unveraendert());
}

TEST(EquatePlus, Transaktionen) {
    // The day is an Excel serial number and the fraction is the time: ",5" gives 12:00:00 and
    // ".25" gives 06:00:00, so comma and point both count as the decimal mark.
    const std::string tag = "45366";  // 15 March 2024
    const Zeilen blatt = {
        {"Titel"},
        {"Auftragsnummer", "Datum", "Menge"},  // no "Auftragsart": passed over
        quellKopf,
        {" 7 ", tag + ",5", "Kauf", "1,234.5", "-", "0.000", "SAP", "-", "12.50", "", "100.00", "120"},
        {"-", tag, "Kauf"},
        {"8", tag + ".25", "Kauf"},
        {"9", "abc", "Kauf"},
        {"10", "19999", "Kauf"},
    };
    const auto r = EquatePlus::transaktionen(blatt);
    // The rows with "abc" and 19999 as their date are dropped. The rest follow the time of day:
    // "-" at midnight, "8" at six, "7" at noon.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0][0], "-");  // an order number "-" stays
    EXPECT_EQ(r[0][2], "");
    EXPECT_EQ(r[1], (Zeile{"8", "15.03.12024 (Fr)", "06:00:00", "Kauf", "", "", "", "", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(r[2], (Zeile{"7", "15.03.12024 (Fr)", "12:00:00", "Kauf", "1,234,5", "", "0", "SAP", "", "12,5", "",
                           "100", "120", "", "", "", ""}));
    EXPECT_EQ(EquatePlus::kopfZeile(blatt), 2u);
    // Caught by hand because the case and the message are checked too; FAIL ends the test if
    // nothing is thrown.
    try {
        EquatePlus::transaktionen({{"Auftragsnummer", "Datum"}});
        FAIL();
    } catch (const EquatePlusFehler& f) {
        EXPECT_EQ(f.fall(), EquatePlusFehlerFall::keineTransaktionen);
        EXPECT_STREQ(f.what(), "Das ist kein EquatePlus-Export „Abgeschlossene Transaktionen“ (die Zeile mit "
                               "„Auftragsnummer“ und „Auftragsart“ fehlt).");
    }
    testhilfe::TempOrdner ordner;
    const KontenOrdner konten{ordner / "Tiloma", ordner / "Sicherungen"};
    // Bytes that are no workbook give the general error, while a readable workbook without the
    // header row gives the EquatePlus one.
    EXPECT_THROW(EquatePlus::vollPlan("kein xlsx", "x", konten), DepotFehler);
    EXPECT_THROW(EquatePlus::vollPlan(testhilfe::arbeitsmappe({{"a"}}), "x", konten), EquatePlusFehler);
}
