/*
 * Follows a portfolio workbook on its way into an account table. positionen reads the positions
 * from the XLSX bytes, and planen compares them with the account, if there is one, and returns a
 * DepotPlan: the resulting table, lists of new, grown, shrunk and dropped tranches, and the values
 * before and after. Tranches are recognised again by the reference stored in their rows. For that
 * reason several tests plan twice, sending the first result through CSV text before the second
 * run. The closing valuation row brings the balance to the market value of the free shares.
 */
#include "core/vermoegen/DepotImport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/basis/CSV.h"
#include "core/basis/DepotFehler.h"
#include "core/basis/Werte.h"
#include "tests/hilfe/Arbeitsmappe.h"
#include "tests/hilfe/TestHilfe.h"

using Zeilen = std::vector<std::vector<std::string>>;
namespace sp = DepotImport::spalte;

namespace {

// Spreadsheet dates are day counts from 30 December 1899, so 1 March 2024 becomes "45352".
std::string serial(int j, int m, int t) { return std::to_string(Tag::tageszahl(j, m, t) - Tag::tageszahl(1899, 12, 30)); }

// Test rows follow this column order, and some tests overwrite cells by index: 2 is Typ, 9 is
// Ablaufdatum and 11 is Ausstehend.
const std::vector<std::string> exportKopf = {"Allokationsdatum", "Plan",        "Typ",        "Instrument",
                                             "Beschreibung",     "Beitragsart", "Einstandspreis", "Marktpreis",
                                             "Verfügbar ab",     "Ablaufdatum", "Zugewiesen", "Ausstehend",
                                             "Verfügbar"};

// Dereferences the parse result unchecked, so pass just text that is a valid number.
Dezimal d(const char* t) { return *Dezimal::lesen(t); }

// Builds a position whose three share counts are equal. The allocated count enters the tranche
// key, so a test that wants the same tranche with a new quantity must change the other two counts
// afterwards. The entry price defaults to 100 and the market price is 150, which makes it visible
// which of the two an amount was computed with.
DepotPosition position(std::string beschreibung, const char* stueck, const char* preis = "100",
                       std::string typ = "Aktie", Tag allokation = {2024, 1, 10}) {
    DepotPosition p;
    p.allokation = allokation;
    p.plan = "Own SAP";
    p.typ = std::move(typ);
    p.instrument = "SAP";
    p.beschreibung = std::move(beschreibung);
    p.beitragsart = "Eigenbeitrag";
    p.einstandspreis = d(preis);
    p.marktpreis = d("150");
    p.zugewiesen = d(stueck);
    p.ausstehend = d(stueck);
    p.verfuegbar = d(stueck);
    return p;
}

Konto konto(const Tabelle& t) { return Konto::ausTabelle("Konto_SAP_Depot_Ulvard.csv", t); }

// The plan written to bytes and read back, as the account file would be.
Konto zurueckgelesen(const DepotPlan& plan) { return konto(CSV::lesen(CSV::schreiben(plan.ergebnis))); }

// Keeps the order of the table, which lets the tests address the matches by index.
std::vector<Zeile> mitArt(const Tabelle& t, std::string_view art) {
    std::vector<Zeile> r;
    for (const Zeile& z : t.zeilen)
        if (z[sp::art] == art) r.push_back(z);
    return r;
}

}  // namespace

TEST(DepotImport, IstPortfolio) {
    // The name must contain "portfolio" and end in .xlsx, both in either case; one of the two is
    // not enough.
    for (const auto& [name, ja] : std::vector<std::pair<const char*, bool>>{
             {"PortfolioDetails.XLSX", true}, {"portfolio.csv", false}, {"Transaktionen.xlsx", false}, {"mein-PORTFOLIO.xlsx", true}})
        EXPECT_EQ(DepotImport::istPortfolio(name), ja) << name;
}

TEST(DepotImport, PositionenLesen) {
    const std::vector<std::string> voll = {serial(2024, 3, 1), "Own SAP", "Aktie", "SAP SE", "März 2024", "Eigenbeitrag",
                                           "120.5", "150.25", serial(2024, 3, 1), serial(2099, 12, 31), "10", "0", "10"};
    // Same tranche data with three changes: a type that merely starts with rsu in small letters,
    // an expiry of 1 January 2100 and 4 outstanding shares.
    std::vector<std::string> rsu = voll;
    rsu[2] = "rsu-Tranche";
    rsu[9] = serial(2100, 1, 1);
    rsu[11] = "4";
    // Stops after the seventh cell. The missing cells must read as no market price, no dates and
    // share counts of 0.
    const std::vector<std::string> kurz = {serial(2023, 5, 2), "Move", "RSU", "SAP SE", "kurz", "", "99"};
    // Eight rows, of which three are positions. The title above the header, the sum row, the
    // repeated header and the row whose date is text instead of a day count are passed over
    // without an error.
    const auto daten = testhilfe::arbeitsmappe(
        {{"Portfolio-Details"}, exportKopf, voll, {"Summe", "", "", ""}, rsu, exportKopf, kurz, {"31.12.2024", "x"}});
    const auto p = DepotImport::positionen(daten);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].allokation, (Tag{2024, 3, 1}));
    EXPECT_EQ(p[0].einstandspreis, d("120.5"));
    EXPECT_EQ(p[0].marktpreis, d("150.25"));
    EXPECT_EQ(p[0].ablauf, (Tag{2099, 12, 31}));
    EXPECT_FALSE(p[0].istRSU());
    EXPECT_EQ(p[0].stueck(), d("10"));
    // Valued at the entry price: 10 × 120.5 = 1205. The market price would give 1502.5.
    EXPECT_EQ(p[0].wert(), d("1205"));
    // An expiry of 1 January 2100 is read as none, while 31 December 2099 above is kept as a real
    // date.
    EXPECT_FALSE(p[1].ablauf);
    EXPECT_TRUE(p[1].istRSU());
    // An RSU counts its outstanding shares, here 4, although 10 are allocated and 10 available.
    // Its value is 0, so locked shares do not enter the balance.
    EXPECT_EQ(p[1].stueck(), d("4"));
    EXPECT_EQ(p[1].wert(), d("0"));
    EXPECT_EQ(p[2].einstandspreis, d("99"));
    EXPECT_FALSE(p[2].marktpreis);
    EXPECT_FALSE(p[2].verfuegbarAb);
    EXPECT_EQ(p[2].zugewiesen, d("0"));
    EXPECT_EQ(p[2].verfuegbar, d("0"));
    // The key joins plan, instrument, description, contribution type, both dates and the allocated
    // count, then the number that tells equal tranches apart. Prices and current counts are left
    // out because they change between exports. Dates are written with 10000 added to the year, so
    // 2024 appears as 12024.
    EXPECT_EQ(p[0].schluessel(1), "Own SAP|SAP SE|März 2024|Eigenbeitrag|01.03.12024 (Fr)|01.03.12024 (Fr)|10|#1");
}

TEST(DepotImport, PositionenFehler) {
    // Turns the thrown error into its case for comparison. An empty result means that nothing was
    // thrown; an exception of another type is not caught here and fails the test.
    auto fall = [](const std::string& daten) -> std::optional<DepotFehlerFall> {
        try {
            DepotImport::positionen(daten);
        } catch (const DepotFehler& f) {
            return f.fall();
        }
        return std::nullopt;
    };
    // The header is matched exactly: a leading blank or a small first letter is enough to miss it.
    std::vector<std::string> kopfMitBlank = exportKopf;
    kopfMitBlank[0] = " Allokationsdatum";
    std::vector<std::string> kopfKlein = exportKopf;
    kopfKlein[0] = "allokationsdatum";
    const std::vector<std::string> zeile = {serial(2024, 3, 1), "Own", "Aktie", "SAP", "x", "y", "1", "1", "", "", "1", "0", "1"};
    EXPECT_EQ(fall("kein zip"), DepotFehlerFall::keinXLSX);
    EXPECT_EQ(fall(testhilfe::arbeitsmappe({})), DepotFehlerFall::kopfFehlt);
    EXPECT_EQ(fall(testhilfe::arbeitsmappe({kopfMitBlank, zeile})), DepotFehlerFall::kopfFehlt);
    EXPECT_EQ(fall(testhilfe::arbeitsmappe({kopfKlein, zeile})), DepotFehlerFall::kopfFehlt);
    // The header is found, but the row has a text date and is passed over, which leaves no
    // position at all. This is a different error from a missing header.
    EXPECT_EQ(fall(testhilfe::arbeitsmappe({exportKopf, {"31.12.2024", "Own"}})), DepotFehlerFall::keinePositionen);
    EXPECT_EQ(DepotFehler::keinePositionen().meldung(), "Im Portfolio stehen keine Positionen.");
    EXPECT_EQ(DepotFehler::kopfFehlt().meldung(), "Die Spalte „Allokationsdatum“ fehlt; das ist kein Portfolio-Export.");
}

// Writes the same rows with LibreOffice and with openpyxl and expects equal positions, so that the
// reader does not come to depend on how one program lays out its files.
TEST(DepotImport, BeideErzeugerGebenGleichePositionen) {
    const Zeilen zeilen = {
        {"Allokationsdatum", "Plan", "Typ", "Instrument", "Beschreibung", "Beitragsart", "Einstandspreis",
         "Marktpreis", "Verfügbar ab", "Ablaufdatum", "Zugewiesen", "Ausstehend", "Verfügbar"},
        {"2024-03-01", "Own SAP", "Aktie", "SAP SE", "März", "Eigenbeitrag", "120.123456789012", "150.25",
         "2024-03-01", "", "10.5", "0", "10.5"},
        {"2023-05-02", "Move SAP", "RSU", "SAP SE", "Grant", "", "", "150.25", "2026-05-02", "2100-01-01", "7",
         "7", "0"},
    };
    // Both inputs are built from the same cells: csv holds one line of text for each row, py the
    // same row as a Python list.
    std::string csv, py;
    for (const auto& z : zeilen) {
        std::string c, p = "[";
        for (std::size_t i = 0; i < z.size(); ++i) {
            const std::string& t = z[i];
            // Cells are sorted by form: ten characters with a dash at index 4 are a date, and
            // digits with points are a number. The rest is text.
            const bool tag = t.size() == 10 && t[4] == '-';
            const bool zahl = !t.empty() && t.find_first_not_of("0123456789.") == std::string::npos;
            if (i) c += ',', p += ',';
            // Text is quoted, while dates, numbers and empty cells stay bare so that they can be
            // taken as typed values.
            c += tag || zahl || t.empty() ? t : '"' + t + '"';
            // An empty cell becomes None. Month and day go through stoi to lose their leading
            // zero, because Python rejects an integer literal such as 03.
            if (t.empty())
                p += "None";
            else if (tag)
                p += "datetime.datetime(" + t.substr(0, 4) + "," + std::to_string(std::stoi(t.substr(5, 2))) + "," +
                     std::to_string(std::stoi(t.substr(8, 2))) + ")";
            else
                p += zahl ? t : "\"" + t + "\"";
        }
        csv += c + "\n";
        py += p + "],\n";
    }
    testhilfe::TempOrdner ordner;
    const auto libre = DepotImport::positionen(testhilfe::libreOfficeXlsx(ordner.pfad(), csv));
    const auto openpyxl = DepotImport::positionen(testhilfe::openpyxlXlsx(
        ordner.pfad(), "wb = openpyxl.Workbook()\nfor z in [\n" + py + "]:\n    wb.active.append(z)\nwb.save(ziel)\n"));
    ASSERT_EQ(libre.size(), 2u);
    EXPECT_EQ(libre, openpyxl);
    // All twelve decimals must survive both ways of writing the number.
    EXPECT_EQ(libre[0].einstandspreis, d("120.123456789012"));
    EXPECT_EQ(libre[1].verfuegbarAb, (Tag{2026, 5, 2}));
    EXPECT_FALSE(libre[1].ablauf);
}

TEST(DepotImport, Tabellenteile) {
    // Prices get at most five decimals, a comma and no trailing zeros. 0.123455 rounds up to
    // 0,12346, and -0.000004 must give 0 without a minus sign.
    for (const auto& [wert, text] : std::vector<std::pair<const char*, const char*>>{
             {"1234.567891", "1234,56789"}, {"0.000004", "0"}, {"-0.000004", "0"}, {"-2", "-2"}, {"12.5", "12,5"},
             {"0.123455", "0,12346"}})
        EXPECT_EQ(DepotImport::kursText(d(wert)), text) << wert;

    // Without an account the table starts empty, with the full header and the file format set
    // here.
    const Tabelle neu = DepotImport::tabelleVorbereiten(nullptr);
    EXPECT_EQ(neu.kopf, DepotImport::kopf());
    EXPECT_EQ(neu.kopf.size(), 15u);
    EXPECT_TRUE(neu.bom);
    EXPECT_EQ(neu.zeilenende, "\n");
    EXPECT_EQ(neu.trenner, ';');

    // An existing table has nine columns. Preparing it replaces the header and pads the rows to 15
    // cells, so that the column indices of sp are valid in old rows too.
    Tabelle giro = Konto::neueTabelle();
    giro.zeilen = {{"Giro", "01.01.12024 (Mo)", "", "Lastschrift", "x", "-5,00 €", "EUR", "", ""}};
    const Konto k = konto(giro);
    const Tabelle vorbereitet = DepotImport::tabelleVorbereiten(&k);
    EXPECT_EQ(vorbereitet.kopf, DepotImport::kopf());
    EXPECT_EQ(vorbereitet.zeilen[0].size(), 15u);
    // The name is taken from the rows of the account, not from its file name; without an account a
    // fixed default is used.
    EXPECT_EQ(DepotImport::kontoName(&k), "Giro");
    EXPECT_EQ(DepotImport::kontoName(nullptr), "SAP Depot");

    // Valuation: free shares worth 150 against a balance of 100.
    const Zeile b = DepotImport::bewertungsZeile({2024, 3, 15}, "SAP Depot", d("150"), d("1"), d("2"), d("150"),
                                                 d("300"), d("100"));
    // The amount is a difference, 150 - 100 = 50, so that the balance equals the value of the free
    // shares after this row. The 300 of the locked shares appear in the text alone.
    EXPECT_EQ(b[sp::betrag], "50,00 €");
    EXPECT_EQ(b[sp::beschreibung],
              "Kursstand 15.03.12024: 150 € je Aktie, 1 verfügbare Stück; gesperrt (RSU) 2 Stück ≈ 300,00 € nicht im Saldo");
    EXPECT_EQ(b[sp::referenz], "Portfolio 15.03.12024");
    // The valuation stores its share price in this column, where kursAusTabelle reads it on the
    // next import.
    EXPECT_EQ(b[sp::einstandskurs], "150");
    EXPECT_EQ(b[sp::status], "Kursstand");
    // Without a price the free value is 0, so the whole balance of 100 is taken out. The text
    // shows a dash and the price cell stays empty.
    const Zeile ohne = DepotImport::bewertungsZeile({2024, 3, 15}, "SAP Depot", std::nullopt, d("1"), d("0"), d("0"),
                                                    d("0"), d("100"));
    EXPECT_EQ(ohne[sp::betrag], "-100,00 €");
    EXPECT_NE(ohne[sp::beschreibung].find(": – € je Aktie"), std::string::npos);
    EXPECT_EQ(ohne[sp::einstandskurs], "");

    // The last valuation's price counts, even when empty.
    EXPECT_FALSE(DepotImport::kursAusTabelle({b, ohne}));
    // Both valuations have the same date; swapping them changes the answer, so the place in the
    // table decides.
    EXPECT_EQ(DepotImport::kursAusTabelle({ohne, b}), d("150"));

    // A locked tranche booked out: amount 0, negative number, status kept.
    const DepotPosition rsu = position("Grant", "4", "100", "RSU");
    const Zeile zukauf = DepotImport::positionsZeile(DepotImport::Buchungsart::gewachsen, rsu, "ref", d("4"), d("0"),
                                                     {2024, 3, 1}, "SAP Depot", {});
    EXPECT_EQ(zukauf[sp::status], "Gesperrt");
    // The earlier row is found by its reference and supplies the status, while the map supplies
    // the text.
    auto abgang = DepotImport::abgangsZeile({zukauf}, "ref", d("4"), {2024, 4, 2}, {{"ref", "Grant-Text"}});
    ASSERT_TRUE(abgang);
    EXPECT_EQ((*abgang)[sp::art], "Abgang");
    EXPECT_EQ((*abgang)[sp::betrag], "0,00 €");
    EXPECT_EQ((*abgang)[sp::menge], "-4");
    EXPECT_EQ((*abgang)[sp::status], "Gesperrt");
    EXPECT_EQ((*abgang)[sp::datum], "02.04.12024 (Di)");
    EXPECT_EQ((*abgang)[sp::beschreibung], "Grant-Text – nicht mehr im Portfolio (verkauft oder umgewandelt)");
    // No row carries this reference, so there is nothing to book out.
    EXPECT_FALSE(DepotImport::abgangsZeile({zukauf}, "anders", d("4"), {2024, 4, 2}, {}));

    Zeile z1(15), z2(15), z3(15);
    z1[sp::datum] = "01.02.12024 (Do)";
    z2[sp::datum] = "kein Datum";
    z3[sp::datum] = "01.01.12024 (Mo)";
    // A row whose date cannot be read sorts before the dated ones; the others follow by calendar
    // date, January before February.
    EXPECT_EQ(DepotImport::nachDatumSortieren({z1, z2, z3}), (std::vector<Zeile>{z2, z3, z1}));
}

TEST(DepotImport, PlanOhneKonto) {
    // B has no shares, so it gets neither a row nor an entry in neu. The two resulting rows are
    // tranche A and the closing valuation.
    const DepotPlan p = DepotImport::planen({position("A", "10"), position("B", "0")}, nullptr,
                                            "Konto_SAP_Depot_Ulvard.csv", {2024, 3, 15});
    EXPECT_TRUE(p.neuesKonto);
    EXPECT_FALSE(p.alt);
    EXPECT_FALSE(p.kursVorher);
    EXPECT_EQ(p.wertVorher, d("0"));
    EXPECT_EQ(p.neu, std::vector<std::string>{"SAP · A (Eigenbeitrag): 10 Stück"});
    ASSERT_EQ(p.ergebnis.zeilen.size(), 2u);
    const Zeile& z = p.ergebnis.zeilen[0];
    // A new tranche is booked at its entry price, 10 × 100 = 1000, on its allocation date. Its
    // reference is the key with number 0, by which the next import finds it again.
    EXPECT_EQ(z, (Zeile{"SAP Depot", "10.01.12024 (Mi)", "10.01.12024 (Mi)", "Eigenbeitrag",
                        "SAP · A (Eigenbeitrag)", "1.000,00 €", "EUR", "Own SAP", position("A", "10").schluessel(0),
                        "10", "100", "", "", "Verfügbar", "SAP"}));
    EXPECT_EQ(p.ergebnis.zeilen[1][sp::betrag], "500,00 €");  // 10 × 150 against 1.000
    EXPECT_EQ(p.wertVerfuegbar, d("1500"));
    // The rule behind the plan: the rows add up to the value of the free shares, here 1000 + 500.
    EXPECT_EQ(DepotImport::saldo(p.ergebnis.zeilen), d("1500"));
    const std::string bytes = CSV::schreiben(p.ergebnis);
    EXPECT_TRUE(bytes.starts_with("\xEF\xBB\xBF" "Konto;Datum;Wertstellung;Art;"));
    // Lines end in a plain line feed, with no carriage return anywhere.
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
}

TEST(DepotImport, PlanAenderungenDerTranchen) {
    const DepotPlan erst = DepotImport::planen(
        {position("wächst", "10"), position("sinkt", "10"), position("gleich", "10"), position("rsu", "5", "100", "RSU"),
         position("fast", "1")},
        nullptr, "d.csv", {2024, 3, 1});
    const Konto k = zurueckgelesen(erst);
    // The allocated number is part of the identity; only the current numbers change.
    auto jetzt = [](DepotPosition p, const char* stueck) {
        // Both counts are set because an RSU is measured by its outstanding shares and the other
        // types by the available ones. The allocated count stays, otherwise the tranche would look
        // new.
        p.ausstehend = p.verfuegbar = d(stueck);
        return p;
    };
    const DepotPlan p = DepotImport::planen(
        {jetzt(position("wächst", "10"), "12"), jetzt(position("sinkt", "10"), "7"), position("gleich", "10"),
         jetzt(position("rsu", "5", "100", "RSU"), "8"), jetzt(position("fast", "1"), "1.000004")},
        &k, "d.csv", {2024, 3, 20});
    EXPECT_TRUE(p.neu.empty());
    // fast went from 1 to 1.000004 and is missing here: a difference that rounds to nothing at
    // five decimals is not booked.
    EXPECT_EQ(p.gewachsen, (std::vector<std::string>{"SAP · wächst (Eigenbeitrag): +2 Stück", "SAP · rsu (Eigenbeitrag): +3 Stück"}));
    EXPECT_EQ(p.gesunken, std::vector<std::string>{"SAP · sinkt (Eigenbeitrag): -3 Stück"});
    EXPECT_TRUE(p.entfallen.empty());
    const auto zukauf = mitArt(p.ergebnis, "Zukauf");
    ASSERT_EQ(zukauf.size(), 2u);
    EXPECT_EQ(zukauf[0][sp::menge], "2");
    // Added shares are booked at the entry price, 2 × 100, and not at the market price of 150. The
    // date is the day of the import, not the allocation date.
    EXPECT_EQ(zukauf[0][sp::betrag], "200,00 €");
    EXPECT_EQ(zukauf[0][sp::datum], "20.03.12024 (Mi)");
    EXPECT_EQ(zukauf[0][sp::beschreibung], "SAP · wächst (Eigenbeitrag) – Menge gestiegen");
    // Growth of a locked tranche is recorded with its quantity but with amount 0.
    EXPECT_EQ(zukauf[1][sp::betrag], "0,00 €");
    EXPECT_EQ(zukauf[1][sp::status], "Gesperrt");
    const auto abgang = mitArt(p.ergebnis, "Abgang");
    ASSERT_EQ(abgang.size(), 1u);
    EXPECT_EQ(abgang[0][sp::menge], "-3");
    // Sold shares leave at the entry price as well: -3 × 100.
    EXPECT_EQ(abgang[0][sp::betrag], "-300,00 €");
    // The earlier price comes from the valuation row of the first import.
    EXPECT_EQ(p.kursVorher, d("150"));
    EXPECT_EQ(p.wertGesperrt, d("1200"));                      // 8 locked × 150, not in the balance
    EXPECT_EQ(p.wertVerfuegbar, d("4500"));                    // (12 + 7 + 10 + 1.000004) × 150
    // The first import left 31 × 150 = 4650. Adding 200 and taking off 300 gives 4550, so the new
    // valuation must book -50 to arrive at 4500.
    EXPECT_EQ(DepotImport::saldo(p.ergebnis.zeilen), d("4500"));
    EXPECT_EQ(p.ergebnis.zeilen.back()[sp::art], "Wertanpassung");
    EXPECT_EQ(mitArt(p.ergebnis, "Wertanpassung").size(), 2u);  // the first import's valuation stays
}

TEST(DepotImport, PlanGleicheTranchenUndEntfallene) {
    // Two positions agree in every field of the key, so the number at its end is what keeps them
    // apart.
    const DepotPlan erst = DepotImport::planen(
        {position("X", "5"), position("X", "5"), position("weg", "3"), position("auch weg", "2")}, nullptr, "d.csv",
        {2024, 3, 1});
    const std::vector<std::string> referenzen = {erst.ergebnis.zeilen[0][sp::referenz],
                                                 erst.ergebnis.zeilen[1][sp::referenz]};
    EXPECT_TRUE(referenzen[0].ends_with("#0"));
    EXPECT_TRUE(referenzen[1].ends_with("#1"));
    const Konto k = zurueckgelesen(erst);
    // The one X that is left takes number 0 again, so number 1 counts as dropped, together with
    // the two other tranches.
    const DepotPlan p = DepotImport::planen({position("X", "5")}, &k, "d.csv", {2024, 3, 2});
    const auto abgang = mitArt(p.ergebnis, "Abgang");
    ASSERT_EQ(abgang.size(), 3u);
    // In the order of their first rows; the list of texts sorted.
    EXPECT_EQ(abgang[0][sp::referenz], referenzen[1]);
    EXPECT_EQ(abgang[0][sp::menge], "-5");
    EXPECT_EQ(abgang[0][sp::betrag], "-500,00 €");
    EXPECT_NE(abgang[1][sp::beschreibung].find("SAP · weg"), std::string::npos);
    // Plain text order puts the capital X before the small letters, so this list differs from the
    // order of the rows, where weg comes before auch weg.
    EXPECT_EQ(p.entfallen, (std::vector<std::string>{"SAP · X (Eigenbeitrag): -5 Stück",
                                                     "SAP · auch weg (Eigenbeitrag): -2 Stück",
                                                     "SAP · weg (Eigenbeitrag): -3 Stück"}));
}

TEST(DepotImport, NeueTrancheNachLetzterBewertung) {
    // Sets up a table with a valuation on 15 March and a later dividend. The new tranche was
    // allocated on 10 March, before that valuation.
    Tabelle t = DepotImport::tabelleVorbereiten(nullptr);
    Zeile spaeter(15);
    spaeter[sp::konto] = "SAP Depot";
    spaeter[sp::datum] = "20.03.12024 (Mi)";
    spaeter[sp::art] = "Dividende";
    spaeter[sp::betrag] = "1,00 €";
    t.zeilen = {DepotImport::bewertungsZeile({2024, 3, 15}, "SAP Depot", d("150"), 0, 0, 0, 0, 0), spaeter};
    const Konto k = konto(t);
    const DepotPlan p =
        DepotImport::planen({position("neu", "1", "100", "Aktie", {2024, 3, 10})}, &k, "d.csv", {2024, 3, 25});
    ASSERT_EQ(p.ergebnis.zeilen.size(), 4u);
    const Zeile& z = p.ergebnis.zeilen[1];  // after the valuation, before the later row
    // The row moves to the day after the last valuation. On its own date it would stand before a
    // valuation whose amount was worked out from a balance without it; the real allocation date is
    // kept in the text instead.
    EXPECT_EQ(z[sp::datum], "16.03.12024 (Sa)");
    EXPECT_EQ(z[sp::beschreibung], "SAP · neu (Eigenbeitrag) [zugeteilt 10.03.12024]");
    EXPECT_EQ(p.ergebnis.zeilen[2], spaeter);
}

TEST(DepotImport, ZweimalAmSelbenTagUnveraendert) {
    std::vector<DepotPosition> pos = {position("A", "10"), position("B", "2.5", "80"), position("R", "3", "1", "RSU"),
                                      position("C", "1")};
    pos[1].marktpreis = d("149");
    pos[2].marktpreis = d("149");  // 150 and 149 twice each: the first in the export wins
    const DepotPlan erst = DepotImport::planen(pos, nullptr, "d.csv", {2024, 3, 15});
    EXPECT_EQ(erst.kurs, d("150"));
    const std::string bytes = CSV::schreiben(erst.ergebnis);
    const Konto k = konto(CSV::lesen(bytes));
    const DepotPlan zweit = DepotImport::planen(pos, &k, "d.csv", {2024, 3, 15});
    // Importing the same export again on the same day must add nothing, not even a second
    // valuation row: the tranches match by reference and the balance already equals the market
    // value.
    EXPECT_TRUE(zweit.unveraendert());
    EXPECT_TRUE(zweit.neu.empty() && zweit.gewachsen.empty() && zweit.gesunken.empty() && zweit.entfallen.empty());
    // Stronger than the flag above: the file written from the second plan is identical byte for
    // byte.
    EXPECT_EQ(CSV::schreiben(zweit.ergebnis), bytes);
    // Planning again from the same input gives an equal plan, so planen may be run for a preview
    // and once more afterwards.
    EXPECT_EQ(DepotImport::planen(pos, &k, "d.csv", {2024, 3, 15}), zweit);
}

TEST(DepotImport, OhneMarktpreise) {
    DepotPosition p = position("A", "10");
    // The position still has shares and an entry price; the missing market price is the sole
    // difference from the usual case.
    p.marktpreis.reset();
    const DepotPlan plan = DepotImport::planen({p}, nullptr, "d.csv", {2024, 3, 15});
    EXPECT_FALSE(plan.kurs);
    EXPECT_EQ(plan.wertVerfuegbar, d("0"));
    EXPECT_EQ(plan.wertGesperrt, d("0"));
    // The tranche is booked with 10 × 100 = 1000, and the valuation takes the same amount out
    // again because shares without a price count as 0. The balance therefore ends at 0 and not at
    // the cost.
    EXPECT_EQ(plan.ergebnis.zeilen.back()[sp::betrag], "-1.000,00 €");
    EXPECT_EQ(DepotImport::saldo(plan.ergebnis.zeilen), d("0"));
}
