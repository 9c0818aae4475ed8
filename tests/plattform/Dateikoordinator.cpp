/*
 * Exercises reading, writing, moving and locking of files through Dateikoordinator, and the form
 * of the ids from Uuid. The file tests each work in their own TempOrdner and check what is left on
 * disk as well as the results: contents, mode bits, dates and the number of entries. Refusals are
 * checked by the case the DateiFehler carries. Two tests fork a child that works on the same file
 * as the parent, which waits for it before the final checks.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/hilfe/TestHilfe.h"
#include "plattform/Dateikoordinator.h"
#include "plattform/Uuid.h"

using testhilfe::TempOrdner;

TEST(Dateikoordinator, SchreibenLesenUndModus) {
    TempOrdner t;
    auto p = t / "Tabelle.csv";
    EXPECT_FALSE(Dateikoordinator::lesenFallsVorhanden(p));
    EXPECT_THROW(Dateikoordinator::lesen(p), DateiFehler);
    Dateikoordinator::schreiben(p, "a;b\r\n");
    EXPECT_EQ(Dateikoordinator::lesen(p), "a;b\r\n");
    ::chmod(p.c_str(), 0640);
    // This write goes over an existing file whose mode was just set to 0640, and both the new text
    // and the old mode must be there afterwards.
    Dateikoordinator::schreiben(p, "neu");
    struct stat st {};
    ::stat(p.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Dateikoordinator::lesen(p), "neu");
    // No temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.pfad()), {}), 1);
    try {
        // The second argument limits the size: "neu" has 3 bytes, one more than the 2 allowed.
        Dateikoordinator::lesen(p, 2);
        FAIL();
    } catch (const DateiFehler& f) {
        EXPECT_EQ(f.fall(), DateiFehlerFall::zuGross);
    }
}

// The date the program's own write gave a file, as a listing of the folder sees it (the rename keeps
// the temporary file's date), under the path however it is spelled; another writer's date differs.
TEST(Dateikoordinator, EigeneAenderungIstDasDatumDerDatei) {
    TempOrdner t;
    // Seconds and nanoseconds become one number, so 5 s and 7 ns give 5000000007. Whole seconds
    // would not tell two quick writes apart.
    const auto datum = [](const std::filesystem::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0);
        return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    };
    const auto p = t / "Ordner.json";
    const auto n = t / "Neu.md";
    // Nothing has been written through the coordinator yet, so there is no date to report.
    EXPECT_FALSE(Dateikoordinator::eigeneAenderung(p));
    Dateikoordinator::schreiben(p, "{}");
    Dateikoordinator::neuSchreiben(n, "# Neu\n");
    EXPECT_EQ(Dateikoordinator::eigeneAenderung(p), datum(p));
    EXPECT_EQ(Dateikoordinator::eigeneAenderung(t / "." / "Ordner.json"), datum(p));
    EXPECT_EQ(Dateikoordinator::eigeneAenderung(n), datum(n));
    // File systems may stamp files with a coarse clock; without the pause the foreign write could
    // get the same date as the program's own.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Writes with a plain stream, past the coordinator, so the date it remembers stays that of its
    // own write.
    testhilfe::dateiSchreiben(p, "{\"fremd\":1}");
    EXPECT_NE(Dateikoordinator::eigeneAenderung(p), datum(p));
}

TEST(Dateikoordinator, FehlgeschlagenesSchreibenNenntDateiUndGrund) {
    TempOrdner t;
    // A folder in the file's place stops the write even for root.
    std::filesystem::create_directory(t / "Karten.csv");
    try {
        Dateikoordinator::schreiben(t / "Karten.csv", "x");
        FAIL();
    } catch (const DateiFehler& f) {
        EXPECT_EQ(f.fall(), DateiFehlerFall::nichtSchreibbar);
        EXPECT_STREQ(f.what(), "Karten.csv konnte nicht geschrieben werden: Das ist ein Ordner");
        EXPECT_EQ(f.datei(), "Karten.csv");
        EXPECT_EQ(f.grund(), "Das ist ein Ordner");
    }
    // An error built without a file has an empty datei(), and its reason is the whole message.
    DateiFehler ohneDatei(DateiFehlerFall::nichtGefunden, "„..“ ist kein gültiger Dateiname.");
    EXPECT_TRUE(ohneDatei.datei().empty());
    EXPECT_EQ(ohneDatei.grund(), ohneDatei.meldung());
    // No temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.pfad()), {}), 1);
}

TEST(Dateikoordinator, VerschiebenErsetztNie) {
    TempOrdner t;
    Dateikoordinator::schreiben(t / "a", "A");
    Dateikoordinator::schreiben(t / "b", "B");
    try {
        Dateikoordinator::verschiebenOhneErsetzen(t / "a", t / "b");
        FAIL();
    } catch (const DateiFehler& f) {
        EXPECT_EQ(f.fall(), DateiFehlerFall::existiert);
    }
    EXPECT_EQ(Dateikoordinator::lesen(t / "b"), "B");
    // Works only if the refused move above left "a" in place with its contents.
    Dateikoordinator::verschiebenOhneErsetzen(t / "a", t / "c");
    EXPECT_EQ(Dateikoordinator::lesen(t / "c"), "A");
    EXPECT_FALSE(std::filesystem::exists(t / "a"));
}

TEST(Dateikoordinator, NeuSchreibenErsetztNie) {
    TempOrdner t;
    Dateikoordinator::schreiben(t / "a", "A");
    ::chmod((t / "a").c_str(), 0640);
    try {
        // Asks for 0600 while the file has 0640, so the mode check below also shows that a refused
        // call leaves the mode alone.
        Dateikoordinator::neuSchreiben(t / "a", "neu", 0600);
        FAIL();
    } catch (const DateiFehler& f) {
        EXPECT_EQ(f.fall(), DateiFehlerFall::existiert);
    }
    struct stat st {};
    ASSERT_EQ(::stat((t / "a").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Dateikoordinator::lesen(t / "a"), "A");
    // A link pointing nowhere is a name that is taken, too.
    std::filesystem::create_symlink(t / "fehlt", t / "link");
    // exists() follows links and would call this name free, and an ordinary open for writing would
    // create "fehlt" through the link. Hence the check on the target afterwards.
    EXPECT_THROW(Dateikoordinator::neuSchreiben(t / "link", "neu"), DateiFehler);
    EXPECT_FALSE(std::filesystem::exists(t / "fehlt"));

    Dateikoordinator::neuSchreiben(t / "b", "B", 0600);
    EXPECT_EQ(Dateikoordinator::lesen(t / "b"), "B");
    ASSERT_EQ(::stat((t / "b").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Only a, link and b: no temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.pfad()), {}), 3);
}

TEST(Dateikoordinator, LeserSiehtNieHalbeDatei) {
    TempOrdner t;
    auto p = t / "Journal.csv";
    // The two texts differ in both length and letter, so a cut-off or mixed read equals neither.
    const std::string a(200000, 'a'), b(300000, 'b');
    Dateikoordinator::schreiben(p, a);
    pid_t kind = fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        // Starts with b, since a is already in the file; from then on each write changes the
        // contents.
        for (int i = 0; i < 300; ++i) Dateikoordinator::schreiben(p, i % 2 ? a : b);
        // _exit leaves without running destructors. A normal return would let the child's copy of
        // t delete the folder the parent is still reading from.
        _exit(0);
    }
    int fehler = 0;
    for (int i = 0; i < 300; ++i) {
        std::string s = Dateikoordinator::lesen(p);
        if (s != a && s != b) ++fehler;
    }
    int status = 0;
    waitpid(kind, &status, 0);
    EXPECT_EQ(fehler, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Lock files go when no one holds them; a holder that waited on a file its
// predecessor removed still excludes everyone else.
TEST(Dateikoordinator, SperrdateienBleibenNichtLiegen) {
    TempOrdner t;
    const auto ordner = Dateikoordinator::sperrOrdner();
    EXPECT_NE(ordner.string().find("brovane"), std::string::npos);
    int liegenGeblieben = 0;
    for (int i = 0; i < 1000; ++i) {
        const auto p = t / ("Datei" + std::to_string(i) + ".csv");
        Dateikoordinator::schreiben(p, "x");
        EXPECT_EQ(Dateikoordinator::lesen(p), "x");
        {
            // The lock file must exist while the lock is held. The lock ends with this block,
            // before the move.
            Dateikoordinator::Sperre s(p);
            EXPECT_TRUE(std::filesystem::exists(Dateikoordinator::sperrDatei(p)));
        }
        Dateikoordinator::verschiebenOhneErsetzen(p, t / ("Neu" + std::to_string(i) + ".csv"));
        // Each round adds 0 to 2, one for a lock file left under the old name and one under the
        // new, so a single leftover makes the sum nonzero.
        liegenGeblieben += std::filesystem::exists(Dateikoordinator::sperrDatei(p)) +
                           std::filesystem::exists(Dateikoordinator::sperrDatei(t / ("Neu" + std::to_string(i) + ".csv")));
    }
    EXPECT_EQ(liegenGeblieben, 0);

    // Two processes of four threads each count up one file under the lock.
    const auto zaehler = t / "Zaehler.txt";
    // The counter must start as a number, because std::stoi throws on empty text.
    Dateikoordinator::schreiben(zaehler, "0");
    auto hochzaehlen = [&] {
        std::vector<std::thread> faeden;
        for (int f = 0; f < 4; ++f)
            faeden.emplace_back([&] {
                for (int i = 0; i < 50; ++i) {
                    // Held from the read to the write, so that counting up is one step. If two
                    // threads both read 7, both would write 8 and one count would be lost.
                    Dateikoordinator::Sperre s(zaehler);
                    s.schreiben(std::to_string(std::stoi(s.lesen()) + 1));
                }
            });
        for (auto& f : faeden) f.join();
    };
    // Forks while the parent has none of the counting threads running; child and parent then each
    // start their own four.
    pid_t kind = fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        hochzaehlen();
        _exit(0);
    }
    hochzaehlen();
    int status = 0;
    waitpid(kind, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // 2 processes × 4 threads × 50 rounds = 400; any lost update leaves a smaller number.
    EXPECT_EQ(Dateikoordinator::lesen(zaehler), "400");
    EXPECT_FALSE(std::filesystem::exists(Dateikoordinator::sperrDatei(zaehler)));
}

TEST(Uuid, GrossUndEindeutig) {
    std::string a = Uuid::neu(), b = Uuid::neu();
    // 32 hex digits and 4 hyphens make 36 characters. The loop below rules out lower-case letters
    // only; digits and hyphens pass.
    EXPECT_EQ(a.size(), 36u);
    EXPECT_NE(a, b);
    for (char c : a) EXPECT_FALSE(c >= 'a' && c <= 'z');
}
