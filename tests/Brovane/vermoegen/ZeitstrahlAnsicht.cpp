// The timeline view: the texts of a year row and its detail lines, the inputs derived from
// accounts and the register, and the background runs over a folder (only the newest run
// shows and writes, switches start none, a quote server that is down leaves the export's price).
#include <gtest/gtest.h>

#include <QDialog>
#include <QHelpEvent>
#include <QProgressBar>
#include <QToolTip>
#include <QTest>
#include <QTreeView>
#include <atomic>
#include <filesystem>
#include <thread>

#include "Brovane/speicher/TilomaDaten.h"
#include "Brovane/vermoegen/VermoegenSchalter.h"
#include "Brovane/vermoegen/ZeitstrahlAnsicht.h"
#include "Brovane/vermoegen/ZeitstrahlJahreModell.h"
#include "core/ordner/TilomaOrdner.h"
#include "core/vermoegen/ZeitstrahlUebersichtDatei.h"
#include "tests/Brovane/konten/KontenHilfe.h"
#include "tests/Brovane/vermoegen/ZeitstrahlMessen.h"
#include "tests/hilfe/TooltipText.h"

namespace fs = std::filesystem;

namespace {

// The view puts a no-break space between number and unit. An ordinary space in an expected text
// looks the same on screen but fails the comparison.
const QString nb(QChar(0x00A0));
QString euro(const char* zahl) { return QString::fromUtf8(zahl) + nb + QChar(0x20AC); }
// Takes only text that Dezimal::lesen can read: the optional is dereferenced without a check.
Dezimal d(const char* t) { return *Dezimal::lesen(t); }
// The fixed day of all tests here. The clock in ZeitOrdner stands on the same date, so change both
// together.
Tag heute() { return *Tag::init(2026, 12, 16); }

// Keeps the texts and drops colours and tooltips, so a whole column can be compared as one list;
// colours are checked separately by index.
QStringList texte(const std::vector<ZeitText>& s) {
    QStringList r;
    for (const ZeitText& t : s) r << t.text;
    return r;
}

// A year with something in each of the four columns. The factor 0.5 makes amounts in today's
// prices exact halves, and depotMove stays unset, so that "Move" has to show a dash. Tests copy
// the year and change single fields, so a new figure here shifts the expected texts of several of
// them.
ZeitstrahlJahr beispielJahr() {
    ZeitstrahlJahr j;
    j.jahr = 2030;
    j.tagesgeldEnde = d("10000");
    j.tagesgeldPlus = d("-2000");
    j.kreditRest = d("50000");
    j.immobilienKauf = d("300000");
    // The loan ends are one of each outcome: "Haus" lacks 40.000 − 25.000 − 5.000 = 10.000,
    // "Garage" comes to 1.000 − 1.000 − 0 = 0 and is covered.
    j.kreditEnden = {{"Haus", Tag{2030, 6, 30}, d("40000"), d("25000"), d("5000")},
                     {"Garage", Tag{2030, 9, 30}, d("1000"), d("1000"), d("0")}};
    j.lvAuszahlung = d("30000");
    j.depotOwn = d("4000");
    j.depotGrow = d("1000");
    j.einmaligEnde = d("20000");
    j.einmaligSteuerBis = d("4000");
    // The year's sum and its tax stay out of the column, which shows the last month's pension.
    j.renten = d("1200");
    j.rentenSteuer = d("200");
    j.renteMonatlich = d("100");
    j.renteMonatlichSteuer = d("20");
    j.inflationsfaktor = d("0.5");
    j.meilensteine = {"Kreditende Haus", "Rente Ulvard"};
    return j;
}

// Accounts of the standard header.
Konto konto(const std::string& datei, std::vector<Zeile> zeilen, bool geschlossen = false) {
    Tabelle t = Konto::neueTabelle();
    t.zeilen = std::move(zeilen);
    Konto k = Konto::ausTabelle(datei, std::move(t));
    // Whether an account is closed does not come from its rows, so it is set after the table has
    // been read.
    k.geschlossen = geschlossen;
    return k;
}

// One loan in bank rows: −95.000,00 at the end of 2025, eleven payments of 499,50 from January to
// November 2026 and 1.180,00 interest, which adds up to −90.685,50. `ref` goes into all rows, so
// that they belong to the same loan.
std::vector<Zeile> darlehenZeilen(const char* ref) {
    std::vector<Zeile> z{kontenhilfe::zeile("Darlehen", "31.12.2025", "Kapitalstand laut Bank: 95.000,00 €", "-95.000,00",
                                            "Bank", "Kapitalstand", ref)};
    for (int m = 1; m <= 11; ++m) {
        // Months below ten need the zero: 3 gives "01.03.2026", 11 gives "01.11.2026".
        const std::string tag = (m < 10 ? "01.0" : "01.") + std::to_string(m) + ".2026";
        z.push_back(kontenhilfe::zeile("Darlehen", tag, std::string("Rate ") + ref, "499,50", "Giro", "Zahlung", ref));
    }
    z.push_back(kontenhilfe::zeile("Darlehen", "30.11.2026", "Zinsen 2026 1,33 %", "-1.180,00", "Bank", "Zinsen", ref));
    return z;
}

// A pension account whose facts stand in free text: the start, 01.05.2041, in the last column of
// the first row, the amounts in the description of the third. 500,00 € is the pension reached so
// far; the projection of 1.500,00 € is there only on request.
Konto drvKonto(const std::string& datei, bool mitHochrechnung) {
    std::vector<Zeile> z{
        {"DRV", "01.03.12010 (Mo)", "", "Beitrag", "", "6.000,00 €", "EUR", "", "Regelaltersrente ab 01.05.2041"},
        {"DRV", "01.03.12020 (Mo)", "", "Beitrag", "", "6.000,00 €", "EUR", "", ""},
        {"DRV", "01.07.12024 (Mo)", "", "Nachtrag",
         std::string("bislang erreichte Regelaltersrente 500,00 €") +
             (mitHochrechnung ? "; Hochrechnung bei weiteren Beitr\u00e4gen 1.500,00 €" : ""),
         "", "EUR", "", ""}};
    return konto(datei, std::move(z));
}

// `datum` comes before `ende`. Both have the same type, so swapped arguments compile and silently
// change which register entry is the newest.
VermoegenStand stand(std::string position, VermoegenArt art, std::string inhaber, std::optional<Tag> datum,
                     std::optional<Tag> ende, std::optional<Dezimal> monatsrente = std::nullopt) {
    VermoegenStand s;
    s.position = std::move(position);
    s.art = art;
    s.inhaber = std::move(inhaber);
    s.datum = datum;
    s.ende = ende;
    s.monatsrente = monatsrente;
    return s;
}

}  // namespace

// --- a year row and its detail lines -----------------------------------------------------------

TEST(ZeitstrahlZellen, SchalterRechnenNurDieGenanntenBetraegeUm) {
    testhilfe::qtAnwendung();
    const ZeitstrahlJahr j = beispielJahr();
    std::map<std::int64_t, ZeitstrahlAktien> aktien{{2030, {d("10.5"), d("3"), d("2430"), d("694.2")}}};
    struct Fall {
        bool nachSteuer, preiseHeute;
        QStringList tagesgeld, kredit, einmalig, rente;
    };
    const QStringList kredit{euro("50.000"), "Kauf " + euro("300.000"), QString::fromUtf8("Lücke ") + euro("10.000"),
                             "gedeckt"};
    // In today's prices only the rest is halved, from 50.000 to 25.000. The purchase and the gap
    // of 10.000 stay as they are.
    const QStringList kreditHalb{euro("25.000"), "Kauf " + euro("300.000"), QString::fromUtf8("Lücke ") + euro("10.000"),
                                 "gedeckt"};
    const QString aktienText = QString::fromUtf8("Aktien 10,5 frei · 3 gesperrt");
    // Each case starts with the two switches, after tax and then today's prices. In the last one
    // the lump sum is (20.000 − 4.000) × 0,5 = 8.000; without the tax switch the 4.000 are ignored
    // and it is 10.000. Own and Grow are halved but not taxed.
    const std::vector<Fall> faelle{
        {false, false, {euro("10.000"), euro("-2.000")}, kredit,
         {euro("20.000"), QString::fromUtf8("Own ") + euro("4.000") + QString::fromUtf8(" · Move \u2013 · Grow ") + euro("1.000"),
          "+ Lebensversicherung " + euro("30.000"), aktienText},
         {euro("100")}},
        // Today's prices: the factor on every amount but "Kauf", the loan ends and the shares.
        {false, true, {euro("5.000"), euro("-1.000")}, kreditHalb,
         {euro("10.000"), QString::fromUtf8("Own ") + euro("2.000") + QString::fromUtf8(" · Move \u2013 · Grow ") + euro("500"),
          "+ Lebensversicherung " + euro("15.000"), aktienText},
         {euro("50")}},
        // After tax: subtracted before the factor.
        {true, true, {euro("5.000"), euro("-1.000")}, kreditHalb,
         {euro("8.000"), QString::fromUtf8("Own ") + euro("2.000") + QString::fromUtf8(" · Move \u2013 · Grow ") + euro("500"),
          "+ Lebensversicherung " + euro("15.000"), aktienText},
         {euro("40")}},  // (100 − 20) × 0,5
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.nachSteuer << f.preiseHeute);
        const ZeitJahrZeile z = ZeitstrahlZeilen::jahr(j, {f.nachSteuer, f.preiseHeute, 2026}, aktien, std::nullopt);
        EXPECT_EQ(texte(z.spalten[0]), f.tagesgeld);
        EXPECT_EQ(texte(z.spalten[1]), f.kredit);
        EXPECT_EQ(texte(z.spalten[2]), f.einmalig);
        EXPECT_EQ(texte(z.spalten[3]), f.rente);
        // The indices follow the order of the texts above: 0 is the rest, 1 the purchase, 2 the
        // gap of "Haus", 3 the covered "Garage".
        EXPECT_EQ(z.spalten[1][0].farbe, ZeitFarbe::rot);  // a gap in a year to come
        EXPECT_EQ(z.spalten[1][2].farbe, ZeitFarbe::rot);
        EXPECT_EQ(z.spalten[1][3].farbe, ZeitFarbe::gruen);
        EXPECT_TRUE(z.spalten[2][3].hilfe.endsWith("zum SAP-Kurs des Portfolio-Imports"));
    }
    // The milestones become chips in their given order, and the switches do not touch them.
    EXPECT_EQ(ZeitstrahlZeilen::jahr(j, {}, aktien, std::nullopt).chips, (std::vector<QString>{"Kreditende Haus", "Rente Ulvard"}));
}

// Tells "nothing there" from "an amount of zero". Both switches are on for the empty year, and tax
// and factor must still leave a single dash per column.
TEST(ZeitstrahlZellen, StricheUndFarben) {
    testhilfe::qtAnwendung();
    ZeitstrahlJahr leer;
    leer.jahr = 2024;
    leer.vergangen = true;
    ZeitJahrZeile z = ZeitstrahlZeilen::jahr(leer, {true, true, 2026}, {}, std::nullopt);
    EXPECT_EQ(texte(z.spalten[0]), QStringList{QString::fromUtf8("\u2013")});
    EXPECT_EQ(texte(z.spalten[1]), QStringList{QString::fromUtf8("\u2013")});
    EXPECT_EQ(texte(z.spalten[2]), QStringList{QString::fromUtf8("\u2013")});
    // A pension of exactly 0 is a pale dash; a negative one is an amount in green.
    EXPECT_EQ(texte(z.spalten[3]), QStringList{QString::fromUtf8("\u2013")});
    EXPECT_EQ(z.spalten[3][0].farbe, ZeitFarbe::blass);
    leer.renteMonatlich = d("-5");
    EXPECT_EQ(ZeitstrahlZeilen::jahr(leer, {}, {}, std::nullopt).spalten[3][0].farbe, ZeitFarbe::gruen);
    // A past year's loan rest is green even with a gap; a loan ending at rest 0 shows 0 €.
    ZeitstrahlJahr alt = beispielJahr();
    alt.vergangen = true;
    alt.kreditRest = Dezimal();
    // The year is past, so the depot's state handed in here must not make the row the current one.
    z = ZeitstrahlZeilen::jahr(alt, {}, {}, ZeitstrahlDepotStand{d("1"), {}, {}, d("231.4"), false, std::nullopt});
    EXPECT_EQ(z.spalten[1][0].text, euro("0"));
    EXPECT_EQ(z.spalten[1][0].farbe, ZeitFarbe::gruen);
    EXPECT_TRUE(z.aktuell == false && z.vergangen);
}

// Covers a detail line in its states: open, done with another amount, done as planned, an event
// without an entry, and a line whose entry is gone. The buttons and the pencil's tooltip depend on
// the entry being found, not on the id in the line.
TEST(ZeitstrahlZellen, DetailZeilen) {
    testhilfe::qtAnwendung();
    // The last two flags are yearly and monthly, in that order. They decide whether the pencil's
    // tooltip offers a change for "diesen Monat" or "dieses Jahr".
    ZeitstrahlEintrag monatlich("E1", ZeitstrahlSpalte::tagesgeld, "Bonus", d("500"), Tag{2026, 3, 5}, false, true);
    ZeitstrahlEintrag jaehrlich("E2", ZeitstrahlSpalte::tagesgeld, "Reise", d("-900"), Tag{2026, 8, 1}, true, false);
    struct Fall {
        const char* name;
        ZeitstrahlDetail detail;
        std::optional<ZeitstrahlEintrag> eintrag;
        QStringList betrag;
        bool knoepfe;
        QString stift;
    };
    // The last value of a line is the actual amount. −750 against a planned −900 shows both
    // figures; −900 against −900 shows one, since "geplant" would only repeat it.
    const std::vector<Fall> faelle{
        {"offen", {"1", Tag{2027, 3, 5}, "Bonus", d("500"), "Tagesgeld", "E1", std::nullopt}, monatlich, {euro("500")}, true,
         QString::fromUtf8("Diesen Eintrag ändern, auch nur für diesen Monat")},
        {"erledigt anders", {"2", Tag{2027, 8, 1}, "Reise", d("-900"), "Tagesgeld", "E2", d("-750")}, jaehrlich,
         {euro("-750"), "geplant " + euro("-900")}, true, QString::fromUtf8("Diesen Eintrag ändern, auch nur für dieses Jahr")},
        {"erledigt gleich", {"3", Tag{2027, 8, 1}, "Reise", d("-900"), "Tagesgeld", "E2", d("-900")}, jaehrlich,
         {euro("-900")}, true, QString::fromUtf8("Diesen Eintrag ändern, auch nur für dieses Jahr")},
        {"Ereignis", {"4", Tag{2027, 12, 24}, "Urlaub", std::nullopt, "Urlaub", std::nullopt, std::nullopt}, std::nullopt,
         {}, false, {}},
        // The entry was deleted meanwhile: like an event.
        {"verwaist", {"5", Tag{2027, 1, 9}, "Alt", d("1"), "Tagesgeld", "weg", std::nullopt}, std::nullopt, {euro("1")},
         false, {}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const ZeitDetailZeile z = ZeitstrahlZeilen::detail(f.detail, f.eintrag);
        EXPECT_EQ(texte(z.betrag), f.betrag);
        EXPECT_EQ(z.knoepfe, f.knoepfe);
        EXPECT_EQ(z.stiftHilfe, f.stift);
        // An actual amount is what marks a line as done, even when it equals the plan.
        EXPECT_EQ(z.erledigt, f.detail.erledigt.has_value());
    }
    // The line gives day and month without the year, which its parent row already shows: 5 March
    // 2027 becomes "05.03.".
    EXPECT_EQ(ZeitstrahlZeilen::detail(faelle[0].detail, monatlich).tag, "05.03.");
    EXPECT_EQ(ZeitstrahlZeilen::detail(faelle[1].detail, jaehrlich).betrag[0].farbe, ZeitFarbe::rot);
    EXPECT_EQ(ZeitstrahlZeilen::detail(faelle[1].detail, jaehrlich).hakenHilfe,
              QString::fromUtf8("Abgehakt – tatsächlichen Betrag ändern oder Haken entfernen"));

    // Takes a fraction, not a percentage, and shows a decimal only where there is one: 0.015 gives
    // "1,5 %", 0.02 gives "2 %".
    EXPECT_EQ(ZeitstrahlAnsicht::prozentText(0.25), "25" + nb + "%");
    EXPECT_EQ(ZeitstrahlAnsicht::prozentText(0.015), "1,5" + nb + "%");
    EXPECT_EQ(ZeitstrahlAnsicht::prozentText(0.02), "2" + nb + "%");
    EXPECT_EQ(ZeitstrahlAnsicht::euroGerundet(std::nullopt), QString::fromUtf8("\u2013"));
}

// --- inputs ------------------------------------------------------------------------------------

TEST(ZeitstrahlEingaben, TagesgeldKrediteUndVertraege) {
    testhilfe::qtAnwendung();
    // The inputs grow from section to section: accounts and register entries added early are still
    // there for the later checks, so the order of the sections matters.
    ZeitstrahlAnsicht::Eingaben e;
    e.heute = heute();
    // Two day-money accounts: only the first counts.
    e.konten.push_back(konto("Konto_DKB_TG_Ulvard.csv", {kontenhilfe::zeile("TG", "01.01.2026", "Start", "1.000,00")}));
    e.konten.push_back(konto("Konto_ING_TG_Ulvard.csv", {kontenhilfe::zeile("TG", "01.01.2026", "Start", "5.000,00")}));
    // 1.000 and not the sum of 6.000. Without any account the stand is zero, not missing.
    EXPECT_EQ(ZeitstrahlAnsicht::tagesgeldStand(e.konten), d("1000"));
    EXPECT_EQ(ZeitstrahlAnsicht::tagesgeldStand({}), Dezimal());

    // Loans: one good, one of another kind, one closed; none has a fixed-interest end, so all
    // take the newest register loan's end, and an undated register loan counts as today.
    e.konten.push_back(konto("Konto_Bank_Baudarlehen-A_Haushalt.csv", darlehenZeilen("A-1")));
    e.konten.push_back(konto("Konto_Bank_Baudarlehen-B_Haushalt.csv", darlehenZeilen("B-1")));
    e.konten.push_back(konto("Konto_Bank_Baudarlehen-C_Haushalt.csv", darlehenZeilen("C-1"), true));
    // All three accounts have the same kind of rows and similar names. B drops out through its
    // recorded kind and C because it is closed, which leaves A alone.
    e.kontenEinstellungen = {{"Konto_Bank_Baudarlehen-A_Haushalt.csv", Kontoart::kredit},
                             {"Konto_Bank_Baudarlehen-B_Haushalt.csv", Kontoart::giro},
                             {"Konto_Bank_Baudarlehen-C_Haushalt.csv", Kontoart::kredit}};
    // Undated counts as 16.12.2026 and so is newer than 01.01.2026 and 2020. Its end, 31.03.2033,
    // therefore wins, although it is neither the first entry nor the latest end.
    e.vermoegen = {stand("Haus", VermoegenArt::darlehen, "Ulvard", Tag{2026, 1, 1}, Tag{2034, 6, 30}),
                   stand("Haus", VermoegenArt::darlehen, "Ulvard", std::nullopt, Tag{2033, 3, 31}),
                   stand("Haus", VermoegenArt::darlehen, "Ulvard", Tag{2020, 1, 1}, Tag{2035, 1, 31})};
    const auto kredite = ZeitstrahlAnsicht::kredite(e);
    ASSERT_EQ(kredite.size(), 1u);
    EXPECT_EQ(kredite[0].ende, (Tag{2033, 3, 31}));
    EXPECT_FALSE(kredite[0].restProJahr.empty());
    // Without any register loan end there is no loan.
    ZeitstrahlAnsicht::Eingaben ohne = e;
    // Cleared in a copy, since the contract checks below go on with `e`.
    ohne.vermoegen.clear();
    EXPECT_TRUE(ZeitstrahlAnsicht::kredite(ohne).empty());

    // Contracts: statutory pensions in account order (the projection only when it exists),
    // then the company pensions newest first, one per (position, holder).
    e.konten.push_back(drvKonto("Konto_DRV_Rente_Ulvard.csv", false));
    e.konten.push_back(drvKonto("Konto_DRV_Rente_Ostrelle.csv", true));
    e.drvBasis = "hochrechnung";
    // "AB" with "C" and "A" with "BC" read the same when joined without a separator. They must
    // stay two contracts, so position and holder have to be compared apart.
    e.vermoegen.push_back(stand("AB", VermoegenArt::betriebsrente, "C", Tag{2025, 1, 1}, Tag{2045, 1, 1}, d("100")));
    e.vermoegen.push_back(stand("A", VermoegenArt::betriebsrente, "BC", Tag{2024, 1, 1}, Tag{2046, 1, 1}, d("200")));
    e.vermoegen.push_back(stand("AB", VermoegenArt::betriebsrente, "C", Tag{2026, 1, 1}, Tag{2045, 1, 1}, d("150")));
    // The newest entry of this contract, but without an end. It is passed over, and the one from
    // January 2026 with 150 counts instead of 999.
    e.vermoegen.push_back(stand("AB", VermoegenArt::betriebsrente, "C", Tag{2026, 6, 1}, std::nullopt, d("999")));
    const auto v = ZeitstrahlAnsicht::vertraege(e);
    // Two statutory and two company pensions: of the four company entries, three share a position
    // and holder and yield one contract.
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].monatsrente, d("500"));  // no projection in the statement: the reached pension
    EXPECT_EQ(v[0].beginn, (Tag{2041, 5, 1}));
    EXPECT_EQ(v[1].monatsrente, d("1500"));
    EXPECT_EQ(v[2].name, "AB C");
    EXPECT_EQ(v[2].monatsrente, d("150"));
    EXPECT_EQ(v[3].name, "A BC");
    e.drvBasis = "erreicht";
    // The same account gave 1.500 under the other basis: the choice takes effect when the
    // contracts are derived, not when the account is read.
    EXPECT_EQ(ZeitstrahlAnsicht::vertraege(e)[1].monatsrente, d("500"));
}

// --- runs over a folder ---------------------------------------------------------------------------

namespace {

// A folder with one day-money account and one share depot, the store that has read it, and the
// view on request. Members are destroyed from the bottom up, so the frame with its view goes
// first, while the store and the counters that the view's runs use still exist.
struct ZeitOrdner : kontenhilfe::Ordner {
    std::unique_ptr<TilomaDaten> daten;
    // Atomic because runs count it in the background while the test reads it. It goes up when a
    // run starts, not when its result arrives.
    std::atomic<int> laeufe{0};
    // Holds the number of a run. Runs count from 1, so 0 slows none.
    std::atomic<int> langsam{0};  // this run sleeps
    // Null until oeffnen() has been called, and valid only as long as `rahmen` exists.
    ZeitstrahlAnsicht* ansicht = nullptr;
    std::unique_ptr<kontenhilfe::Rahmen> rahmen;  // owns the view

    // Files and the folder setting come before the store, which looks them up there. The
    // constructor returns only once the first read is through, so a test starts with data. That
    // wait uses EXPECT because a fatal assertion cannot stand in a constructor.
    ZeitOrdner() {
        konto("Konto_DKB_TG_Ulvard.csv", {kontenhilfe::zeile("TG", "01.01.2026", "Start", "12.000,00")});
        Tabelle depot;
        depot.kopf = {"Konto", "Datum", "Wertstellung", "Art", "Beschreibung", "Betrag", "Währung", "Gegenpartei",
                      "Referenz", "Menge", "Einstandskurs", "Verfügbar ab", "Ablaufdatum", "Status", "Instrument"};
        // Ten allotted shares, then a row that carries just the price: quantity 0 and 231,4 under
        // "Einstandskurs". This is the price the subtitle names as "(Export)".
        depot.zeilen = {{"SAP Depot", "01.03.12024 (Fr)", "01.03.12024 (Fr)", "Zuteilung", "x", "0,00 €", "EUR", "Own SAP",
                         "a", "10", "", "", "", "Verfügbar", "SAP"},
                        {"SAP Depot", "15.11.12026 (So)", "15.11.12026 (So)", "Wertanpassung", "Kursstand", "0,00 €", "EUR",
                         "SAP Aktienportal", "Portfolio", "0", "231,4", "", "", "Kursstand", ""}};
        testhilfe::dateiSchreiben(datei(ZeitstrahlAnsicht::depotDatei), CSV::schreiben(depot));
        laden();
        einstellungen->setValue("TilomaOrdner", qt(tiloma.string()));
        TilomaDaten::Umgebung u;
        u.einstellungen = einstellungen.get();
        u.appOrdner = heim / "app";
        u.uhr = [] { return std::chrono::sys_days(std::chrono::year(2026) / 12 / 16) + std::chrono::hours(11); };
        daten = std::make_unique<TilomaDaten>(u);
        EXPECT_TRUE(QTest::qWaitFor([&] { return daten->zuletztGelesen().has_value(); }, 10000));
    }

    // Opens the view with the real calculation wrapped, so that runs can be counted, slowed down
    // and told apart by their results.
    ZeitstrahlAnsicht& oeffnen() {
        ZeitstrahlAnsicht::Umgebung u;
        u.einstellungen = einstellungen.get();
        u.heute = [] { return heute(); };
        u.berechnen = [this](const ZeitstrahlAnsicht::Eingaben& e) {
            // The number is kept in a local: while this run sleeps, a newer one may raise the
            // counter, and the mark must still name the run it belongs to.
            const int n = ++laeufe;
            if (n == langsam.load()) std::this_thread::sleep_for(std::chrono::milliseconds(700));
            auto r = ZeitstrahlAnsicht::rechnen(e);
            // Marked from the third run on, so that the first two give equal files.
            if (n >= 3 && !r.jahre.empty()) r.jahre.front().meilensteine.push_back("Lauf " + std::to_string(n));
            return r;
        };
        // A quote server that is down.
        u.kursLaden = [] { return SAPKurs::laden(std::chrono::system_clock::now(), "https://127.0.0.1:9"); };
        ansicht = new ZeitstrahlAnsicht(*modell, *daten, u);
        rahmen = std::make_unique<kontenhilfe::Rahmen>(ansicht);
        return *ansicht;
    }
    fs::path uebersicht() const { return ZeitstrahlUebersichtDatei::pfad(TilomaOrdner(tiloma)); }
    // The last milestone of the first year, which from the third run on is the mark "Lauf n".
    // Needs a result with at least one year; a year without milestones gives an empty string.
    std::string ersterLauf() const {
        const auto& m = ansicht->jahre().front().meilensteine;
        return m.empty() ? "" : m.back();
    }
};

}  // namespace

TEST(ZeitstrahlLauf, NurDerNeuesteLaufZeigtUndSchreibt) {
    ZeitOrdner o;
    // Set before the view opens, since opening starts the first run. Its 700 ms of sleep leave
    // time to see the view without a result and with its progress bar.
    o.langsam = 1;
    ZeitstrahlAnsicht& a = o.oeffnen();
    kontenhilfe::Rahmen& rahmen = *o.rahmen;
    kontenhilfe::bild(rahmen.fenster, "vor-dem-ersten-ergebnis", 1200, 760);
    EXPECT_FALSE(a.geladen());
    EXPECT_TRUE(a.fortschritt()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.geladen(); }, 20000));
    EXPECT_FALSE(a.fortschritt()->isVisible());
    // The quote does not come: the export's price, at once.
    EXPECT_EQ(a.untertitel(), QString::fromUtf8("Zeitstrahl bis 2052 · SAP 231,4") + nb + QString::fromUtf8("€ (Export)"));
    // Pending events go through first, so that the frame's title line has caught up with the
    // view's subtitle.
    QCoreApplication::processEvents();
    EXPECT_EQ(rahmen.titel->untertitel(), a.untertitel());
    ASSERT_TRUE(fs::exists(o.uebersicht()));
    // Kept for the second run below: an unchanged time shows that the file was not written again.
    const auto zeit = fs::last_write_time(o.uebersicht());
    EXPECT_EQ(o.laeufe.load(), 1);

    // Switches, expanding and a draft start no run.
    a.nachSteuerSetzen(true);
    a.preiseHeuteSetzen(true);
    a.offenUmschalten(2027);
    a.neuerEintrag();
    // A wrongly started run would need a moment to be counted, so a check right after the calls
    // would prove nothing.
    QTest::qWait(300);
    EXPECT_EQ(o.laeufe.load(), 1);
    EXPECT_TRUE(a.jahresListe()->isExpanded(a.jahresModell()->index(a.jahresModell()->zeileVon(2027), 0)));
    ASSERT_NE(a.rechterInhalt(), nullptr);
    EXPECT_TRUE(a.rechteSpalte()->isVisible());
    a.entwurfSetzen(std::nullopt);
    EXPECT_FALSE(a.rechteSpalte()->isVisible());

    // A new read of the accounts with equal inputs: a run, but the file keeps its time.
    o.modell->laden();
    ASSERT_TRUE(o.neuGeladen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return o.laeufe.load() == 2; }, 10000));
    // The count rises at the start of the run. This wait lets it finish, and write if it were
    // going to.
    QTest::qWait(200);
    EXPECT_EQ(fs::last_write_time(o.uebersicht()), zeit);

    // A change during a slow run: the slow run's result never shows, the newest one writes.
    o.langsam = 3;
    // The change ignores the entry it is given and returns the new one, so an unknown id is added.
    // The ASSERT leaves only the lambda, not the test.
    const auto hinzufuegen = [&](ZeitstrahlEintrag e) {
        const std::string id = e.id;
        ASSERT_TRUE(o.daten->zeitstrahlAendern(id, [e](const std::optional<ZeitstrahlEintrag>&) { return std::optional(e); }));
    };
    hinzufuegen(ZeitstrahlEintrag("N1", ZeitstrahlSpalte::tagesgeld, "Erbe", d("50000"), Tag{2030, 5, 1}, false, false));
    // The second change may come only when run 3 has started and sleeps. Sent earlier, both could
    // fall into one run and nothing would be overtaken.
    ASSERT_TRUE(QTest::qWaitFor([&] { return o.laeufe.load() == 3; }, 10000));
    hinzufuegen(ZeitstrahlEintrag("N2", ZeitstrahlSpalte::tagesgeld, "Auto", d("-30000"), Tag{2031, 5, 1}, false, false));
    std::vector<std::string> gesehen;
    // Notes the mark of each result as it is shown. Looking only at the end would miss a "Lauf 3"
    // that appeared briefly and was then replaced.
    QObject::connect(&a, &ZeitstrahlAnsicht::berechnet, [&] { gesehen.push_back(o.ersterLauf()); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return o.laeufe.load() == 4 && !gesehen.empty(); }, 10000));
    QTest::qWait(1200);  // the slow run has finished meanwhile
    EXPECT_EQ(gesehen, std::vector<std::string>{"Lauf 4"});
    EXPECT_EQ(o.ersterLauf(), "Lauf 4");
    const std::string csv = testhilfe::dateiLesen(o.uebersicht());
    // Milestones go into the file, so the mark also tells which run wrote it.
    EXPECT_NE(csv.find("Lauf 4"), std::string::npos);
    EXPECT_EQ(csv.find("Lauf 3"), std::string::npos);
}

TEST(ZeitstrahlLauf, KeinLaufVorDemErstenLesen) {
    ZeitOrdner o;
    ZeitstrahlAnsicht::Umgebung u;
    u.heute = [] { return heute(); };
    u.einstellungen = o.einstellungen.get();
    // A model that has never read its folder.
    QSettings ohneOrdner(qt((o.heim / "leer.ini").string()), QSettings::IniFormat);
    // Its settings name no folder. The store beside it has already read its own, so only the model
    // can be what holds the run back.
    AppModell leer(AppModell::Umgebung{&ohneOrdner});
    std::atomic<int> laeufe{0};
    u.berechnen = [&](const ZeitstrahlAnsicht::Eingaben& e) {
        ++laeufe;
        return ZeitstrahlAnsicht::rechnen(e);
    };
    // Removed beforehand so that a file found later could only come from this view. A missing file
    // is no error here.
    fs::remove(o.uebersicht());
    // Declared after the counter and the empty model, the view is destroyed before them.
    ZeitstrahlAnsicht a(leer, *o.daten, u);
    QTest::qWait(300);
    EXPECT_EQ(laeufe.load(), 0);
    EXPECT_FALSE(fs::exists(o.uebersicht()));
}

// The key stands for the content of the inputs: it must differ when the basis or a register entry
// differs, and be the same again once the old value is back.
TEST(ZeitstrahlLauf, SchluesselFolgtRegisterUrlaubUndBasis) {
    ZeitOrdner o;
    ZeitstrahlAnsicht& a = o.oeffnen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.geladen(); }, 20000));
    const std::string vorher = a.eingabeSchluessel();
    // The basis goes through the shared switches.
    VermoegenSchalter s(o.einstellungen.get());
    s.drvBasisSetzen("hochrechnung");
    EXPECT_NE(a.eingabeSchluessel(), vorher);
    s.drvBasisSetzen("erreicht");
    // Switching there and back gives the old key, so it is built from the values and not from the
    // number of changes.
    EXPECT_EQ(a.eingabeSchluessel(), vorher);
    // An edited register entry changes the key although the count stays.
    std::vector<VermoegenStand> reg{stand("Haus", VermoegenArt::darlehen, "Ulvard", Tag{2026, 1, 1}, Tag{2034, 6, 30})};
    o.daten->vermoegenSetzen(reg);
    const std::string eins = a.eingabeSchluessel();
    // Only the end moves by a year; position, holder and number of entries stay the same.
    reg[0].ende = Tag{2035, 6, 30};
    o.daten->vermoegenSetzen(reg);
    EXPECT_NE(a.eingabeSchluessel(), eins);
}

TEST(ZeitstrahlBild, JahreDetailsUndBlatt) {
    ZeitOrdner o;
    // A crafted result, so that the picture shows every kind of line.
    ZeitstrahlEintrag reise("R1", ZeitstrahlSpalte::tagesgeld, "Reise nach Lissabon", d("-2500"), Tag{2026, 8, 1}, true, false);
    // The entry has to be in the store because the line "d1" refers to it by "R1". Without it the
    // line would be an orphan with neither check nor pencil to click.
    o.daten->zeitstrahlSetzen({reise});
    ZeitstrahlAnsicht::Umgebung u;
    u.einstellungen = o.einstellungen.get();
    u.heute = [] { return heute(); };
    u.kursLaden = [] { return std::optional<SAPKurs::Kurs>(); };
    u.berechnen = [](const ZeitstrahlAnsicht::Eingaben& e) {
        auto r = ZeitstrahlAnsicht::rechnen(e);
        ZeitstrahlJahr j = beispielJahr();
        j.jahr = 2027;
        // The first line is done with −2.100 instead of the planned −2.500, the second is an event
        // without amount or entry, so the picture has both kinds.
        j.details = {{"d1", Tag{2027, 8, 1}, "Reise nach Lissabon", d("-2500"), "Tagesgeld", "R1", d("-2100")},
                     {"d2", Tag{2027, 12, 24}, "Urlaub Ostsee", std::nullopt, "Urlaub", std::nullopt, std::nullopt}};
        for (auto& x : r.jahre)
            if (x.jahr == 2027) x = j;
        // A year without details, which is expanded below as well.
        for (auto& x : r.jahre)
            if (x.jahr == 2028) x.details.clear();
        return r;
    };
    auto* ansicht = new ZeitstrahlAnsicht(*o.modell, *o.daten, u);
    ZeitstrahlAnsicht& a = *ansicht;
    kontenhilfe::Rahmen rahmen(ansicht);
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.geladen(); }, 20000));
    a.offenUmschalten(2027);
    a.offenUmschalten(2028);
    kontenhilfe::bild(rahmen.fenster, "jahre", 1200, 760);

    // The check of the line opens the sheet with the line's planned amount; the pencil the form.
    const QModelIndex jahr = a.jahresModell()->index(a.jahresModell()->zeileVon(2027), 0);
    const QModelIndex zeile = a.jahresModell()->index(0, 0, jahr);
    const QRect r = a.jahresListe()->visualRect(zeile);
    ASSERT_TRUE(r.isValid());
    // The click goes to the viewport, since an item view takes its mouse events there and
    // visualRect gives viewport coordinates.
    QTest::mouseClick(a.jahresListe()->viewport(), Qt::LeftButton, {}, ZeitstrahlDelegat::hakenRect(r).center());
    ASSERT_TRUE(a.abhaken());
    // The planned amount, not the −2.100 that the line already has as its actual one.
    EXPECT_EQ(a.abhaken()->geplant, d("-2500"));
    // The entry is yearly, so entry id and year together name this one occurrence.
    EXPECT_EQ(a.abhaken()->id(), "R1@2027");
    ASSERT_NE(a.blatt(), nullptr);
    a.blatt()->reject();
    QCoreApplication::processEvents();
    EXPECT_FALSE(a.abhaken());
    // The planning is opened first, to show that the pencil's form takes its place.
    a.planungUmschalten();
    QTest::mouseClick(a.jahresListe()->viewport(), Qt::LeftButton, {}, ZeitstrahlDelegat::stiftRect(r).center());
    ASSERT_TRUE(a.entwurf());
    EXPECT_FALSE(a.planungOffen());
    // The draft carries the year of the clicked line, so that the change can be limited to 2027.
    EXPECT_EQ(a.entwurf()->schluessel, 2027);
    EXPECT_EQ(a.entwurf()->betrag, "-2.500,00 €");
    // The year row's click collapses it again.
    const QRect jr = a.jahresListe()->visualRect(jahr);
    QTest::mouseClick(a.jahresListe()->viewport(), Qt::LeftButton, {}, jr.center());
    EXPECT_EQ(a.offen(), std::set<std::int64_t>{2028});
}

// Beside the sidebar of a 1200 px window (about 970 px for the pane): a purchase beside the
// depot's Own line keeps its gap, every milestone shows, and with the form open nothing scrolls.
TEST(ZeitstrahlBild, PlatzNebenDerSeitenleiste) {
    ZeitOrdner o;
    ZeitstrahlAnsicht::Umgebung u;
    u.einstellungen = o.einstellungen.get();
    u.heute = [] { return heute(); };
    u.kursLaden = [] { return std::optional<SAPKurs::Kurs>(); };
    u.berechnen = [](const ZeitstrahlAnsicht::Eingaben& e) {
        auto r = ZeitstrahlAnsicht::rechnen(e);
        // Wide figures in two years and long milestones in two others, to put the columns under
        // pressure; the remaining years stay as calculated.
        for (auto& x : r.jahre) {
            if (x.jahr == 2028 || x.jahr == 2030) {
                x.immobilienKauf = d("-18000");
                x.kreditRest = d("-245000");
                x.depotOwn = d("93218");
                x.depotMove = d("-12345");
                x.depotGrow = d("154321");
            }
            if (x.jahr == 2045) x.meilensteine = {"Auszahlung Neue Leben Lebensversicherung", "Kreditende Sparkasse Baufinanzierung"};
            if (x.jahr == 2052)
                x.meilensteine = {"Rentenbeginn DRV Rente Ulvard", "Auszahlung Zurich FondsRente", "Kreditende KfW Förderkredit"};
        }
        return r;
    };
    auto* ansicht = new ZeitstrahlAnsicht(*o.modell, *o.daten, u);
    ZeitstrahlAnsicht& a = *ansicht;
    kontenhilfe::Rahmen rahmen(ansicht);
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.geladen(); }, 20000));
    kontenhilfe::bild(rahmen.fenster, "platz", 970, 700);
    QCoreApplication::processEvents();

    EXPECT_TRUE(zeitmessen::zahlenGanz(&a));
    int kauf = 0;
    EXPECT_TRUE(zeitmessen::spalteVier(&a, true, nullptr, &kauf));
    // The two purchases are those of 2028 and 2030. The count shows that the check above really
    // came across them instead of passing on rows without any.
    EXPECT_EQ(kauf, 2);
    // Year, number of milestones, and whether all must show whole. With the form open further down
    // the last value is false, since chips may be shortened there.
    EXPECT_TRUE(zeitmessen::alleMeilensteine(&a, 2045, 2, true));
    EXPECT_TRUE(zeitmessen::alleMeilensteine(&a, 2052, 3, true));
    a.jahresListe()->scrollTo(a.jahresModell()->index(a.jahresModell()->zeileVon(2045), 0), QAbstractItemView::PositionAtTop);
    kontenhilfe::bild(rahmen.fenster, "meilensteine", 970, 700);

    // The form takes its column; the years fit the rest, milestones wrap or end in "…".
    a.neuerEintrag();
    QCoreApplication::processEvents();
    kontenhilfe::bild(rahmen.fenster, "formular", 970, 700);
    QCoreApplication::processEvents();
    // 0 means that the list has nothing left to scroll sideways, although the form has taken part
    // of its width.
    EXPECT_EQ(zeitmessen::seitwaerts(&a), 0);
    EXPECT_TRUE(zeitmessen::zahlenGanz(&a));
    EXPECT_TRUE(zeitmessen::spalteVier(&a, false));
    EXPECT_TRUE(zeitmessen::alleMeilensteine(&a, 2045, 2, false));
    EXPECT_TRUE(zeitmessen::alleMeilensteine(&a, 2052, 3, false));
    // A milestone that cannot show whole is named in the tooltip of its row.
    const QModelIndex i = a.jahresModell()->index(a.jahresModell()->zeileVon(2052), 0);
    // Scrolled into view first, since the rectangle of a row is only of use for the tooltip when
    // the row is on screen.
    a.jahresListe()->scrollTo(i);
    const QRect r = a.jahresListe()->visualRect(i);
    // Uses the widths the delegate has in force now, with the form open. With other widths the
    // middle of column 5, the milestones, could lie in a neighbouring column.
    const auto sp = ZeitstrahlDelegat::spalten(r, a.delegat()->aktuelleBreiten());
    QHelpEvent hilfe(QEvent::ToolTip, sp[5].center(), a.jahresListe()->viewport()->mapToGlobal(sp[5].center()));
    QStyleOptionViewItem opt;
    opt.rect = r;
    // Called directly instead of through a resting mouse pointer, so the test needs neither the
    // hover delay nor a real pointer position.
    a.delegat()->helpEvent(&hilfe, a.jahresListe(), opt, i);
    // The tooltip names all three milestones, one per line, including any that fit.
    EXPECT_EQ(testhilfe::tooltipGezeigt(QToolTip::text()),
              QString::fromUtf8("Rentenbeginn DRV Rente Ulvard\nAuszahlung Zurich FondsRente\nKreditende KfW Förderkredit"));
}
