/*
 * The tests run the account model against real files in temporary folders and compare its state,
 * its messages and the bytes on disk. A shared fixture supplies settings, clock, watcher interval
 * and folder; it stores the folder path in the settings before it builds the model, since the
 * model takes its folder from there at construction. Loading goes on while the event loop runs, so
 * a test writes its files, calls the model and waits until it is idle before it looks at the
 * loaded accounts. Writes to disk can be checked at once, as can the undo stack that imports, new
 * accounts and row edits fill.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <thread>

#include "Brovane/ansicht/Text.h"
#include "Brovane/konten/AppModell.h"
#include "core/basis/CSV.h"
#include "core/basis/Werte.h"
#include "core/konten/Import.h"
#include "core/konten/ManuelleZeilen.h"
#include "core/konten/Sparplaene.h"
#include "tests/hilfe/Arbeitsmappe.h"
#include "tests/core/konten/Schreibuhr.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testhilfe::dateiLesen;
using testhilfe::dateiSchreiben;
using testhilfe::TempOrdner;

namespace {

// The numbers are local wall-clock time. `tm` counts years from 1900 and months from 0, so 2024
// and 3 become 124 and 2; -1 for `tm_isdst` lets `mktime` find out itself whether summer time
// applies on that day.
AppModell::Zeitpunkt lokal(int jahr, int monat, int tag, int stunde) {
    std::tm t{};
    t.tm_year = jahr - 1900;
    t.tm_mon = monat - 1;
    t.tm_mday = tag;
    t.tm_hour = stunde;
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

// The header comes from the model's own empty table and the rows alone are replaced, so the test
// files follow the account format without repeating it. An empty list gives an account without
// bookings.
std::string kontoDaten(const std::vector<Zeile>& zeilen) {
    Tabelle t = Konto::neueTabelle();
    t.zeilen = zeilen;
    return CSV::schreiben(t);
}

// Date and amount are passed as the text the file holds, for example "01.03.12024 (Fr)" and
// "-10,00 €", which the model reads as -10. The row has nine cells; the tenth column, "Quelle", is
// added by the model when it writes a row of its own, so a row built here counts as the bank's.
Zeile zeile(std::string_view datum, std::string_view text, std::string_view betrag) {
    return {"Bank", std::string(datum), "", "Lastschrift", std::string(text), std::string(betrag), "EUR", "", ""};
}

// A model over temporary settings, support folder and a shared folder "Tiloma" with its accounts.
struct Umgebung {
    // The order of the members matters: the paths below are formed from this folder, and since
    // members are destroyed in reverse, the settings write their file before the folder object
    // goes.
    TempOrdner heim;
    fs::path tiloma = heim / "Tiloma";
    std::unique_ptr<QSettings> einstellungen;
    // The start time decides how many savings-plan bookings are due: a plan for the 5th starting
    // in January has reached January, February and March by 10 March.
    AppModell::Zeitpunkt uhrzeit = lokal(2024, 3, 10, 10);
    std::function<void()> vorDemLesen;

    // The Qt application has to exist before a model is built or a wait runs, because timers and
    // the waits of QTest need its event loop. Creating "Konten" also creates "Tiloma" above it.
    Umgebung() {
        testhilfe::qtAnwendung();
        einstellungen = std::make_unique<QSettings>(qt((heim / "einstellungen.ini").string()), QSettings::IniFormat);
        fs::create_directories(konten());
    }
    fs::path konten() const { return tiloma / "Konten"; }
    fs::path datei(std::string_view name) const { return konten() / std::string(name); }

    // The settings are lent as a bare pointer and the callbacks hold `this`, so the fixture must
    // outlive each model made from it. The tests declare it first for that reason. Models built
    // from the same fixture share its clock and settings.
    AppModell::Umgebung umgebung() {
        AppModell::Umgebung u;
        u.einstellungen = einstellungen.get();
        u.appOrdner = heim / "Mervask";
        u.schreibVorlage = schreibuhr::vorlage();
        // An hour is longer than a test runs, so the timed check of the watcher does not
        // interfere. A test that needs a check calls for it by hand.
        u.beobachterIntervall = 3600s;
        u.uhr = [this] {
            // Each reading a second later, so that successive backups get their own names.
            auto t = uhrzeit;
            uhrzeit += 1s;
            return t;
        };
        // The hook is looked up at each call and not copied, so a test can set it after the model
        // has been built and loaded once.
        u.vorDemLesen = [this] {
            if (vorDemLesen) vorDemLesen();
        };
        return u;
    }
    // The path must be in the settings before the constructor runs. What a test wants in the first
    // load has to be on disk before this call. `EXPECT` is used because the fatal assertions of
    // GoogleTest cannot stand in a function that returns a value.
    std::unique_ptr<AppModell> mitOrdner() {
        einstellungen->setValue(AppModell::lesezeichenSchluessel, qt(tiloma.string()));
        auto m = std::make_unique<AppModell>(umgebung());
        EXPECT_TRUE(ruhig(*m));
        return m;
    }
    // Loaded, and no load runs or is about to run.
    static bool ruhig(AppModell& m, int ms = 10000) {
        // Idle for longer than the delayed reload after savings-plan bookings.
        for (int i = 0; i < 20; ++i) {
            // `zuletztGelesen` guards the time before the first load has finished, when "not
            // loading" alone could be true too early. The wait keeps the event loop running,
            // without which the result of a load would not arrive.
            if (!QTest::qWaitFor([&] { return !m.laedt() && m.zuletztGelesen(); }, ms)) return false;
            // 400 ms covers the 0.3 s delay of that reload. If a load is running after the pause,
            // the loop starts over and waits for that one as well.
            QTest::qWait(400);
            if (!m.laedt()) return true;
        }
        // Reached when a load was still running after each of the 20 pauses, so a model that
        // reloads without end fails the test and does not hang it.
        return false;
    }
};

KontoEinstellung eintrag(std::string datei, Kontoart art) {
    KontoEinstellung e;
    e.datei = std::move(datei);
    e.art = art;
    return e;
}

// The order is kept, so comparing with a list of names also checks how the model sorts its
// accounts.
std::vector<std::string> namen(const std::vector<Konto>& konten) {
    std::vector<std::string> r;
    for (const Konto& k : konten) r.push_back(k.dateiname);
    return r;
}

}  // namespace

// --- folder and loading -----------------------------------------------------

TEST(AppModell, OhneLesezeichenNichts) {
    Umgebung u;
    AppModell m(u.umgebung());
    EXPECT_FALSE(m.ordnerURL());
    EXPECT_FALSE(m.beobachter());
    EXPECT_FALSE(m.fehlermeldung());
    // Without a folder a load must not even start, which is why the state is checked directly
    // after the call with no wait.
    m.laden();
    EXPECT_FALSE(m.laedt());
}

// The folder is taken from the settings alone. The second account carries a row with the text
// "Konto geschlossen", which keeps it in the full list but out of the open accounts.
TEST(AppModell, StartAusDemLesezeichen) {
    Umgebung u;
    dateiSchreiben(u.datei("Konto_Bank_Giro_A.csv"), kontoDaten({zeile("01.03.12024 (Fr)", "x", "-10,00 €")}));
    dateiSchreiben(u.datei("Konto_Zu.csv"), kontoDaten({zeile("01.02.12024 (Do)", "Konto geschlossen", "5,00 €")}));
    dateiSchreiben(u.tiloma / "Depots" / "Depot_X.csv", "Datum;Stück;Kurs\n01.01.2024;1;2\n");
    auto m = u.mitOrdner();
    EXPECT_EQ(m->ordnerURL(), u.tiloma);
    EXPECT_TRUE(m->beobachter());
    EXPECT_EQ(namen(m->konten()), (std::vector<std::string>{"Konto_Bank_Giro_A.csv", "Konto_Zu.csv"}));
    EXPECT_EQ(m->depots().size(), 1u);
    EXPECT_EQ(namen(m->offeneKonten()), (std::vector<std::string>{"Konto_Bank_Giro_A.csv"}));
    // The closed account's 5,00 € does not count: with it the total would be -5.
    EXPECT_EQ(m->gesamtSaldo(), *Dezimal::lesen("-10"));
    EXPECT_TRUE(m->konto("Konto_Zu.csv"));
    // Accounts are looked up by exact file name, so a different case finds nothing.
    EXPECT_FALSE(m->konto("konto_zu.csv"));
}

// Three candidates are tried on one model. A refusal has to leave the model and the stored path as
// they were, or the next start would open a folder that was never accepted.
TEST(AppModell, OrdnerWahl) {
    Umgebung u;
    auto m = u.mitOrdner();

    // "Tiloma" whose "Konten" is a file: refused, the old folder stays.
    TempOrdner anderer;
    const fs::path falsch = anderer / "Tiloma";
    fs::create_directories(falsch);
    // A plain file that already has the name "Konten" makes it impossible to create the folder,
    // whatever rights the user running the test has.
    dateiSchreiben(falsch / "Konten", "kein Ordner");
    m->ordnerSetzen(falsch);
    EXPECT_EQ(m->fehlermeldung(),
              "In \u201ETiloma\u201C konnte der Ordner \u201EKonten\u201C nicht angelegt werden. Bitte den Ordner "
              "\u201ETiloma\u201C in iCloud Drive w\u00e4hlen.");
    EXPECT_EQ(m->ordnerURL(), u.tiloma);
    EXPECT_EQ(u.einstellungen->value(AppModell::lesezeichenSchluessel).toString(), qt(u.tiloma.string()));

    // A plain home folder is refused and left untouched.
    const fs::path zuhause = anderer / "heim";
    fs::create_directories(zuhause / "Bilder");
    // The message stays until it is replaced, so it is cleared here; otherwise the check below
    // could pass on the text of the first refusal.
    m->fehlermeldungSetzen(std::nullopt);
    m->ordnerSetzen(zuhause);
    ASSERT_TRUE(m->fehlermeldung());
    EXPECT_TRUE(m->fehlermeldung()->starts_with("In \u201Eheim\u201C konnte"));
    // One entry, "Bilder", is still all there is: the refusal came before a "Konten" folder was
    // created.
    EXPECT_EQ(std::distance(fs::directory_iterator(zuhause), fs::directory_iterator()), 1);
    EXPECT_EQ(m->ordnerURL(), u.tiloma);

    // A folder with the store's data is set up and taken.
    const fs::path neu = anderer / "Daten";
    dateiSchreiben(neu / "Aufgaben.csv", "Id;Titel\n");
    dateiSchreiben(neu / "Konten" / "Konto_Neu.csv", kontoDaten({}));
    m->ordnerSetzen(neu);
    // The new folder is in force as soon as the call returns, while its accounts appear after the
    // load, hence the wait before they are compared.
    EXPECT_EQ(m->ordnerURL(), neu);
    EXPECT_TRUE(Umgebung::ruhig(*m));
    EXPECT_EQ(u.einstellungen->value(AppModell::lesezeichenSchluessel).toString(), qt(neu.string()));
    EXPECT_EQ(m->beobachter()->ordner(), neu / "Konten");
    EXPECT_EQ(namen(m->konten()), (std::vector<std::string>{"Konto_Neu.csv"}));
}

// A load replaces the accounts as a whole or not at all. One file that fails leaves the earlier
// list in place, so the new account is not half added and the known one does not vanish from the
// view.
TEST(AppModell, UnlesbaresKontoBehaeltDieGeladenen) {
    Umgebung u;
    dateiSchreiben(u.datei("Konto_A.csv"), kontoDaten({zeile("01.03.12024 (Fr)", "x", "1,00 €")}));
    auto m = u.mitOrdner();
    // The bytes FF and FE cannot occur in valid UTF-8, so the reading of this file fails for
    // certain.
    dateiSchreiben(u.datei("Konto_B.csv"), "Konto;Datum\n\xFF\xFE kaputt\n");
    m->laden();
    EXPECT_TRUE(Umgebung::ruhig(*m));
    ASSERT_TRUE(m->fehlermeldung());
    EXPECT_TRUE(m->fehlermeldung()->starts_with("Konten konnten nicht gelesen werden: Konto_B.csv: "))
        << *m->fehlermeldung();
    EXPECT_EQ(namen(m->konten()), (std::vector<std::string>{"Konto_A.csv"}));
}

// The files are read side by side; the accounts keep the name order, and of several unreadable files
// the first by name is named, load after load.
TEST(AppModell, VieleKontenInNamensfolge) {
    Umgebung u;
    const std::vector<std::string> alle = {"Konto_A.csv", "Konto_B.csv", "Konto_C.csv", "Konto_D.csv", "Konto_E.csv",
                                           "Konto_F.csv", "Konto_G.csv", "Konto_H.csv", "Konto_I.csv"};
    // Each account holds its own file name as booking text, so the check further down can tell
    // whether a result ended up under the wrong name, which the order of names alone would not
    // show.
    for (std::size_t i = 0; i < alle.size(); ++i)
        dateiSchreiben(u.datei(alle[i]), kontoDaten({zeile("01.03.12024 (Fr)", alle[i], std::to_string(i) + ",00 €")}));
    auto m = u.mitOrdner();
    EXPECT_EQ(namen(m->konten()), alle);
    EXPECT_FALSE(m->fehlermeldung());
    for (std::size_t i = 0; i < alle.size(); ++i) EXPECT_EQ(m->konten()[i].buchungen.at(0).beschreibung(), alle[i]);

    dateiSchreiben(u.datei("Konto_C.csv"), "Konto;Datum\n\xFF\xFE kaputt\n");
    dateiSchreiben(u.datei("Konto_G.csv"), "Konto;Datum\n\xFF\xFE kaputt\n");
    // With parallel reading either bad file may fail first, and that can differ from load to load.
    // Several rounds make it likelier to notice a message that depends on timing.
    for (int runde = 0; runde < 3; ++runde) {
        m->laden();
        ASSERT_TRUE(Umgebung::ruhig(*m));
        ASSERT_TRUE(m->fehlermeldung());
        EXPECT_TRUE(m->fehlermeldung()->starts_with("Konten konnten nicht gelesen werden: Konto_C.csv: "))
            << *m->fehlermeldung();
        EXPECT_EQ(namen(m->konten()), alle);
    }
}

// A write that falls between the watcher's snapshot and the read must not be lost. The snapshot is
// older than the write, so the following check finds a difference and causes one more load, even
// where the first had already picked up the new text.
TEST(AppModell, SchreibenWaehrendDesLesensGibtEinenLadenMehr) {
    Umgebung u;
    dateiSchreiben(u.datei("Konto_A.csv"), kontoDaten({zeile("01.03.12024 (Fr)", "alt", "1,00 €")}));
    auto m = u.mitOrdner();
    std::atomic<bool> einmal{true};
    // The hook refers to a local that is destroyed before the model, so the test may not end while
    // a load is still running; the wait near its end sees to that.
    u.vorDemLesen = [&] {
        // `exchange` returns true for the first call and false from then on. Without it each
        // reload would write the file again and give the watcher a new change to find.
        if (!einmal.exchange(false)) return;
        std::this_thread::sleep_for(30ms);
        // "alt" and "neu" have the same length, so the file keeps its size and a comparison by
        // size alone would miss the write.
        dateiSchreiben(u.datei("Konto_A.csv"), kontoDaten({zeile("01.03.12024 (Fr)", "neu", "1,00 €")}));
    };
    QSignalSpy geladen(m.get(), &AppModell::geladen);
    m->laden();
    ASSERT_TRUE(QTest::qWaitFor([&] { return geladen.count() == 1; }, 10000));
    // The snapshot from before the read is the watcher's reference: its check sees the write.
    m->beobachter()->aenderungenPruefen();
    // The check has to be finished before the wait for the second load begins; that load then
    // comes through the event loop.
    m->beobachter()->warten();
    EXPECT_TRUE(QTest::qWaitFor([&] { return geladen.count() >= 2 && !m->laedt(); }, 10000));
    EXPECT_TRUE(Umgebung::ruhig(*m));
    EXPECT_EQ(m->konto("Konto_A.csv")->buchungen.at(0).beschreibung(), "neu");
}

// The settings in memory may change only together with the file. The first half checks the
// successful write by reading the file back, the second half makes the write fail and expects the
// earlier value to remain.
TEST(AppModell, EinstellungenSchreiben) {
    Umgebung u;
    dateiSchreiben(u.datei("Konto_A.csv"), kontoDaten({}));
    auto m = u.mitOrdner();
    KontenEinstellungen e;
    e.eintraege.push_back(eintrag("Konto_A.csv", Kontoart::sparen));
    m->kontenEinstellungenSchreiben(e);
    EXPECT_EQ(m->kontoartVon("Konto_A.csv"), Kontoart::sparen);
    EXPECT_EQ(KontenEinstellungen::lesen(CSV::lesen(dateiLesen(u.datei("Konten.csv")))), e);

    // "Konten.csv" in the way as a folder: the old value stays.
    fs::remove(u.datei("Konten.csv"));
    // A folder under the target name cannot be replaced by a file, so the write fails without any
    // change to access rights.
    fs::create_directories(u.datei("Konten.csv"));
    KontenEinstellungen anders = e;
    anders.eintraege[0].art = Kontoart::giro;
    m->kontenEinstellungenSchreiben(anders);
    EXPECT_EQ(m->kontenEinstellungen(), e);
    EXPECT_TRUE(m->fehlermeldung()->starts_with("Konten.csv lie\u00df sich nicht schreiben: "));
}

// The phone replaced both settings files a moment before the user's change, before any reload:
// the change goes onto the files as they are now, and the phone's rows and cells stay.
TEST(AppModell, EinstellungenAufDieDateienWieSieSind) {
    Umgebung u;
    dateiSchreiben(u.datei("Konto_A.csv"), kontoDaten({}));
    dateiSchreiben(u.datei("Konto_B.csv"), kontoDaten({}));
    dateiSchreiben(u.datei("Konten.csv"), "File;Type;Archived\nKonto_A.csv;Giro;\nKonto_B.csv;Giro;\n");
    dateiSchreiben(u.datei("Importhinweise.csv"), "Art;Muster;Konto\nIBAN;1234;Konto_A.csv\n");
    auto m = u.mitOrdner();
    // A copy of the hints as the user saw them, taken before the other device's change. It later
    // serves as the base of the edit, so that edit knows nothing of the row for 4711.
    const Importhinweise gezeigt = m->importhinweise();
    ASSERT_EQ(gezeigt.liste.size(), 1u);

    dateiSchreiben(u.datei("x.tmp"), "File;Type;Archived\nKonto_A.csv;Giro;ja\nKonto_B.csv;Giro;\n");
    // Writing beside the target and renaming replaces the file in one step. The temporary file
    // lies in the same folder because a rename works within one file system.
    fs::rename(u.datei("x.tmp"), u.datei("Konten.csv"));
    dateiSchreiben(u.datei("x.tmp"), "Art;Muster;Konto\nIBAN;1234;Konto_A.csv\nKarte;4711;Konto_B.csv\n");
    fs::rename(u.datei("x.tmp"), u.datei("Importhinweise.csv"));

    // The model's settings are out of date here: for Konto_A they still lack the "ja". Writing
    // them out whole would erase it, so the expected file has just the type of Konto_B changed,
    // from Giro to Sparen.
    m->kontenEinstellungenSchreiben(m->kontenEinstellungen().artSetzen("Konto_B.csv", Kontoart::sparen));
    EXPECT_EQ(dateiLesen(u.datei("Konten.csv")), "File;Type;Archived\nKonto_A.csv;Giro;ja\nKonto_B.csv;Sparen;\n");
    EXPECT_TRUE(m->kontenEinstellungen().eintraege.at(0).archiviert);

    // The edited list has two hints and the file has two, with one in common. The result has
    // three: both rows of the file in their order, then the new one.
    Importhinweise neu = gezeigt;
    neu.liste.push_back({"neu", Importhinweis::Art::dateiname, "umsatz", "Konto_A.csv"});
    m->importhinweiseSchreiben(neu);
    EXPECT_EQ(dateiLesen(u.datei("Importhinweise.csv")),
              "Art;Muster;Konto\nIBAN;1234;Konto_A.csv\nKarte;4711;Konto_B.csv\nDateiname;umsatz;Konto_A.csv\n");
    ASSERT_EQ(m->importhinweise().liste.size(), 3u);
    // The file has no column for the id, so the model has to recognise the known row after reading
    // it again and give it back the id it had.
    EXPECT_EQ(m->importhinweise().liste[0].id, gezeigt.liste[0].id);
    EXPECT_EQ(m->importhinweise().liste[2].id, "neu");
    EXPECT_FALSE(m->fehlermeldung());
}

// --- savings plans ----------------------------------------------------------

TEST(AppModell, SparplaeneWerdenGebuchtUndNichtDoppelt) {
    Umgebung u;
    dateiSchreiben(u.datei("Konto_Tagesgeld.csv"), kontoDaten({zeile("02.01.12024 (Di)", "Zins", "1,00 €")}));
    Sparplan p;
    p.datei = "Konto_Tagesgeld.csv";
    p.betrag = *Dezimal::lesen("50");
    // Due days are 5 January, 5 February and 5 March. Together with the interest row that gives
    // the four bookings expected below.
    p.tag = 5;
    p.ab = {2024, 1, 1};
    dateiSchreiben(u.datei("Sparplaene.csv"), CSV::schreiben(Sparplaene::alsTabelle({p})));
    u.einstellungen->setValue(AppModell::lesezeichenSchluessel, qt(u.tiloma.string()));
    // The model is built here directly so that the spy is attached before the event loop runs and
    // the first load is counted too.
    AppModell m(u.umgebung());
    QSignalSpy geladen(&m, &AppModell::geladen);
    // The first load books January to March; the reload 0.3 s later books nothing more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return geladen.count() >= 2 && !m.laedt(); }, 10000));
    EXPECT_TRUE(Umgebung::ruhig(m));
    const std::string gebucht = dateiLesen(u.datei("Konto_Tagesgeld.csv"));
    const Konto k = *m.konto("Konto_Tagesgeld.csv");
    ASSERT_EQ(k.buchungen.size(), 4u);
    // Booked plan rows carry a source mark like hand-entered ones but must not count as such, or
    // the user could delete them as his own.
    EXPECT_EQ(ManuelleZeilen::manuelleZeilen(k).size(), 0u);
    EXPECT_EQ(k.buchungen[3].zelle(9), "Sparplan");
    // The rows already booked have to be recognised on a later load. Identical bytes show that
    // nothing was added and that the file was not written in another form.
    m.laden();
    EXPECT_TRUE(Umgebung::ruhig(m));
    EXPECT_EQ(dateiLesen(u.datei("Konto_Tagesgeld.csv")), gebucht);
}

// --- import queue -----------------------------------------------------------

TEST(AppModell, WarteschlangeSortiertDieDateien) {
    // A chosen folder is searched for usable files and the rest is passed over without a message.
    // The fixture covers upper-case endings, a text file, a hidden file and a folder whose name
    // ends in ".csv".
    Umgebung u;
    auto m = u.mitOrdner();
    TempOrdner wahl;
    fs::copy_file(testhilfe::testdaten("bank/commerzbank_giro.csv"), wahl / "Umsatz.CSV");
    dateiSchreiben(wahl / "bild.JPEG", "\xFF\xD8\xFF bild");
    dateiSchreiben(wahl / "notiz.txt", "nichts");
    dateiSchreiben(wahl / ".versteckt.csv", "x");
    fs::create_directories(wahl / "Unterordner.csv");
    m->dateienImportieren({wahl.pfad()});
    EXPECT_FALSE(m->fehlermeldung()) << *m->fehlermeldung();
    ASSERT_TRUE(m->importExport());
    EXPECT_EQ(m->importExport()->dateiname, "Umsatz.CSV");
    EXPECT_TRUE(m->importWarteschlange().empty());
    // The total counts exports and leaves images out, so the one CSV gives 1 although an image
    // waits as well.
    EXPECT_EQ(m->importGesamt(), 1);
    ASSERT_EQ(m->wartendeBilder().size(), 1u);
    EXPECT_EQ(m->wartendeBilder()[0].name, "bild.JPEG");

    // File manager order; a new choice queues behind the waiting exports.
    TempOrdner zwei;
    for (const char* n : {"Datei 10.csv", "Datei 2.csv"})
        fs::copy_file(testhilfe::testdaten("bank/commerzbank_giro.csv"), zwei / n);
    m->dateienImportieren({zwei.pfad()});
    // The total goes on from the earlier choice: one export on display plus two waiting make 3.
    EXPECT_EQ(m->importGesamt(), 3);
    ASSERT_EQ(m->importWarteschlange().size(), 2u);
    // Numbers within names are compared by value, so 2 comes before 10; a plain text comparison
    // would put "Datei 10.csv" first.
    EXPECT_EQ(m->importWarteschlange()[0].dateiname, "Datei 2.csv");
    EXPECT_EQ(m->importWarteschlange()[1].dateiname, "Datei 10.csv");
    m->naechsterImport();
    EXPECT_EQ(m->importExport()->dateiname, "Datei 2.csv");

    // A text file chosen directly is tried as an export; what fails is listed.
    dateiSchreiben(wahl / "x.xlsx", "kein Arbeitsblatt");
    // Images over 64 MiB are not queued (a sparse file: nothing is written or read).
    for (auto [name, groesse] : {std::pair{"gross.png", (64u << 20) + 1u}, std::pair{"genau.png", 64u << 20}}) {
        // The file is created empty and then extended. 64u << 20 is 67,108,864 bytes, which is
        // still accepted; one byte more is refused, so the two names test both sides of the limit.
        dateiSchreiben(wahl / name, "");
        fs::resize_file(wahl / name, groesse);
    }
    m->dateienImportieren({wahl / "notiz.txt", wahl / "weg.png", wahl / "x.xlsx", wahl / "gross.png", wahl / "genau.png"});
    ASSERT_TRUE(m->fehlermeldung());
    EXPECT_TRUE(m->fehlermeldung()->starts_with("Nicht importierbar:\n\u201Enotiz.txt\u201C: ")) << *m->fehlermeldung();
    // The leading line break in the searched text makes sure that each refused file stands on a
    // line of its own.
    EXPECT_NE(m->fehlermeldung()->find("\n\u201Eweg.png\u201C: gibt es nicht mehr"), std::string::npos);
    EXPECT_NE(m->fehlermeldung()->find("\n\u201Ex.xlsx\u201C: keine bekannte Excel-Datei"), std::string::npos);
    EXPECT_NE(m->fehlermeldung()->find("\n\u201Egross.png\u201C: lie\u00df sich nicht lesen"), std::string::npos);
    EXPECT_EQ(m->fehlermeldung()->find("genau.png"), std::string::npos);

    m->alleImporteAbbrechen();
    EXPECT_FALSE(m->importExport());
    EXPECT_TRUE(m->wartendeBilder().empty());
    // Cancelling empties the queues but leaves the total of the round as it was. The files refused
    // before did not raise it.
    EXPECT_EQ(m->importGesamt(), 3);

    TempOrdner leer;
    m->dateienImportieren({leer.pfad()});
    EXPECT_EQ(m->fehlermeldung(), "Dort liegt keine importierbare Datei (CSV, Excel oder Bild).");
}

// --- import with undo and redo ----------------------------------------------

TEST(AppModell, ImportMitWiderrufen) {
    // Undo and redo must restore the file byte for byte, and both have to work repeatedly. An undo
    // is allowed only while the file still holds what the import wrote, because otherwise it would
    // discard somebody else's rows.
    Umgebung u;
    const std::string name = "Konto_Commerzbank_Giro_Haushalt.csv";
    const std::string vorher = kontoDaten({zeile("01.01.12024 (Mo)", "Alt", "-1,00 €")});
    dateiSchreiben(u.datei(name), vorher);
    auto m = u.mitOrdner();
    const Export ex = Export::ausDatei(testhilfe::testdaten("bank/commerzbank_giro.csv"));
    const Konto ziel = *m->konto(name);
    const ImportPlan plan = Import::planen(ex, &ziel, name);
    // The stack is declared after the model and therefore destroyed first, so its commands do not
    // outlive the model they were made by.
    QUndoStack undo;
    ASSERT_TRUE(m->importieren(plan, &undo)) << m->fehlermeldung().value_or("");
    const std::string nachher = dateiLesen(u.datei(name));
    // What is written is exactly the table the preview showed; nothing is calculated anew between
    // preview and import.
    EXPECT_EQ(nachher, CSV::schreiben(plan.ergebnis));
    EXPECT_EQ(undo.undoText(), "Import von \u201Ecommerzbank_giro.csv\u201C");
    for (int i = 0; i < 3; ++i) {
        undo.undo();
        EXPECT_EQ(dateiLesen(u.datei(name)), vorher) << i;
        undo.redo();
        EXPECT_EQ(dateiLesen(u.datei(name)), nachher) << i;
        EXPECT_EQ(undo.undoText(), "Import von \u201Ecommerzbank_giro.csv\u201C");
    }
    EXPECT_TRUE(Umgebung::ruhig(*m));

    // Undo after an outside append writes nothing.
    const std::string fremd = nachher + "Bank;02.04.12024 (Di);;X;von au\u00dfen;1,00 \u20ac;EUR;;\r\n";
    dateiSchreiben(u.datei(name), fremd);
    undo.undo();
    EXPECT_EQ(dateiLesen(u.datei(name)), fremd);
    EXPECT_EQ(m->fehlermeldung(),
              "Widerrufen fehlgeschlagen: \u201E" + name + "\u201C wurde inzwischen ge\u00e4ndert.");
    // An undone command would normally be offered for redo. This one changed nothing, so there is
    // nothing to repeat and it has to leave the stack.
    EXPECT_FALSE(undo.canRedo());
    EXPECT_TRUE(Umgebung::ruhig(*m));
}

TEST(AppModell, ImportInNeueDateiUndGeaenderteVorschau) {
    Umgebung u;
    auto m = u.mitOrdner();
    const Export ex = Export::ausDatei(testhilfe::testdaten("bank/commerzbank_giro.csv"));
    // The null pointer says that the account does not exist yet. Undo then means deleting the
    // file, and not writing an empty one.
    const ImportPlan plan = Import::planen(ex, nullptr, std::string("Konto_Neu.csv"));
    QUndoStack undo;
    ASSERT_TRUE(m->importieren(plan, &undo));
    EXPECT_TRUE(fs::exists(u.datei("Konto_Neu.csv")));
    undo.undo();
    EXPECT_FALSE(fs::exists(u.datei("Konto_Neu.csv")));
    undo.redo();
    EXPECT_TRUE(fs::exists(u.datei("Konto_Neu.csv")));
    // The second undo checks that a file created by redo is removed just like the one from the
    // first import.
    undo.undo();
    EXPECT_FALSE(fs::exists(u.datei("Konto_Neu.csv")));
    EXPECT_TRUE(Umgebung::ruhig(*m));

    // The account file changed after the preview: nothing is written.
    const std::string anders = kontoDaten({zeile("15.03.12024 (Fr)", "inzwischen", "-3,00 €")});
    dateiSchreiben(u.datei("Konto_Neu.csv"), anders);
    // The plan was made for a file that did not exist. Now there is one, and writing the plan's
    // result would replace its booking, so the import is refused.
    EXPECT_FALSE(m->importieren(plan, &undo));
    EXPECT_EQ(dateiLesen(u.datei("Konto_Neu.csv")), anders);
    EXPECT_EQ(m->fehlermeldung(), "\u201EKonto_Neu.csv\u201C wurde inzwischen ge\u00e4ndert. Die Vorschau ist jetzt "
                                  "aktualisiert \u2014 bitte noch einmal pr\u00fcfen.");
    EXPECT_TRUE(Umgebung::ruhig(*m));
}

// --- accounts and hand-entered rows -----------------------------------------

TEST(AppModell, KontoAnlegenUndWiderrufen) {
    Umgebung u;
    dateiSchreiben(u.datei("Konto_Da.csv"), kontoDaten({}));
    auto m = u.mitOrdner();
    QUndoStack undo;
    EXPECT_FALSE(m->kontoAnlegen("Konto_Da.csv", &undo));
    EXPECT_EQ(m->fehlermeldung(), "Das Konto \u201EKonto_Da.csv\u201C gibt es schon.");
    // A refused call puts nothing on the stack, so the user cannot undo a step that never
    // happened.
    EXPECT_EQ(undo.count(), 0);

    ASSERT_TRUE(m->kontoAnlegen("Konto_Bank_Giro_Ich.csv", &undo));
    EXPECT_EQ(dateiLesen(u.datei("Konto_Bank_Giro_Ich.csv")), CSV::schreiben(Konto::neueTabelle()));
    EXPECT_EQ(undo.undoText(), "Neues Konto");
    // The file exists at once, but the model knows the account only after the reload; the same
    // holds after the undo below.
    EXPECT_TRUE(Umgebung::ruhig(*m));
    EXPECT_TRUE(m->konto("Konto_Bank_Giro_Ich.csv"));
    undo.undo();
    EXPECT_FALSE(fs::exists(u.datei("Konto_Bank_Giro_Ich.csv")));
    EXPECT_TRUE(Umgebung::ruhig(*m));
    EXPECT_FALSE(m->konto("Konto_Bank_Giro_Ich.csv"));
}

TEST(AppModell, ZeilenEintragenUndLoeschen) {
    Umgebung u;
    const std::string name = "Konto_DRV_Rente.csv";
    const std::string vorher = kontoDaten({zeile("01.01.12024 (Mo)", "Bank", "1,00 €")});
    dateiSchreiben(u.datei(name), vorher);
    auto m = u.mitOrdner();
    QUndoStack undo;
    const Konto k = *m->konto(name);
    // A row from the bank is no hand-entered row.
    EXPECT_FALSE(m->zeileLoeschen(k, 0, &undo));
    // The refusal is silent: the call returns false and sets no message.
    EXPECT_FALSE(m->fehlermeldung());

    ASSERT_TRUE(m->zeileEintragen(k, ManuelleZeilen::beitrag(k, {2024, 2, 1}, *Dezimal::lesen("20"), "Beitrag"), &undo));
    EXPECT_EQ(undo.undoText(), "Zeile eintragen");
    EXPECT_TRUE(Umgebung::ruhig(*m));
    // This copy shows the account with the added row. It is kept on purpose and used again at the
    // end, when the file no longer matches it.
    const Konto mit = *m->konto(name);
    EXPECT_EQ(mit.tabelle->kopf.back(), "Quelle");
    // Row numbers count from 0 and include the bank's rows: the bank's row is 0, the entered one
    // 1.
    EXPECT_EQ(ManuelleZeilen::manuelleZeilen(mit), (std::vector<std::int64_t>{1}));
    const std::string eingetragen = dateiLesen(u.datei(name));

    ASSERT_TRUE(m->zeileLoeschen(mit, 1, &undo));
    EXPECT_EQ(undo.undoText(), "Zeile l\u00f6schen");
    EXPECT_TRUE(Umgebung::ruhig(*m));
    EXPECT_TRUE(ManuelleZeilen::manuelleZeilen(*m->konto(name)).empty());
    undo.undo();
    EXPECT_EQ(dateiLesen(u.datei(name)), eingetragen);
    // The second undo takes back the added column along with the row, since the file must equal
    // the original text, which had no "Quelle".
    undo.undo();
    EXPECT_EQ(dateiLesen(u.datei(name)), vorher);
    EXPECT_TRUE(Umgebung::ruhig(*m));

    // Deleting a row that is no longer in the file as shown writes nothing.
    EXPECT_FALSE(m->zeileLoeschen(mit, 1, nullptr));
    EXPECT_TRUE(m->fehlermeldung()->starts_with("Die Zeile lie\u00df sich nicht l\u00f6schen: "));
    EXPECT_EQ(dateiLesen(u.datei(name)), vorher);
}

TEST(AppModell, UmbenennenNimmtDieNebendateienMit) {
    // Settings, import hints and savings plans refer to an account by file name. A rename has to
    // change all three, or they would point to a file that is gone.
    Umgebung u;
    const std::string alt = "Konto_Tagesgeld.csv";
    dateiSchreiben(u.datei(alt), kontoDaten({zeile("02.01.12024 (Di)", "Zins", "1,00 €")}));
    dateiSchreiben(u.datei("Konto_Anderes.csv"), kontoDaten({}));
    KontenEinstellungen e;
    e.eintraege.push_back(eintrag(alt, Kontoart::sparen));
    dateiSchreiben(u.datei("Konten.csv"), CSV::schreiben(e.schreiben()));
    dateiSchreiben(u.datei("Importhinweise.csv"), "Art;Muster;Konto\r\nDateiname;tages;" + alt + "\r\n");
    auto m = u.mitOrdner();
    // The plan arrives after the first load, so that it books only after the rename.
    const std::string plaene = "File;Betrag;Tag;Ab\r\n" + alt + ";50;5;01.01.2024\r\nKonto_Anderes.csv;1;1;01.03.2024\r\n";
    dateiSchreiben(u.datei("Sparplaene.csv"), plaene);

    // The user's name is turned into a file name: "Konto_" goes in front, ".csv" behind, and the
    // space becomes a hyphen.
    const auto neu = m->kontoUmbenennen(alt, "Tagesgeld Neu");
    ASSERT_EQ(neu, "Konto_Tagesgeld-Neu.csv");
    EXPECT_FALSE(fs::exists(u.datei(alt)));
    EXPECT_NE(dateiLesen(u.datei("Konten.csv")).find(*neu), std::string::npos);
    EXPECT_NE(dateiLesen(u.datei("Importhinweise.csv")).find(*neu), std::string::npos);
    // Just the file cell of the matching row changes. The row of the other account, the column
    // order and the line ends stay as they were written.
    EXPECT_EQ(dateiLesen(u.datei("Sparplaene.csv")),
              "File;Betrag;Tag;Ab\r\n" + *neu + ";50;5;01.01.2024\r\nKonto_Anderes.csv;1;1;01.03.2024\r\n");
    EXPECT_TRUE(Umgebung::ruhig(*m));
    // The plan books into the renamed file: January to March.
    EXPECT_EQ(m->konto(*neu)->buchungen.size(), 4u);

    // A name that is taken is refused with the core's message.
    EXPECT_FALSE(m->kontoUmbenennen(*neu, "Anderes"));
    EXPECT_EQ(m->fehlermeldung(), "Das Konto lie\u00df sich nicht umbenennen: Das Konto \u201EKonto_Anderes.csv\u201C "
                                  "gibt es schon.");
}

TEST(AppModell, EntfernenLegtInDenPapierkorb) {
    Umgebung u;
    dateiSchreiben(u.datei("Konto_Weg.csv"), kontoDaten({}));
    KontenEinstellungen e;
    e.eintraege.push_back(eintrag("Konto_Weg.csv", Kontoart::giro));
    dateiSchreiben(u.datei("Konten.csv"), CSV::schreiben(e.schreiben()));
    // HOME is redirected so that the Trash is made inside the temporary folder and not in that of
    // the person running the test.
    const QByteArray heimVorher = qgetenv("HOME");
    qputenv("HOME", QByteArray::fromStdString(u.heim.pfad().string()));
    // The data folder of the test home, in which the Trash is made.
    fs::create_directories(u.heim / ".qttest" / "share");
    auto m = u.mitOrdner();
    const bool entfernt = m->kontoEntfernen("Konto_Weg.csv");
    // HOME is restored before the first assertion, because a failed `ASSERT` leaves the test at
    // once and later tests would run with the wrong home.
    qputenv("HOME", heimVorher);
    ASSERT_TRUE(entfernt) << m->fehlermeldung().value_or("");
    EXPECT_FALSE(fs::exists(u.datei("Konto_Weg.csv")));
    bool inFiles = false, inInfo = false;
    // The whole test home is searched, so the test does not depend on where exactly the Trash
    // lies. A trashed file has two parts: the file itself under "files" and a record of its origin
    // under "info".
    for (const auto& e2 : fs::recursive_directory_iterator(u.heim.pfad())) {
        const std::string p = e2.path().string();
        if (p.find("Trash/files/Konto_Weg.csv") != std::string::npos) inFiles = true;
        if (p.find("Trash/info/Konto_Weg.csv.trashinfo") != std::string::npos) inInfo = true;
    }
    EXPECT_TRUE(inFiles);
    EXPECT_TRUE(inInfo);
    // The settings keep the entry.
    EXPECT_NE(dateiLesen(u.datei("Konten.csv")).find("Konto_Weg.csv"), std::string::npos);

    // A home without its data folder has no Trash: the account stays and the failure is named,
    // and nothing lands in the working folder.
    {
        testhilfe::TempOrdner leer, arbeit;
        dateiSchreiben(u.datei("Konto_Ohne.csv"), kontoDaten({}));
        const fs::path ortVorher = fs::current_path();
        // The working folder is an empty one of its own, so that a Trash created by a relative
        // path would show up there. It is changed back before the checks and before the temporary
        // folder goes.
        fs::current_path(arbeit.pfad());
        qputenv("HOME", QByteArray::fromStdString(leer.pfad().string()));
        const bool ohneKorb = m->kontoEntfernen("Konto_Ohne.csv");
        qputenv("HOME", heimVorher);
        fs::current_path(ortVorher);
        EXPECT_FALSE(ohneKorb);
        EXPECT_EQ(m->fehlermeldung(), "Das Konto lie\u00df sich nicht entfernen: Der Papierkorb ist nicht verf\u00fcgbar.");
        EXPECT_TRUE(fs::exists(u.datei("Konto_Ohne.csv")));
        EXPECT_TRUE(fs::is_empty(arbeit.pfad()));
    }

    // Without a usable Trash the file stays.
    dateiSchreiben(u.datei("Konto_Bleibt.csv"), kontoDaten({}));
    AppModell::Umgebung ohne = u.umgebung();
    // The replacement stands in for the system Trash. A returned text means failure and appears in
    // the message after the fixed opening words.
    ohne.papierkorb = [](const fs::path&) { return std::optional<std::string>("Kein Papierkorb."); };
    AppModell m2(ohne);
    EXPECT_FALSE(m2.kontoEntfernen("Konto_Bleibt.csv"));
    EXPECT_EQ(m2.fehlermeldung(), "Das Konto lie\u00df sich nicht entfernen: Kein Papierkorb.");
    EXPECT_TRUE(fs::exists(u.datei("Konto_Bleibt.csv")));
    EXPECT_TRUE(Umgebung::ruhig(m2));
}

// --- spreadsheets and full imports ------------------------------------------

namespace {

// The share plan's list of purchases and sales, one purchase on 14 March 2024.
std::string ownSap(const std::string& menge) {
    // The date is a spreadsheet day number: 45292 is 1 January 2024, and 73 days later gives
    // 45365. The last header cell has a blank at both ends, which the import has to accept.
    return testhilfe::arbeitsmappe(
        {{"Datum", "Aktivit\u00e4t", "Menge", "Beschreibung des Instruments", " Kauf-/Verkaufspreis "},
         {"45365", "Kauf", menge, "SAP SE", "120"}});
}

}  // namespace

// A full import writes a whole depot file from a spreadsheet, and one such plan of a kind can wait
// at a time. The test follows a plan from the choice of files through import, undo and redo to a
// refused import and a change of target.
TEST(AppModell, VollImportMitWiderrufenUndNeuerVorschau) {
    Umgebung u;
    auto m = u.mitOrdner();
    TempOrdner wahl;
    dateiSchreiben(wahl / "Own.xlsx", ownSap("2"));
    dateiSchreiben(wahl / "Own2.xlsx", ownSap("3"));
    dateiSchreiben(wahl / "Bericht.xlsx", testhilfe::arbeitsmappe({{"Bericht"}}));
    m->dateienImportieren({wahl.pfad()});
    ASSERT_TRUE(m->vollPlan());
    EXPECT_EQ(m->vollPlan()->quelle, "Own.xlsx");
    // This returns true while a plan waits and false once none is left, as the checks after the
    // import and after the cancel show.
    EXPECT_TRUE(m->vollNeuPlanen());
    // No chosen file is lost: a second plan of the kind that waits is named.
    EXPECT_EQ(m->fehlermeldung(),
              "Nicht importierbar:\n\u201EBericht.xlsx\u201C: keine bekannte Excel-Datei (erwartet: Portfolio-Details, "
              "EquatePlus \u201EAbgeschlossene Transaktionen\u201C oder Own-SAP-Aktivit\u00e4tenliste)\n"
              "\u201EOwn2.xlsx\u201C: es wartet schon ein Import dieser Art");

    const fs::path depot = u.tiloma / "Depots" / "Depot_OwnSAP_Ulvard.csv";
    QUndoStack undo;
    ASSERT_TRUE(m->vollImportieren(*m->vollPlan(), std::nullopt, &undo));
    EXPECT_FALSE(m->vollPlan());
    EXPECT_FALSE(m->vollNeuPlanen());
    const std::string geschrieben = dateiLesen(depot);
    EXPECT_EQ(undo.undoText(), "Import von \u201EOwn.xlsx\u201C");
    undo.undo();
    EXPECT_FALSE(fs::exists(depot));
    undo.redo();
    EXPECT_EQ(dateiLesen(depot), geschrieben);
    EXPECT_TRUE(Umgebung::ruhig(*m));
    EXPECT_EQ(m->depots().size(), 1u);

    // The depot file changed after the preview: nothing is written, the preview is renewed.
    m->dateienImportieren({wahl / "Own2.xlsx"});
    ASSERT_TRUE(m->vollPlan());
    // A copy is needed because the refused import below renews the model's own plan, while the
    // call has to be made with the outdated one.
    const VollPlan vorschau = *m->vollPlan();
    const std::string fremd = geschrieben + "15.03.12024 (Fr);Kauf;SAP SE;100;1\r\n";
    dateiSchreiben(depot, fremd);
    EXPECT_FALSE(m->vollImportieren(vorschau, std::nullopt, &undo));
    EXPECT_EQ(dateiLesen(depot), fremd);
    EXPECT_EQ(m->fehlermeldung(), "\u201EDepot_OwnSAP_Ulvard.csv\u201C wurde inzwischen ge\u00e4ndert. Die Vorschau ist "
                                  "jetzt aktualisiert, bitte noch einmal pr\u00fcfen.");
    ASSERT_TRUE(m->vollPlan());
    // The renewed plan has read the file again: the purchase imported earlier and the appended row
    // make two.
    EXPECT_EQ(m->vollPlan()->alt->zeilen.size(), 2u);

    // Another target name is planned against that file.
    m->vollZielAendern("Own Neu");
    EXPECT_EQ(m->vollPlan()->dateiname, "Depot_Own-Neu.csv");
    // No file has the new name yet, so the plan has no old table to compare with, although the
    // previous target had one.
    EXPECT_FALSE(m->vollPlan()->alt);

    m->alleImporteAbbrechen();
    EXPECT_FALSE(m->vollPlan());
    EXPECT_FALSE(m->vollNeuPlanen());
}
