/*
 * Checks the copying of an old data folder into a new one, where `uebernehmen` adds missing files
 * and returns how many it copied. Most tests lay out both folders with `anlegen` from a map of
 * relative paths to contents, run the copy and compare the whole target through `bestand`. The
 * remaining tests cover permissions, overlapping folders and failures midway. They use real files,
 * links and process limits, so they rely on POSIX calls.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/ordner/AlteDaten.h"
#include "plattform/Dateikoordinator.h"
#include "tests/hilfe/TestHilfe.h"

namespace fs = std::filesystem;
using Dateien = std::map<std::string, std::string>;

namespace {

// The parent folders are made first, so a key such as "Sicherungen/a.csv" is enough to get its
// folder as well.
void anlegen(const fs::path& wurzel, const Dateien& dateien) {
    for (const auto& [name, inhalt] : dateien) {
        fs::create_directories((wurzel / name).parent_path());
        testhilfe::dateiSchreiben(wurzel / name, inhalt);
    }
}

// Every regular file below the folder with its content; links are listed by their target.
Dateien bestand(const fs::path& wurzel) {
    // The keys have the same form as those in `Fall`, so maps compare directly. FIFOs and empty
    // folders do not appear, and a missing folder gives an empty map.
    Dateien d;
    if (!fs::exists(wurzel)) return d;
    for (auto it = fs::recursive_directory_iterator(wurzel); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = it->path().lexically_relative(wurzel).generic_string();
        // Asked before `is_regular_file`, which follows links and would list a linked file as a
        // copy. The iterator does not enter linked folders by default.
        if (it->is_symlink())
            d[rel] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file())
            d[rel] = testhilfe::dateiLesen(it->path());
    }
    return d;
}

// Uses `lstat`, so a link would report its own mode and not that of its target. If the call fails,
// the zeroed struct gives 0, which matches none of the expected modes.
unsigned modus(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// `anzahl` is the number of files copied, and `danach` is the complete target afterwards,
// including what was there before.
struct Fall {
    const char* name;
    Dateien quelle;
    Dateien ziel;
    std::int64_t anzahl;
    Dateien danach;
    // Extra items (links, FIFOs), given the source, the target and a folder outside both.
    std::function<void(const fs::path& quelle, const fs::path& ziel, const fs::path& draussen)> extra = {};
};

}  // namespace

// An existing name in the target wins, whatever its content, and even a dangling link counts as
// existing. Hidden files are skipped by their own name only, so a file in a hidden folder is
// copied. "Zeitmaschine" is left out at the top level but not inside another folder.
TEST(AlteDaten, KopiertNurWasFehlt) {
    const Fall faelle[] = {
        {"Ziel hat schon alles",
         {{"Feiertage.json", "{}"}, {"Sicherungen/2024_Aufgaben.csv", "a"}},
         {{"Feiertage.json", "{}"}, {"Sicherungen/2024_Aufgaben.csv", "a"}},
         0,
         {{"Feiertage.json", "{}"}, {"Sicherungen/2024_Aufgaben.csv", "a"}}},
        {"Sicherung kommt in den neuen Ordner Sicherungen",
         {{"Sicherungen/2024_Aufgaben.csv", "alt"}},
         {},
         1,
         {{"Sicherungen/2024_Aufgaben.csv", "alt"}}},
        {"Versteckte Dateien nie, Dateien in versteckten Ordnern schon",
         {{".DS_Store", "x"}, {"Sicherungen/.x.csv.abc123", "halb"}, {".alt/Feiertage.json", "f"}},
         {},
         1,
         {{".alt/Feiertage.json", "f"}}},
        {"Zeitmaschine oben bleibt, tiefer wird sie betreten",
         {{"Zeitmaschine/2023/Aufgaben.csv", "z"}, {"Zeitmaschine/x", "z"}, {"Sicherungen/Zeitmaschine/a.csv", "s"}},
         {},
         1,
         {{"Sicherungen/Zeitmaschine/a.csv", "s"}}},
        {"Gleichnamige Datei mit anderem Inhalt bleibt",
         {{"Feiertage.json", "alt"}, {"Sicherungen/b.csv", "neu"}},
         {{"Feiertage.json", "neuer Stand"}},
         1,
         {{"Feiertage.json", "neuer Stand"}, {"Sicherungen/b.csv", "neu"}}},
        {"Verknüpfungen werden weder verfolgt noch kopiert",
         {{"Feiertage.json", "f"}},
         {},
         1,
         {{"Feiertage.json", "f"}},
         [](const fs::path& q, const fs::path&, const fs::path& draussen) {
             // Both links lead out of the source to a real file. Following either one would bring
             // "geheim.txt" into the target, and `bestand` would show it.
             testhilfe::dateiSchreiben(draussen / "geheim.txt", "g");
             fs::create_directory_symlink(draussen, q / "Fremd");
             fs::create_symlink(draussen / "geheim.txt", q / "Verweis.txt");
         }},
        {"Eine FIFO wird übergangen, ohne dass das Öffnen hängt",
         {{"Sicherungen/a.csv", "a"}},
         {},
         1,
         {{"Sicherungen/a.csv", "a"}},
         [](const fs::path& q, const fs::path&, const fs::path&) { ASSERT_EQ(::mkfifo((q / "Rohr").c_str(), 0600), 0); }},
        {"Ein Verweis am Zielort zählt als vorhanden",
         {{"Feiertage.json", "f"}},
         {},
         0,
         {{"Feiertage.json", "-> nirgends"}},
         [](const fs::path&, const fs::path& z, const fs::path&) { fs::create_symlink("nirgends", z / "Feiertage.json"); }},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        testhilfe::TempOrdner tmp;
        const fs::path quelle = tmp / "alt", ziel = tmp / "neu", draussen = tmp / "draussen";
        fs::create_directories(quelle);
        fs::create_directories(ziel);
        fs::create_directories(draussen);
        anlegen(quelle, f.quelle);
        anlegen(ziel, f.ziel);
        // Runs after both folders are filled and before the copy, so links and FIFOs are in place
        // when the walk starts.
        if (f.extra) f.extra(quelle, ziel, draussen);
        EXPECT_EQ(AlteDaten::uebernehmen(quelle, ziel), f.anzahl);
        // Compares the whole target, so a surplus file fails the case just as a missing one does.
        EXPECT_EQ(bestand(ziel), f.danach);
    }
}

// A missing source is no error, and the target must not be created for it either.
TEST(AlteDaten, FehlenderQuellordnerGibtNull) {
    testhilfe::TempOrdner tmp;
    EXPECT_EQ(AlteDaten::uebernehmen(tmp / "gibtsnicht", tmp / "neu"), 0);
    EXPECT_FALSE(fs::exists(tmp / "neu"));
}

TEST(AlteDaten, NeueOrdner0700Dateien0600) {
    testhilfe::TempOrdner tmp;
    anlegen(tmp / "alt", {{"Sicherungen/Tief/a.csv", "a"}, {"Feiertage.json", "f"}});
    // The source is readable by others, so a 0600 copy shows that the mode is not carried over.
    fs::permissions(tmp / "alt" / "Feiertage.json", fs::perms(0644));
    fs::create_directories(tmp / "neu");
    ::umask(022);
    // With a umask of 022, plain creation would give 0755 and 0644. The narrower modes must
    // therefore be set by the copy itself. The umask applies to the whole process and is not put
    // back.
    EXPECT_EQ(AlteDaten::uebernehmen(tmp / "alt", tmp / "neu"), 2);
    EXPECT_EQ(modus(tmp / "neu" / "Sicherungen"), 0700u);
    EXPECT_EQ(modus(tmp / "neu" / "Sicherungen" / "Tief"), 0700u);
    EXPECT_EQ(modus(tmp / "neu" / "Sicherungen" / "Tief" / "a.csv"), 0600u);
    EXPECT_EQ(modus(tmp / "neu" / "Feiertage.json"), 0600u);
}

TEST(AlteDaten, UeberlappendeOrdnerWerdenAbgelehnt) {
    testhilfe::TempOrdner tmp;
    // The home folder holds the support folder: the walk would copy it into itself.
    const fs::path heim = tmp / "heim", ziel = heim / ".local/share/Mervask";
    anlegen(heim, {{"Dokumente/brief.txt", "b"}});
    anlegen(ziel, {{"Feiertage.json", "f"}});
    // Refused if the source holds the target, if the target holds the source, and if both are the
    // same folder. The spellings with "." and ".." name the same places, so comparing the path
    // text alone would let them through.
    const std::pair<fs::path, fs::path> paare[] = {
        {heim, ziel}, {ziel, ziel}, {ziel / ".", ziel}, {ziel, heim}, {heim / "Dokumente" / "..", ziel}};
    for (const auto& [q, z] : paare) {
        SCOPED_TRACE(q.string() + " -> " + z.string());
        try {
            AlteDaten::uebernehmen(q, z);
            // Reached only if the call returns. An exception of another type is not caught below
            // and fails the test too.
            ADD_FAILURE() << "nicht abgelehnt";
        } catch (const AlteDatenFehler& f) {
            EXPECT_EQ(f.fall(), AlteDatenFehlerFall::eigenerOrdner);
            EXPECT_STREQ(f.what(), AlteDaten::eigenerOrdnerText);
        }
    }
    // After five refused calls both folders hold what they held before: the letter and the one
    // file in the target, which lies below the home folder and is counted there as well.
    EXPECT_EQ(bestand(ziel), (Dateien{{"Feiertage.json", "f"}}));
    EXPECT_EQ(bestand(heim).size(), 2u);
}

TEST(AlteDaten, AbbruchMittendrinLaesstKeineHalbeDatei) {
    testhilfe::TempOrdner tmp;
    // "Feiertage.json" comes first in name order and fits; the backup is cut by the
    // file-size limit half-way, as on a full disk.
    const std::string gross(64 * 1024, 'x');
    anlegen(tmp / "alt", {{"Feiertage.json", "f"}, {"Sicherungen/gross.csv", gross}, {"Sicherungen/z.csv", "z"}});
    fs::create_directories(tmp / "neu");
    rlimit vorher{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &vorher), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with an error that the copy can report.
    auto signal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit grenze = vorher;
    // 16 KiB against a file of 64 KiB, so the write breaks off partway. Only the soft limit is
    // lowered; raising it again up to the hard limit needs no privileges.
    grenze.rlim_cur = 16 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &grenze), 0);
    std::string meldung;
    try {
        AlteDaten::uebernehmen(tmp / "alt", tmp / "neu");
    } catch (const DateiFehler& f) {
        // Only kept here and compared further down, once the limit and the signal handler are
        // back, so that a failed check cannot leave them changed for later tests. It stays empty
        // if nothing was thrown.
        meldung = f.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &vorher);
    std::signal(SIGXFSZ, signal);
    EXPECT_EQ(meldung, "Sicherungen/gross.csv konnte nicht kopiert werden: Die Datei ist zu groß");
    // The earlier copy stays; no cut or hidden temporary file is left behind.
    EXPECT_EQ(bestand(tmp / "neu"), (Dateien{{"Feiertage.json", "f"}}));
    // A later run copies what is missing, whole.
    EXPECT_EQ(AlteDaten::uebernehmen(tmp / "alt", tmp / "neu"), 2);
    EXPECT_EQ(testhilfe::dateiLesen(tmp / "neu" / "Sicherungen" / "gross.csv"), gross);
}

// The error names the folder relative to the target and gives the system's reason in words.
TEST(AlteDaten, OrdnerAnlegenScheitertMitGrund) {
    testhilfe::TempOrdner tmp;
    anlegen(tmp / "alt", {{"Sicherungen/a.csv", "a"}});
    // A file where the folder belongs.
    anlegen(tmp / "neu", {{"Sicherungen", "keine Mappe"}});
    try {
        AlteDaten::uebernehmen(tmp / "alt", tmp / "neu");
        ADD_FAILURE() << "kein Fehler";
    } catch (const DateiFehler& f) {
        EXPECT_STREQ(f.what(), "Sicherungen konnte nicht angelegt werden: Ein Teil des Pfads ist kein Ordner");
    }
    // The file in the way keeps its content; it is neither replaced nor removed to make room for
    // the folder.
    EXPECT_EQ(testhilfe::dateiLesen(tmp / "neu" / "Sicherungen"), "keine Mappe");
}
