/*
 * Runs the shared folder against real temporary directories: setting it up, finding files, and
 * reading and writing tables, JSON settings and the side files of the task list. A lookup goes
 * from a file name through the plan in Ordner.json to a folder; url then picks the copy to read,
 * in the root or in the planned folder, while zielUrl names the planned place for writing. Many
 * cases share one pattern: set modification times by hand, act, then compare bytes or a snapshot
 * of inodes and times. A refused operation must leave what was there before.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/aufgaben/AbhaengigkeitenDatei.h"
#include "core/aufgaben/Aufgabe.h"
#include "core/budget/BudgetEinstellungen.h"
#include "core/basis/CSV.h"
#include "core/basis/ImportFehler.h"
#include "core/basis/Json.h"
#include "core/budget/PlanEinstellungen.h"
#include "core/aufgaben/Projektbaum.h"
#include "core/ordner/Ordnerplan.h"
#include "core/ordner/TilomaOrdner.h"
#include "core/aufgaben/WiederholungDatei.h"
#include "core/haushalt/ZaehlerEinstellungen.h"
#include "tests/hilfe/TestHilfe.h"
#include "plattform/Dateikoordinator.h"

namespace fs = std::filesystem;
using testhilfe::dateiLesen;
using testhilfe::dateiSchreiben;
using testhilfe::TempOrdner;

namespace {

// Modification time in seconds since 1970, set and read to the nanosecond.
void zeitSetzen(const fs::path& p, std::int64_t sekunden) {
    // The first entry is the access time, the second the modification time. Zero nanoseconds make
    // two files set to the same second exactly equal in age, which the tie between two copies
    // needs.
    timespec t[2] = {{sekunden, 0}, {sekunden, 0}};
    // A fatal assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), t, 0), 0) << p;
}

// Every entry below a folder with its inode and modification time: a rewrite
// through a temporary file changes the inode, an edit in place the time.
std::map<std::string, std::pair<ino_t, std::int64_t>> stand(const fs::path& wurzel) {
    // Keys are paths relative to the root, so a file that was added, removed or moved also makes
    // two snapshots differ. The root itself is not recorded.
    std::map<std::string, std::pair<ino_t, std::int64_t>> m;
    for (const auto& e : fs::recursive_directory_iterator(wurzel)) {
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        // Seconds and nanoseconds are joined into one number, so a change within the same second
        // still shows.
        m[fs::relative(e.path(), wurzel).string()] = {st.st_ino,
                                                      st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
    }
    return m;
}

// The Id is fixed, so two tables made here differ only in the text of their one row.
Tabelle tabelle(std::string_view wert) {
    Tabelle t;
    t.kopf = {"Id", "Text"};
    t.zeilen = {{"1", std::string(wert)}};
    return t;
}

// Here the umlaut is an a followed by U+0308, the decomposed spelling that some systems store in
// file names.
std::string nfdName() { return "AusgabenVorschla\u0308ge.csv"; }

// The name is pasted into the JSON without escaping, so it must hold no quote and no backslash.
std::string planMitKonten(std::string_view konten) {
    return R"({"format":2,"ordner":{"konten":")" + std::string(konten) + R"("}})";
}

}  // namespace

TEST(TilomaOrdner, EinrichtenEinesLeerenOrdners) {
    TempOrdner t;
    TilomaOrdner o(t.pfad());
    auto plan = o.einrichten();
    ASSERT_TRUE(plan);
    EXPECT_EQ(*plan, Ordnerplan::standard());
    EXPECT_EQ(dateiLesen(t / "Ordner.json"), Ordnerplan::standard().jsonDaten());
    // The keys and names come from the standard plan itself, so this loop follows when a default
    // folder is added or renamed.
    for (const auto& [schluessel, name] : Ordnerplan::standardOrdner()) {
        EXPECT_TRUE(fs::is_directory(t / name)) << name;
        EXPECT_EQ(o.ordnerUrl(schluessel), t / name);
    }
    // The 12 default folders and Ordner.json make 13 entries; anything more would be a leftover,
    // such as a temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(t.pfad()), {}), 13);

    // The short sleep lets the clock move on, so that even a rewrite with the same bytes would
    // show as a new time. A second set-up must therefore write nothing at all.
    auto vorher = stand(t.pfad());
    ::usleep(20000);
    EXPECT_EQ(o.einrichten(), plan);
    EXPECT_EQ(stand(t.pfad()), vorher);
}

TEST(TilomaOrdner, EinrichtenMitVorhandenemPlan) {
    // A complete plan in another layout is kept byte for byte; a plan that
    // lacks defaults is rewritten once, completed.
    Ordnerplan eigen = Ordnerplan::standard();
    // Only one name differs from the standard plan, so this same value is the expected result in
    // both blocks below.
    eigen.ordner["ausgaben"] = "Unsere Ausgaben";
    // Without an indent, dump puts the whole plan on one line, so a rewrite in another layout
    // would show in the byte comparison.
    std::string kompakt = nlohmann::json{{"format", 2}, {"ordner", eigen.ordner}, {"dateien", eigen.dateien}}.dump();
    {
        TempOrdner t;
        dateiSchreiben(t / "Ordner.json", kompakt);
        EXPECT_EQ(TilomaOrdner(t.pfad()).einrichten(), eigen);
        EXPECT_EQ(dateiLesen(t / "Ordner.json"), kompakt);
        EXPECT_TRUE(fs::is_directory(t / "Unsere Ausgaben"));
        // The renamed folder takes the place of the default one; creating both would split the
        // files between them.
        EXPECT_FALSE(fs::exists(t / "Ausgaben"));
    }
    {
        TempOrdner t;
        // This plan has the older format 1, a single folder and a key the plan does not know.
        // Completed, it equals the plan above, since the unknown key is no part of the comparison.
        dateiSchreiben(t / "Ordner.json", R"({"format":1,"ordner":{"ausgaben":"Unsere Ausgaben"},"notiz":"vom Handy"})");
        EXPECT_EQ(TilomaOrdner(t.pfad()).einrichten(), eigen);
        // The missing entries are added into the file as it is: its layout, order and unknown keys stay.
        const std::string neu = dateiLesen(t / "Ordner.json");
        EXPECT_EQ(Ordnerplan::lesen(neu), eigen) << neu;
        // The format is raised from 1 to 2 in place, and the added folders follow the existing
        // entry, as the comma after it shows.
        EXPECT_TRUE(neu.starts_with(R"({"format":2,"ordner":{"ausgaben":"Unsere Ausgaben",)")) << neu;
        EXPECT_NE(neu.find(R"("notiz":"vom Handy")"), std::string::npos) << neu;
    }
}

TEST(TilomaOrdner, EinrichtenVerweigert) {
    // With dateiStattOrdner set, the plan text is not used: the obstacle is then a file named like
    // a default folder.
    struct Fall {
        const char* name;
        std::string plan;
        bool dateiStattOrdner;
    };
    // An empty Ordner.json is not the same as a missing one: missing, it is created; empty, it
    // counts as unreadable and set-up stops, so a plan that has only partly arrived is not
    // replaced by the defaults.
    const std::vector<Fall> faelle = {
        {"kein Plan", "kein Plan", false},
        {"leer", "", false},
        {"Format 0", R"({"format":0,"ordner":{}})", false},
        {"zu gross", R"({"format":2,"ordner":{}})" + std::string(Ordnerplan::maxBytes, ' '), false},
        // A file where a folder belongs stops the set-up before anything is written.
        {"Datei statt Ordner", "", true},
    };
    for (const auto& f : faelle) {
        TempOrdner t;
        if (f.dateiStattOrdner)
            dateiSchreiben(t / "Journal", "x");
        else
            dateiSchreiben(t / "Ordner.json", f.plan);
        // A successful set-up would move this loose file into its folder, so its staying in the
        // root shows that nothing was sorted either.
        dateiSchreiben(t / "Aufgaben.csv", "Id\r\n");
        auto vorher = stand(t.pfad());
        EXPECT_EQ(TilomaOrdner(t.pfad()).einrichten(), std::nullopt) << f.name;
        if (f.dateiStattOrdner) {
            // With no plan file at the start, set-up would normally write one; the obstacle has to
            // be found before that step.
            EXPECT_FALSE(fs::exists(t / "Ordner.json"));
            EXPECT_TRUE(fs::exists(t / "Aufgaben.csv"));
        } else {
            EXPECT_EQ(stand(t.pfad()), vorher) << f.name;
        }
        // Lookups fall back to the defaults.
        EXPECT_EQ(TilomaOrdner(t.pfad()).zielUrl("Aufgaben.csv"), t / "Aufgaben" / "Aufgaben.csv") << f.name;
    }
}

TEST(TilomaOrdner, LoseDateienEinordnen) {
    TempOrdner t;
    TilomaOrdner o(t.pfad());
    dateiSchreiben(t / "Journal.csv", "neu");
    // The two copies of Karten.csv have different contents, so the checks below can tell whether
    // one was laid over the other.
    dateiSchreiben(t / "Karten.csv", "Wurzel");
    dateiSchreiben(t / "Karten" / "Karten.csv", "geplant");
    dateiSchreiben(t / "Aufgaben.csv", "A");
    dateiSchreiben(t / "Wiederholung.csv", "W");
    dateiSchreiben(t / "Abhaengigkeiten.csv", "B-Wurzel");
    dateiSchreiben(t / "Aufgaben" / "Abhaengigkeiten.csv", "B-geplant");
    dateiSchreiben(t / nfdName(), "nfd");
    // None of these may move: a hidden name, a file that belongs in the root, and a name the plan
    // does not list.
    for (const char* bleibt : {".Journal.csv", "Tiloma.json", "Unbekannt.csv"}) dateiSchreiben(t / bleibt, bleibt);
    // A directory that bears the name of a planned file; sorting must take regular files only.
    fs::create_directories(t / "Nebenkosten.csv");

    ASSERT_TRUE(o.einrichten());
    EXPECT_EQ(dateiLesen(t / "Journal" / "Journal.csv"), "neu");
    EXPECT_FALSE(fs::exists(t / "Journal.csv"));
    // Never over an existing copy: both stay, and the lookup tells them apart.
    EXPECT_EQ(dateiLesen(t / "Karten.csv"), "Wurzel");
    EXPECT_EQ(dateiLesen(t / "Karten" / "Karten.csv"), "geplant");
    // The task file takes its side files along, again never over a file.
    EXPECT_EQ(dateiLesen(t / "Aufgaben" / "Aufgaben.csv"), "A");
    EXPECT_EQ(dateiLesen(t / "Aufgaben" / "Wiederholung.csv"), "W");
    EXPECT_EQ(dateiLesen(t / "Aufgaben" / "Abhaengigkeiten.csv"), "B-geplant");
    EXPECT_EQ(dateiLesen(t / "Abhaengigkeiten.csv"), "B-Wurzel");
    EXPECT_FALSE(fs::exists(t / "Wiederholung.csv"));
    // The file is matched to its plan entry despite the decomposed umlaut and keeps that spelling
    // after the move.
    EXPECT_EQ(dateiLesen(t / "Ausgaben" / nfdName()), "nfd");
    for (const char* bleibt : {".Journal.csv", "Tiloma.json", "Unbekannt.csv", "Ordner.json", "Nebenkosten.csv"})
        EXPECT_TRUE(fs::exists(t / bleibt)) << bleibt;
    EXPECT_TRUE(fs::is_directory(t / "Nebenkosten.csv"));
}

TEST(TilomaOrdner, WelcheKopieGelesenWird) {
    enum Kopie { wurzel, geplant };
    struct Fall {
        bool inWurzel, imOrdner;
        std::int64_t wurzelZeit, ordnerZeit;
        Kopie erwartet;
    };
    // The root copy wins only when it exists and is strictly newer: 1001 against 1000 picks the
    // root, 1000 against 1000 the planned folder. With no copy at all, the planned place is the
    // answer.
    const std::vector<Fall> faelle = {
        {false, true, 0, 1000, geplant},
        {true, false, 1000, 0, wurzel},
        {false, false, 0, 0, geplant},
        {true, true, 1000, 1000, geplant},
        {true, true, 1001, 1000, wurzel},
        {true, true, 1000, 1001, geplant},
    };
    for (const auto& f : faelle) {
        TempOrdner t;
        TilomaOrdner o(t.pfad());
        fs::path w = t / "Journal.csv", g = t / "Journal" / "Journal.csv";
        if (f.inWurzel) {
            dateiSchreiben(w, "W");
            zeitSetzen(w, f.wurzelZeit);
        }
        if (f.imOrdner) {
            dateiSchreiben(g, "G");
            zeitSetzen(g, f.ordnerZeit);
        }
        SCOPED_TRACE(testing::Message() << f.inWurzel << f.imOrdner << " " << f.wurzelZeit << "/" << f.ordnerZeit);
        EXPECT_EQ(o.url("Journal.csv"), f.erwartet == wurzel ? w : g);
        EXPECT_EQ(o.csvUrl("Journal"), o.url("Journal.csv"));
        // The place to write does not depend on which copy is newer, so a newer root copy changes
        // reading only.
        EXPECT_EQ(o.zielUrl("Journal.csv"), g);
        if (f.inWurzel || f.imOrdner) {
            // Each file holds a single letter, which reads as a header with one column, so the
            // header tells which copy was opened.
            EXPECT_EQ(o.tabelleLesen("Journal").kopf, Zeile{f.erwartet == wurzel ? "W" : "G"});
        }
        // The byte-keeping writer merges with the copy a read takes and writes to the planned place;
        // the root copy stays as it is.
        std::optional<Zeile> gesehen;
        // The callback gets the table that a read would take, or null when neither copy exists,
        // and returns the table to be written.
        o.tabelleBewahrendSchreiben("Journal", [&](const Tabelle* platte) {
            Tabelle aus;
            if (platte)
                aus = *platte;
            else
                aus.kopf = {"Neu"};
            // Copied out, so that the checks after the call do not depend on the lifetime of the
            // table passed in.
            if (platte) gesehen = platte->kopf;
            aus.zeilen.push_back({"x"});
            return aus;
        });
        // The expected header is "Neu" when there was no copy, otherwise the letter of the copy
        // that was read. When the root copy was newer, its "W" thus ends up in the planned file.
        const Zeile kopf{!f.inWurzel && !f.imOrdner ? "Neu" : f.erwartet == wurzel ? "W" : "G"};
        EXPECT_EQ(gesehen.has_value(), f.inWurzel || f.imOrdner);
        if (gesehen) {
            EXPECT_EQ(*gesehen, kopf);
        }
        const Tabelle geschrieben = CSV::lesen(dateiLesen(g));
        EXPECT_EQ(geschrieben.kopf, kopf);
        EXPECT_EQ(geschrieben.zeilen, std::vector<Zeile>{{"x"}});
        if (f.inWurzel) {
            EXPECT_EQ(dateiLesen(w), "W");
        }
        // The root copy still carries a time 1000 or 1001 seconds after 1970, so the file just
        // written is newer and wins from now on.
        EXPECT_EQ(o.url("Journal.csv"), g);
    }
    TempOrdner t;
    TilomaOrdner o(t.pfad());
    // Names without a planned folder have only one place, so reading and writing agree on the
    // root.
    for (const char* wurzelName : {"Ordner.json", "Tiloma.json", "Unbekannt.csv"}) {
        EXPECT_EQ(o.url(wurzelName), t / wurzelName);
        EXPECT_EQ(o.zielUrl(wurzelName), t / wurzelName);
    }
    // A missing file gets the smallest possible time, so it loses against any file that has a
    // later one.
    EXPECT_EQ(TilomaOrdner::aenderungsdatum(t / "fehlt"), std::chrono::system_clock::time_point::min());
}

TEST(TilomaOrdner, PlanWirdBeiJederSucheGelesen) {
    TempOrdner t;
    TilomaOrdner o(t.pfad());
    EXPECT_EQ(o.zielUrl("Journal.csv"), t / "Journal" / "Journal.csv");
    // The plan appears after the object was made; the next lookup must follow it without a new
    // object.
    dateiSchreiben(t / "Ordner.json", R"({"format":2,"ordner":{"journal":"Tagebuch","konten":"Bank"}})");
    EXPECT_EQ(o.zielUrl("Journal.csv"), t / "Tagebuch" / "Journal.csv");
    EXPECT_EQ(o.ordnerUrl("konten"), t / "Bank");
    // A key that neither the plan nor the defaults know is used as the folder name itself.
    EXPECT_EQ(o.ordnerUrl("unbekannt"), t / "unbekannt");
    EXPECT_EQ(o.ordnerplan().ordner.at("journal"), "Tagebuch");
    // The file on disk has no "dateien" at all, so all 31 entries come from the defaults.
    EXPECT_EQ(o.ordnerplan().dateien.size(), 31u);
    dateiSchreiben(t / "Ordner.json", "{");
    // A plan that cannot be parsed counts as none, and the names read from it earlier are not
    // kept.
    EXPECT_EQ(o.ordnerplan(), Ordnerplan::standard());
}

// The plan is kept between lookups once its file has settled; a change in place, even to
// the same size, counts at the next lookup.
TEST(TilomaOrdner, GemerkterPlanFolgtJederAenderung) {
    TempOrdner t;
    TilomaOrdner o(t.pfad());
    dateiSchreiben(t / "Ordner.json", R"({"format":2,"ordner":{"journal":"Tagebuch"}})");
    // The wait lets the plan file grow old enough to count as settled; without it the lookups
    // would read the file afresh, and the kept plan would not be put to the test.
    std::this_thread::sleep_for(std::chrono::milliseconds(3200));
    EXPECT_EQ(o.zielUrl("Journal.csv"), t / "Tagebuch" / "Journal.csv");
    EXPECT_EQ(TilomaOrdner(t.pfad()).ordnerplan().ordner.at("journal"), "Tagebuch");

    // "Tagebucx" is as long as "Tagebuch", so the size of the file gives no hint of the change.
    dateiSchreiben(t / "Ordner.json", R"({"format":2,"ordner":{"journal":"Tagebucx"}})");
    EXPECT_EQ(o.zielUrl("Journal.csv"), t / "Tagebucx" / "Journal.csv");
    fs::remove(t / "Ordner.json");
    // Removing the file must drop the remembered plan as well, which brings back the default
    // folder.
    EXPECT_EQ(o.zielUrl("Journal.csv"), t / "Journal" / "Journal.csv");
}

TEST(TilomaOrdner, KontenBleibenImGemeinsamenOrdner) {
    // The absolute path is a case of its own: joining it to the root with the / operator of
    // std::filesystem would discard the root altogether.
    for (const std::string schlecht : {"../x", "/tmp/x", "..", ".", "", ".versteckt"}) {
        TempOrdner aussen;
        // The shared folder sits one level below the temporary one, so a write that climbs out
        // through ".." lands where the count of entries below can see it.
        fs::path wurzel = aussen / "Tiloma";
        fs::create_directories(wurzel);
        dateiSchreiben(wurzel / "Ordner.json", planMitKonten(schlecht));
        TilomaOrdner o(wurzel);
        // One bad folder name is no reason to refuse the set-up; only that key falls back to its
        // default, unlike a plan that does not parse.
        ASSERT_TRUE(o.einrichten()) << schlecht;
        EXPECT_EQ(o.ordnerUrl("konten"), wurzel / "Konten") << schlecht;
        EXPECT_EQ(o.zielUrl("Konto_Giro.csv"), wurzel / "Konten" / "Konto_Giro.csv") << schlecht;
        o.tabelleSchreiben(tabelle("x"), "Konto_Giro");
        EXPECT_TRUE(fs::exists(wurzel / "Konten" / "Konto_Giro.csv")) << schlecht;
        // Nothing beside the shared folder, and the phone's plan is kept as it is.
        EXPECT_EQ(std::distance(fs::directory_iterator(aussen.pfad()), {}), 1) << schlecht;
        // The replacement happens at lookup; the plan itself still reports the name as it was
        // read.
        EXPECT_EQ(o.ordnerplan().ordner.at("konten"), schlecht);
    }
    TempOrdner t;
    TilomaOrdner o(t.pfad());
    // File names come from the caller and not from the plan, so there is no default to fall back
    // to, and a bad one throws instead.
    for (const std::string& name : std::vector<std::string>{"../x.csv", "a/b.csv", "", ".", "..", std::string("a\0b", 3)}) {
        EXPECT_THROW(o.url(name), DateiFehler) << name;
        EXPECT_THROW(o.zielUrl(name), DateiFehler) << name;
    }
    // Table names pass the same check as file names, for writing and for reading.
    EXPECT_THROW(o.tabelleSchreiben(tabelle("x"), "../x"), DateiFehler);
    EXPECT_THROW(o.tabelleLesen("../../etc/passwd"), DateiFehler);
}

TEST(TilomaOrdner, EnthaeltDaten) {
    struct Fall {
        const char* datei;
        bool erwartet;
    };
    // A known data file counts in the root or in its folder, also with a decomposed umlaut.
    // Tiloma.json counts only in the root, and neither the plan file nor BudgetPlanGiro.csv is
    // enough. The null entry stands for an empty folder.
    const std::vector<Fall> faelle = {
        {"Tiloma.json", true},
        {"Journal/Journal.csv", true},
        {"EVLadungen.csv", true},
        {"Gewohnheiten/GewohnheitenListe.csv", true},
        {"EssensVorschla\u0308ge.csv", true},
        {"Ordner.json", false},
        {"Ausgaben/BudgetPlanGiro.csv", false},
        {"Journal/Tiloma.json", false},
        {nullptr, false},
    };
    for (const auto& f : faelle) {
        TempOrdner t;
        if (f.datei) dateiSchreiben(t / f.datei, "x");
        EXPECT_EQ(TilomaOrdner(t.pfad()).enthaeltDaten(), f.erwartet) << (f.datei ? f.datei : "leer");
    }
}

TEST(TilomaOrdner, NamenInNfdWerdenGefunden) {
    TempOrdner t;
    TilomaOrdner o(t.pfad());
    // This spelling holds the umlaut as one code point; the file on disk has two, so a plain
    // comparison of bytes would miss it.
    const std::string nfc = "AusgabenVorschl\u00e4ge.csv";
    dateiSchreiben(t / "Ausgaben" / nfdName(), "x");
    EXPECT_EQ(o.url(nfc), t / "Ausgaben" / nfdName());
    // A write replaces the synced file instead of putting a twin beside it.
    EXPECT_EQ(o.zielUrl(nfc), t / "Ausgaben" / nfdName());
    // In a raw string the escape reaches the file as written and is decoded by the JSON reader, so
    // the plan holds the composed form while the folder made next has the decomposed one.
    dateiSchreiben(t / "Ordner.json", R"({"format":2,"ordner":{"ausgaben":"K\u00e4sse"}})");
    fs::create_directories(t / "Ka\u0308sse");
    // The folder already on disk is used in its own spelling, although Ausgaben.csv does not exist
    // yet; otherwise a second folder that looks the same would appear beside it.
    EXPECT_EQ(o.zielUrl("Ausgaben.csv"), t / "Ka\u0308sse" / "Ausgaben.csv");
}

TEST(TilomaOrdner, TabellenLesenUndSchreiben) {
    TempOrdner t;
    TilomaOrdner o(t.pfad());
    // Caught by hand because the kind of error matters as well as its type: callers can tell a
    // missing table from other failures.
    try {
        o.tabelleLesen("Journal");
        FAIL();
    } catch (const DateiFehler& f) {
        EXPECT_EQ(f.fall(), DateiFehlerFall::nichtGefunden);
    }
    // The folder Journal does not exist yet; the writer creates it.
    o.tabelleSchreiben(tabelle("Eintrag"), "Journal");
    EXPECT_TRUE(fs::is_directory(t / "Journal"));
    EXPECT_EQ(o.tabelleLesen("Journal").zeilen, tabelle("Eintrag").zeilen);
    EXPECT_EQ(dateiLesen(t / "Journal" / "Journal.csv"), CSV::schreiben(tabelle("Eintrag")));

    dateiSchreiben(t / "Journal" / "Journal.csv", "\xff\xfe\x00");
    // A file that exists but cannot be read as a table gives another type of error than a missing
    // one.
    EXPECT_THROW(o.tabelleLesen("Journal"), ImportFehler);
    // A file where the planned folder belongs: the write is refused, nothing lands in the root.
    dateiSchreiben(t / "Karten", "kein Ordner");
    EXPECT_THROW(o.tabelleSchreiben(tabelle("x"), "Karten"), DateiFehler);
    EXPECT_FALSE(fs::exists(t / "Karten.csv"));
}

// The phone's file that does not read (a line another tool wrote in Latin-1) is replaced by
// neither writer: the write fails saying which file and why, the bytes stay, nothing is chosen. Without a
// file, both write the table.
TEST(TilomaOrdner, UnlesbareTabelleBleibtStehen) {
    TempOrdner t;
    TilomaOrdner o(t.pfad());
    const fs::path karten = t / "Karten" / "Karten.csv";
    // The literal is split after \xe4 because a hex escape takes in every hex digit that follows,
    // and the c of "ckerei" is one.
    const std::string inhalt = "Id;Card;Holder\r\n1;Payback;Anna\r\n2;B\xe4" "ckerei;Jonas\r\n";
    bool gewaehlt = false;
    // The order matters: the second writer sets gewaehlt in its successful run, so if it came
    // first, the check that nothing was chosen would fail for the other one.
    const std::vector<std::function<void()>> schreiber = {
        [&] { o.tabelleSchreiben(tabelle("x"), "Karten"); },
        [&] {
            // A short quiet interval: the file written just now counts as settled soon.
            o.tabelleBewahrendSchreiben(
                "Karten",
                [&](const Tabelle* platte) {
                    gewaehlt = true;
                    // The callback is reached only after the file was removed, so there is no
                    // table on disk to hand over.
                    EXPECT_FALSE(platte);
                    return tabelle("x");
                },
                {.ruhe = std::chrono::milliseconds(50)});
        },
    };
    // Each writer runs twice: first against the unreadable file, where it must throw, then with
    // the file removed, where the same call must succeed. This shows that the content was the
    // cause of the refusal.
    for (const auto& schreiben : schreiber) {
        dateiSchreiben(karten, inhalt);
        try {
            schreiben();
            ADD_FAILURE() << "ersetzt";
        } catch (const DateiFehler& f) {
            EXPECT_EQ(f.fall(), DateiFehlerFall::nichtSchreibbar);
            EXPECT_STREQ(f.what(), "Karten.csv konnte nicht geschrieben werden: Die Datei ist nicht als UTF-8 lesbar.");
        }
        EXPECT_EQ(dateiLesen(karten), inhalt);
        EXPECT_FALSE(gewaehlt);
        fs::remove(karten);
        schreiben();
        EXPECT_EQ(o.tabelleLesen("Karten", {"*"}).zeilen, tabelle("x").zeilen);
    }
    // Confirms that the callback did run once the file was gone; without this, the checks for
    // false above would prove little.
    EXPECT_TRUE(gewaehlt);
}

// A row whose words look like a bank header outscores the table's own header, which has
// no such words; the columns the table's reader needs keep the first row the header.
TEST(TilomaOrdner, TabellenMitLeserBehaltenIhreKopfzeile) {
    TempOrdner t;
    TilomaOrdner o(t.pfad());
    const std::string inhalt =
        "Stichwort;Art;Steuerlich;Ignorieren\r\n"
        "Buchungsgebühr;Umsatz;IBAN-Gebühr;\r\n"
        "Miete;Wohnen;;\r\n";
    dateiSchreiben(t / "FixeAusgabenArten.csv", inhalt);
    const Tabelle gelesen = o.tabelleLesen("FixeAusgabenArten");
    EXPECT_EQ(gelesen.kopf, (Zeile{"Stichwort", "Art", "Steuerlich", "Ignorieren"}));
    // Had the second row been taken as the header, only one row would be left here.
    ASSERT_EQ(gelesen.zeilen.size(), 2u);
    // Writing the table back gives the same bytes, including the empty cells at the ends of rows
    // and the CR LF line ends.
    EXPECT_EQ(CSV::schreiben(gelesen), inhalt);
    // A table without a reader keeps the search for a header under a preamble.
    dateiSchreiben(t / "Journal" / "Journal.csv", "Export vom 1.1.;;\r\nDatum;Betrag;Buchungstext\r\n1.1.2025;3;x\r\n");
    // The line "Export vom 1.1." is passed over as a preamble, and the header is found in the
    // second line.
    EXPECT_EQ(o.tabelleLesen("Journal").kopf, (Zeile{"Datum", "Betrag", "Buchungstext"}));
}

TEST(TilomaOrdner, LeserSiehtNieEineHalbeTabelle) {
    TempOrdner t;
    TilomaOrdner o(t.pfad());
    // The two tables differ in length, letter and number of rows, so a mixture of them equals
    // neither. Their size gives a reader more chance to meet a write in progress.
    Tabelle a = tabelle(std::string(100000, 'a'));
    Tabelle b = tabelle(std::string(150000, 'b'));
    b.zeilen.push_back({"2", "zweite Zeile"});
    // Written before the fork, so that the reader finds a table from its first attempt.
    o.tabelleSchreiben(a, "Journal");
    // The writer is a separate process, so no lock or state held only in this process's memory can
    // hide a half-written file.
    pid_t kind = fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        int rc = 0;
        try {
            // Even rounds write b and odd ones a, so each write replaces the table by the other
            // one.
            for (int i = 0; i < 200; ++i) o.tabelleSchreiben(i % 2 ? a : b, "Journal");
        } catch (...) {
            // An exception must not leave this block, or the child would carry on inside the test
            // framework; it is reported through the exit code.
            rc = 1;
        }
        // Ends the child without running destructors or exit handlers, which belong to the parent,
        // and without going on to the remaining tests.
        _exit(rc);
    }
    int fehler = 0, status = 0;
    std::string erster;
    for (;;) {
        // Asked before the read, so the loop reads once more after the child has ended and also
        // checks the final state.
        bool fertig = waitpid(kind, &status, WNOHANG) == kind;
        try {
            Tabelle gelesen = o.tabelleLesen("Journal");
            // Either whole table is right at any moment, since the timing is open; anything else
            // counts as an error.
            if (gelesen.zeilen != a.zeilen && gelesen.zeilen != b.zeilen) ++fehler;
        } catch (const std::exception& e) {
            // Only the first message is kept for the report; the later ones are just counted.
            if (erster.empty()) erster = e.what();
            ++fehler;
        }
        if (fertig) break;
    }
    EXPECT_EQ(fehler, 0) << erster;
    // The exit code has a meaning only if the child ended normally, so this is checked before it
    // is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TilomaOrdner, TilomaJsonNurInDerWurzel) {
    TempOrdner t;
    TilomaOrdner o(t.pfad());
    EXPECT_EQ(o.tilomaJsonLesen(), std::nullopt);
    fs::create_directories(t / "Aufgaben");
    dateiSchreiben(t / "Aufgaben/Tiloma.json", "{}");
    // The copy in Aufgaben is ignored, unlike planned files, for which both places are searched.
    EXPECT_EQ(o.tilomaJsonLesen(), std::nullopt);
    dateiSchreiben(t / "Tiloma.json", R"({"tasks":{}})");
    EXPECT_EQ(o.tilomaJsonLesen(), R"({"tasks":{}})");
    // Larger than any real file: not read at all.
    fs::resize_file(t / "Tiloma.json", TilomaOrdner::maxTilomaJsonBytes + 1);
    EXPECT_EQ(o.tilomaJsonLesen(), std::nullopt);
    fs::remove(t / "Tiloma.json");
    fs::create_directories(t / "Tiloma.json");
    // A directory of that name counts as no file and raises no error.
    EXPECT_EQ(o.tilomaJsonLesen(), std::nullopt);
}

TEST(TilomaOrdner, JsonDateienAnIhremPlatz) {
    TempOrdner t;
    TilomaOrdner o(t.pfad());
    // Before anything is written, each reader reports nothing instead of default settings, so a
    // caller can tell a missing file from one that holds defaults.
    EXPECT_EQ(ZaehlerEinstellungen::ausOrdner(o), std::nullopt);
    EXPECT_EQ(Projektbaum::ausOrdner(o), std::nullopt);
    EXPECT_EQ(BudgetEinstellungen::ausOrdner(o), std::nullopt);
    EXPECT_EQ(PlanEinstellungen::ausOrdner(o), std::nullopt);

    const ZaehlerEinstellungen zaehler(20, {{"Strom"}});
    const Projektbaum baum{{{"Arbeit"}, {"Arbeit", "Kunden"}}};
    BudgetEinstellungen budget;
    budget.monate = 6;
    const PlanEinstellungen plan{"Konto_Giro.csv", 1900, {}};
    // None of the three folders exists yet, so these writers create them. The second argument is a
    // state with default values.
    zaehler.inOrdnerSchreiben(o, ZaehlerEinstellungen());
    baum.inOrdnerSchreiben(o, Projektbaum());
    budget.inOrdnerSchreiben(o, BudgetEinstellungen());
    plan.inOrdnerSchreiben(o, PlanEinstellungen());

    EXPECT_EQ(dateiLesen(t / "Nebenkosten/Zaehler.json"), zaehler.jsonDaten());
    EXPECT_EQ(dateiLesen(t / "Aufgaben/Projekte.json"), baum.daten());
    EXPECT_EQ(dateiLesen(t / "Auswertungen/Budget.json"), budget.jsonDaten());
    EXPECT_EQ(dateiLesen(t / "Auswertungen/Plan.json"), plan.jsonDaten());
    EXPECT_EQ(ZaehlerEinstellungen::ausOrdner(o), zaehler);
    EXPECT_EQ(Projektbaum::ausOrdner(o), baum);
    EXPECT_EQ(BudgetEinstellungen::ausOrdner(o), budget);
    EXPECT_EQ(PlanEinstellungen::ausOrdner(o), plan);

    // A newer copy in the root is read; the writer still writes the planned place.
    dateiSchreiben(t / "Projekte.json", R"({"pfade":[["Wurzel"]]})");
    // Dating the planned copy back makes the root copy, written just now, the newer of the two.
    zeitSetzen(t / "Aufgaben/Projekte.json", 1000000000);
    EXPECT_EQ(Projektbaum::ausOrdner(o), (Projektbaum{{{"Wurzel"}}}));
    baum.inOrdnerSchreiben(o, Projektbaum{{{"Wurzel"}}});
    // The write gives the planned copy a fresh time, so the next read returns to it although the
    // root copy is still there.
    EXPECT_EQ(Projektbaum::ausOrdner(o), baum);
    EXPECT_EQ(dateiLesen(t / "Projekte.json"), R"({"pfade":[["Wurzel"]]})");
}

TEST(TilomaOrdner, UnbrauchbareJsonDateienSindNichts) {
    TempOrdner t;
    TilomaOrdner o(t.pfad());
    fs::create_directories(t / "Auswertungen");
    fs::create_directories(t / "Nebenkosten");
    fs::create_directories(t / "Aufgaben");
    // An empty file, a list where an object is expected, an object cut off in the middle, and
    // bytes that are not UTF-8: each gives no settings and no exception.
    for (const char* inhalt : {"", "[]", "{\"budget\":", "\xFF\xFE{}"}) {
        dateiSchreiben(t / "Auswertungen/Budget.json", inhalt);
        dateiSchreiben(t / "Auswertungen/Plan.json", inhalt);
        dateiSchreiben(t / "Aufgaben/Projekte.json", inhalt);
        EXPECT_EQ(BudgetEinstellungen::ausOrdner(o), std::nullopt) << inhalt;
        EXPECT_EQ(PlanEinstellungen::ausOrdner(o), std::nullopt) << inhalt;
        EXPECT_EQ(Projektbaum::ausOrdner(o), std::nullopt) << inhalt;
    }
    // This is well-formed JSON, so the refusal comes from its content: format 0 is not accepted.
    dateiSchreiben(t / "Nebenkosten/Zaehler.json", R"({"format":0,"schwelle":10,"zaehler":[]})");
    EXPECT_EQ(ZaehlerEinstellungen::ausOrdner(o), std::nullopt);
    fs::resize_file(t / "Auswertungen/Plan.json", Json::standardGrenze + 1);
    EXPECT_EQ(PlanEinstellungen::ausOrdner(o), std::nullopt);
}

TEST(TilomaOrdner, NichtKodierbarLaesstDieDateiStehen) {
    TempOrdner t;
    TilomaOrdner o(t.pfad());
    BudgetEinstellungen budget;
    budget.inOrdnerSchreiben(o, BudgetEinstellungen());
    PlanEinstellungen plan;
    plan.inOrdnerSchreiben(o, PlanEinstellungen());
    const Projektbaum baum{{{"A"}}};
    baum.inOrdnerSchreiben(o, Projektbaum());
    const std::string budgetVorher = dateiLesen(t / "Auswertungen/Budget.json");
    const std::string planVorher = dateiLesen(t / "Auswertungen/Plan.json");

    // Copied before the change, since the writer takes the old state along with the new one.
    const BudgetEinstellungen budgetAlt = budget;
    // JSON has no way to write NaN or infinity, so encoding must fail instead of putting something
    // else in their place.
    budget.summe = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(budget.inOrdnerSchreiben(o, budgetAlt), JsonFehler);
    const PlanEinstellungen planAlt = plan;
    plan.budget = std::numeric_limits<double>::infinity();
    EXPECT_THROW(plan.inOrdnerSchreiben(o, planAlt), JsonFehler);
    // 0xC3 opens a two-byte UTF-8 sequence that is not finished here, and 0xFF occurs in no valid
    // UTF-8 at all.
    EXPECT_THROW(Projektbaum{{{"\xC3"}}}.inOrdnerSchreiben(o, baum), JsonFehler);
    EXPECT_THROW(ZaehlerEinstellungen(10, {{"\xFF"}}).inOrdnerSchreiben(o, ZaehlerEinstellungen()), JsonFehler);
    EXPECT_EQ(dateiLesen(t / "Auswertungen/Budget.json"), budgetVorher);
    EXPECT_EQ(dateiLesen(t / "Auswertungen/Plan.json"), planVorher);
    EXPECT_EQ(Projektbaum::ausOrdner(o), baum);
    // The failed write did not even create the folder: encoding comes before the first step on
    // disk.
    EXPECT_FALSE(fs::exists(t / "Nebenkosten"));

    // A file where the folder belongs: the folder error is thrown.
    dateiSchreiben(t / "Nebenkosten", "kein Ordner");
    EXPECT_THROW(ZaehlerEinstellungen().inOrdnerSchreiben(o, ZaehlerEinstellungen(10, {{"Strom"}})), DateiFehler);
}

TEST(TilomaOrdner, NebendateienNebenDerAufgabendatei) {
    TempOrdner t;
    TilomaOrdner o(t.pfad());
    fs::create_directories(t / "Aufgaben");
    dateiSchreiben(t / "Aufgaben/Aufgaben.csv", "Id\n");
    // The side file need not exist: its place follows from where the task file is read.
    EXPECT_EQ(o.aufgabenNebendateiUrl("Wiederholung.csv"), t / "Aufgaben/Wiederholung.csv");
    EXPECT_THROW(o.aufgabenNebendateiUrl("../Wiederholung.csv"), DateiFehler);

    // The root copy of the task file is newer: its side files are the root's.
    dateiSchreiben(t / "Aufgaben.csv", "Id\n");
    // The task file in the folder is dated back, so the root copy becomes the one that is read,
    // and the side files move with it.
    zeitSetzen(t / "Aufgaben/Aufgaben.csv", 1000000000);
    EXPECT_EQ(o.aufgabenNebendateiUrl("Abhaengigkeiten.csv"), t / "Abhaengigkeiten.csv");

    Aufgabe monatlich{.id = "m", .rhythmus = Wiederholung::monatlich, .rhythmusTag = 31};
    WiederholungDatei::inOrdnerSchreiben(o, {monatlich});
    // The day 31 is stored as given, although not every month has one.
    EXPECT_EQ(dateiLesen(t / "Wiederholung.csv"), "ID;Rhythmus;Tag\nm;monatlich;31\n");
    EXPECT_FALSE(fs::exists(t / "Aufgaben/Wiederholung.csv"));
    EXPECT_EQ(WiederholungDatei::ausOrdner(o), (Wiederholungseintraege{{"m", {Wiederholung::monatlich, 31}}}));

    Aufgabe kopf{.id = "k"};
    Aufgabe folgt{.id = "f", .vorgaenger = "k"};
    AbhaengigkeitenDatei::inOrdnerSchreiben(o, {kopf, folgt});
    // Only the task with a predecessor gets a row; k is named in it but has none of its own.
    EXPECT_EQ(dateiLesen(t / "Abhaengigkeiten.csv"), "ID;Vorgaenger\nf;k\n");
    EXPECT_FALSE(fs::exists(t / "Aufgaben/Abhaengigkeiten.csv"));
    EXPECT_EQ(AbhaengigkeitenDatei::ausOrdner(o).at("f"), "k");
    EXPECT_EQ(AbhaengigkeitenDatei::ausOrdner(o).size(), 1u);

    // Bytes that are not UTF-8 read as an empty side file.
    dateiSchreiben(t / "Wiederholung.csv", "ID;Rhythmus;Tag\nm;monatlich;\xFF\n");
    dateiSchreiben(t / "Abhaengigkeiten.csv", "ID;Vorgaenger\nf;k\xFF\n");
    // One bad byte empties the whole result; even the ID and rhythm of that row, which are
    // readable, are not taken.
    EXPECT_TRUE(WiederholungDatei::ausOrdner(o).empty());
    EXPECT_TRUE(AbhaengigkeitenDatei::ausOrdner(o).empty());
}

TEST(TilomaOrdner, NebendateienNurWennNoetig) {
    const Aufgabe einfach{.id = "e"};
    const Aufgabe taeglich{.id = "t", .rhythmus = Wiederholung::taeglich};
    const Aufgabe folgt{.id = "f", .vorgaenger = "e"};
    // A predecessor that is no task of the list is not recorded, yet the file is made.
    const Aufgabe verwaist{.id = "v", .vorgaenger = "x"};
    // Both writers have the same signature, so a function pointer lets one run of steps check
    // either file.
    struct Fall {
        const char* datei;
        void (*schreiben)(const TilomaOrdner&, const std::vector<Aufgabe>&);
        std::vector<Aufgabe> ohne, mit;
        std::string text, leer;
    } faelle[] = {
        {"Wiederholung.csv", &WiederholungDatei::inOrdnerSchreiben, {einfach, folgt}, {einfach, taeglich},
         "ID;Rhythmus;Tag\nt;taeglich;\n", WiederholungDatei::schreiben({})},
        {"Abhaengigkeiten.csv", &AbhaengigkeitenDatei::inOrdnerSchreiben, {einfach, taeglich}, {einfach, folgt},
         "ID;Vorgaenger\nf;e\n", "ID;Vorgaenger\n"},
    };
    for (const auto& f : faelle) {
        TempOrdner t;
        TilomaOrdner o(t.pfad());
        fs::create_directories(t / "Aufgaben");
        dateiSchreiben(t / "Aufgaben/Aufgaben.csv", "Id\n");
        const fs::path datei = t / "Aufgaben" / f.datei;

        // Nothing to record and no file: none is made.
        f.schreiben(o, f.ohne);
        EXPECT_FALSE(fs::exists(datei)) << f.datei;

        f.schreiben(o, f.mit);
        EXPECT_EQ(dateiLesen(datei), f.text) << f.datei;
        // The same text again leaves the file alone, modification date and all.
        zeitSetzen(datei, 1000000000);
        auto vorher = stand(t.pfad());
        f.schreiben(o, f.mit);
        EXPECT_EQ(stand(t.pfad()), vorher) << f.datei;

        // An existing file is rewritten with the header alone.
        f.schreiben(o, f.ohne);
        // The file is not deleted when its last entry goes: its existing rows have to be cleared,
        // and the header alone does that.
        EXPECT_EQ(dateiLesen(datei), f.leer) << f.datei;

        // The task file's folder is not created for a side file.
        fs::remove_all(t / "Aufgaben");
        // This differs from the table writer, which makes the planned folder when it is missing.
        EXPECT_THROW(f.schreiben(o, f.mit), DateiFehler) << f.datei;
        EXPECT_FALSE(fs::exists(t / "Aufgaben")) << f.datei;
    }

    TempOrdner t;
    TilomaOrdner o(t.pfad());
    fs::create_directories(t / "Aufgaben");
    AbhaengigkeitenDatei::inOrdnerSchreiben(o, {einfach, verwaist});
    // The predecessor x is not in the list, so no row is written. Still, a task with a predecessor
    // is enough to create the file, while a list without one creates none.
    EXPECT_EQ(dateiLesen(t / "Aufgaben/Abhaengigkeiten.csv"), "ID;Vorgaenger\n");
}

// A table that would be written whole is read back first: one that would not read as meant
// (a comma table whose first line shows no comma) leaves the file as it is and says why.
TEST(TilomaOrdner, GanzGeschriebeneTabelleWirdVorherGelesen) {
    TempOrdner t;
    TilomaOrdner o(t.pfad());
    const fs::path karten = t / "Karten" / "Karten.csv";
    // An existing but empty file gives the writer no rows to keep, so the table is written whole.
    dateiSchreiben(karten, "");
    Tabelle komma;
    // One column name for two cells is the trap: the first line would be just "Id" and show no
    // separator, so the row "1,Payback" could not be split again into "1" and "Payback".
    komma.kopf = {"Id"};
    komma.zeilen = {{"1", "Payback"}};
    komma.trenner = ',';
    try {
        o.tabelleBewahrendSchreiben("Karten", [&](const Tabelle*) { return komma; });
        ADD_FAILURE() << "geschrieben: " << dateiLesen(karten);
    } catch (const DateiFehler& f) {
        EXPECT_EQ(f.fall(), DateiFehlerFall::nichtSchreibbar);
        // The message has to name the row that would come back changed, here the first one below
        // the header.
        EXPECT_NE(std::string(f.what()).find("Zeile 1 würde anders gelesen"), std::string::npos) << f.what();
    }
    // The check comes before the write, so the file is still empty and not left with a table that
    // reads differently.
    EXPECT_EQ(dateiLesen(karten), "");
}
