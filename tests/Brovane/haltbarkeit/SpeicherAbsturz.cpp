// The store's task writer killed at random moments: a fresh copy of this test program writes
// task lists until it is killed; the task file and the table backups must stay complete.
#include <gtest/gtest.h>

#include <QSettings>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "Brovane/ansicht/Text.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/aufgaben/Aufgabe.h"
#include "core/aufgaben/AufgabenCSV.h"
#include "core/basis/CSV.h"
#include "core/ordner/TilomaOrdner.h"
#include "plattform/Dateikoordinator.h"
#include "tests/Brovane/haltbarkeit/Runden.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// Long lists, so that copying the file into the backups takes many pieces.
std::vector<Aufgabe> listeVon(long version) {
    std::vector<Aufgabe> liste;
    const long anzahl = 1500 + (version * 37) % 1500;
    for (long i = 0; i < anzahl; ++i)
        liste.push_back(Aufgabe{.id = "A" + std::to_string(i),
                                .titel = "Version " + std::to_string(version) + " Aufgabe " + std::to_string(i),
                                .details = std::string(static_cast<std::size_t>(40 + i % 80), 'x')});
    return liste;
}

std::string bytesVon(long version) { return CSV::schreiben(AufgabenCSV::schreiben(listeVon(version))); }

// The version of a task file's bytes, after checking they are that version whole.
long versionPruefen(const fs::path& datei) {
    const std::string text = Dateikoordinator::lesen(datei);
    const auto p = text.find("Version ");
    const long v = p == std::string::npos ? -1 : std::strtol(text.c_str() + p + 8, nullptr, 10);
    EXPECT_TRUE(v >= 0 && text == bytesVon(v)) << datei << " ist keine vollständige Fassung (" << text.size()
                                               << " Bytes)";
    return v;
}

// The copy of this program that writes: started with the folders and the first version in
// its environment, writes BROVANE_HALTBAR_ANZAHL lists (endlessly without it), then ends.
TEST(SpeicherKind, SchreibtAufgabenBisZumAbbruch) {
    const char* heim = std::getenv("BROVANE_HALTBAR_HEIM");
    if (!heim) GTEST_SKIP() << "nur als Kind des Absturztests";
    const long ab = std::strtol(std::getenv("BROVANE_HALTBAR_AB"), nullptr, 10);
    const char* anzahl = std::getenv("BROVANE_HALTBAR_ANZAHL");
    testhilfe::qtAnwendung();
    QSettings einstellungen(qt((fs::path(heim) / "einstellungen.ini").string()), QSettings::IniFormat);
    TilomaDaten::Umgebung u;
    u.einstellungen = &einstellungen;
    u.appOrdner = fs::path(heim) / "Mervask";
    u.feiertageBasis = "https://127.0.0.1:9";
    u.pruefIntervall = 3600s;
    TilomaDaten daten(u);
    ASSERT_TRUE(testhilfe::warteBis([&] { return !daten.laedt() && daten.zuletztGelesen(); }));
    for (long v = ab; !anzahl || v < ab + std::strtol(anzahl, nullptr, 10); ++v) {
        daten.aufgabenSchreiben(listeVon(v));
        daten.aufgabenAbwarten();
        ASSERT_FALSE(daten.fehler()) << *daten.fehler();
    }
}

// Starts this program as the writer; its process id.
pid_t kindStarten(const fs::path& heim, long ab, std::optional<long> anzahl) {
    const pid_t kind = ::fork();
    if (kind != 0) return kind;
    ::setenv("BROVANE_HALTBAR_HEIM", heim.c_str(), 1);
    ::setenv("BROVANE_HALTBAR_AB", std::to_string(ab).c_str(), 1);
    if (anzahl) ::setenv("BROVANE_HALTBAR_ANZAHL", std::to_string(*anzahl).c_str(), 1);
    char name[] = "kind";
    char filter[] = "--gtest_filter=SpeicherKind.*";
    char* argv[] = {name, filter, nullptr};
    ::execv("/proc/self/exe", argv);
    ::_exit(127);
}

TEST(SpeicherAbsturz, AufgabendateiUndSicherungenBleibenVollstaendig) {
    const long runden = haltbarkeit::runden(3);
    std::mt19937 zufall(std::random_device{}());
    testhilfe::TempOrdner heim;
    testhilfe::TempOrdner tiloma;
    {
        QSettings einstellungen(qt((heim / "einstellungen.ini").string()), QSettings::IniFormat);
        einstellungen.setValue("TilomaOrdner", qt(tiloma.pfad().string()));
    }
    Dateikoordinator::schreiben(tiloma / "Aufgaben.csv", bytesVon(1));
    long stand = 1;
    long dauer = 0;  // of a start with one write, in microseconds
    const auto einmalSchreiben = [&](long version) {
        const auto vorher = steady_clock::now();
        const pid_t kind = kindStarten(heim.pfad(), version, 1);
        int status = 0;
        ASSERT_EQ(::waitpid(kind, &status, 0), kind);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "Der Neustart schrieb nicht";
        dauer = duration_cast<microseconds>(steady_clock::now() - vorher).count();
    };
    einmalSchreiben(++stand);
    // The store sorted the file into its planned folder.
    const fs::path aufgaben = TilomaOrdner(tiloma.pfad()).url("Aufgaben.csv");
    ASSERT_EQ(versionPruefen(aufgaben), stand);
    const fs::path sicherungen = heim / "Mervask" / "Sicherungen";
    const auto beginn = steady_clock::now();
    long geschrieben = 0;
    for (long runde = 0; runde < runden && !HasFailure(); ++runde) {
        const pid_t kind = kindStarten(heim.pfad(), stand + 1, std::nullopt);
        ASSERT_GT(kind, 0);
        // The start takes most of `dauer`; the kill lands in it or in one of the writes after it.
        ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<long>(dauer / 2, 2 * dauer)(zufall)));
        ::kill(kind, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(kind, &status, 0), kind);
        ASSERT_TRUE(WIFSIGNALED(status)) << "Das Kind endete vor dem Abbruch";

        const long jetzt = versionPruefen(aufgaben);
        ASSERT_GE(jetzt, stand);
        if (jetzt > stand) ++geschrieben;
        std::error_code ec;
        for (fs::directory_iterator it(sicherungen, ec), ende; !ec && it != ende; it.increment(ec))
            if (it->path().filename().string().ends_with("_Aufgaben.csv")) {
                EXPECT_LE(versionPruefen(it->path()), jetzt);
            }
        stand = jetzt + 1'000'000;
        einmalSchreiben(stand);
        ASSERT_EQ(versionPruefen(aufgaben), stand);
    }
    std::printf("Aufgaben: %ld Runden, %ld nach eigenem Schreiben, %.1f s\n", runden, geschrieben,
                duration<double>(steady_clock::now() - beginn).count());
}

}  // namespace
