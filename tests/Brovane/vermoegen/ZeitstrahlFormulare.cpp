/*
 * Drives the three widgets that edit the wealth timeline (entry form, planning form and check-off
 * sheet) against a real store over temporary folders. Most tests follow one path: Ordner writes
 * Zeitstrahl.csv and Zeitstrahl.json and loads them, a widget is opened on an entry, its fields
 * are set and its buttons clicked, and then the file's bytes, the store's list and the count of
 * close callbacks are compared. The file can be replaced behind the store's back, with or without
 * a reload, to show that a save works on what is on disk now. Refused input or a row that no
 * longer matches must leave the file, the open widget and the typed text as they were. The store
 * loads in the background, so a test has to wait for a load to end before it reads entries.
 */
#include "Brovane/vermoegen/ZeitstrahlFormulare.h"
#include "Brovane/ansicht/Zahlfeld.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "Brovane/ansicht/Text.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/basis/CSV.h"
#include "core/basis/Werte.h"
#include "core/budget/BudgetEinstellungen.h"
#include "core/vermoegen/ZeitstrahlDatei.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/Testbild.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Must stay above start and ohneIds: globals of one source file are initialised in the order of
// their definition, and both are built from this string.
const std::string kopf = "ID;Spalte;Titel;Betrag;Datum;Wiederholung;Bis;Ausnahmen;Erledigt\r\n";
// A monthly saving with an exception and a checked-off month, a yearly bonus read without an
// id, and a one-time purchase.
const std::string start = kopf +
                          "A1;Own;Sparplan;1.000,00 €;01.01.2026;monatlich;;2027-08=0,00 €;2026-05=1.000,00 €\r\n"
                          ";Tagesgeld;Bonus 2027;5.000,00 €;01.03.2027;jährlich;;;\r\n"
                          "A3;Move;Auto;-20.000,00 €;01.05.2030;einmalig;;;\r\n";

// The store over a temporary shared folder, loaded, with the Own plan already taken over.
struct Ordner {
    // Members are destroyed from last to first, so the store goes before the settings object it
    // holds a raw pointer to, and both go before the folder objects.
    testhilfe::TempOrdner heim;
    testhilfe::TempOrdner tiloma;
    std::unique_ptr<QSettings> einstellungen;
    std::unique_ptr<TilomaDaten> daten;
    // Counts the calls of the close callback over the whole life of the Ordner. It is never reset,
    // so a test with several forms expects 1, then 2, then 3.
    int geschlossen = 0;

    Ordner() {
        // The Qt application has to exist before the event loop runs in qWaitFor below and before
        // a test builds a widget.
        testhilfe::qtAnwendung();
        einstellungen = std::make_unique<QSettings>(qt((heim / "e.ini").string()), QSettings::IniFormat);
        einstellungen->setValue("TilomaOrdner", qt(tiloma.pfad().string()));
        // The folder and both files are written before the store is built, so that its first load
        // already finds them.
        fs::create_directories(tiloma / "Auswertungen");
        testhilfe::dateiSchreiben(csv(), start);
        // "extra" is a key the planning form has no field for; together with the own… values it
        // shows later that a save keeps what it does not edit.
        testhilfe::dateiSchreiben(json(), "{\"extra\": \"bleibt\", \"horizont\": 2052, \"inflation\": 0.02, "
                                          "\"ownMonatlich\": 750, \"ownMonatlichUebernommen\": true, "
                                          "\"ownStart\": 7000, \"ownUebernommen\": true, \"startJahr\": 2025, "
                                          "\"steuersatz\": 0.25}");
        TilomaDaten::Umgebung u;
        u.einstellungen = einstellungen.get();
        u.appOrdner = heim / "app";
        u.feiertageBasis = "https://127.0.0.1:9";
        u.pruefIntervall = 3600s;
        daten = std::make_unique<TilomaDaten>(u);
        // qWaitFor keeps the event loop running while it waits, which a plain sleep would not.
        // Both conditions are needed: "not loading" alone could also hold before the first load
        // has begun.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !daten->laedt() && daten->zuletztGelesen(); }, 10000));
    }
    fs::path csv() const { return tiloma / "Auswertungen" / "Zeitstrahl.csv"; }
    fs::path json() const { return tiloma / "Auswertungen" / "Zeitstrahl.json"; }
    std::string bytes() const { return testhilfe::dateiLesen(csv()); }
    Tabelle tabelle() const { return CSV::lesen(bytes()); }
    // The callback holds a pointer to this Ordner, so the Ordner must stay in place and outlive
    // the forms it is given to. The tests declare it first for that reason.
    std::function<void()> zu() {
        return [this] { ++geschlossen; };
    }
    // Returns the first entry with this title, so titles in the test data must be unique. The
    // reference points into the store's list; fetch the entry again after a save or a load instead
    // of keeping it. A missing title throws and so ends the test.
    const ZeitstrahlEintrag& eintrag(const std::string& titel) const {
        for (const ZeitstrahlEintrag& e : daten->zeitstrahl())
            if (e.titel == titel) return e;
        throw std::runtime_error("kein Eintrag " + titel);
    }
    // Finds the column by its name in the header, so a check still holds when the file gains a
    // column such as Notiz. A row number past the end throws from at().
    static std::string zelle(const Tabelle& t, std::size_t zeile, std::string_view spalte) {
        return Tabelle::zelle(t.zeilen.at(zeile), t.spaltenIndex(spalte));
    }
    // The file replaced (by the phone) and, when asked, loaded by the store.
    void datei(const std::string& inhalt, bool laden) {
        testhilfe::dateiSchreiben(csv(), inhalt);
        if (laden) neuLaden();
    }
    // Starts a load and returns once it is over, or records a failure after ten seconds and lets
    // the test go on.
    void neuLaden() {
        daten->neuLaden();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !daten->laedt(); }, 10000));
    }
};

// Four rows without an id: their ids live in memory only and change at every load.
const std::string ohneIds = kopf +
                            ";Tagesgeld;Erste ohne ID;111,00 €;01.05.2028;einmalig;;;\r\n"
                            ";Tagesgeld;Ohne ID;300,00 €;01.06.2028;einmalig;;;\r\n"
                            ";Tagesgeld;Zweite ohne ID;222,00 €;01.07.2028;einmalig;;;\r\n"
                            ";Tagesgeld;Dritte ohne ID;500,00 €;01.08.2028;einmalig;;;\r\n";

// The titles and amounts of the file's rows, and the rows that have an id.
std::vector<std::string> zeilenText(const Tabelle& t) {
    std::vector<std::string> r;
    for (std::size_t i = 0; i < t.zeilen.size(); ++i)
        r.push_back(Ordner::zelle(t, i, "Titel") + " " + Ordner::zelle(t, i, "Betrag") +
                    (Ordner::zelle(t, i, "ID").empty() ? "" : " mit ID"));
    return r;
}

// The result is dereferenced without a check, so pass only texts that Dezimal can read. The calls
// here use plain notation, such as "1234.5".
Dezimal d(const char* text) { return *Dezimal::lesen(text); }

}  // namespace

// Parts are separated by "|", each a key and an amount around "=". A year is its own key; a month
// becomes year times 100 plus month, so "2027-3" and "2027-03" both give 202703.
TEST(ZeitstrahlFormular, AusnahmenText) {
    struct Fall {
        const char* text;
        ZeitstrahlEintrag::Zuordnung erwartet;
    };
    // Incomplete parts vanish without harming their neighbours: of "2027-3=5|x=1|2028|=|2029="
    // only the first survives. Spaces around key and amount do not matter, and an amount of zero
    // is a real value that stays in the map.
    for (const Fall& f : {Fall{"2030=20.000,00 €|2031=0,00 €", {{2030, d("20000")}, {2031, Dezimal()}}},
                          Fall{"2027-3=5|x=1|2028|=|2029=", {{202703, d("5")}}},
                          Fall{" 2027-03 = 1.200,00 € ", {{202703, d("1200")}}},
                          Fall{"==2030=1|2030=2", {{2030, d("2")}}}, Fall{"", {}},
                          // A typo is dropped, never read as 0 (which would leave the year out).
                          Fall{"2030=1.2OO|2031=2.400", {{2031, d("2400")}}}})
        EXPECT_EQ(ZeitstrahlFormular::ausnahmenLesen(f.text), f.erwartet) << f.text;
    // The optional second argument receives the first part that could not be read, whole and as
    // typed; the later "2032=x" does not replace it.
    std::string falsch;
    ZeitstrahlFormular::ausnahmenLesen("2030=1|2031=12abc|2032=x", &falsch);
    EXPECT_EQ(falsch, "2031=12abc");
}

TEST(ZeitstrahlFormular, NeuerEintragPrueftUndHaengtAn) {
    Ordner o;
    ZeitstrahlFormular f(*o.daten, ZeitstrahlEntwurf::neu(Tag{2026, 12, 16}), o.zu());
    f.resize(360, 640);
    EXPECT_EQ(f.ueberschrift(), "Neuer Eintrag");
    // The form has not been shown yet, so isVisible() would be false for every child.
    // isVisibleTo() tells whether the child would appear once the form does.
    EXPECT_FALSE(f.loeschenKnopf()->isVisibleTo(&f));
    EXPECT_FALSE(f.nurFuer()->isVisibleTo(&f));
    EXPECT_FALSE(f.bisFeld()->isVisibleTo(&f));
    const std::string vorher = o.bytes();

    // Refused: the file's bytes stay, the form stays open with what was typed.
    struct Fall {
        const char* titel;
        const char* betrag;
        const char* meldung;
    };
    // Each case has one wrong field, so the message can be traced to it. Zero, plain text and
    // exponent notation count as no amount; 99999999999999 is just under 10^14 and so above the
    // limit of 10^12; a title of blanks counts as empty.
    for (const Fall& fall : {Fall{"Reise", "0,00 €", "Bitte einen Betrag eingeben (negativ für Ausgaben)."},
                             Fall{"Reise", "abc", "Bitte einen Betrag eingeben (negativ für Ausgaben)."},
                             Fall{"Reise", "1,5e3", "Bitte einen Betrag eingeben (negativ für Ausgaben)."},
                             Fall{"Reise", "99999999999999", "Höchstens 1.000.000.000.000,00\u00A0€."},
                             Fall{" \t ", "-3.500,00 €", "Bitte einen Titel eingeben."}}) {
        f.titelFeld()->setText(QString::fromUtf8(fall.titel));
        f.betragFeld()->setText(QString::fromUtf8(fall.betrag));
        f.speichernKnopf()->click();
        EXPECT_EQ(f.fehler(), QString::fromUtf8(fall.meldung));
        EXPECT_EQ(o.bytes(), vorher);
        EXPECT_EQ(o.geschlossen, 0);
        // The amount must come back exactly as typed, not reformatted or cleared, so that the user
        // can correct it.
        EXPECT_EQ(f.betragFeld()->text(), QString::fromUtf8(fall.betrag));
    }
    // The form still shows the last refusal here, so the picture includes the message.
    f.show();
    QTest::qWait(30);
    testhilfe::testbild(&f, "fehler");

    // The phone added a row and a column since the load: both stay.
    testhilfe::dateiSchreiben(o.csv(), "ID;Spalte;Titel;Betrag;Datum;Wiederholung;Bis;Ausnahmen;Erledigt;Notiz\r\n"
                                       "A1;Own;Sparplan;1.000,00 €;01.01.2026;monatlich;;2027-08=0,00 €;"
                                       "2026-05=1.000,00 €;von Hand\r\n"
                                       ";Tagesgeld;Bonus 2027;5.000,00 €;01.03.2027;jährlich;;;;\r\n"
                                       "A3;Move;Auto;-20.000,00 €;01.05.2030;einmalig;;;;\r\n"
                                       "P9;Grow;Vom Telefon;100,00 €;01.01.2028;einmalig;;;;neu\r\n");
    // The store has not been told of the new file. Writing its own three rows back would lose the
    // row "Vom Telefon" and the column Notiz, so the save has to add to the file as it now is:
    // four rows plus one. The blanks around the title are trimmed.
    f.titelFeld()->setText("  Reise ");
    f.betragFeld()->setText("-3.500,00 €");
    f.speichernKnopf()->click();
    EXPECT_EQ(o.geschlossen, 1);
    const Tabelle t = o.tabelle();
    ASSERT_EQ(t.zeilen.size(), 5u);
    EXPECT_EQ(Ordner::zelle(t, 3, "Titel"), "Vom Telefon");
    EXPECT_EQ(Ordner::zelle(t, 0, "Notiz"), "von Hand");
    EXPECT_EQ(Ordner::zelle(t, 4, "Titel"), "Reise");
    EXPECT_EQ(Ordner::zelle(t, 4, "Betrag"), "-3.500,00 €");
    // Compared as a date, not as text, so the check does not depend on how the day is written. It
    // is the day the draft was created with.
    EXPECT_EQ(Werte::datumLesen(Ordner::zelle(t, 4, "Datum")), (Tag{2026, 12, 16}));
    EXPECT_EQ(Ordner::zelle(t, 4, "Wiederholung"), "einmalig");
    EXPECT_EQ(Ordner::zelle(t, 4, "Bis"), "");
    // The draft already carries its id before the save, and the file has to receive that same id.
    EXPECT_EQ(Ordner::zelle(t, 4, "ID"), f.entwurf().id);
    // The row without an id was left alone.
    EXPECT_EQ(Ordner::zelle(t, 1, "ID"), "");
    // The store's own list has five entries as well, so it took over the phone's row along with
    // the new one.
    EXPECT_EQ(o.daten->zeitstrahl().size(), 5u);
}

TEST(ZeitstrahlFormular, NurFuerEinenMonatUndOhneId) {
    Ordner o;
    // The date names the occurrence that was opened. For a monthly entry it stands for a month,
    // key 202703; for the yearly entry further down it stands for a year, 2030.
    ZeitstrahlFormular f(*o.daten, ZeitstrahlEntwurf::ausEintrag(o.eintrag("Sparplan"), Tag{2027, 3, 1}), o.zu());
    f.resize(360, 640);
    EXPECT_EQ(f.ueberschrift(), "Eintrag ändern");
    ASSERT_TRUE(f.nurFuer()->isVisibleTo(&f));
    EXPECT_EQ(f.nurFuer()->text(), "Nur für 03/2027 ändern");
    EXPECT_EQ(f.ausnahmenFeld()->text(), "2027-08=0,00 €");
    f.nurFuer()->setChecked(true);
    f.show();
    QTest::qWait(30);
    testhilfe::testbild(&f, "nur-fuer");
    // Only the exception changes, whatever else was typed; switching to "Einmalig" hides the
    // toggle but keeps it.
    f.titelFeld()->setText("Anders");
    f.betragFeld()->setText("100");
    f.wiederholungWahl()->setCurrentIndex(0);
    EXPECT_FALSE(f.nurFuer()->isVisibleTo(&f));
    f.speichernKnopf()->click();
    EXPECT_EQ(o.geschlossen, 1);
    // Finding the entry under "Sparplan" already shows that the typed title "Anders" was not
    // saved.
    const ZeitstrahlEintrag& e = o.eintrag("Sparplan");
    // The typed 100 lands under 202703 beside the existing zero for 202708, while the entry's
    // regular amount stays 1000.
    EXPECT_EQ(e.ausnahmen, (ZeitstrahlEintrag::Zuordnung{{202703, d("100")}, {202708, Dezimal()}}));
    EXPECT_EQ(e.betrag, d("1000"));
    EXPECT_TRUE(e.monatlich);
    EXPECT_EQ(e.erledigt, (ZeitstrahlEintrag::Zuordnung{{202605, d("1000")}}));

    // A yearly entry read without an id: saved twice in its place, never appended.
    const std::string id = o.eintrag("Bonus 2027").id;
    // The toggle stays off here, so the amount of the whole entry changes. The first save writes
    // the id into the row, and the second form must find the row again and not add a fourth.
    for (const char* betrag : {"6.000,00 €", "7.000,00 €"}) {
        ZeitstrahlFormular g(*o.daten, ZeitstrahlEntwurf::ausEintrag(o.eintrag("Bonus 2027"), Tag{2030, 3, 1}), o.zu());
        EXPECT_EQ(g.nurFuer()->text(), "Nur für 2030 ändern");
        g.betragFeld()->setText(betrag);
        g.speichernKnopf()->click();
    }
    const Tabelle t = o.tabelle();
    ASSERT_EQ(t.zeilen.size(), 3u);
    EXPECT_EQ(Ordner::zelle(t, 1, "Betrag"), "7.000,00 €");
    EXPECT_EQ(Ordner::zelle(t, 1, "ID"), id);
    EXPECT_EQ(o.eintrag("Bonus 2027").id, id);
}

TEST(ZeitstrahlFormular, LoeschenFragtZuerst) {
    Ordner o;
    ZeitstrahlFormular f(*o.daten, ZeitstrahlEntwurf::ausEintrag(o.eintrag("Bonus 2027"), Tag{2027, 3, 1}), o.zu());
    f.show();
    ASSERT_TRUE(f.loeschenKnopf()->isVisible());
    // click() returns while the question is still open, so the box can be inspected and answered
    // from here. A box that blocked in its own loop would hold the test at this line.
    f.loeschenKnopf()->click();
    ASSERT_NE(f.frage(), nullptr);
    EXPECT_EQ(f.frage()->text(), "Diesen Eintrag löschen?");
    EXPECT_EQ(f.frage()->informativeText(), "Bei einem jährlichen Eintrag verschwinden alle Jahre.");
    // Asking alone must not touch the file; all three rows are still there.
    EXPECT_EQ(o.tabelle().zeilen.size(), 3u);
    // The button is looked up by its label, because the order of buttons in a QMessageBox depends
    // on the platform.
    QAbstractButton* ja = nullptr;
    for (QAbstractButton* b : f.frage()->buttons())
        if (b->text() == "Löschen") ja = b;
    ASSERT_NE(ja, nullptr);
    ja->click();
    EXPECT_EQ(o.geschlossen, 1);
    const Tabelle t = o.tabelle();
    ASSERT_EQ(t.zeilen.size(), 2u);
    EXPECT_EQ(Ordner::zelle(t, 0, "Titel"), "Sparplan");
    EXPECT_EQ(Ordner::zelle(t, 1, "Titel"), "Auto");
}

TEST(ZeitstrahlFormular, UnlesbareDateiHaeltDasFormularOffen) {
    Ordner o;
    ZeitstrahlFormular f(*o.daten, ZeitstrahlEntwurf::ausEintrag(o.eintrag("Auto"), Tag{2030, 5, 1}), o.zu());
    // The header lacks Titel, so the file cannot be taken as a timeline. The save must then fail
    // without overwriting it, and the store's error has to name the column.
    const std::string kaputt = "Spalte;Betrag\r\nMove;1\r\n";
    testhilfe::dateiSchreiben(o.csv(), kaputt);
    f.betragFeld()->setText("-25.000,00 €");
    f.speichernKnopf()->click();
    EXPECT_EQ(o.geschlossen, 0);
    EXPECT_EQ(f.betragFeld()->text(), "-25.000,00 €");
    EXPECT_EQ(o.bytes(), kaputt);
    ASSERT_TRUE(o.daten->fehler());
    EXPECT_NE(o.daten->fehler()->find("Titel"), std::string::npos) << *o.daten->fehler();
}

// A form opened on a row without an id finds that row by what it held when it opened: after the
// store loaded the file again, and after the phone removed an earlier row. The saved row gets the
// form's id; the other rows keep theirs empty. A row the phone changed is not written over.
TEST(ZeitstrahlFormular, ZeileOhneIdWirdAnIhremInhaltGefunden) {
    using Liste = std::vector<std::string>;
    Ordner o;
    o.datei(ohneIds, true);
    {
        ZeitstrahlFormular f(*o.daten, ZeitstrahlEntwurf::ausEintrag(o.eintrag("Ohne ID"), Tag{2028, 6, 1}), o.zu());
        // A load gives the unchanged row the same id.
        o.neuLaden();
        // The row has no id in the file, so the form can only match it if the store arrives at the
        // same id again for unchanged content.
        EXPECT_EQ(o.eintrag("Ohne ID").id, f.entwurf().id);
        f.betragFeld()->setText("350,00 €");
        f.speichernKnopf()->click();
        EXPECT_EQ(o.geschlossen, 1);
        EXPECT_EQ(zeilenText(o.tabelle()), (Liste{"Erste ohne ID 111,00 €", "Ohne ID 350,00 € mit ID",
                                                  "Zweite ohne ID 222,00 €", "Dritte ohne ID 500,00 €"}));
        EXPECT_EQ(Ordner::zelle(o.tabelle(), 1, "ID"), f.entwurf().id);
    }
    o.datei(ohneIds, true);
    {
        ZeitstrahlFormular f(*o.daten, ZeitstrahlEntwurf::ausEintrag(o.eintrag("Ohne ID"), Tag{2028, 6, 1}), o.zu());
        o.neuLaden();
        // Called directly, this deletes at once; the question belongs to the button's click.
        f.loeschen();
        EXPECT_EQ(o.geschlossen, 2);
        EXPECT_EQ(zeilenText(o.tabelle()),
                  (Liste{"Erste ohne ID 111,00 €", "Zweite ohne ID 222,00 €", "Dritte ohne ID 500,00 €"}));
    }
    // The phone removed the first row, the store has not loaded since.
    o.datei(ohneIds, true);
    {
        ZeitstrahlFormular f(*o.daten, ZeitstrahlEntwurf::ausEintrag(o.eintrag("Zweite ohne ID"), Tag{2028, 7, 1}),
                             o.zu());
        std::string ohneErste = ohneIds;
        // Erases from the start of the first row to the start of the second, line end included, so
        // the header and the other rows stay byte for byte the same.
        ohneErste.erase(ohneErste.find(";Tagesgeld;Erste"), ohneErste.find(";Tagesgeld;Ohne ID") - ohneErste.find(";Tagesgeld;Erste"));
        // "Zweite ohne ID" was row 2 counted from zero and is now row 1. A remembered position
        // would hit "Dritte ohne ID", so the expected list below fails if rows are matched by
        // number.
        o.datei(ohneErste, false);
        f.betragFeld()->setText("223,00 €");
        f.speichernKnopf()->click();
        EXPECT_EQ(o.geschlossen, 3);
        EXPECT_EQ(zeilenText(o.tabelle()),
                  (Liste{"Ohne ID 300,00 €", "Zweite ohne ID 223,00 € mit ID", "Dritte ohne ID 500,00 €"}));
    }
    // The phone changed the row meanwhile: nothing is written, the form and its typing stay.
    o.datei(ohneIds, true);
    // Saving and deleting have to refuse alike, so both run through the same steps.
    for (const bool loeschen : {false, true}) {
        SCOPED_TRACE(loeschen);
        ZeitstrahlFormular f(*o.daten, ZeitstrahlEntwurf::ausEintrag(o.eintrag("Ohne ID"), Tag{2028, 6, 1}), o.zu());
        std::string geaendert = ohneIds;
        // "300,00" occurs only in the row "Ohne ID", so this changes just the row the form was
        // opened on. The form still knows it with 300,00, and the file now says 310,00.
        geaendert.replace(geaendert.find("300,00"), 6, "310,00");
        o.datei(geaendert, false);
        f.betragFeld()->setText("350,00 €");
        if (loeschen)
            f.loeschen();
        else
            f.speichernKnopf()->click();
        // Still 3 from the blocks above: neither round may close its form.
        EXPECT_EQ(o.geschlossen, 3);
        EXPECT_EQ(o.bytes(), geaendert);
        EXPECT_EQ(f.betragFeld()->text(), "350,00 €");
        ASSERT_TRUE(o.daten->fehler());
        EXPECT_NE(o.daten->fehler()->find("steht nicht mehr unverändert in Zeitstrahl.csv"), std::string::npos)
            << *o.daten->fehler();
        // Puts the original row back into file and store, so that the next round opens its form on
        // 300,00 again.
        o.datei(ohneIds, true);
    }
}

TEST(ZeitstrahlPlanung, SchreibtNurSeineVierWerte) {
    Ordner o;
    {
        ZeitstrahlPlanung p(*o.daten, o.zu());
        // The file holds fractions and the form shows percent: 0.02 appears as "2" and 0.25 as
        // "25".
        EXPECT_EQ(p.inflationFeld()->text(), "2");
        EXPECT_EQ(p.steuerFeld()->text(), "25");
        EXPECT_EQ(p.horizontFeld()->text(), "2052");
        // Cancelled edits leave the file.
        const std::string vorher = testhilfe::dateiLesen(o.json());
        p.inflationFeld()->setText("9");
        p.abbrechenKnopf()->click();
        // Cancelling runs the same close callback as saving, so the count alone does not tell them
        // apart; the unchanged bytes do.
        EXPECT_EQ(o.geschlossen, 1);
        EXPECT_EQ(testhilfe::dateiLesen(o.json()), vorher);
    }
    ZeitstrahlPlanung p(*o.daten, o.zu());
    p.resize(360, 640);
    p.show();
    QTest::qWait(30);
    testhilfe::testbild(&p, "planung");
    p.inflationFeld()->setText("3");
    p.horizontFeld()->setText("2035");
    p.steuerFeld()->setText("2,5");
    // A text a field refuses keeps "Speichern" off and writes nothing.
    const std::string vorher = testhilfe::dateiLesen(o.json());
    // The cases are a number too large for 64 bits, a year with a fraction, a negative tax rate
    // and exponent notation. The old text is put back after each one, so only one field is wrong
    // at a time.
    for (auto [feld, falsch] : {std::pair{p.startFeld(), "99999999999999999999"}, std::pair{p.startFeld(), "2025,5"},
                                std::pair{p.steuerFeld(), "-1"}, std::pair{p.inflationFeld(), "2,5e1"}}) {
        const QString alt = feld->text();
        feld->setText(falsch);
        EXPECT_FALSE(p.speichernKnopf()->isEnabled()) << falsch;
        // Return is tried as well, because a key press could reach the save without going through
        // the disabled button.
        QTest::keyClick(feld, Qt::Key_Return);
        EXPECT_EQ(o.geschlossen, 1) << falsch;
        EXPECT_EQ(testhilfe::dateiLesen(o.json()), vorher) << falsch;
        feld->setText(alt);
    }
    // "2.5" is 2,5 %, never 25 %.
    p.inflationFeld()->setText("2.5");
    EXPECT_TRUE(p.speichernKnopf()->isEnabled());
    p.speichernKnopf()->click();
    EXPECT_EQ(o.geschlossen, 2);
    // Read from the file itself rather than from the store, so this checks what was really
    // written. Inflation "2.5" and tax "2,5" both end as 0.025.
    const ZeitstrahlEinstellungen e = ZeitstrahlEinstellungen::lesen(o.json());
    EXPECT_DOUBLE_EQ(e.inflation, 0.025);
    EXPECT_DOUBLE_EQ(e.steuersatz, 0.025);
    EXPECT_EQ(e.horizont, 2035);
    // From here on come values that were not edited. The start year was restored after the refused
    // texts, the four own… values have no change to take over, and "extra" must survive the
    // rewrite.
    EXPECT_EQ(e.startJahr, 2025);
    EXPECT_EQ(e.ownStart, 7000.0);
    EXPECT_EQ(e.ownMonatlich, 750.0);
    EXPECT_TRUE(e.ownUebernommen);
    EXPECT_TRUE(e.ownMonatlichUebernommen);
    EXPECT_NE(testhilfe::dateiLesen(o.json()).find("\"extra\""), std::string::npos);
    // A fresh form shows the saved fraction as "2,5", with a comma, even where the text was typed
    // with a point.
    ZeitstrahlPlanung wieder(*o.daten, o.zu());
    EXPECT_EQ(wieder.inflationFeld()->text(), "2,5");
    EXPECT_EQ(wieder.steuerFeld()->text(), "2,5");
}

TEST(ZeitstrahlAbhakenBlatt, AbhakenUndHakenEntfernen) {
    Ordner o;
    // Holds the entry, the date of the occurrence and the planned amount, which fills the field
    // when nothing is recorded yet.
    ZeitstrahlAbhaken ziel{o.eintrag("Sparplan"), Tag{2027, 3, 1}, d("1000")};
    {
        ZeitstrahlAbhakenBlatt b(*o.daten, ziel);
        EXPECT_EQ(b.titelText(), "Sparplan 03/2027");
        EXPECT_EQ(b.betragFeld()->text(), "1.000,00 €");
        // Only 2026-05 is checked off so far, so for 03/2027 there is nothing to remove and the
        // button does not exist at all.
        EXPECT_EQ(b.entfernenKnopf(), nullptr);
        EXPECT_EQ(b.vorschlagKnopf(), nullptr);
        for (const char* leer : {"", "   "}) {
            b.betragFeld()->setText(leer);
            EXPECT_FALSE(b.abhakenKnopf()->isEnabled());
        }
        b.betragFeld()->setText("1.234,50");
        b.show();
        QTest::qWait(30);
        testhilfe::testbild(&b, "abhaken");
        b.abhakenKnopf()->click();
        EXPECT_EQ(b.result(), QDialog::Accepted);
    }
    // The new key 202703 joins the old 202605. The amount was typed without a currency sign and is
    // written to the file with one.
    EXPECT_EQ(o.eintrag("Sparplan").erledigt,
              (ZeitstrahlEintrag::Zuordnung{{202605, d("1000")}, {202703, d("1234.5")}}));
    EXPECT_NE(o.bytes().find("2027-03=1.234,50 €"), std::string::npos) << o.bytes();

    // Opened again: the recorded amount, and "Haken entfernen" takes only that key back.
    ziel.eintrag = o.eintrag("Sparplan");
    ZeitstrahlAbhakenBlatt wieder(*o.daten, ziel);
    EXPECT_EQ(wieder.betragFeld()->text(), "1.234,50 €");
    ASSERT_NE(wieder.entfernenKnopf(), nullptr);
    wieder.entfernenKnopf()->click();
    EXPECT_EQ(o.eintrag("Sparplan").erledigt, (ZeitstrahlEintrag::Zuordnung{{202605, d("1000")}}));

    // "abc" is refused and keeps "Abhaken" off; 0 records 0 under the year of a yearly entry.
    ZeitstrahlAbhakenBlatt jahr(*o.daten, {o.eintrag("Bonus 2027"), Tag{2030, 3, 1}, d("5000")});
    // The first number belongs to the title "Bonus 2027", the second is the year being checked
    // off.
    EXPECT_EQ(jahr.titelText(), "Bonus 2027 2030");
    jahr.betragFeld()->setText("abc");
    EXPECT_FALSE(jahr.abhakenKnopf()->isEnabled());
    EXPECT_TRUE(o.eintrag("Bonus 2027").erledigt.empty());
    // Unlike the entry form, the sheet accepts zero: the key 2030 with amount 0 means checked off
    // with nothing received, which differs from having no key.
    jahr.betragFeld()->setText("0");
    jahr.abhakenKnopf()->click();
    EXPECT_EQ(o.eintrag("Bonus 2027").erledigt, (ZeitstrahlEintrag::Zuordnung{{2030, Dezimal()}}));
}

// The sheet on a row without an id: checked off after the store loaded again; when the phone
// removed that row and the store loaded the file, nothing is written and the typed amount stays.
TEST(ZeitstrahlAbhakenBlatt, ZeileOhneId) {
    Ordner o;
    o.datei(ohneIds, true);
    {
        ZeitstrahlAbhakenBlatt b(*o.daten, {o.eintrag("Dritte ohne ID"), Tag{2028, 8, 1}, d("500")});
        o.neuLaden();
        b.betragFeld()->setText("480,00 €");
        b.abhakenKnopf()->click();
        EXPECT_EQ(b.result(), QDialog::Accepted);
        const Tabelle t = o.tabelle();
        ASSERT_EQ(t.zeilen.size(), 4u);
        // The entry is a one-time one, so its key is the year alone, although the sheet was opened
        // for 1 August 2028.
        EXPECT_EQ(Ordner::zelle(t, 3, "Erledigt"), "2028=480,00 €");
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(Ordner::zelle(t, i, "ID"), "");
            EXPECT_EQ(Ordner::zelle(t, i, "Erledigt"), "");
        }
    }
    o.datei(ohneIds, true);
    ZeitstrahlAbhakenBlatt b(*o.daten, {o.eintrag("Dritte ohne ID"), Tag{2028, 8, 1}, d("500")});
    // Cuts the text where the last row begins, which leaves the header and three complete rows.
    const std::string ohneDritte = ohneIds.substr(0, ohneIds.find(";Tagesgeld;Dritte"));
    // Here the store loads the shortened file too, so the entry is gone from its list while the
    // sheet is still open on it.
    o.datei(ohneDritte, true);
    b.betragFeld()->setText("480,00 €");
    b.abhakenKnopf()->click();
    EXPECT_NE(b.result(), QDialog::Accepted);
    EXPECT_EQ(b.betragFeld()->text(), "480,00 €");
    EXPECT_EQ(o.bytes(), ohneDritte);
    ASSERT_TRUE(o.daten->fehler());
    EXPECT_NE(o.daten->fehler()->find("steht nicht mehr unverändert"), std::string::npos) << *o.daten->fehler();
}

TEST(ZeitstrahlAbhakenBlatt, BonusVorschlag) {
    Ordner o;
    testhilfe::dateiSchreiben(o.tiloma / "Auswertungen" / "Einnahmen.csv",
                              "Datum;Art;Einnahmen\n12027 Mär;Gehalt;3.000,00 €\n12027 Mär;Gehalt;2.500,00 €\n");
    o.daten->neuLaden();
    // Waits for the table itself as well as for the end of loading, since the steps below need its
    // rows. It is an assertion because nothing after it makes sense without them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return o.daten->tabellen().count("Einnahmen") && !o.daten->laedt(); }, 10000));
    // Starts from the current budget and replaces only the monthly incomes, so its other settings
    // are written back as they were.
    BudgetEinstellungen budget = o.daten->budget();
    budget.einnahmenBetrag = {{"Gehalt", 3000.0}, {"Miete", 900.0}};
    ASSERT_TRUE(o.daten->budgetSchreiben(budget));

    // The two Gehalt rows add up to 5.500 and the budget expects 3.000 a month, which leaves
    // 2.500. Miete has no income in that month, so its 900 is not subtracted; otherwise 1.600
    // would remain.
    ZeitstrahlAbhakenBlatt bonus(*o.daten, {o.eintrag("Bonus 2027"), Tag{2027, 3, 1}, d("5000")});
    ASSERT_NE(bonus.vorschlagKnopf(), nullptr);
    EXPECT_EQ(bonus.vorschlagKnopf()->text(), "Vorschlag aus dem Giro: 2.500,00 €");
    EXPECT_EQ(bonus.vorschlagKnopf()->toolTip(),
              "Einnahme im 12027 Mär laut Einnahmen.csv minus der Monatsbetrag im Budget");
    // The suggestion takes the place of the planned 5.000 in the field.
    EXPECT_EQ(bonus.betragFeld()->text(), "2.500,00 €");
    bonus.show();
    QTest::qWait(30);
    testhilfe::testbild(&bonus, "vorschlag");

    // Not day money, or no "Bonus" in the title: no suggestion, the planned amount.
    ZeitstrahlEintrag own = o.eintrag("Sparplan");
    own.titel = "Bonus Own";
    ZeitstrahlAbhakenBlatt keiner(*o.daten, {own, Tag{2027, 3, 1}, d("1000")});
    EXPECT_EQ(keiner.vorschlagKnopf(), nullptr);
    EXPECT_EQ(keiner.betragFeld()->text(), "1.000,00 €");
}
