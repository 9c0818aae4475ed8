#include "core/ordner/Ruhelesung.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/basis/Tabelle.h"
#include "plattform/Dateikoordinator.h"
#include "tests/hilfe/TestHilfe.h"

namespace fs = std::filesystem;
using namespace std::chrono;
using testhilfe::TempOrdner;

namespace {

TEST(Ruhelesung, ZeilenendeWieDerLeser) {
    struct Fall {
        const char* bytes;
        bool amEnde;
        std::size_t zeilen;
    };
    const Fall faelle[] = {
        {"", true, 0},
        {"Id;Titel\r\n1;a\r\n", true, 2},
        {"Id;Titel\r\n1;a", false, 2},
        {"Id;Titel\r\n1;", false, 2},
        // A line feed inside a quoted multi-line cell ends no row.
        {"Id;Details\n1;\"Zeile 1\nZeile 2\"\n", true, 2},
        {"Id;Details\n1;\"Zeile 1\n", false, 2},
        {"Id;Details\n1;\"Zeile 1\nZeile \"\"2\"\"\n", false, 2},
        {"Id;Details\n1;\"Zeile 1\nZeile \"\"2\"\"\"\n2;x\n", true, 3},
        // The closing quote may be the first of two: the row is not over yet.
        {"Id;Details\n1;\"x\"", false, 2},
        // A quote inside an unquoted cell is text.
        {"Id;Details\n1;a\"b\n2;c\n", true, 3},
        // The separator comes from the first line; a quote opens a cell only after it.
        {"\xEF\xBB\xBFId,Details\n1,\"x\ny\"\n", true, 2},
        {"Id,Details\n1;\"x\ny\"\n", true, 3},
        {"Id;Titel\r1;a\r2;b\r\n", true, 3},
        // A carriage return at the end may be the first half of CR LF.
        {"Id;Titel\r\n1;a\r", false, 2},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::PrintToString(std::string(f.bytes)));
        EXPECT_EQ(Ruhelesung::amZeilenende(f.bytes), f.amEnde);
        EXPECT_EQ(Ruhelesung::zeilenZahl(f.bytes), f.zeilen);
    }
}

TEST(Ruhelesung, Verlustschwellen) {
    const auto ids = [](int von, int bis) {
        std::vector<std::string> v;
        for (int i = von; i < bis; ++i) v.push_back("A" + std::to_string(i));
        return v;
    };
    struct Fall {
        const char* name;
        std::vector<std::string> vorher, nachher, ausgenommen;
        std::size_t fehlend;
        bool meldet;
    };
    const Fall faelle[] = {
        {"neun von zwanzig", ids(0, 20), ids(9, 20), {}, 9, false},
        {"zehn von vierzig", ids(0, 40), ids(10, 40), {}, 10, true},
        {"zehn von einundvierzig", ids(0, 41), ids(10, 41), {}, 10, false},
        {"einer vom Nutzer gelöscht", ids(0, 40), ids(10, 40), {"A0"}, 9, false},
        {"Ausnahme ohne Fehlen zählt nicht", ids(0, 40), ids(10, 40), {"A30"}, 10, true},
        {"doppelte Zeile einmal weg", {"x", "x", "y"}, {"x", "y"}, {}, 1, false},
        {"neunundreißig von vierzig", ids(0, 40), ids(39, 40), {}, 39, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const std::size_t n = Ruhelesung::fehlend(f.vorher, f.nachher, f.ausgenommen);
        EXPECT_EQ(n, f.fehlend);
        EXPECT_EQ(Ruhelesung::verlust(n, f.vorher.size()), f.meldet);
    }
}

// Rows are compared on the columns both headers name, so a column the phone added is no loss;
// rows the user removed or changed are not missing.
TEST(Ruhelesung, FehlendeZeilenNachSpaltennamen) {
    Tabelle vorher;
    vorher.kopf = {"Name", "Nummer"};
    for (int i = 0; i < 12; ++i) vorher.zeilen.push_back({"Karte " + std::to_string(i), std::to_string(i)});
    vorher.zeilen.push_back({" ", ""});
    Tabelle nachher;
    nachher.kopf = {"Nummer", "Notiz", "Name"};
    for (int i = 0; i < 12; ++i) nachher.zeilen.push_back({std::to_string(i), "neu", "Karte " + std::to_string(i)});
    EXPECT_EQ(Ruhelesung::fehlendeZeilen(vorher, nachher, vorher, vorher), 0u);
    EXPECT_EQ(Ruhelesung::zeilenMitInhalt(vorher), 12u);

    Tabelle neu = vorher;
    neu.zeilen[0][1] = "99";                // changed by the user
    neu.zeilen.erase(neu.zeilen.begin() + 1);  // removed by the user
    Tabelle geschrieben = neu;
    geschrieben.zeilen.resize(3);  // the rest cut away
    // Of the 12 rows before, the user changed card 0 and removed card 1; the result keeps cards 2
    // and 3: cards 4 to 11 are missing.
    EXPECT_EQ(Ruhelesung::fehlendeZeilen(vorher, geschrieben, vorher, neu), 8u);
}

// A clock of the test's own: waiting moves it on and lets another program write at its moments.
struct Zeitlinie {
    Ruhelesung::Zeitpunkt jetzt = system_clock::now() + hours(1);
    std::multimap<Ruhelesung::Zeitpunkt, std::function<void()>> ereignisse;
    milliseconds gewartet{0};
    bool abbrechen = false;

    void bei(milliseconds nach, std::function<void()> was) { ereignisse.emplace(jetzt + nach, std::move(was)); }
    void faellige() {
        while (!ereignisse.empty() && ereignisse.begin()->first <= jetzt) {
            auto f = std::move(ereignisse.begin()->second);
            ereignisse.erase(ereignisse.begin());
            f();
        }
    }
    Ruhelesung::Uhr uhr() {
        return {[this] { return jetzt; },
                [this](milliseconds d) {
                    jetzt += d;
                    gewartet += d;
                    faellige();
                    return !abbrechen;
                }};
    }
    // Writes in place at the clock's moment, as a sync service does.
    void schreiben(const fs::path& datei, const std::string& bytes) {
        const int fd = ::open(datei.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
        zeitSetzen(datei, jetzt);
    }
    static void zeitSetzen(const fs::path& datei, Ruhelesung::Zeitpunkt t) {
        const auto ns = duration_cast<nanoseconds>(t.time_since_epoch()).count();
        timespec z[2] = {{ns / 1000000000, ns % 1000000000}, {ns / 1000000000, ns % 1000000000}};
        ASSERT_EQ(::utimensat(AT_FDCWD, datei.c_str(), z, 0), 0);
    }
};

TEST(Ruhelesung, WannEineDateiAlsRuhigGilt) {
    const Ruhelesung::Zeiten zeiten{.ruhe = 4000ms, .frist = 10000ms, .pause = 250ms};
    struct Fall {
        const char* name;
        // Sets the file up on the clock; may schedule later writes.
        std::function<void(Zeitlinie&, const fs::path&)> vorbereiten;
        bool ruhig;
        milliseconds gewartetMin, gewartetMax;
        const char* bytes;
    };
    const std::string ganz = "Id;Titel\n1;a\n2;b\n";
    const Fall faelle[] = {
        // A writer can date a file back; the status-change time, just now, still says it is fresh.
        {"zurueckdatiert", [&](Zeitlinie& z, const fs::path& d) { z.schreiben(d, ganz); Zeitlinie::zeitSetzen(d, z.jetzt - 1h); },
         true, 4000ms, 4000ms, "Id;Titel\n1;a\n2;b\n"},
        {"gerade geschrieben, endet an einer Zeile", [&](Zeitlinie& z, const fs::path& d) { z.schreiben(d, ganz); },
         true, 4000ms, 4000ms, "Id;Titel\n1;a\n2;b\n"},

        {"in der Zukunft datiert", [&](Zeitlinie& z, const fs::path& d) { z.schreiben(d, ganz); Zeitlinie::zeitSetzen(d, z.jetzt + 1h); },
         true, 4000ms, 4000ms, "Id;Titel\n1;a\n2;b\n"},
        {"Stillstand von 3 s nach einem Zeilenende",
         [&](Zeitlinie& z, const fs::path& d) {
             z.schreiben(d, "Id;Titel\n1;a\n");
             z.bei(3000ms, [&z, d, ganz] { z.schreiben(d, ganz); });
         },
         true, 7000ms, 7250ms, "Id;Titel\n1;a\n2;b\n"},
        {"ändert sich bis zur Frist",
         [&](Zeitlinie& z, const fs::path& d) {
             z.schreiben(d, ganz);
             for (int i = 1; i <= 5; ++i)
                 z.bei(milliseconds(2500 * i), [&z, d, ganz, i] { z.schreiben(d, ganz + std::to_string(i) + ";x\n"); });
         },
         false, 10000ms, 10000ms, "Id;Titel\n1;a\n2;b\n4;x\n"},
        {"fehlt", [](Zeitlinie&, const fs::path&) {}, true, 0ms, 0ms, nullptr},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        TempOrdner ordner;
        const fs::path datei = ordner / "Karten.csv";
        Zeitlinie z;
        f.vorbereiten(z, datei);
        bool gemeldet = false;
        const Ruhelesung l = Ruhelesung::lesen(datei, 1 << 20, zeiten, z.uhr(), [&] { gemeldet = true; });
        EXPECT_EQ(l.ruhig, f.ruhig);
        EXPECT_GE(z.gewartet, f.gewartetMin);
        EXPECT_LE(z.gewartet, f.gewartetMax);
        EXPECT_EQ(gemeldet, z.gewartet > 0ms);
        if (f.bytes) {
            ASSERT_TRUE(l.stand.bytes);
            EXPECT_EQ(*l.stand.bytes, f.bytes);
        } else {
            EXPECT_FALSE(l.stand.bytes);
        }
    }
}

// Old enough means both times: the modification time by the clock given, the status-change time by
// the system's, each older than the quiet interval by more than a coarse file system rounds off.
TEST(Ruhelesung, AltGenugNachBeidenZeiten) {
    const Ruhelesung::Zeiten zeiten{.ruhe = 40ms, .frist = 10000ms, .pause = 10ms, .unschaerfe = 20ms};
    TempOrdner ordner;
    const fs::path datei = ordner / "Karten.csv";
    Zeitlinie z;
    z.jetzt = system_clock::now();
    z.schreiben(datei, "Id;Titel\n1;a\n");
    Zeitlinie::zeitSetzen(datei, z.jetzt - 1h);
    EXPECT_FALSE(Ruhelesung::einmalLesen(datei, 1 << 20, zeiten, z.uhr()).ruhig);
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(Ruhelesung::einmalLesen(datei, 1 << 20, zeiten, z.uhr()).ruhig);
    // Dated within the rounding of the file system: not yet.
    Zeitlinie::zeitSetzen(datei, z.jetzt - 50ms);
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(Ruhelesung::einmalLesen(datei, 1 << 20, zeiten, z.uhr()).ruhig);
}

// The program's own last write counts as settled at once; the same bytes laid down again in place
// by a sync service do not, and neither does a write of the same size.
TEST(Ruhelesung, EigeneSchreibungGiltSofort) {
    const Ruhelesung::Zeiten zeiten{.ruhe = 4000ms, .frist = 10000ms, .pause = 250ms};
    TempOrdner ordner;
    const fs::path datei = ordner / "Aufgaben.csv";
    const std::string bytes = "Id;Titel\n1;a\n";
    Dateikoordinator::schreiben(datei, bytes);
    Ruhelesung::eigeneSchreibung(datei, bytes);
    EXPECT_EQ(Ruhelesung::letzterRuhigerStand(datei), bytes);
    Zeitlinie z;
    z.jetzt = system_clock::now();
    EXPECT_TRUE(Ruhelesung::einmalLesen(datei, 1 << 20, zeiten, z.uhr()).ruhig);

    // Within the same tick of the file clock: size and time stay, the bytes do not.
    const auto eigeneZeit = fs::last_write_time(datei);
    z.schreiben(datei, "Id;Titel\n1;b\n");
    fs::last_write_time(datei, eigeneZeit);
    EXPECT_FALSE(Ruhelesung::einmalLesen(datei, 1 << 20, zeiten, z.uhr()).ruhig);
    z.schreiben(datei, "Id;Titel\n1;b\n");
    EXPECT_FALSE(Ruhelesung::einmalLesen(datei, 1 << 20, zeiten, z.uhr()).ruhig);
    z.schreiben(datei, bytes);
    EXPECT_FALSE(Ruhelesung::einmalLesen(datei, 1 << 20, zeiten, z.uhr()).ruhig);

    // Waiting stops when the program quits.
    z.abbrechen = true;
    const Ruhelesung l = Ruhelesung::lesen(datei, 1 << 20, zeiten, z.uhr());
    EXPECT_FALSE(l.ruhig);
    EXPECT_EQ(z.gewartet, 250ms);
    Ruhelesung::vergessen(datei);
    EXPECT_FALSE(Ruhelesung::letzterRuhigerStand(datei));
}

}  // namespace
