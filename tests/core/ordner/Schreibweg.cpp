#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/ordner/Schreibweg.h"
#include "core/ordner/TilomaOrdner.h"
#include "plattform/Dateikoordinator.h"
#include "tests/hilfe/TestHilfe.h"

namespace fs = std::filesystem;
using namespace std::chrono;
using testhilfe::dateiLesen;
using testhilfe::dateiSchreiben;
using testhilfe::TempOrdner;

namespace {

// A clock of the test's own, ahead of the real one so that real file times never lie in its
// future; each wait moves it on and runs what another program does at that moment.
struct Uhr {
    Ruhelesung::Zeitpunkt jetzt = system_clock::now() + hours(1);
    std::function<void(Ruhelesung::Zeitpunkt)> waehrendDesWartens;
    bool abbrechen = false;
    Ruhelesung::Uhr uhr() {
        return {[this] { return jetzt; },
                [this](milliseconds d) {
                    if (abbrechen) return false;
                    jetzt += d;
                    if (waehrendDesWartens) waehrendDesWartens(jetzt);
                    return true;
                }};
    }
};

void zeitSetzen(const fs::path& p, Ruhelesung::Zeitpunkt t) {
    const auto n = duration_cast<nanoseconds>(t.time_since_epoch()).count();
    const timespec z[2] = {{n / 1000000000, n % 1000000000}, {n / 1000000000, n % 1000000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), z, 0), 0);
}

Schreibweg::Auftrag auftrag(const fs::path& ziel, Uhr& u, Schreibweg::Aenderung aendern) {
    Schreibweg::Auftrag a;
    a.ziel = ziel;
    a.form = Schreibweg::Form::tabelle;
    a.zeiten = {.ruhe = 4000ms, .frist = 10000ms, .pause = 250ms};
    a.uhr = u.uhr();
    a.aendern = std::move(aendern);
    return a;
}

// Appends a row to the table as read.
Schreibweg::Aenderung anhaengen(std::string zeile) {
    return [zeile](const std::optional<std::string>& platte) -> std::optional<std::string> {
        return platte.value_or("Id;Name\n") + zeile + "\n";
    };
}

std::string grund(const Schreibweg::Auftrag& a) {
    try {
        Schreibweg::aendern(a);
    } catch (const DateiFehler& f) {
        return f.grund();
    }
    return "";
}

}  // namespace

// Inside a folder taken as the shared folder only the one way writes; private files beside it
// (hidden entries, other folders) still take the plain writers.
TEST(Schreibweg, NurDerEineWegSchreibtInDenGeteiltenOrdner) {
    TempOrdner t;
    const TilomaOrdner ordner(t / "Tiloma");
    fs::create_directories(t / "Tiloma" / "Aufgaben");
    for (const fs::path& p : {t / "Tiloma" / "Karten.csv", t / "Tiloma" / "Aufgaben" / "Neu.md"}) {
        EXPECT_THROW(Dateikoordinator::schreiben(p, "x"), DateiFehler) << p;
        EXPECT_THROW(Dateikoordinator::neuSchreiben(p, "x"), DateiFehler) << p;
        EXPECT_THROW(Dateikoordinator::Sperre(p).schreiben("x"), DateiFehler) << p;
        EXPECT_FALSE(fs::exists(p));
    }
    fs::create_directories(t / "Tiloma" / ".cache");
    EXPECT_NO_THROW(Dateikoordinator::schreiben(t / "Tiloma" / ".cache" / "x", "x")) << "a hidden entry is no data";
    EXPECT_NO_THROW(Dateikoordinator::schreiben(t / "Tilomaanderes.csv", "x"));
    Uhr u;
    const auto e = Schreibweg::aendern(auftrag(t / "Tiloma" / "Karten.csv", u, anhaengen("a;1")));
    EXPECT_TRUE(e.geschrieben);
    EXPECT_EQ(dateiLesen(t / "Tiloma" / "Karten.csv"), "Id;Name\na;1\n");
}

// A file another program holds open for writing is not settled, however long it stalls: the write
// waits and, at the limit, says so and writes nothing. Once the writer has closed the file and it
// stayed the same for the quiet interval, the change lands on the whole file.
TEST(Schreibweg, WartetSolangeEinAnderesProgrammDieDateiOffenHaelt) {
    TempOrdner t;
    const fs::path datei = t / "Karten.csv";
    dateiSchreiben(datei, "Id;Name\n1;a\n2;b\n");
    Uhr u;
    zeitSetzen(datei, u.jetzt - hours(1));
    const int fd = ::open(datei.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    const auto offenBleibt = Dateikoordinator::offenZumSchreiben(datei);
    if (!offenBleibt) GTEST_SKIP() << "this file system cannot tell";
    EXPECT_TRUE(*offenBleibt);
    EXPECT_EQ(grund(auftrag(datei, u, anhaengen("9;neu"))), Schreibweg::unvollstaendig);
    EXPECT_EQ(dateiLesen(datei), "Id;Name\n1;a\n2;b\n");

    // The phone writes its third row 2 s into the wait and closes the file 1 s later.
    const auto beginn = u.jetzt;
    bool geschlossen = false;
    u.waehrendDesWartens = [&](Ruhelesung::Zeitpunkt jetzt) {
        if (!geschlossen && jetzt - beginn >= 2s) {
            ASSERT_EQ(::write(fd, "3;c\n", 4), 4);
            ::close(fd);
            geschlossen = true;
        }
    };
    Schreibweg::aendern(auftrag(datei, u, anhaengen("9;neu")));
    EXPECT_EQ(dateiLesen(datei), "Id;Name\n1;a\n2;b\n3;c\n9;neu\n");
    EXPECT_FALSE(Dateikoordinator::offenZumSchreiben(datei).value_or(false));
}

// A writer can set the modification time back, but not the status-change time: a file rewritten
// just now and dated an hour back is not taken as settled at once.
TEST(Schreibweg, ZurueckgesetzteZeitMachtKeineDateiAlt) {
    TempOrdner t;
    const fs::path datei = t / "Karten.csv";
    dateiSchreiben(datei, "Id;Name\n1;a\n");
    Uhr u;
    zeitSetzen(datei, system_clock::now() - hours(1));
    u.jetzt = system_clock::now();
    bool gewartet = false;
    auto a = auftrag(datei, u, anhaengen("2;b"));
    a.wartet = [&] { gewartet = true; };
    Schreibweg::aendern(a);
    EXPECT_TRUE(gewartet);
    EXPECT_EQ(dateiLesen(datei), "Id;Name\n1;a\n2;b\n");
}

// The last check before the rename: a file another program replaced after the settled read is read,
// settled and changed again, so its change stays; a file created meanwhile is never replaced by a
// write that found none.
TEST(Schreibweg, LetztePruefungVorDemUmbenennen) {
    TempOrdner t;
    const fs::path datei = t / "Karten.csv";
    dateiSchreiben(datei, "Id;Name\n1;a\n");
    Uhr u;
    zeitSetzen(datei, u.jetzt - hours(1));
    int laeufe = 0;
    auto a = auftrag(datei, u, [&](const std::optional<std::string>& platte) -> std::optional<std::string> {
        if (++laeufe == 1) {
            // The phone renames its new state over the file right after our read.
            dateiSchreiben(t / ".neu", "Id;Name\n1;a\n5;vom Telefon\n");
            fs::rename(t / ".neu", datei);
        }
        return *platte + "2;b\n";
    });
    const auto e = Schreibweg::aendern(a);
    EXPECT_EQ(laeufe, 2);
    EXPECT_EQ(dateiLesen(datei), "Id;Name\n1;a\n5;vom Telefon\n2;b\n");
    EXPECT_EQ(e.platte, "Id;Name\n1;a\n5;vom Telefon\n");

    const fs::path neu = t / "Neu.csv";
    laeufe = 0;
    auto b = auftrag(neu, u, [&](const std::optional<std::string>& platte) -> std::optional<std::string> {
        if (++laeufe == 1) {
            EXPECT_FALSE(platte);
            dateiSchreiben(neu, "Id;Name\n7;zuerst\n");
        }
        return platte.value_or("Id;Name\n") + "8;danach\n";
    });
    Schreibweg::aendern(b);
    EXPECT_EQ(dateiLesen(neu), "Id;Name\n7;zuerst\n8;danach\n");
}

// The backup holds the bytes of this write's settled read, never a file caught half laid down; the
// loss guard compares with the last settled state and keeps it when many rows are gone.
TEST(Schreibweg, SicherungUndVerlustwaechter) {
    TempOrdner t;
    const TilomaOrdner ordner(t / "Tiloma");
    const fs::path datei = t / "Tiloma" / "Karten.csv";
    fs::create_directories(datei.parent_path());
    std::string ganz = "Id;Name\n";
    for (int i = 0; i < 20; ++i) ganz += std::to_string(i) + ";Karte " + std::to_string(i) + "\n";
    dateiSchreiben(datei, ganz);
    Uhr u;
    zeitSetzen(datei, u.jetzt - hours(1));
    auto a = auftrag(datei, u, anhaengen("x;neu"));
    a.sicherung = Schreibweg::Sicherung{t / "Sicherungen", "Karten.csv", 50};
    a.verlustOrdner = t / "Sicherungen";
    a.zeit = [] { return system_clock::time_point(seconds(1'800'000'000)); };
    // The phone lays the file down in place: 3 rows, a stall of 1.5 s, then the rest.
    const int fd = ::open(datei.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    const std::string teil = ganz.substr(0, ganz.find("3;"));
    ASSERT_EQ(::write(fd, teil.data(), teil.size()), static_cast<ssize_t>(teil.size()));
    const auto beginn = u.jetzt;
    bool fertig = false;
    u.waehrendDesWartens = [&](Ruhelesung::Zeitpunkt jetzt) {
        if (!fertig && jetzt - beginn >= 1500ms) {
            const std::string rest = ganz.substr(teil.size());
            ASSERT_EQ(::write(fd, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
            ::close(fd);
            fertig = true;
        }
    };
    const auto e = Schreibweg::aendern(a);
    EXPECT_FALSE(e.warnung);
    EXPECT_EQ(dateiLesen(datei), ganz + "x;neu\n");
    std::vector<std::string> kopien;
    for (const auto& k : fs::directory_iterator(t / "Sicherungen")) kopien.push_back(k.path().filename().string());
    ASSERT_EQ(kopien.size(), 1u);
    EXPECT_EQ(dateiLesen(t / "Sicherungen" / kopien[0]), ganz);

    // The phone's file settles with 4 of 21 rows: the write goes on, but says so and keeps the full state.
    dateiSchreiben(datei, "Id;Name\n0;Karte 0\n1;Karte 1\n2;Karte 2\n");
    zeitSetzen(datei, u.jetzt - hours(1));
    a.zeit = [] { return system_clock::time_point(seconds(1'800'000'100)); };
    u.waehrendDesWartens = {};
    const auto f = Schreibweg::aendern(a);
    ASSERT_TRUE(f.warnung);
    EXPECT_EQ(f.fehlend, 17u);
    EXPECT_EQ(*f.warnung,
              "In Karten.csv fehlen 17 Zeilen gegen\u00fcber dem vorigen Stand. Eine Kopie des vorigen Stands liegt in den "
              "Sicherungen (\u2026_Karten-vor-Verlust.csv).");
    bool kopie = false;
    for (const auto& k : fs::directory_iterator(t / "Sicherungen"))
        if (k.path().filename().string().ends_with("_Karten-vor-Verlust.csv")) {
            kopie = true;
            EXPECT_EQ(dateiLesen(k.path()), ganz + "x;neu\n");
        }
    EXPECT_TRUE(kopie);
}

// What the change removed itself is the user's: no warning. A table that does not read is never
// replaced; new bytes that do not read back are not written; "Abbrechen" stops the wait.
TEST(Schreibweg, GrenzenDesSchreibens) {
    TempOrdner t;
    const fs::path datei = t / "Karten.csv";
    std::string ganz = "Id;Name\n";
    for (int i = 0; i < 20; ++i) ganz += std::to_string(i) + ";K\n";
    dateiSchreiben(datei, ganz);
    Uhr u;
    zeitSetzen(datei, u.jetzt - hours(1));
    Ruhelesung::ruhigerStand(datei, ganz);
    const auto e = Schreibweg::aendern(
        auftrag(datei, u, [](const std::optional<std::string>&) -> std::optional<std::string> { return "Id;Name\n"; }));
    EXPECT_TRUE(e.geschrieben);
    EXPECT_FALSE(e.warnung);

    dateiSchreiben(datei, std::string("Id;Name\n1;\xff\n"));
    zeitSetzen(datei, u.jetzt - hours(1));
    EXPECT_NE(grund(auftrag(datei, u, anhaengen("2;b"))), "");
    EXPECT_EQ(dateiLesen(datei), "Id;Name\n1;\xff\n");

    dateiSchreiben(datei, "{}");
    zeitSetzen(datei, u.jetzt - hours(1));
    auto j = auftrag(datei, u, [](const std::optional<std::string>&) -> std::optional<std::string> { return "{\"a\":"; });
    j.form = Schreibweg::Form::json;
    EXPECT_NE(grund(j), "");
    EXPECT_EQ(dateiLesen(datei), "{}");

    dateiSchreiben(datei, "Id;Name\n1;a\n");  // fresh: waits for the quiet interval
    u.abbrechen = true;
    EXPECT_EQ(grund(auftrag(datei, u, anhaengen("2;b"))), Schreibweg::abgebrochen);
    EXPECT_EQ(dateiLesen(datei), "Id;Name\n1;a\n");
}
