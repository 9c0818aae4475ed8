/*
 * Exercises the store on real files: a test lays down a folder, lets the store load it in the
 * background, changes something through the store or beside it, and compares memory, disk, signals
 * and error text. Umgebung holds what a store depends on (settings, folders, clock, intervals), so
 * it is created first and destroyed last. Loads finish through the Qt event loop, hence the waits
 * with QTest::qWaitFor; task writes run on a writer thread and are awaited with aufgabenAbwarten.
 * Spies that count loads have to exist before the load is triggered.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>
#include <QUndoStack>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Brovane/ansicht/Text.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/aufgaben/AbhaengigkeitenDatei.h"
#include "core/aufgaben/AufgabenCSV.h"
#include "core/aufgaben/Projektbaum.h"
#include "core/basis/CSV.h"
#include "core/basis/Tag.h"
#include "core/ordner/TilomaOrdner.h"
#include "core/basis/Werte.h"
#include "core/ordner/Schreibweg.h"
#include "core/budget/BudgetPlanDatei.h"
#include "core/haushalt/KartenDatei.h"
#include "core/haushalt/ZaehlerEinstellungen.h"
#include "core/vermoegen/ZeitstrahlDatei.h"
#include "plattform/Dateikoordinator.h"
#include "tests/hilfe/HttpsServer.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testhilfe::dateiLesen;
using testhilfe::dateiSchreiben;
using testhilfe::TempOrdner;

namespace {

// The tests rely on the numbering from 0: aufgabenListe(3) yields the ids A0, A1, A2 with the
// titles "Aufgabe 0" to "Aufgabe 2". Two calls with the same arguments give equal lists, so a
// second call can serve as the expected value or as the base for a change made on disk.
std::vector<Aufgabe> aufgabenListe(int anzahl, std::vector<std::string> kategorien = {}) {
    std::vector<Aufgabe> aus;
    for (int i = 0; i < anzahl; ++i)
        aus.push_back(Aufgabe{.id = "A" + std::to_string(i), .titel = "Aufgabe " + std::to_string(i),
                              .kategorien = kategorien});
    return aus;
}

// Goes through the program's own table writer, so a file laid down this way has the very bytes the
// store would write for the same list. The undo test depends on that when it compares the file
// before and after.
std::string aufgabenDaten(const std::vector<Aufgabe>& liste) { return CSV::schreiben(AufgabenCSV::schreiben(liste)); }

std::vector<std::string> titel(const std::vector<Aufgabe>& liste) {
    std::vector<std::string> aus;
    for (const Aufgabe& a : liste) aus.push_back(a.titel);
    return aus;
}

// Sorted because directory iteration has no defined order; backup names start with their time
// stamp, so sorting also puts copies of one table from oldest to newest. The error_code forms keep
// a missing folder from throwing: it gives an empty list, which is how the tests see that no
// backup was made.
std::vector<std::string> dateinamen(const fs::path& ordner) {
    std::vector<std::string> aus;
    std::error_code ec;
    for (fs::directory_iterator it(ordner, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        aus.push_back(it->path().filename().string());
    std::sort(aus.begin(), aus.end());
    return aus;
}

// Builds a time point from local calendar values. std::tm counts years from 1900 and months from
// 0, so lokal(2025, 6, 15, ...) stores 125 and 5. The -1 in tm_isdst lets mktime work out summer
// time itself; a fixed 0 would shift summer dates by an hour where summer time applies, and the
// expected time stamps would no longer match.
TilomaDaten::Zeitpunkt lokal(int jahr, int monat, int tag, int stunde, int minute, int sekunde) {
    std::tm t{};
    t.tm_year = jahr - 1900;
    t.tm_mon = monat - 1;
    t.tm_mday = tag;
    t.tm_hour = stunde;
    t.tm_min = minute;
    t.tm_sec = sekunde;
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

// A store over temporary settings and support folder. Holiday requests go to a port
// that refuses them, so that no test reaches the real service.
struct Umgebung {
    TempOrdner heim;
    TempOrdner tiloma;
    std::unique_ptr<QSettings> einstellungen;
    // The clock the store reads through the callback in umgebung(). A test may set it between two
    // steps, as the backup test does after loading, and the next reading starts from the new
    // value.
    TilomaDaten::Zeitpunkt uhrzeit = lokal(2025, 6, 15, 10, 0, 0);
    // Set to false, the clock stands still and repeated readings return the same time.
    bool uhrLaeuft = true;
    // How long a file written by the test must stay unchanged before a write merges with it.
    std::chrono::milliseconds ruhe = 200ms;

    Umgebung() {
        testhilfe::qtAnwendung();
        einstellungen = std::make_unique<QSettings>(qt((heim / "einstellungen.ini").string()), QSettings::IniFormat);
    }

    fs::path app() const { return heim / "Mervask"; }
    fs::path sicherungen() const { return app() / "Sicherungen"; }

    // The settings pointer and the clock callback both refer back to this object, so it must
    // neither move nor go away while a store made from the result is alive. A test that needs a
    // different service or different limits changes the returned copy before building its store.
    TilomaDaten::Umgebung umgebung(std::chrono::milliseconds intervall = 5000ms) {
        TilomaDaten::Umgebung u;
        u.einstellungen = einstellungen.get();
        u.appOrdner = app();
        u.pruefIntervall = intervall;
        u.ruheIntervall = ruhe;
        u.feiertageBasis = "https://127.0.0.1:9";
        u.uhr = [this] {
            // Each reading a second later, so that time stamps of successive writes differ.
            auto t = uhrzeit;
            // The time handed out is the one before the step: the first reading is exactly
            // uhrzeit, the second one second later.
            if (uhrLaeuft) uhrzeit += 1s;
            return t;
        };
        return u;
    }

    // The store with the shared folder already adopted and loaded.
    std::unique_ptr<TilomaDaten> mitOrdner(std::chrono::milliseconds intervall = 5000ms) {
        // The setting has to be there before the store is built, since the constructor adopts the
        // folder from it and starts loading. Files needed in the first load must likewise be on
        // disk before this call. A load that does not finish within the ten seconds is reported as
        // a failure, but the store is returned all the same.
        einstellungen->setValue("TilomaOrdner", qt(tiloma.pfad().string()));
        auto daten = std::make_unique<TilomaDaten>(umgebung(intervall));
        EXPECT_TRUE(geladen(*daten));
        return daten;
    }

    // Both conditions are needed: laedt() alone would also be false for a store that has not
    // loaded anything yet. After a later neuLaden() this still works as a wait, because laedt()
    // turns true as soon as that call is made.
    static bool geladen(TilomaDaten& daten) {
        return QTest::qWaitFor([&] { return !daten.laedt() && daten.zuletztGelesen(); }, 10000);
    }

    fs::path datei(std::string_view relativ) const { return tiloma / relativ; }
    // Creates the parent folders first, so a test can name a file in a folder that does not exist
    // yet. The file gets the current time and so counts as freshly changed: a following write
    // through the store lets the interval ruhe pass before it merges.
    void schreiben(std::string_view relativ, std::string_view inhalt) const {
        fs::create_directories(datei(relativ).parent_path());
        dateiSchreiben(datei(relativ), inhalt);
    }
    // A file another program wrote long ago, so that it counts as settled at once.
    fs::path alteDatei(std::string_view relativ, std::string_view inhalt) const {
        schreiben(relativ, inhalt);
        // One hour is far beyond the quiet intervals used here (200 ms and 1500 ms), so only what
        // a test writes afterwards makes the store wait.
        fs::last_write_time(datei(relativ), fs::file_time_type::clock::now() - 1h);
        return datei(relativ);
    }
};

// "Karten.csv" with cards 1 to `anzahl`, each row `Karte k;k` and `zusatz`, with CRLF.
std::string kartenDatei(int anzahl, std::string_view kopfZusatz = "", std::string_view zusatz = "") {
    // Both additions have to bring their own leading semicolon, since they are appended as they
    // are. kartenDatei(2) gives "Name;Nummer", "Karte 1;1" and "Karte 2;2", each ended by CRLF;
    // with ";Notiz" and a matching third cell every row gains a column.
    std::string bytes = "Name;Nummer" + std::string(kopfZusatz) + "\r\n";
    for (int k = 1; k <= anzahl; ++k)
        bytes += "Karte " + std::to_string(k) + ";" + std::to_string(k) + std::string(zusatz) + "\r\n";
    return bytes;
}

// Waits until the spy has counted a load and no load runs.
bool neuGeladen(TilomaDaten& daten, QSignalSpy& spy, int anzahl) {
    // The count runs from the moment the spy was created, not from this call, so the spy must come
    // after the first load and before the trigger. Checking laedt() as well keeps a test from
    // going on while a follow-up load is still running.
    return QTest::qWaitFor([&] { return spy.count() >= anzahl && !daten.laedt(); }, 10000);
}

}  // namespace

// --- start and folder choice ------------------------------------------------

TEST(TilomaDaten, RegionUndFeiertagsspeicherBeimStart) {
    // Each store here is built anew, because region and holiday cache are picked up at the start.
    // With nothing stored the region is DE-BW, so the Hamburg cache written to the support folder
    // is left aside; once the setting says DE-HH, the same file is used.
    Umgebung u;
    {
        TilomaDaten daten(u.umgebung());
        EXPECT_EQ(daten.bundesland(), "DE-BW");
        EXPECT_FALSE(daten.ordnerURL());
        EXPECT_FALSE(daten.pruefTimer());
        EXPECT_FALSE(daten.feiertageSpeicher());
    }
    FeiertagSpeicher cache = FeiertagSpeicher::leer(FeiertagRegion{"DE", "DE-HH", "Hamburg"});
    cache.jahre = {2025};
    cache.speichern(u.app());
    {
        TilomaDaten daten(u.umgebung());
        EXPECT_FALSE(daten.feiertageSpeicher()) << "a cache of another region is not used";
    }
    {
        // An empty service address switches fetching off altogether: feiertageLaden() returns
        // without marking a fetch as running. That differs from the refusing port in Umgebung,
        // where a request is attempted and fails.
        auto ohneDienst = u.umgebung();
        ohneDienst.feiertageBasis.clear();
        TilomaDaten daten(ohneDienst);
        daten.feiertageLaden();
        EXPECT_FALSE(daten.feiertageLaedt()) << "a test without its own service fetches nothing";
    }
    u.einstellungen->setValue("FeiertagRegion", "DE-HH");
    TilomaDaten daten(u.umgebung());
    EXPECT_EQ(daten.bundesland(), "DE-HH");
    ASSERT_TRUE(daten.feiertageSpeicher());
    EXPECT_EQ(daten.feiertageSpeicher()->jahre, std::vector<std::int64_t>{2025});
}

TEST(TilomaDaten, OrdnerwahlNimmtNurTilomaOrdner) {
    // Begins with the closing quotation mark because the test puts "In", the opening mark and the
    // folder's name in front of it.
    const std::string abgelehnt = "\u201C liegen keine Tiloma-Dateien (Ordner.json, Tiloma.json, Aufgaben.csv \u2026). "
                                  "Bitte den Ordner \u201ETiloma\u201C in iCloud Drive w\u00e4hlen.";
    struct Fall {
        std::string name;
        std::string datei;  // empty: the folder stays empty
        bool angenommen;
    };
    // A folder is accepted for one of two reasons: it is named exactly "Tiloma", even if empty, or
    // it holds a file the program knows. "tiloma" and "Tiloma alt" show that neither case nor a
    // longer name is tolerated, and Notiz.txt that not just any file will do.
    for (const Fall& f : std::vector<Fall>{{"tiloma", "", false},
                                           {"Tiloma", "", true},
                                           {"Tiloma alt", "", false},
                                           {"Daten", "Ordner.json", true},
                                           {"Daten", "Journal.csv", true},
                                           {"Daten", "Notiz.txt", false}}) {
        SCOPED_TRACE(f.name + " " + f.datei);
        Umgebung u;
        TempOrdner basis;
        fs::path gewaehlt = basis / f.name;
        fs::create_directories(gewaehlt);
        // Ordner.json is read as the folder plan, so it has to be a real one from the test data;
        // the table header written for the other names would not be JSON.
        if (f.datei == "Ordner.json")
            fs::copy_file(testhilfe::testdaten("ordner/Ordner-standard.json"), gewaehlt / f.datei);
        else if (!f.datei.empty())
            dateiSchreiben(gewaehlt / f.datei, "Datum;Text\r\n");

        TilomaDaten daten(u.umgebung());
        std::optional<fs::path> gemeldet;
        daten.onOrdnerGewaehltSetzen([&](const fs::path& p) { gemeldet = p; });
        daten.ordnerUebernehmen(gewaehlt);
        if (f.angenommen) {
            // Acceptance has to show in each place at once: the current folder, the callback, the
            // stored setting and the start structure on disk. The refused case below checks the
            // counterpart, that none of these has changed and only the error text is set.
            EXPECT_EQ(daten.ordnerURL(), gewaehlt);
            EXPECT_EQ(gemeldet, gewaehlt);
            EXPECT_FALSE(daten.fehler());
            EXPECT_TRUE(fs::exists(gewaehlt / "Ordner.json"));
            EXPECT_TRUE(fs::is_directory(gewaehlt / "Aufgaben"));
            EXPECT_EQ(u.einstellungen->value("TilomaOrdner").toString(), qt(gewaehlt.string()));
            EXPECT_TRUE(Umgebung::geladen(daten));
        } else {
            EXPECT_EQ(daten.fehler(), "In \u201E" + f.name + abgelehnt);
            EXPECT_FALSE(daten.ordnerURL());
            EXPECT_FALSE(gemeldet);
            EXPECT_FALSE(u.einstellungen->contains("TilomaOrdner"));
        }
    }
}

TEST(TilomaDaten, AbgelehnterOrdnerLaesstDenAltenGeladen) {
    // The empty temporary folder has neither the right name nor a known file, so it is refused.
    // The refusal must come before anything of the current state is dropped: folder, loaded tasks
    // and stored setting are the same as before, and only the error is new.
    Umgebung u;
    u.schreiben("Aufgaben/Aufgaben.csv", aufgabenDaten(aufgabenListe(2)));
    auto daten = u.mitOrdner();
    TempOrdner fremd;
    daten->ordnerUebernehmen(fremd.pfad());
    EXPECT_TRUE(daten->fehler());
    EXPECT_EQ(daten->ordnerURL(), u.tiloma.pfad());
    EXPECT_EQ(daten->aufgaben().size(), 2u);
    EXPECT_EQ(u.einstellungen->value("TilomaOrdner").toString(), qt(u.tiloma.pfad().string()));
}

TEST(TilomaDaten, VerschwundenerOrdnerWirdNichtWiederhergestellt) {
    Umgebung u;
    // The stored path points to a folder that was never created. The store then starts as if none
    // had been chosen, without an error and without creating the folder.
    u.einstellungen->setValue("TilomaOrdner", qt((u.tiloma / "weg").string()));
    TilomaDaten daten(u.umgebung());
    EXPECT_FALSE(daten.ordnerURL());
    EXPECT_FALSE(daten.fehler());
}

// --- loading -----------------------------------------------------------------

TEST(TilomaDaten, ErsterLadenSchreibtFehlendeStartdateien) {
    // The first load adds starter files, but not the same ones in both runs: the timeline is
    // written either way, while Projekte.json is derived from task categories and appears only if
    // a task file exists.
    for (bool mitAufgaben : {true, false}) {
        SCOPED_TRACE(mitAufgaben);
        Umgebung u;
        fs::create_directories(u.tiloma / "Aufgaben");
        if (mitAufgaben) {
            auto liste = aufgabenListe(2, {"Haus", "Garten"});
            liste.push_back(Aufgabe{.id = "B", .titel = "Steuer", .kategorien = {"Geld"}});
            u.schreiben("Aufgaben/Aufgaben.csv", aufgabenDaten(liste));
        }
        auto daten = u.mitOrdner();

        fs::path zeitstrahl = u.datei("Auswertungen/Zeitstrahl.csv");
        ASSERT_TRUE(fs::exists(zeitstrahl));
        auto gelesen = ZeitstrahlDatei::lesen(zeitstrahl);
        ASSERT_TRUE(gelesen);
        EXPECT_EQ(*gelesen, daten->zeitstrahl());
        EXPECT_TRUE(std::any_of(gelesen->begin(), gelesen->end(), [](auto& e) { return e.titel == "Sommerurlaub"; }));
        EXPECT_TRUE(daten->zeitstrahlEinstellungen().ownMonatlichUebernommen);

        fs::path projekte = u.datei("Aufgaben/Projekte.json");
        EXPECT_EQ(fs::exists(projekte), mitAufgaben);
        if (mitAufgaben) {
            // Shows how the project tree comes from the tasks, in order of first appearance. The
            // categories Haus, Garten of the first two tasks give the parent path {Haus} and then
            // {Haus, Garten}, entered once although two tasks carry them; the third task adds
            // {Geld}.
            std::vector<std::vector<std::string>> erwartet{{"Haus"}, {"Haus", "Garten"}, {"Geld"}};
            EXPECT_EQ(daten->projekte().pfade, erwartet);
            EXPECT_EQ(Projektbaum::ausOrdner(TilomaOrdner(u.tiloma.pfad())), daten->projekte());
        }
        // The files the load wrote are in its snapshot, so they cause no reload.
        EXPECT_EQ(daten->stand().at(zeitstrahl.string()), TilomaOrdner::aenderungsdatum(zeitstrahl));
    }
}

// What the window writes while a load runs is never replaced by the load's starter
// files: the load checks again under the files' locks.
TEST(TilomaDaten, LadenLaesstWasDasFensterSchreibtStehen) {
    // Forces the order that is hard to hit by chance: the test holds the locks of both files,
    // starts the store, and writes the files while the load is held up. The files do not exist
    // when the load starts, so a load that decided once and then wrote would put its starter
    // timeline over the test's entry.
    Umgebung u;
    u.schreiben("Aufgaben/Aufgaben.csv", aufgabenDaten(aufgabenListe(2, {"Haus"})));
    const TilomaOrdner ordner(u.tiloma.pfad());
    fs::create_directories(ZeitstrahlDatei::pfad(ordner).parent_path());
    const std::vector<ZeitstrahlEintrag> eigene =
        ZeitstrahlDatei::ausDaten("Spalte;Titel;Betrag;Datum\r\nMove;Neues Auto;20.000,00 €;01.05.2027\r\n");
    ASSERT_EQ(eigene.size(), 1u);
    const Projektbaum baum{{{"Garten"}}};
    std::unique_ptr<TilomaDaten> daten;
    {
        // The locks live only as long as the enclosing block. It has to end before the wait for
        // the load below, because the load cannot finish while the test still holds them and the
        // wait would run into its time limit.
        Dateikoordinator::Sperre zeitstrahl(ZeitstrahlDatei::pfad(ordner));
        Dateikoordinator::Sperre projekte(ordner.zielUrl(Projektbaum::dateiname));
        u.einstellungen->setValue("TilomaOrdner", qt(u.tiloma.pfad().string()));
        daten = std::make_unique<TilomaDaten>(u.umgebung());
        std::this_thread::sleep_for(300ms);  // the load now waits for the locks
        // The window's writes land while the locks are held.
        dateiSchreiben(ZeitstrahlDatei::pfad(ordner), ZeitstrahlDatei::daten(eigene));
        dateiSchreiben(ordner.zielUrl(Projektbaum::dateiname), *baum.daten());
    }
    ASSERT_TRUE(Umgebung::geladen(*daten));
    // The own-share takeover may add to the file, but on top of the window's entries.
    const auto gelesen = ZeitstrahlDatei::lesen(ordner);
    ASSERT_TRUE(gelesen);
    // The timeline is searched by title rather than compared as a whole, since the load may add
    // entries of its own. "Sommerurlaub" is the mark of the starter file: finding it would mean
    // that the window's timeline had been replaced.
    auto hat = [&](std::string_view titel) {
        return std::any_of(gelesen->begin(), gelesen->end(), [&](auto& e) { return e.titel == titel; });
    };
    EXPECT_TRUE(hat("Neues Auto"));
    EXPECT_FALSE(hat("Sommerurlaub"));
    EXPECT_EQ(daten->zeitstrahl(), *gelesen);
    EXPECT_EQ(Projektbaum::ausOrdner(ordner), baum);
    EXPECT_EQ(daten->projekte(), baum);
}

TEST(TilomaDaten, VomTelefonGeloeschteAufgabenFehlen) {
    Umgebung u;
    u.schreiben("Aufgaben/Aufgaben.csv", aufgabenDaten(aufgabenListe(4)));
    // Tiloma.json names the deleted ids as keys. A1 and A3 are filtered out of the task list, but
    // the raw table still has its four rows: the filter works when tasks are made from the table,
    // not on the table itself.
    u.schreiben("Tiloma.json", R"({"tasks":{"deletedIds":{"A1":"2025-01-01","A3":"2025-01-02"}},"budget":{}})");
    auto daten = u.mitOrdner();
    EXPECT_EQ(titel(daten->aufgaben()), (std::vector<std::string>{"Aufgabe 0", "Aufgabe 2"}));
    EXPECT_EQ(daten->tabellen().at("Aufgaben").zeilen.size(), 4u);
}

TEST(TilomaDaten, UnbrauchbarerZeitstrahlBleibtLiegen) {
    struct Fall {
        const char* name;
        std::string inhalt;
    };
    // Two ways of being unreadable: the column Betrag is missing, or the bytes are not UTF-8. In
    // both cases the file is there, so the load must not treat it as a missing starter file. It
    // keeps every byte, shows an empty timeline and names the timeline in the error.
    for (const Fall& f : std::vector<Fall>{
             {"Spalte fehlt", "\xEF\xBB\xBFID;Spalte;Titel;Datum\r\nx;Tagesgeld;Bonus;2027-03-31\r\n"},
             {"kein UTF-8", "ID;Spalte;Titel;Betrag;Datum\r\nx;Tagesgeld;B\xFF\xFEnus;1;2027-03-31\r\n"}}) {
        SCOPED_TRACE(f.name);
        Umgebung u;
        u.schreiben("Auswertungen/Zeitstrahl.csv", f.inhalt);
        auto daten = u.mitOrdner();
        EXPECT_EQ(dateiLesen(u.datei("Auswertungen/Zeitstrahl.csv")), f.inhalt);
        EXPECT_TRUE(daten->zeitstrahl().empty());
        ASSERT_TRUE(daten->fehler());
        EXPECT_NE(daten->fehler()->find("Zeitstrahl"), std::string::npos) << *daten->fehler();
        EXPECT_FALSE(fs::exists(u.datei("Auswertungen/Zeitstrahl.json"))) << "no takeover over an unread timeline";
    }
}

// A table whose file is there but does not read is recorded with the reason; a table
// without a file is no read error. Once the file reads, the record goes, and the views
// hear of it through the tables' signal.
TEST(TilomaDaten, LesefehlerJeTabelle) {
    Umgebung u;
    const std::string gut = "\xEF\xBB\xBFId;Card;Holder;Expires;Number;Type;Format;Color\r\n1;Rewe;;;1;Barcode;;\r\n";
    // One bad byte in the second row makes the whole table unreadable; the good first row is not
    // shown on its own. The literal is split after \xe4 because a hex escape takes in every hex
    // digit that follows, and the c of "ckerei" is one.
    u.schreiben("Karten/Karten.csv", gut + "2;B\xe4" "ckerei;Jonas;;11;QR;;red\r\n");
    auto daten = u.mitOrdner();
    EXPECT_FALSE(daten->tabellen().count("Karten"));
    EXPECT_EQ(daten->lesefehlerText("Karten"),
              "Karten.csv kann nicht gelesen werden: Die Datei ist nicht als UTF-8 lesbar.");
    // Neither of these files exists, which is no read error, so the size check below expects
    // exactly one record.
    EXPECT_FALSE(daten->lesefehlerText("Nebenkosten"));
    EXPECT_FALSE(daten->lesefehlerText("Aufgaben"));
    EXPECT_EQ(daten->lesefehler().size(), 1u);

    QSignalSpy tabellen(daten.get(), &TilomaDaten::tabellenChanged);
    QSignalSpy geladen(daten.get(), &TilomaDaten::geladen);
    u.schreiben("Karten/Karten.csv", gut);
    daten->neuLaden();
    ASSERT_TRUE(neuGeladen(*daten, geladen, 1));
    EXPECT_TRUE(daten->lesefehler().empty());
    EXPECT_TRUE(daten->tabellen().count("Karten"));
    EXPECT_GE(tabellen.count(), 1);
}

TEST(TilomaDaten, NeuLadenOhneAenderungMeldetNichts) {
    Umgebung u;
    u.schreiben("Aufgaben/Aufgaben.csv", aufgabenDaten(aufgabenListe(3, {"Haus"})));
    u.schreiben("Nebenkosten/Zaehler.json", R"({"format":1,"schwelle":25,"zaehler":[]})");
    u.schreiben("Journal/Journal.csv", "\xEF\xBB\xBF" "Datum;Text\r\n2025-01-01;Hallo\r\n");
    auto daten = u.mitOrdner();
    EXPECT_EQ(daten->zaehler().schwelle, 25);

    QSignalSpy geladen(daten.get(), &TilomaDaten::geladen);
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    // The list can be looped over with auto because all eight signals have the same type. The
    // signal geladen is left out on purpose of the check: it reports each finished load, whether
    // or not something changed, and serves here to tell when the reload is over.
    for (auto signal : {&TilomaDaten::aufgabenChanged, &TilomaDaten::tabellenChanged, &TilomaDaten::zeitstrahlChanged,
                        &TilomaDaten::projekteChanged, &TilomaDaten::zaehlerChanged, &TilomaDaten::notizListenChanged,
                        &TilomaDaten::zeitstrahlEinstellungenChanged, &TilomaDaten::fehlerChanged})
        spies.push_back(std::make_unique<QSignalSpy>(daten.get(), signal));

    // Removing the file makes this reload differ from the first one on disk, yet no signal may
    // fire. The threshold read before, 25, stays in force instead of falling back to a default.
    fs::remove(u.datei("Nebenkosten/Zaehler.json"));
    daten->neuLaden();
    ASSERT_TRUE(neuGeladen(*daten, geladen, 1));
    for (const auto& spy : spies) EXPECT_EQ(spy->count(), 0) << spy->signal().constData();
    EXPECT_EQ(daten->zaehler().schwelle, 25) << "a missing settings file keeps the values";
}

TEST(TilomaDaten, LadeanfragenWaehrendEinesLadensWerdenZuEinemZusammengefasst) {
    Umgebung u;
    u.schreiben("Aufgaben/Aufgaben.csv", aufgabenDaten(aufgabenListe(3)));
    auto daten = u.mitOrdner();
    QSignalSpy geladen(daten.get(), &TilomaDaten::geladen);
    // The first request starts a load; the two that follow while it runs are remembered as one.
    // That makes two loads in all, not three, and the second one begins after the file with five
    // tasks was written, so it is sure to show them. The extra 300 ms would bring a third load to
    // light.
    daten->neuLaden();
    ASSERT_TRUE(daten->laedt());
    u.schreiben("Aufgaben/Aufgaben.csv", aufgabenDaten(aufgabenListe(5)));
    daten->neuLaden();
    daten->neuLaden();
    ASSERT_TRUE(neuGeladen(*daten, geladen, 2));
    QTest::qWait(300);
    EXPECT_EQ(geladen.count(), 2);
    EXPECT_EQ(daten->aufgaben().size(), 5u);
}

// --- change detection ---------------------------------------------------------

TEST(TilomaDaten, AenderungserkennungSiehtNurDatendateien) {
    Umgebung u;
    fs::create_directories(u.tiloma / "Listen" / "Archiv");
    u.schreiben("Listen/Einkauf.md", "- Milch\n");
    auto daten = u.mitOrdner();  // the real five-second interval
    ASSERT_TRUE(daten->pruefTimer());
    EXPECT_EQ(daten->notizListen(), std::vector<std::string>{"Einkauf"});
    QSignalSpy geladen(daten.get(), &TilomaDaten::geladen);

    // None of these may trigger a load: a .txt file, a file in a subfolder of Listen, a hidden
    // temporary file, a backup name ending in a tilde and an extension in capitals. Waiting 6000
    // ms covers at least one check at the five-second interval.
    u.schreiben("Listen/Notiz.txt", "x");
    u.schreiben("Listen/Archiv/Alt.md", "x");
    u.schreiben("Listen/.Einkauf.md.a1B2c3", "x");
    u.schreiben("Listen/Einkauf.md~", "x");
    u.schreiben("Listen/Gross.CSV", "x");
    QTest::qWait(6000);
    EXPECT_EQ(geladen.count(), 0);

    u.schreiben("Listen/Neu.md", "- Brot\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return geladen.count() >= 1; }, 6000));
    // Long enough for one more check after the load. The count stays at 1 only if the new file
    // went into the snapshot; otherwise each check would find the same difference again.
    QTest::qWait(5500);
    EXPECT_EQ(geladen.count(), 1);
    EXPECT_EQ(daten->notizListen(), (std::vector<std::string>{"Einkauf", "Neu"}));
}

TEST(TilomaDaten, StandSiehtDatendateienVonWurzelUndPlanordnern) {
    Umgebung u;
    // The listing takes .csv, .json and .md files from the root and the planned folders, one level
    // deep. Of these nine, four drop out: Listen/Unter/B.md lies too deep, Notiz.txt and x.CSV
    // have other extensions, and Fremd is no planned folder. The expected paths are in sorted
    // order, the order in which the snapshot is walked.
    for (const char* p : {"Tiloma.json", "Ordner.json", "Aufgaben/Aufgaben.csv", "Listen/A.md", "Listen/Unter/B.md",
                          "Notiz.txt", "Konten/Konto_X.csv", "Konten/x.CSV", "Fremd/C.csv"})
        u.schreiben(p, "x");
    auto stand = TilomaDaten::dateiStand(u.tiloma.pfad());
    std::vector<std::string> pfade;
    for (const auto& [pfad, zeit] : stand) pfade.push_back(fs::path(pfad).lexically_relative(u.tiloma.pfad()).string());
    EXPECT_EQ(pfade, (std::vector<std::string>{"Aufgaben/Aufgaben.csv", "Konten/Konto_X.csv", "Listen/A.md",
                                               "Ordner.json", "Tiloma.json"}));
}

// --- task writer, loss guard, backups -----------------------------------------

TEST(TilomaDaten, AufgabenSchreibenFuehrtMitAenderungenAufDerPlatteZusammen) {
    Umgebung u;
    u.schreiben("Aufgaben/Aufgaben.csv", aufgabenDaten(aufgabenListe(3)));
    auto daten = u.mitOrdner();

    // The phone adds a task and gives another a new title.
    auto platte = aufgabenListe(3);
    platte[1].titel = "Vom Telefon umbenannt";
    platte.push_back(Aufgabe{.id = "T", .titel = "Vom Telefon neu"});
    u.schreiben("Aufgaben/Aufgaben.csv", aufgabenDaten(platte));

    Aufgabe lokal = daten->aufgaben()[2];
    lokal.titel = "Hier geändert";
    daten->aufgabeSpeichern(lokal);
    daten->aufgabenAbwarten();

    std::string bytes = dateiLesen(u.datei("Aufgaben/Aufgaben.csv"));
    // The written file starts with the UTF-8 byte order mark, has the full 24 columns and uses
    // CRLF. After the write, memory holds what the file holds, both as a task list and as a table.
    EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF", 0), 0u);
    Tabelle t = CSV::lesen(bytes);
    EXPECT_EQ(t.kopf.size(), 24u);
    EXPECT_EQ(t.zeilenende, "\r\n");
    auto geschrieben = AufgabenCSV::lesen(t, {});
    EXPECT_EQ(titel(geschrieben),
              (std::vector<std::string>{"Aufgabe 0", "Vom Telefon umbenannt", "Hier geändert", "Vom Telefon neu"}));
    EXPECT_EQ(daten->aufgaben(), geschrieben);
    EXPECT_EQ(daten->tabellen().at("Aufgaben"), t);
    EXPECT_FALSE(daten->fehler());
}

// Writes run on the writer thread in the order asked; each later write merges on the list
// it was made on, so the phone's change that the first write merged in stays, and a load
// that reads the file in between does not bring back the old list.
TEST(TilomaDaten, AufgabenSchreibenImHintergrundInReihenfolge) {
    Umgebung u;
    u.schreiben("Aufgaben/Aufgaben.csv", aufgabenDaten(aufgabenListe(3)));
    auto daten = u.mitOrdner();
    auto platte = aufgabenListe(3);
    platte[2].titel = "Vom Telefon";
    u.schreiben("Aufgaben/Aufgaben.csv", aufgabenDaten(platte));

    std::vector<std::vector<std::string>> gezeigt;
    // Records the titles at each change signal, since an old list that flashed up briefly would no
    // longer be visible at the end. The first entry must already be "Hier 0", because an edit is
    // shown before it is written.
    QObject::connect(daten.get(), &TilomaDaten::aufgabenChanged, [&] { gezeigt.push_back(titel(daten->aufgaben())); });
    for (int runde = 0; runde < 2; ++runde) {
        Aufgabe a = daten->aufgaben()[static_cast<std::size_t>(runde)];
        a.titel = "Hier " + std::to_string(runde);
        daten->aufgabeSpeichern(a);
        EXPECT_EQ(daten->aufgaben()[static_cast<std::size_t>(runde)].titel, a.titel) << "shows at once";
        // The load is asked for only after the first edit, so its read can fall before or between
        // the two writes. Whatever it reads, the edits still waiting must stay on screen.
        if (runde == 0) daten->neuLaden();
    }
    daten->aufgabenAbwarten();
    ASSERT_TRUE(Umgebung::geladen(*daten));
    EXPECT_EQ(daten->aufgabenAusstehend(), 0);

    const std::vector<std::string> erwartet{"Hier 0", "Hier 1", "Vom Telefon"};
    EXPECT_EQ(titel(*daten->aufgabenVonDatei()), erwartet);
    EXPECT_EQ(titel(daten->aufgaben()), erwartet);
    for (const auto& t : gezeigt) EXPECT_EQ(t.front(), "Hier 0") << "the old list showed again";
    EXPECT_FALSE(daten->fehler());
}

TEST(TilomaDaten, AufgabenSchreibenLaesstGeloeschteWegUndMeldetFehler) {
    Umgebung u;
    u.schreiben("Aufgaben/Aufgaben.csv", aufgabenDaten(aufgabenListe(2)));
    auto daten = u.mitOrdner();
    // A0 is marked as deleted after the load. The list of three handed in still contains it, so
    // the write has to look at the marks again; A1 and A2 remain.
    u.schreiben("Tiloma.json", R"({"tasks":{"deletedIds":{"A0":"x"}}})");
    daten->aufgabenSchreiben(aufgabenListe(3));
    daten->aufgabenAbwarten();
    EXPECT_EQ(titel(daten->aufgaben()), (std::vector<std::string>{"Aufgabe 1", "Aufgabe 2"}));

    // "Abhaengigkeiten.csv" cannot be written: the task file itself already is.
    fs::create_directories(u.datei("Aufgaben/Abhaengigkeiten.csv"));
    auto liste = daten->aufgaben();
    liste[1].vorgaenger = "A1";
    daten->aufgabenSchreiben(liste);
    EXPECT_TRUE(daten->aufgaben()[1].vorgaenger) << "shows at once";
    daten->aufgabenAbwarten();
    EXPECT_EQ(daten->fehler(), "Aufgaben.csv konnte nicht geschrieben werden: Abhaengigkeiten.csv: Das ist ein Ordner");
    EXPECT_FALSE(daten->aufgaben()[1].vorgaenger) << "the list last written comes back";

    // The task file itself: named once.
    fs::remove(u.datei("Aufgaben/Abhaengigkeiten.csv"));
    fs::remove(u.datei("Aufgaben/Aufgaben.csv"));
    fs::create_directories(u.datei("Aufgaben/Aufgaben.csv"));
    daten->aufgabenSchreiben(aufgabenListe(1));
    daten->aufgabenAbwarten();
    EXPECT_EQ(daten->fehler(), "Aufgaben.csv konnte nicht geschrieben werden: Das ist ein Ordner");
}

// A task file that is there but does not read (a title in Latin-1) is no state to merge with:
// the write leaves it as it is, says so and shows the list last written.
TEST(TilomaDaten, UnlesbareAufgabendateiWirdNichtErsetzt) {
    Umgebung u;
    u.schreiben("Aufgaben/Aufgaben.csv", aufgabenDaten(aufgabenListe(2)));
    auto daten = u.mitOrdner();
    std::string fremd = aufgabenDaten(aufgabenListe(2));
    // Replaces the nine characters of "Aufgabe 1" with a title in Latin-1, which is not valid
    // UTF-8. The rest of the table stays well formed, so the encoding alone is what keeps it from
    // being read.
    fremd.replace(fremd.find("Aufgabe 1"), 9, "Gr\xFC\xDF" "e");
    u.schreiben("Aufgaben/Aufgaben.csv", fremd);

    Aufgabe a = daten->aufgaben()[0];
    a.titel = "Hier geändert";
    daten->aufgabeSpeichern(a);
    daten->aufgabenAbwarten();
    EXPECT_EQ(dateiLesen(u.datei("Aufgaben/Aufgaben.csv")), fremd);
    ASSERT_TRUE(daten->fehler());
    EXPECT_EQ(daten->fehler()->rfind("Aufgaben.csv konnte nicht geschrieben werden: ", 0), 0u) << *daten->fehler();
    // The edited title is gone again: the store went back to the list it had before, since nothing
    // was written.
    EXPECT_EQ(titel(daten->aufgaben()), titel(aufgabenListe(2)));
}

TEST(TilomaDaten, VerlustwaechterSchwellen) {
    struct Fall {
        int vorher;
        int fehlend;
        bool alarm;
    };
    // The guard speaks up when two conditions hold together: at least ten tasks are missing, and
    // they are at least a quarter of the previous list. 9 of 10 fails the first; 10 of 40 is
    // exactly a quarter and counts; 10 of 41 is just below. In 12 of 12 the new list is empty,
    // which counts too.
    for (const Fall& f : std::vector<Fall>{{10, 9, false}, {40, 10, true}, {41, 10, false}, {12, 12, true}, {60, 15, true}}) {
        SCOPED_TRACE(std::to_string(f.fehlend) + " von " + std::to_string(f.vorher));
        Umgebung u;
        TilomaDaten daten(u.umgebung());
        auto vorher = aufgabenListe(f.vorher);
        std::vector<Aufgabe> neu(vorher.begin() + f.fehlend, vorher.end());
        daten.verlustPruefen(vorher, neu);
        auto kopien = dateinamen(u.sicherungen());
        if (!f.alarm) {
            EXPECT_FALSE(daten.fehler());
            EXPECT_TRUE(kopien.empty());
            continue;
        }
        EXPECT_EQ(daten.fehler(), "In Aufgaben.csv fehlen " + std::to_string(f.fehlend) +
                                      " Aufgaben gegenüber dem vorigen Stand. Eine Kopie des vorigen Stands liegt in "
                                      "den Sicherungen (…_Aufgaben-vor-Verlust.csv).");
        ASSERT_EQ(kopien.size(), 1u);
        // The stamp is the clock's first reading. The copy holds the list from before the loss,
        // and reading it back has to give that list in full.
        EXPECT_EQ(kopien[0], "2025-06-15T10-00-00_Aufgaben-vor-Verlust.csv");
        EXPECT_EQ(AufgabenCSV::lesen(CSV::lesen(dateiLesen(u.sicherungen() / kopien[0])), {}), vorher);
    }
}

TEST(TilomaDaten, OrdnerwechselIstKeinVerlust) {
    Umgebung u;
    u.schreiben("Aufgaben/Aufgaben.csv", aufgabenDaten(aufgabenListe(12)));
    auto daten = u.mitOrdner();
    TempOrdner basis;
    // The folder is empty and accepted for its name alone. Going from 12 tasks to none would trip
    // the loss guard on an ordinary reload, as the next test shows, but a different folder is no
    // successor of the old state and must not be compared with it.
    fs::create_directories(basis / "Tiloma");
    QSignalSpy geladen(daten.get(), &TilomaDaten::geladen);
    daten->ordnerUebernehmen(basis / "Tiloma");
    ASSERT_TRUE(neuGeladen(*daten, geladen, 1));
    EXPECT_TRUE(daten->aufgaben().empty());
    EXPECT_FALSE(daten->fehler());
    EXPECT_FALSE(fs::exists(u.sicherungen()));
}

TEST(TilomaDaten, VerlustBeimLadenWarntUndUebernimmtDieNeueListe) {
    Umgebung u;
    u.schreiben("Aufgaben/Aufgaben.csv", aufgabenDaten(aufgabenListe(12)));
    auto daten = u.mitOrdner();
    QSignalSpy geladen(daten.get(), &TilomaDaten::geladen);
    // A missing file counts as a loss of all 12 tasks. The guard only warns: the empty list is
    // still taken over, so what the store shows matches the disk.
    fs::remove(u.datei("Aufgaben/Aufgaben.csv"));
    daten->neuLaden();
    ASSERT_TRUE(neuGeladen(*daten, geladen, 1));
    EXPECT_TRUE(daten->aufgaben().empty());
    ASSERT_TRUE(daten->fehler());
    EXPECT_EQ(daten->fehler()->rfind("In Aufgaben.csv fehlen 12 Aufgaben", 0), 0u);
}

TEST(TilomaDaten, SicherungenBehaltenDieNeuesten50) {
    Umgebung u;
    u.schreiben("Ausgaben/Ausgaben.csv", "\xEF\xBB\xBF" "Datum;Betrag\r\n");
    u.schreiben("Aufgaben/Aufgaben.csv", aufgabenDaten(aufgabenListe(1)));
    auto daten = u.mitOrdner();
    fs::create_directories(u.sicherungen());
    // These four must survive the clean-up although they are older than every new copy. The limit
    // applies per table and goes by the exact ending of the name, so a loss copy, another table's
    // copy and an unrelated file are not counted.
    for (const char* fremd : {"2020-01-01T00-00-00_Aufgaben-vor-Verlust.csv", "2020-01-01T00-00-00_Aufgaben.csv",
                              "2020-01-01T00-00-00_EinnahmenArten.csv", "notiz.txt"})
        dateiSchreiben(u.sicherungen() / fremd, "x");

    u.uhrzeit = lokal(2026, 3, 7, 14, 5, 9);
    Tabelle t = daten->tabellen().at("Ausgaben");
    // Each of the 60 writes first backs up the file as it stands and reads the clock once for the
    // name. The stamps run from 14:05:09 to 14:06:08; with the first ten removed, the oldest left
    // is 14:05:19. The last copy was made before the sixtieth row went in and so has 59 rows.
    for (int i = 0; i < 60; ++i) {
        t.zeilen.push_back({"2026-03-07", std::to_string(i)});
        daten->tabelleSchreiben("Ausgaben", t);
    }
    EXPECT_FALSE(daten->fehler());
    auto namen = dateinamen(u.sicherungen());
    std::vector<std::string> ausgaben;
    std::copy_if(namen.begin(), namen.end(), std::back_inserter(ausgaben),
                 [](const std::string& n) { return n.ends_with("_Ausgaben.csv"); });
    ASSERT_EQ(ausgaben.size(), 50u);
    EXPECT_EQ(namen.size(), 54u) << "other tables, loss copies and foreign files stay";
    // The clock moves a second per reading: the oldest ten are gone.
    EXPECT_EQ(ausgaben.front(), Werte::zeitstempel(lokal(2026, 3, 7, 14, 5, 9) + 10s) + "_Ausgaben.csv");
    EXPECT_EQ(Werte::zeitstempel(lokal(2026, 3, 7, 14, 5, 9)), "2026-03-07T14-05-09");
    EXPECT_EQ(ausgaben.front(), "2026-03-07T14-05-19_Ausgaben.csv");
    EXPECT_EQ(ausgaben.back(), "2026-03-07T14-06-08_Ausgaben.csv");
    // Each backup is the file as it was before its write.
    EXPECT_EQ(CSV::lesen(dateiLesen(u.sicherungen() / ausgaben.back())).zeilen.size(), 59u);

    struct stat st {};
    ASSERT_EQ(::stat(u.sicherungen().c_str(), &st), 0);
    // Backups hold personal data, so the folder and the copies are open to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((u.sicherungen() / ausgaben.back()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(TilomaDaten, ZweiSicherungenInEinerSekundeGebenEine) {
    Umgebung u;
    const auto zeit = lokal(2025, 6, 15, 10, 0, 0);
    const Schreibweg::Sicherung s{u.sicherungen(), "Journal.csv", TilomaDaten::maxSicherungen};
    Schreibweg::sichern(s, "Datum;Text\r\n", zeit);
    // Same second, same name: the second call leaves the existing copy as it is. The older content
    // is the one worth keeping, as it is the state before the first of the two writes.
    Schreibweg::sichern(s, "Datum;Text\r\nanders\r\n", zeit);
    EXPECT_EQ(dateinamen(u.sicherungen()), std::vector<std::string>{"2025-06-15T10-00-00_Journal.csv"});
    EXPECT_EQ(dateiLesen(u.sicherungen() / "2025-06-15T10-00-00_Journal.csv"), "Datum;Text\r\n");
}

// --- table writer ---------------------------------------------------------------

TEST(TilomaDaten, TabelleSchreibenFuehrtZusammenUndIgnoriertFremdeNamen) {
    Umgebung u;
    u.schreiben("Journal/Journal.csv", "\xEF\xBB\xBF" "Datum;Text\r\n2025-01-01;A\r\n2025-01-02;B\r\n");
    u.schreiben("Nebenkosten/EVLadungen.csv", "Datum;kWh\r\n");
    auto daten = u.mitOrdner();

    // Two sides add to the same base of two rows: the store a row for 3 January, the disk one for
    // 4 January. Neither row may be lost, so the result has four, and memory ends up equal to the
    // file.
    Tabelle lokal = daten->tabellen().at("Journal");
    lokal.zeilen.push_back({"2025-01-03", "Hier"});
    u.schreiben("Journal/Journal.csv", "\xEF\xBB\xBF" "Datum;Text\r\n2025-01-01;A\r\n2025-01-02;B\r\n2025-01-04;Telefon\r\n");
    EXPECT_TRUE(daten->tabelleSchreiben("Journal", lokal));
    Tabelle ergebnis = CSV::lesen(dateiLesen(u.datei("Journal/Journal.csv")));
    EXPECT_EQ(ergebnis.zeilen.size(), 4u);
    EXPECT_EQ(daten->tabellen().at("Journal"), ergebnis);

    std::string vorher = dateiLesen(u.datei("Nebenkosten/EVLadungen.csv"));
    // EVLadungen has a file in the folder but is not among the tables the store writes; the other
    // two names are unknown, one of them with a path in it. All are turned down with false, and
    // without an error text, since nothing was attempted.
    for (const char* name : {"EVLadungen", "Unbekannt", "../Journal"}) EXPECT_FALSE(daten->tabelleSchreiben(name, lokal));
    EXPECT_EQ(dateiLesen(u.datei("Nebenkosten/EVLadungen.csv")), vorher);
    EXPECT_FALSE(daten->fehler());
    EXPECT_EQ(TilomaDaten::bekannteTabellen().size(), 16u);
}

// A newer copy in the root is what a load shows; a write merges with that copy, not with the
// older planned one, and writes to the planned place. For every table the writer takes: the
// planned file holds six rows, the root copy those and a seventh; the user changes the first.
TEST(TilomaDaten, TabelleSchreibenNimmtDieNeuereKopieDerWurzel) {
    Umgebung u;
    TilomaOrdner ordner(u.tiloma.pfad());
    // Each table under a header its reader takes, six rows and a seventh in the newer copy.
    auto inhalt = [](const std::string& name, int zeilen) {
        if (name == "Aufgaben") return aufgabenDaten(aufgabenListe(zeilen));
        Tabelle t;
        // Derives a header the reader accepts from the column rules: "*" allows any name and
        // becomes "Spalte", and of alternatives joined by "|" the first is used. A column "Text"
        // is added to have one cell in each table that can be changed without touching the ones
        // the rules ask for.
        for (const std::string& spalte : TilomaOrdner::kopfSpaltenVon(name))
            t.kopf.push_back(spalte == "*" ? "Spalte" : spalte.substr(0, spalte.find('|')));
        t.kopf.push_back("Text");
        for (int i = 0; i < zeilen; ++i) {
            Zeile z;
            for (std::size_t s = 0; s < t.kopf.size(); ++s) z.push_back("z" + std::to_string(i) + "s" + std::to_string(s));
            t.zeilen.push_back(std::move(z));
        }
        return CSV::schreiben(t);
    };
    const auto jetzt = fs::file_time_type::clock::now();
    for (const std::string& name : TilomaDaten::bekannteTabellen()) {
        const fs::path geplant = ordner.zielUrl(name + ".csv"), wurzel = u.tiloma / (name + ".csv");
        ASSERT_NE(geplant, wurzel) << name;
        fs::create_directories(geplant.parent_path());
        dateiSchreiben(geplant, inhalt(name, 6));
        dateiSchreiben(wurzel, inhalt(name, 7));
        // The two times decide which copy is newer. Both lie at least an hour back, so no write
        // has to wait for the files to settle.
        fs::last_write_time(geplant, jetzt - 2h);
        fs::last_write_time(wurzel, jetzt - 1h);
    }
    auto daten = u.mitOrdner();

    for (const std::string& name : TilomaDaten::bekannteTabellen()) {
        SCOPED_TRACE(name);
        const fs::path geplant = ordner.zielUrl(name + ".csv"), wurzel = u.tiloma / (name + ".csv");
        const std::string wurzelVorher = dateiLesen(wurzel);
        Tabelle t = daten->tabellen().at(name);
        ASSERT_EQ(t.zeilen.size(), 7u);
        const std::size_t text = *t.spaltenIndex("Text");
        t.zeilen[0][text] = "Hier geändert";
        EXPECT_TRUE(daten->tabelleSchreiben(name, t));
        // Writing the task table only queues it for the writer thread; without this the planned
        // file might still be the old one when it is read. For the other tables the write is
        // finished when tabelleSchreiben returns.
        daten->aufgabenAbwarten();

        const Tabelle datei = CSV::lesen(dateiLesen(geplant), TilomaOrdner::kopfSpaltenVon(name));
        ASSERT_EQ(datei.zeilen.size(), 7u);
        EXPECT_EQ(datei.zeilen[0][text], "Hier geändert");
        const Tabelle vorher = CSV::lesen(wurzelVorher, TilomaOrdner::kopfSpaltenVon(name));
        if (name != "Aufgaben") {
            EXPECT_EQ(std::vector<Zeile>(datei.zeilen.begin() + 1, datei.zeilen.end()),
                      std::vector<Zeile>(vorher.zeilen.begin() + 1, vorher.zeilen.end()));
        }
        // The copy in the root is only read. It keeps its bytes, and the planned file takes over
        // as the current one because it now carries the later time.
        EXPECT_EQ(dateiLesen(wurzel), wurzelVorher);
        EXPECT_EQ(ordner.csvUrl(name), geplant);
    }
    EXPECT_EQ(daten->aufgaben().size(), 7u);
    EXPECT_EQ(daten->aufgaben()[0].titel, "Hier geändert");
    EXPECT_FALSE(daten->fehler());
}

// The phone adds a column and changes another row; the user saves one row before the store
// reloads: the phone's column, its cells and its change survive, and its rows keep their bytes.
TEST(TilomaDaten, TabelleSchreibenBehaeltSpaltenDesTelefons) {
    Umgebung u;
    u.schreiben("Karten/Karten.csv", "Id;Card;Holder;Number\r\nk1;Payback;Anna;111\r\nk2;B\u00e4ckerei;Jonas;222\r\n");
    Tabelle plan = BudgetPlanDatei::leereTabelle();
    BudgetPlanDatei::eintragSchreiben(plan, PlanEintrag::init("p1", false, "Miete", 80000, 1, {}, "", ""));
    BudgetPlanDatei::eintragSchreiben(plan, PlanEintrag::init("p2", false, "Strom", 6000, 1, {}, "", ""));
    u.schreiben("Ausgaben/BudgetPlan.csv", CSV::schreiben(plan));
    auto daten = u.mitOrdner();

    u.schreiben("Karten/Karten.csv",
                "Id;Card;Holder;Number;Notiz\r\nk1;Payback;Anna;111;an der Kasse\r\nk2;B\u00e4ckerei;Mia;222;\r\n");
    // This is still the table with four columns, as the store has not reloaded since the file
    // changed. The user's edit therefore knows nothing of the column Notiz, and the merge has to
    // fit it into the wider table.
    Tabelle karten = daten->tabellen().at("Karten");
    KartenEintrag karte = KartenDatei::lesen(karten).at(0);
    karte.person = "Ben";
    KartenDatei::eintragSetzen(karten, karte);
    EXPECT_TRUE(daten->tabelleSchreiben("Karten", karten));
    // The expected bytes show both sides: k2 has the holder changed on disk, k1 has the new holder
    // together with the note it got on disk. The row changed here stands behind the one left
    // alone.
    EXPECT_EQ(dateiLesen(u.datei("Karten/Karten.csv")),
              "Id;Card;Holder;Number;Notiz\r\nk2;B\u00e4ckerei;Mia;222;\r\nk1;Payback;Ben;111;an der Kasse\r\n");

    // The same case for a table with a different reader and writer. The disk gains a column and a
    // new amount for the second entry, while the first entry is renamed in the store; its new cell
    // "Dauerauftrag" has to survive the renaming.
    Tabelle telefon = plan;
    telefon.kopf.push_back("Notiz");
    telefon.zeilen[0].push_back("Dauerauftrag");
    telefon.zeilen[1].push_back("");
    telefon.zeilen[1][*telefon.spaltenIndex("Amount")] = "65.00";
    u.schreiben("Ausgaben/BudgetPlan.csv", CSV::schreiben(telefon));
    Tabelle lokal = daten->tabellen().at("BudgetPlan");
    PlanEintrag miete = BudgetPlanDatei::eintraege(lokal).at(0);
    miete.name = "Kaltmiete";
    BudgetPlanDatei::eintragSchreiben(lokal, miete);
    EXPECT_TRUE(daten->tabelleSchreiben("BudgetPlan", lokal));
    const Tabelle datei = CSV::lesen(dateiLesen(u.datei("Ausgaben/BudgetPlan.csv")));
    EXPECT_EQ(datei.kopf, telefon.kopf);
    Zeile kaltmiete = telefon.zeilen[0];
    kaltmiete[*telefon.spaltenIndex("Name")] = "Kaltmiete";
    EXPECT_EQ(datei.zeilen, (std::vector<Zeile>{telefon.zeilen[1], kaltmiete}));
    EXPECT_EQ(daten->tabellen().at("BudgetPlan"), datei);
    EXPECT_FALSE(daten->fehler());
}

// "Karten.csv" with 6 cards is laid down again in place and stalls inside card 4's note while the
// user saves card 1: the write waits for the whole file, and cards 5 and 6 stay.
TEST(TilomaDaten, TabelleWartetAufDieGanzeDatei) {
    Umgebung u;
    u.ruhe = 1500ms;
    const std::string bytes = kartenDatei(6, ";Notiz", ";\"erste Zeile\r\nzweite Zeile\"");
    const fs::path datei = u.alteDatei("Karten/Karten.csv", bytes);
    auto daten = u.mitOrdner();
    Tabelle neu = daten->tabellen().at("Karten");
    ASSERT_EQ(neu.zeilen.size(), 6u);
    neu.zeilen[0][1] = "100";

    // The 13 is the length of "erste Zeile" plus CR and LF. The cut falls right behind the line
    // break inside the quoted note of card 4, so the file ends at a line end and yet in the middle
    // of a field. Taking it as finished would lose cards 5 and 6.
    const std::size_t schnitt = bytes.find("erste Zeile\r\n", bytes.find("Karte 4")) + 13;
    dateiSchreiben(datei, bytes.substr(0, schnitt));
    // The rest arrives after 300 ms, well within the quiet interval of 1500 ms. The thread uses
    // bytes and datei by reference, so it has to be joined before they go out of scope.
    std::thread rest([&] {
        std::this_thread::sleep_for(300ms);
        dateiSchreiben(datei, bytes);
    });
    EXPECT_TRUE(daten->tabelleSchreiben("Karten", neu));
    rest.join();
    EXPECT_FALSE(daten->fehler()) << *daten->fehler();
    const Tabelle ergebnis = CSV::lesen(dateiLesen(datei));
    EXPECT_EQ(ergebnis.zeilen, neu.zeilen);
}

// While a table write waits for a file another program is laying down, the GUI thread goes on (timers
// fire), the waiting table is named, a load that ends meanwhile is applied only after the write and
// keeps the written table, and "Abbrechen" gives the write up at once without touching the file.
TEST(TilomaDaten, TabelleWartetNebenDerOberflaeche) {
    for (const bool abbrechen : {false, true}) {
        SCOPED_TRACE(abbrechen ? "Abbrechen" : "bis die Datei ganz ist");
        Umgebung u;
        u.ruhe = 1500ms;
        const std::string bytes = kartenDatei(6);
        const fs::path datei = u.alteDatei("Karten/Karten.csv", bytes);
        auto daten = u.mitOrdner();
        Tabelle neu = daten->tabellen().at("Karten");
        neu.zeilen[0][1] = "100";
        // Cut before "Karte 4", the file has its header and three whole rows. Nothing in its
        // content tells that more is to come; the fresh change time is what makes the write wait.
        const std::string halb = bytes.substr(0, bytes.find("Karte 4"));
        dateiSchreiben(datei, halb);

        bool imSchreiben = false;
        int ticks = 0;
        std::vector<std::string> gewartet;
        bool geladenImSchreiben = false;
        QTimer uhr;
        // Counts only ticks that fall inside tabelleSchreiben. The timer can fire there only if
        // the call keeps handling events while it waits, so one tick is enough as proof.
        QObject::connect(&uhr, &QTimer::timeout, [&] { ticks += imSchreiben ? 1 : 0; });
        uhr.start(20);
        QObject::connect(daten.get(), &TilomaDaten::geladen, [&] { geladenImSchreiben |= imSchreiben; });
        QObject::connect(daten.get(), &TilomaDaten::tabelleWartetChanged, [&] {
            // The signal comes twice, when the wait begins and when it ends; "-" stands for the
            // empty value at the end. The early return below keeps the second signal from asking
            // for another load or another cancel.
            gewartet.push_back(daten->tabelleWartet().value_or("-"));
            if (!daten->tabelleWartet()) return;
            // A load asked for while the write waits.
            daten->neuLaden();
            if (abbrechen) QTimer::singleShot(100ms, daten.get(), [&] { daten->tabelleWartenAbbrechen(); });
        });
        std::thread rest;
        if (!abbrechen)
            rest = std::thread([&] {
                std::this_thread::sleep_for(300ms);
                dateiSchreiben(datei, bytes);
            });
        // tabelleSchreiben returns only when the write is done or given up, but handles events
        // meanwhile. The flag lets the callbacks tell events inside the call from those after it.
        imSchreiben = true;
        const bool geschrieben = daten->tabelleSchreiben("Karten", neu);
        imSchreiben = false;
        if (rest.joinable()) rest.join();

        EXPECT_GT(ticks, 0);
        EXPECT_EQ(gewartet, (std::vector<std::string>{"Karten.csv", "-"}));
        EXPECT_FALSE(geladenImSchreiben);
        ASSERT_TRUE(Umgebung::geladen(*daten));
        if (abbrechen) {
            EXPECT_FALSE(geschrieben);
            ASSERT_TRUE(daten->fehler());
            // The user stopped it: not the words for a file still incomplete at the limit.
            EXPECT_EQ(*daten->fehler(), "Karten.csv: Speichern abgebrochen. Die \u00c4nderung ist nicht gespeichert.");
            // After the cancel the half file is still as the other program left it; the return
            // value false tells the caller that the change was not saved.
            EXPECT_EQ(dateiLesen(datei), halb);
        } else {
            EXPECT_TRUE(geschrieben);
            EXPECT_FALSE(daten->fehler()) << *daten->fehler();
            EXPECT_EQ(CSV::lesen(dateiLesen(datei)).zeilen, neu.zeilen);
            EXPECT_EQ(daten->tabellen().at("Karten").zeilen, neu.zeilen);
        }
    }
}

// A load whose read was done before the store wrote a file (its result still on its way to the GUI
// thread) does not put the older state back: the meter settings and a table keep what was written,
// also when the load's result arrives during the table write's wait.
TEST(TilomaDaten, LadenVorDemSchreibenBehaeltDasGeschriebene) {
    Umgebung u;
    u.schreiben("Nebenkosten/Zaehler.json", R"({"format":1,"schwelle":25,"zaehler":[]})");
    u.alteDatei("Karten/Karten.csv", kartenDatei(2));
    auto daten = u.mitOrdner();
    ASSERT_EQ(daten->zaehler().schwelle, 25);
    daten->neuLaden();
    // The read runs in the background; its result waits in the event queue meanwhile.
    std::this_thread::sleep_for(1500ms);
    // The waiting result still says 25 for the threshold and 1 for the first card's number. Once
    // it is delivered, it must give way to the 40 and the 100 written here.
    daten->zaehlerSchreiben(ZaehlerEinstellungen(40, {}));
    Tabelle karten = daten->tabellen().at("Karten");
    karten.zeilen[0][1] = "100";
    ASSERT_TRUE(daten->tabelleSchreiben("Karten", karten));
    ASSERT_TRUE(Umgebung::geladen(*daten));
    EXPECT_EQ(daten->zaehler().schwelle, 40);
    EXPECT_EQ(daten->tabellen().at("Karten").zeilen, karten.zeilen);
    // The next load reads both files as written.
    daten->neuLaden();
    ASSERT_TRUE(Umgebung::geladen(*daten));
    EXPECT_EQ(daten->zaehler().schwelle, 40);
    EXPECT_EQ(daten->tabellen().at("Karten").zeilen, karten.zeilen);
}

// What the program itself wrote, through the store or beside it (a settings file, the timeline's
// overview for the phone), is no outside change: the check loads nothing and so rebuilds no view.
// A file another program writes afterwards, in place or new, loads as before.
TEST(TilomaDaten, EigeneSchreibungenLadenNichtNeu) {
    Umgebung u;
    u.alteDatei("Karten/Karten.csv", kartenDatei(1));
    // With an hour between checks the timer stays out of the way, and only pruefen below looks for
    // changes.
    auto daten = u.mitOrdner(3600s);
    QSignalSpy geladen(daten.get(), &TilomaDaten::geladen);
    const auto pruefen = [&] {
        daten->aenderungenPruefen();
        // The listing runs in the background; a load it starts ends within the wait.
        QTest::qWait(300);
        EXPECT_TRUE(Umgebung::geladen(*daten));
    };

    Tabelle karten = daten->tabellen().at("Karten");
    karten.zeilen[0][1] = "100";
    ASSERT_TRUE(daten->tabelleSchreiben("Karten", karten));
    daten->zaehlerSchreiben(ZaehlerEinstellungen(40, {}));
    fs::create_directories(u.datei("Auswertungen"));
    const TilomaOrdner ordner(u.tiloma.pfad());
    // Writes through a separate TilomaOrdner object, past the store. The store still has to know
    // the change as the program's own, or the next check would load everything again.
    ordner.dateiAendern(u.datei("Auswertungen/ZeitstrahlUebersicht.csv"), Schreibweg::Form::tabelle,
                        [](const std::optional<std::string>&) { return std::string("Jahr;Renten\n2052;1\n"); });
    pruefen();
    EXPECT_EQ(geladen.count(), 0);
    // The store's snapshot has been brought up to date by its own writes; it equals a fresh
    // listing of the folder, so the next check finds no difference.
    EXPECT_EQ(daten->stand(), TilomaDaten::dateiStand(u.tiloma.pfad()));

    // Two of these files were last written by the program itself, so having written a file once
    // must not hide later changes by others. The third is new. Each one leads to exactly one load;
    // the content does not matter for that, only that the file changed.
    for (const char* fremd : {"Karten/Karten.csv", "Auswertungen/ZeitstrahlUebersicht.csv", "Auswertungen/Neu.csv"}) {
        SCOPED_TRACE(fremd);
        const int vorher = geladen.count();
        u.schreiben(fremd, kartenDatei(2));
        pruefen();
        EXPECT_EQ(geladen.count(), vorher + 1);
    }
    EXPECT_EQ(daten->tabellen().at("Karten").zeilen.size(), 2u);
}

// A table left cut at a row end for longer than the quiet interval is written as the other program
// left it; from ten missing rows that are at least a quarter of the last state, the table guard warns
// and keeps that state in the backups.
TEST(TilomaDaten, TabellenwaechterNachDemSchreiben) {
    struct Fall {
        std::size_t bleiben;  // rows the sync service laid down before it stopped
        std::size_t fehlend;  // 0: no warning
    };
    // Worked from 40 rows. With 20 left, 20 are missing and the guard warns. With 31 left, 9 are
    // missing, one short of the ten it takes. With 0 left only the header remains, the changed
    // card 1 is written back in, and 39 are missing.
    for (const Fall& f : {Fall{20, 20}, Fall{31, 0}, Fall{0, 39}}) {
        SCOPED_TRACE(std::to_string(f.bleiben) + " von 40");
        Umgebung u;
        const std::string bytes = kartenDatei(40);
        const fs::path datei = u.alteDatei("Karten/Karten.csv", bytes);
        auto daten = u.mitOrdner();
        Tabelle neu = daten->tabellen().at("Karten");
        neu.zeilen[0][1] = "100";
        // Cuts at the start of the first row that is not to stay, so the file ends cleanly after a
        // whole row. For 20 rows the text looked for is "Karte 21;".
        dateiSchreiben(datei, bytes.substr(0, bytes.find("Karte " + std::to_string(f.bleiben + 1) + ";")));
        EXPECT_TRUE(daten->tabelleSchreiben("Karten", neu));
        std::vector<std::string> kopien;
        for (const std::string& n : dateinamen(u.sicherungen()))
            if (n.ends_with("-vor-Verlust.csv")) kopien.push_back(n);
        // Card 1's change is written into what the file holds.
        EXPECT_EQ(CSV::lesen(dateiLesen(datei)).zeilen.size(), std::max<std::size_t>(f.bleiben, 1));
        if (f.fehlend == 0) {
            EXPECT_TRUE(kopien.empty());
            EXPECT_FALSE(daten->fehler()) << *daten->fehler();
            continue;
        }
        EXPECT_EQ(daten->fehler(), "In Karten.csv fehlen " + std::to_string(f.fehlend) +
                                       " Zeilen gegenüber dem vorigen Stand. Eine Kopie des vorigen Stands liegt in den "
                                       "Sicherungen (…_Karten-vor-Verlust.csv).");
        ASSERT_EQ(kopien.size(), 1u);
        // The seconds are left open, because the number of clock readings before this copy is not
        // part of what is tested.
        EXPECT_TRUE(kopien[0].starts_with("2025-06-15T10-00-")) << kopien[0];
        EXPECT_TRUE(kopien[0].ends_with("_Karten-vor-Verlust.csv")) << kopien[0];
        EXPECT_EQ(CSV::lesen(dateiLesen(u.sicherungen() / kopien[0])).zeilen.size(), 40u);
    }
}

TEST(TilomaDaten, AufgabentabelleBehaeltWiederholungUndVorgaenger) {
    Umgebung u;
    auto liste = aufgabenListe(3);
    liste[1].rhythmus = Wiederholung::monatlich;
    liste[1].rhythmusTag = 31;
    liste[1].datum = Tag{2025, 1, 31};
    liste[2].vorgaenger = "A1";
    u.schreiben("Aufgaben/Aufgaben.csv", aufgabenDaten(liste));
    // Predecessors are kept in a file of their own beside the task table, so the list on disk is
    // complete only with this second write.
    AbhaengigkeitenDatei::inOrdnerSchreiben(TilomaOrdner(u.tiloma.pfad()), liste);
    auto daten = u.mitOrdner();
    ASSERT_EQ(daten->aufgaben(), liste);

    // A view edits the task table without the predecessor column or the repeat column.
    Tabelle t = AufgabenCSV::schreiben(liste);
    // Takes the column out of the header and out of each row alike, so that the remaining cells
    // still stand under their names. A column that is absent means "not edited", not "cleared":
    // the monthly rhythm and the predecessor must come through the write unharmed.
    auto spalte = std::find(t.kopf.begin(), t.kopf.end(), "Repeat") - t.kopf.begin();
    t.kopf.erase(t.kopf.begin() + spalte);
    for (auto& z : t.zeilen) z.erase(z.begin() + spalte);
    // Looked up after the removal, since columns behind "Repeat" have moved one to the left. The
    // column "Text" holds the task's title.
    t.zeilen[0][std::find(t.kopf.begin(), t.kopf.end(), "Text") - t.kopf.begin()] = "Neu";
    daten->tabelleSchreiben("Aufgaben", t);
    liste[0].titel = "Neu";
    // Checked three times on purpose: right after the call, after the background write, and from
    // the file itself. The values missing from the edited table have to be there at each stage.
    EXPECT_EQ(daten->aufgaben(), liste);
    daten->aufgabenAbwarten();
    EXPECT_EQ(daten->aufgaben(), liste);
    EXPECT_EQ(*daten->aufgabenVonDatei(), liste);
}

// --- task operations ------------------------------------------------------------

TEST(TilomaDaten, AufgabenOperationen) {
    Umgebung u;
    auto liste = aufgabenListe(4);
    liste[1].erledigt = true;
    liste[1].erledigtAm = "2025-01-01";
    liste[3].rhythmus = Wiederholung::woechentlich;
    liste[3].datum = Tag{2025, 6, 13};
    liste[2].vorgaenger = "A0";
    u.schreiben("Aufgaben/Aufgaben.csv", aufgabenDaten(liste));
    AbhaengigkeitenDatei::inOrdnerSchreiben(TilomaOrdner(u.tiloma.pfad()), liste);
    auto daten = u.mitOrdner();
    // Stops the clock once the load is done, so that "today" is 15 June 2025 in each step that
    // follows.
    u.uhrLaeuft = false;

    daten->aufHeuteLegen({"A0", "A1"});
    EXPECT_EQ(daten->aufgaben()[0].datum, (Tag{2025, 6, 15}));
    EXPECT_FALSE(daten->aufgaben()[1].datum) << "done tasks stay";

    // An empty selection does nothing, while an empty path, two lines on, takes the category away.
    daten->kategorieZuweisen({}, {"Nie"});
    daten->kategorieZuweisen({"A1", "A2"}, {"Haus", "Keller"});
    EXPECT_EQ(daten->aufgaben()[1].kategorien, (std::vector<std::string>{"Haus", "Keller"}));
    daten->kategorieZuweisen({"A1"}, {});
    EXPECT_TRUE(daten->aufgaben()[1].kategorien.empty());

    // A repeating task moves on and leaves one done record per occurrence.
    daten->erledigen(daten->aufgaben()[3], true);
    // Passes the task as it was before, still dated 13 June, like a second click on an outdated
    // row. That occurrence already has its record, so nothing is added and the date does not move
    // again: 5 tasks, the next date 20 June, one record with the id A3@2025-06-13.
    daten->erledigen(liste[3], true);
    ASSERT_EQ(daten->aufgaben().size(), 5u);
    EXPECT_EQ(daten->aufgaben()[3].datum, (Tag{2025, 6, 20}));
    EXPECT_EQ(daten->aufgaben()[4].id, "A3@2025-06-13");
    EXPECT_TRUE(daten->aufgaben()[4].erledigt);

    daten->erledigen(daten->aufgaben()[0], true);
    EXPECT_EQ(daten->aufgaben()[0].erledigtAm, "2025-06-15");
    daten->erledigen(daten->aufgaben()[0], false);
    EXPECT_FALSE(daten->aufgaben()[0].erledigt);
    EXPECT_FALSE(daten->aufgaben()[0].erledigtAm);

    // Deleting the head of a chain lets its follower stand alone.
    daten->aufgabenLoeschen({"A0"});
    EXPECT_EQ(daten->aufgaben().size(), 4u);
    EXPECT_EQ(daten->aufgaben()[1].id, "A2");
    EXPECT_FALSE(daten->aufgaben()[1].vorgaenger);
    daten->aufgabenAbwarten();
    EXPECT_EQ(*daten->aufgabenVonDatei(), daten->aufgaben());
}

TEST(TilomaDaten, SammelaktionLaesstSichRueckgaengigMachen) {
    Umgebung u;
    u.schreiben("Aufgaben/Aufgaben.csv", aufgabenDaten(aufgabenListe(3)));
    auto daten = u.mitOrdner();
    std::string vorher = dateiLesen(u.datei("Aufgaben/Aufgaben.csv"));
    QUndoStack stapel;

    // With nothing selected, no undo step is recorded; an empty entry would make the next undo
    // appear to do nothing.
    daten->sammelaktionAusfuehren(Sammelaktion::erledigt(true), {}, &stapel);
    EXPECT_EQ(stapel.count(), 0);

    daten->sammelaktionAusfuehren(Sammelaktion::ohneWert(Sammelaktion::Fall::loeschen), {"A0", "A2"}, &stapel);
    EXPECT_EQ(titel(daten->aufgaben()), std::vector<std::string>{"Aufgabe 1"});
    ASSERT_EQ(stapel.count(), 1);
    EXPECT_EQ(stapel.undoText(), qt(Sammelaktion::ohneWert(Sammelaktion::Fall::loeschen).beschreibung(2)));

    stapel.undo();
    daten->aufgabenAbwarten();
    // Undo puts both tasks back in their old places, down to the same bytes in the file. The step
    // cannot be repeated from the stack afterwards, as canRedo shows.
    EXPECT_EQ(dateiLesen(u.datei("Aufgaben/Aufgaben.csv")), vorher);
    EXPECT_EQ(daten->aufgaben(), aufgabenListe(3));
    EXPECT_FALSE(stapel.canRedo());
}

// --- other writers ----------------------------------------------------------------

TEST(TilomaDaten, SchreiberSetzenWertOderMelden) {
    Umgebung u;
    auto daten = u.mitOrdner();
    ZaehlerEinstellungen zaehler(30, {});
    daten->zaehlerSchreiben(zaehler);
    EXPECT_EQ(daten->zaehler(), zaehler);
    EXPECT_EQ(ZaehlerEinstellungen::ausOrdner(TilomaOrdner(u.tiloma.pfad())), zaehler);

    PlanEinstellungen plan;
    plan.budget = 1800;
    EXPECT_TRUE(daten->planSchreiben(plan));
    EXPECT_EQ(daten->plan(), plan);
    BudgetEinstellungen budget = daten->budget();
    budget.monate = 6;
    EXPECT_TRUE(daten->budgetSchreiben(budget));
    EXPECT_EQ(daten->budget(), budget);

    Kategoriefarben farben;
    farben.farbeSetzen({"Haus"}, 3);
    daten->kategoriefarbenSchreiben(farben);
    EXPECT_EQ(daten->kategoriefarben(), farben);
    auto geaendert = TilomaOrdner::aenderungsdatum(u.datei("Aufgaben/Kategorien.csv"));
    // Lets the clock of the file system move on, so that a second write would show in the change
    // time. Without the pause, equal times would prove little.
    QTest::qWait(20);
    daten->kategoriefarbenSchreiben(farben);
    EXPECT_EQ(TilomaOrdner::aenderungsdatum(u.datei("Aufgaben/Kategorien.csv")), geaendert) << "equal colours: no write";

    // A folder where the file should go: every writer reports and keeps its value.
    fs::remove_all(u.tiloma / "Nebenkosten");
    u.schreiben("Nebenkosten", "keine Ordner");
    daten->zaehlerSchreiben(ZaehlerEinstellungen(5, {}));
    EXPECT_EQ(daten->zaehler(), zaehler);
    EXPECT_EQ(daten->fehler(), "Zaehler.json konnte nicht geschrieben werden: Der Ordner „Nebenkosten“ konnte nicht "
                               "angelegt werden (Ein Teil des Pfads ist kein Ordner)");

    fs::remove_all(u.tiloma / "Urlaub");
    u.schreiben("Urlaub", "keine Ordner");
    EXPECT_FALSE(daten->urlaubAendern(
        UrlaubAenderung::setzen(std::nullopt, UrlaubEintrag(Tag{2025, 8, 1}, Tag{2025, 8, 14}, 10, std::nullopt, "Meer"))));
    EXPECT_TRUE(daten->urlaub().eintraege.empty());
    EXPECT_EQ(daten->fehler(), "Urlaub konnte nicht geschrieben werden: Urlaub.csv: Der Ordner „Urlaub“ konnte nicht "
                               "angelegt werden (Ein Teil des Pfads ist kein Ordner)");

    // Here the target itself is a folder, so the message differs from the one above. The table had
    // not been loaded before, and the failed write must not make it appear in tabellen().
    fs::create_directories(u.datei("Journal/Journal.csv"));
    Tabelle journal;
    journal.kopf = {"Datum", "Text"};
    EXPECT_FALSE(daten->tabelleSchreiben("Journal", journal));
    EXPECT_EQ(daten->fehler(), "Journal.csv konnte nicht geschrieben werden: Das ist ein Ordner");
    EXPECT_FALSE(daten->tabellen().contains("Journal"));

    // The settings writers say so too, so a form can keep what the user typed.
    fs::remove_all(u.tiloma / "Auswertungen");
    u.schreiben("Auswertungen", "keine Ordner");
    // Changes a copy, so that plan still holds the last saved value to compare with. The store
    // keeps 1800, and false tells the caller that 2500 was not saved.
    PlanEinstellungen plan2 = plan;
    plan2.budget = 2500;
    EXPECT_FALSE(daten->planSchreiben(plan2));
    EXPECT_EQ(daten->plan(), plan);
    ASSERT_TRUE(daten->fehler());
    EXPECT_EQ(daten->fehler()->rfind("Plan.json konnte nicht geschrieben werden: ", 0), 0u) << *daten->fehler();
    BudgetEinstellungen budget2 = budget;
    budget2.monate = 24;
    EXPECT_FALSE(daten->budgetSchreiben(budget2));
    EXPECT_EQ(daten->budget(), budget);
    EXPECT_EQ(daten->fehler()->rfind("Budget.json konnte nicht geschrieben werden: ", 0), 0u) << *daten->fehler();
}

TEST(TilomaDaten, SchreiberOhneOrdnerTunNichts) {
    Umgebung u;
    // No folder is set, so there is no target for any writer. Each call returns without a signal,
    // without an error and without creating a backup folder; those with a result return false.
    TilomaDaten daten(u.umgebung());
    QSignalSpy aufgaben(&daten, &TilomaDaten::aufgabenChanged);
    daten.aufgabenSchreiben(aufgabenListe(2));
    EXPECT_FALSE(daten.tabelleSchreiben("Journal", Tabelle{}));
    EXPECT_FALSE(daten.planSchreiben(PlanEinstellungen{}));
    daten.zaehlerSchreiben(ZaehlerEinstellungen(3, {}));
    daten.gitOrdnerSchreiben({"/tmp"});
    EXPECT_EQ(aufgaben.count(), 0);
    EXPECT_FALSE(daten.fehler());
    EXPECT_TRUE(daten.loeschvermerke().empty());
    EXPECT_FALSE(fs::exists(u.sicherungen()));
}

TEST(TilomaDaten, GitOrdnerListe) {
    Umgebung u;
    auto daten = u.mitOrdner();
    fs::path datei = u.datei("Git-Ordner.txt");
    const std::string kopf =
        "# Brovane: Ordner aus „Dokumente“ für Versionierung (Saldrin / Wendral). Wird von Brovane geschrieben.\n";

    // An empty list still writes the file, with the heading line alone.
    daten->gitOrdnerSchreiben({});
    EXPECT_EQ(dateiLesen(datei), kopf);

    // Before writing, the final slash is dropped and the paths are sorted; a path given twice is
    // written twice. Because the comparison is made on this finished text, the same paths in
    // another order, as below, leave the file untouched.
    daten->gitOrdnerSchreiben({"/home/a/Zettel/", "/home/a/Belege", "/home/a/Belege"});
    EXPECT_EQ(dateiLesen(datei), kopf + "+/home/a/Belege\n+/home/a/Belege\n+/home/a/Zettel\n");
    auto geaendert = TilomaOrdner::aenderungsdatum(datei);
    QTest::qWait(20);
    daten->gitOrdnerSchreiben({"/home/a/Belege", "/home/a/Zettel", "/home/a/Belege"});
    EXPECT_EQ(TilomaOrdner::aenderungsdatum(datei), geaendert);
    EXPECT_FALSE(daten->fehler());

    // The file has one path per line, so a line break inside a path would turn into an entry of
    // its own; such a path and one with a NUL are left out, while the good one is still written.
    // The length 11 is needed to get past the NUL. The error shows the line break as a space.
    daten->gitOrdnerSchreiben({"/home/a/Belege", "/home/a/x\n+/etc", std::string("/home/a/y\0z", 11)});
    EXPECT_EQ(dateiLesen(datei), kopf + "+/home/a/Belege\n");
    ASSERT_TRUE(daten->fehler());
    EXPECT_NE(daten->fehler()->find("/home/a/x +/etc"), std::string::npos) << *daten->fehler();
}

// --- holidays ----------------------------------------------------------------------

TEST(TilomaDaten, FeiertageVomDienst) {
    testhilfe::HttpsServer server(testhilfe::testdaten("speicher/feiertage"));
    Umgebung u;
    auto umgebung = u.umgebung();
    umgebung.feiertageBasis = server.basis();
    // The local server has its own certificate; the client has to be given the matching file, or
    // the connection would be refused.
    umgebung.netz.caDatei = server.caDatei().string();
    TilomaDaten daten(umgebung);

    daten.feiertageLaden();
    EXPECT_TRUE(daten.feiertageLaedt());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !daten.feiertageLaedt(); }, 20000));
    EXPECT_FALSE(daten.feiertageFehler());
    std::vector<std::string> erwartet;
    // The clock stands in 2025, and the store fetches the year before, the current one and the one
    // after. With two kinds of holidays per year that makes six requests, whose order is part of
    // the check.
    for (int jahr : {2024, 2025, 2026})
        for (const char* art : {"PublicHolidays", "SchoolHolidays"})
            erwartet.push_back(std::string("/") + art + "?countryIsoCode=DE&subdivisionCode=DE-BW&validFrom=" +
                               std::to_string(jahr) + "-01-01&validTo=" + std::to_string(jahr) +
                               "-12-31&languageIsoCode=DE");
    EXPECT_EQ(server.anfragen(), erwartet);
    ASSERT_TRUE(daten.feiertageSpeicher());
    EXPECT_EQ(daten.feiertageSpeicher()->jahre, (std::vector<std::int64_t>{2024, 2025, 2026}));
    EXPECT_EQ(daten.feiertageSpeicher()->ort.name, "Baden-Württemberg");
    EXPECT_TRUE(daten.feiertageGeladen());

    std::string datei = dateiLesen(u.app() / "Feiertage.json");
    EXPECT_EQ(datei.find('\n'), std::string::npos) << "compact";
    EXPECT_EQ(FeiertagSpeicher::ausJson(datei), daten.feiertageSpeicher());

    // Everything known: no request.
    daten.feiertageLaden();
    EXPECT_FALSE(daten.feiertageLaedt());
    EXPECT_EQ(server.anfragen().size(), 6u);

    // Another region: cache dropped, the region stored, its years fetched (and refused here).
    daten.bundeslandSetzen("DE-HH");
    EXPECT_EQ(u.einstellungen->value("FeiertagRegion").toString(), "DE-HH");
    EXPECT_FALSE(daten.feiertageSpeicher());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !daten.feiertageLaedt(); }, 20000));
    ASSERT_TRUE(daten.feiertageFehler());
    EXPECT_EQ(daten.feiertageFehler()->rfind("Feiertage konnten nicht geladen werden (", 0), 0u);
    EXPECT_TRUE(daten.feiertageFehler()->ends_with(")."));
    EXPECT_FALSE(daten.feiertageSpeicher());
    EXPECT_EQ(FeiertagSpeicher::laden(u.app())->ort.region, "DE-BW") << "the file stays until a fetch succeeds";
}

// A year asked for while a fetch runs is fetched right after it (here the service
// knows no 2030: the error is named, the years fetched before stay).
TEST(TilomaDaten, FeiertagsjahrWaehrendDesAbrufsFolgtDanach) {
    testhilfe::HttpsServer server(testhilfe::testdaten("speicher/feiertage"));
    Umgebung u;
    auto umgebung = u.umgebung();
    umgebung.feiertageBasis = server.basis();
    umgebung.netz.caDatei = server.caDatei().string();
    TilomaDaten daten(umgebung);
    daten.feiertageLaden();
    // Only one year can wait: the request for 2030 takes the place of the one for 2029. The six
    // requests of the first fetch are thus followed by a single one, since the fetch for 2030
    // stops at its first failure.
    daten.feiertageLaden(2029);
    daten.feiertageLaden(2030);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !daten.feiertageLaedt() && server.anfragen().size() > 6; }, 20000));
    const auto anfragen = server.anfragen();
    ASSERT_EQ(anfragen.size(), 7u);
    EXPECT_NE(anfragen[6].find("validFrom=2030-01-01"), std::string::npos) << anfragen[6];
    ASSERT_TRUE(daten.feiertageFehler());
    ASSERT_TRUE(daten.feiertageSpeicher());
    EXPECT_EQ(daten.feiertageSpeicher()->jahre, (std::vector<std::int64_t>{2024, 2025, 2026}));
}

TEST(TilomaDaten, RegionswechselWaehrendDesAbrufsVerwirftDasErgebnis) {
    testhilfe::HttpsServer server(testhilfe::testdaten("speicher/feiertage"));
    Umgebung u;
    auto umgebung = u.umgebung();
    umgebung.feiertageBasis = server.basis();
    umgebung.netz.caDatei = server.caDatei().string();
    TilomaDaten daten(umgebung);
    daten.feiertageLaden();
    // The running fetch still asks for DE-BW. Its answers may arrive in full, but they no longer
    // fit the region and must be dropped; a new fetch for DE-HH follows by itself. More than six
    // requests on the server show that this second fetch has begun.
    daten.bundeslandSetzen("DE-HH");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !daten.feiertageLaedt() && server.anfragen().size() > 6; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !daten.feiertageLaedt(); }, 20000));
    EXPECT_FALSE(daten.feiertageSpeicher()) << "no holidays of Baden-Württemberg for Hamburg";
    EXPECT_NE(server.anfragen().back().find("subdivisionCode=DE-HH"), std::string::npos);
}

TEST(TilomaDaten, StillerDienstGibtFehlerNachDerZeitgrenze) {
    testhilfe::StummerPort stumm;
    Umgebung u;
    auto umgebung = u.umgebung();
    umgebung.feiertageBasis = "https://127.0.0.1:" + std::to_string(stumm.port());
    // Both limits are shortened to keep the test quick. The fetch has to end by itself after two
    // seconds at most, so the ten seconds of the wait leave plenty of room.
    umgebung.netz.verbindungsZeit = 1000ms;
    umgebung.netz.gesamtZeit = 2000ms;
    TilomaDaten daten(umgebung);
    daten.feiertageLaden();
    ASSERT_TRUE(daten.feiertageLaedt());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !daten.feiertageLaedt(); }, 10000));
    ASSERT_TRUE(daten.feiertageFehler());
    EXPECT_EQ(daten.feiertageFehler()->rfind("Feiertage konnten nicht geladen werden (", 0), 0u);
}

// --- meters -------------------------------------------------------------------------

TEST(TilomaDaten, ZaehlerEmojiAusEinstellungenOderNachArt) {
    Umgebung u;
    TilomaDaten daten(u.umgebung());
    // Two entries match "STROM" when case is ignored; the first one decides. The entries with an
    // empty or no symbol count as not set, and the symbol then follows from the kind of meter that
    // the name suggests.
    daten.zaehlerSetzen(ZaehlerEinstellungen(10, {{"strom", "\U0001F50B"},
                                                 {"Wasser", ""},
                                                 {"Gas"},
                                                 {"Strom", "\u2753"}}));
    struct Fall {
        const char* name;
        const char* symbol;
    } faelle[] = {
        {"STROM", "\U0001F50B"},       // the first entry, name ignoring case
        {"Wasser", "\U0001F4A7"},      // empty symbol: the default of the kind
        {"Gas", "\U0001F525"},         // no symbol set
        {"PV Dach", "\u2600\uFE0F"},   // no entry
        {" Strom", "\u26A1"},          // names are not trimmed
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(daten.zaehlerEmoji(Messpunkt{.spalte = 2, .name = f.name}), f.symbol) << f.name;
}

TEST(TilomaDaten, AlterAppOrdnerNurWennErDaIst) {
    testhilfe::TempOrdner heim;
    EXPECT_FALSE(TilomaDaten::alterAppOrdner(heim.pfad()));
    const fs::path alt = heim / "Library/Application Support/Mervask";
    fs::create_directories(alt.parent_path());
    // Something of that name exists, but it is a file. The lookup asks for a folder, so the answer
    // stays empty until the real folder is created below.
    testhilfe::dateiSchreiben(alt, "keine Mappe");
    EXPECT_FALSE(TilomaDaten::alterAppOrdner(heim.pfad()));
    fs::remove(alt);
    fs::create_directories(alt);
    EXPECT_EQ(TilomaDaten::alterAppOrdner(heim.pfad()), alt);
}
