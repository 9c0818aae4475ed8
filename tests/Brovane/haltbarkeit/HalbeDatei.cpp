// A sync service lays the phone's task file down in place and may be caught half-way: the store
// must read such a file as the state it had (or, for a list cut cleanly at a row, warn through
// the loss guard), and its writer must never make a cut list or a cut task permanent, nor write
// its own list over phone changes it has not loaded yet.
#include <gtest/gtest.h>

#include <QSettings>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#include "Brovane/ansicht/Text.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/aufgaben/Aufgabe.h"
#include "core/aufgaben/AufgabenCSV.h"
#include "core/basis/CSV.h"
#include "core/ordner/Ruhelesung.h"
#include "core/ordner/TilomaOrdner.h"
#include "plattform/Dateikoordinator.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

std::vector<Aufgabe> alteListe() {
    std::vector<Aufgabe> liste;
    for (int i = 0; i < 40; ++i)
        liste.push_back(Aufgabe{.id = "A" + std::to_string(i), .titel = "Aufgabe Nummer " + std::to_string(i)});
    return liste;
}

// The phone's state: one task renamed at length, two added.
std::vector<Aufgabe> neueListe() {
    std::vector<Aufgabe> liste = alteListe();
    liste[5].titel = "Auf dem Telefon umbenannt und dabei deutlich länger geworden!";
    liste.push_back(Aufgabe{.id = "B0", .titel = "Neu vom Telefon 0"});
    liste.push_back(Aufgabe{.id = "B1", .titel = "Neu vom Telefon 1"});
    return liste;
}

std::string bytesVon(const std::vector<Aufgabe>& liste) { return CSV::schreiben(AufgabenCSV::schreiben(liste)); }

std::map<std::string, std::string> titelNachId(const std::vector<Aufgabe>& liste) {
    std::map<std::string, std::string> aus;
    for (const Aufgabe& a : liste) EXPECT_TRUE(aus.emplace(a.id, a.titel).second) << a.id << " doppelt";
    return aus;
}

// In place, without the program's lock, as the sync service writes.
void inPlatzSchreiben(const fs::path& datei, std::string_view bytes) {
    const int fd = ::open(datei.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

struct Fall {
    const char* name;
    // Where the new bytes end on delivery, from the old and the new bytes.
    std::size_t (*schnitt)(const std::string& alt, const std::string& neu);
    // Cut at a row end: a complete shorter file, which only the loss guard can catch.
    bool zeilengrenze;
};

const Fall faelle[] = {
    {"mitten in einer Zeile", [](const std::string&, const std::string& neu) { return neu.size() * 3 / 5; }, false},
    {"mit der alten Länge", [](const std::string& alt, const std::string&) { return alt.size(); }, false},
    {"am Ende abgeschnitten", [](const std::string&, const std::string& neu) { return neu.size() - 5; }, false},
    {"leer", [](const std::string&, const std::string&) { return std::size_t{0}; }, false},
    {"an einer Zeilengrenze",
     [](const std::string&, const std::string& neu) { return neu.find('\n', neu.size() / 2) + 1; }, true},
};

// A file nobody wrote for an hour.
void alt(const fs::path& datei) {
    const auto t = system_clock::to_time_t(system_clock::now() - 1h);
    const timespec z[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, datei.c_str(), z, 0), 0);
}

// A store on a lived-in folder whose task file it has written once, so it knows its state.
struct Lager {
    explicit Lager(const std::vector<Aufgabe>& start = alteListe(), milliseconds frist = 10s, milliseconds ruhe = 500ms) {
        testhilfe::qtAnwendung();
        Dateikoordinator::schreiben(tiloma / "Aufgaben.csv", bytesVon(start));
        alt(tiloma / "Aufgaben.csv");
        // Dating a file back renews its status-change time; the test stands for an old file the
        // program itself left, so it counts as settled at once.
        Ruhelesung::eigeneSchreibung(tiloma / "Aufgaben.csv", bytesVon(start));
        einstellungen.setValue("TilomaOrdner", qt(tiloma.pfad().string()));
        TilomaDaten::Umgebung u;
        u.einstellungen = &einstellungen;
        u.appOrdner = heim / "Mervask";
        u.feiertageBasis = "https://127.0.0.1:9";
        u.pruefIntervall = 3600s;
        u.aufgabenFrist = frist;
        u.ruheIntervall = ruhe;
        daten = std::make_unique<TilomaDaten>(u);
        QObject::connect(daten.get(), &TilomaDaten::aufgabenWartenChanged, [this] {
            if (daten->aufgabenWarten()) gewartet = true;
        });
        bereit = testhilfe::warteBis([&] { return !daten->laedt() && daten->zuletztGelesen(); }) &&
                 daten->aufgabenSchreiben(daten->aufgaben());
        daten->aufgabenAbwarten();
        datei = TilomaOrdner(tiloma.pfad()).url("Aufgaben.csv");
    }

    void laden() {
        daten->neuLaden();
        ASSERT_TRUE(testhilfe::warteBis([&] { return !daten->laedt(); }));
    }

    std::vector<Aufgabe> aufDatei() const {
        daten->aufgabenAbwarten();
        return AufgabenCSV::lesen(CSV::lesen(Dateikoordinator::lesen(datei), AufgabenCSV::kopfSpalten()), {});
    }

    bool verlustGemeldet() const { return daten->fehler() && daten->fehler()->find("fehlen") != std::string::npos; }

    testhilfe::TempOrdner heim;
    testhilfe::TempOrdner tiloma;
    QSettings einstellungen{qt((heim / "einstellungen.ini").string()), QSettings::IniFormat};
    std::unique_ptr<TilomaDaten> daten;
    fs::path datei;
    bool bereit = false;
    // Whether a task write ever waited for the file.
    bool gewartet = false;
};

// The delivery stops half-way for good: loads keep the tasks they had, the writer waits, then
// leaves the cut file alone and says that the change is not saved; a list cut at a row end is
// read but the loss guard reports it.
TEST(HalbeDatei, BleibtHalbGeliefert) {
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        // The wait ends before the file could count as settled.
        Lager l(alteListe(), 1s, 2s);
        ASSERT_TRUE(l.bereit);
        const fs::path& datei = l.datei;
        auto& daten = l.daten;
        const std::string alt = bytesVon(alteListe());
        const std::string neu = bytesVon(neueListe());
        const std::size_t schnitt = fall.schnitt(alt, neu);
        ASSERT_LT(schnitt, neu.size());
        if (!fall.zeilengrenze && schnitt > 0) {
            ASSERT_NE(neu[schnitt - 1], '\n');
        }
        const std::string halb = neu.substr(0, schnitt);

        inPlatzSchreiben(datei, halb);
        l.laden();
        if (fall.zeilengrenze) {
            EXPECT_TRUE(l.verlustGemeldet()) << (daten->fehler() ? *daten->fehler() : "");
            continue;
        }
        EXPECT_EQ(titelNachId(daten->aufgaben()), titelNachId(alteListe()));
        EXPECT_FALSE(daten->fehler()) << *daten->fehler();

        // The writer meets the cut file itself, without a load in between.
        inPlatzSchreiben(datei, halb);
        Aufgabe eigene = alteListe()[0];
        eigene.titel = "Hier geändert";
        daten->aufgabeSpeichern(eigene);
        EXPECT_EQ(daten->aufgaben()[0].titel, "Hier geändert") << "zeigt die Änderung sofort";
        daten->aufgabenAbwarten();
        EXPECT_TRUE(l.gewartet);
        EXPECT_FALSE(daten->aufgabenWarten());
        EXPECT_EQ(Dateikoordinator::lesen(datei), halb);
        EXPECT_EQ(titelNachId(daten->aufgaben()), titelNachId(alteListe()));
        ASSERT_TRUE(daten->fehler());
        EXPECT_EQ(daten->fehler()->rfind("Aufgaben.csv konnte nicht geschrieben werden: ", 0), 0u) << *daten->fehler();
        EXPECT_NE(daten->fehler()->find("nicht gespeichert"), std::string::npos) << *daten->fehler();
    }
}

// The delivery finishes a moment later: the load and the writer take the whole new file.
TEST(HalbeDatei, WirdKurzDanachFertig) {
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Lager l;
        ASSERT_TRUE(l.bereit);
        const fs::path& datei = l.datei;
        auto& daten = l.daten;
        const std::string neu = bytesVon(neueListe());
        const std::string halb = neu.substr(0, fall.schnitt(bytesVon(alteListe()), neu));
        const auto liefern = [&] {
            inPlatzSchreiben(datei, halb);
            return std::thread([&] {
                std::this_thread::sleep_for(40ms);
                inPlatzSchreiben(datei, neu);
            });
        };

        std::thread rest = liefern();
        l.laden();
        rest.join();
        EXPECT_EQ(titelNachId(daten->aufgaben()), titelNachId(neueListe()));
        EXPECT_FALSE(daten->fehler()) << *daten->fehler();

        daten->aufgabenSchreiben(alteListe());  // back to the old state for the writer's turn
        daten->aufgabenAbwarten();
        rest = liefern();
        Aufgabe eigene = alteListe()[0];
        eigene.titel = "Hier geändert";
        daten->aufgabeSpeichern(eigene);
        daten->aufgabenAbwarten();
        rest.join();
        std::vector<Aufgabe> erwartet = neueListe();
        erwartet[0] = eigene;
        EXPECT_EQ(titelNachId(l.aufDatei()), titelNachId(erwartet));
        EXPECT_FALSE(daten->fehler()) << *daten->fehler();
    }
}

std::vector<Aufgabe> dreissig() {
    std::vector<Aufgabe> liste;
    for (int i = 0; i < 30; ++i) liste.push_back(Aufgabe{.id = "I" + std::to_string(i), .titel = "I" + std::to_string(i)});
    return liste;
}

// A new file renamed over the task file, as the phone replaces it.
void ersetzen(const fs::path& datei, const std::string& bytes) {
    const fs::path neu = datei.parent_path() / ".Aufgaben.csv.telefon";
    testhilfe::dateiSchreiben(neu, bytes);
    fs::rename(neu, datei);
}

// The phone renames a task and replaces the file; 70 ms later a sync service lays the same file
// down again in place and stays cut inside a row for 1.5 s, while the user saves a change of
// another task. The change waits for the whole file and merges with it.
TEST(HalbeDatei, AenderungWartetAufDieGanzeDatei) {
    Lager l(dreissig(), 10s, 2s);
    ASSERT_TRUE(l.bereit);
    std::vector<Aufgabe> telefon = dreissig();
    telefon[24].titel = "T2";
    const std::string bytes = bytesVon(telefon);
    const std::size_t schnitt = bytes.find("I20;");
    ASSERT_NE(schnitt, std::string::npos);
    std::atomic<bool> angeschnitten{false};
    std::thread sync([&] {
        ersetzen(l.datei, bytes);
        std::this_thread::sleep_for(70ms);
        const int fd = ::open(l.datei.c_str(), O_WRONLY | O_TRUNC);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, bytes.data(), schnitt + 2), static_cast<ssize_t>(schnitt + 2));
        angeschnitten = true;
        std::this_thread::sleep_for(1500ms);
        EXPECT_EQ(::write(fd, bytes.data() + schnitt + 2, bytes.size() - schnitt - 2),
                  static_cast<ssize_t>(bytes.size() - schnitt - 2));
        ::close(fd);
    });
    while (!angeschnitten) std::this_thread::sleep_for(1ms);
    Aufgabe eigene = dreissig()[7];
    eigene.titel = "Hier geändert";
    l.daten->aufgabeSpeichern(eigene);
    l.daten->aufgabenAbwarten();
    sync.join();

    std::map<std::string, std::string> erwartet = titelNachId(dreissig());
    erwartet["I24"] = "T2";
    erwartet["I7"] = "Hier geändert";
    EXPECT_EQ(titelNachId(l.aufDatei()), erwartet);
    EXPECT_EQ(titelNachId(l.daten->aufgaben()), erwartet);
    EXPECT_TRUE(l.gewartet);
    EXPECT_FALSE(l.daten->fehler()) << *l.daten->fehler();
}

// The phone deletes a task (its note in "Tiloma.json" first, then the row, adding another task in
// the same write) while the user changes that task, and the note is caught half-written: the
// writer reads the notes again until they parse, so the deleted task does not come back.
TEST(HalbeDatei, HalbGeschriebenerLoeschvermerkWirdAbgewartet) {
    Lager l;
    ASSERT_TRUE(l.bereit);
    const fs::path json = l.tiloma / "Tiloma.json";
    const std::string vermerk = R"({"tasks":{"deletedIds":{"A5":"2026-01-02"}},"budget":{}})";
    inPlatzSchreiben(json, vermerk.substr(0, 30));
    std::vector<Aufgabe> telefon = alteListe();
    telefon.erase(telefon.begin() + 5);
    telefon.push_back(Aufgabe{.id = "B0", .titel = "Neu vom Telefon"});
    ersetzen(l.datei, bytesVon(telefon));
    std::thread rest([&] {
        std::this_thread::sleep_for(500ms);
        inPlatzSchreiben(json, vermerk);
    });
    Aufgabe eigene = alteListe()[5];
    eigene.titel = "Hier geändert";
    l.daten->aufgabeSpeichern(eigene);
    l.daten->aufgabenAbwarten();
    rest.join();
    EXPECT_EQ(titelNachId(l.aufDatei()), titelNachId(telefon));
    EXPECT_FALSE(l.daten->fehler()) << *l.daten->fehler();
}

// "Tiloma.json" is caught cut for 1.5 s while the user saves a change of I7, and the phone replaces
// the task file 320 ms after the save with I24 renamed. The writer waits for the deletion notes
// before it reads the task file, so the phone's change lands in the read it merges with.
TEST(HalbeDatei, LoeschvermerkeVorDerAufgabendatei) {
    Lager l(dreissig());
    ASSERT_TRUE(l.bereit);
    const fs::path json = l.tiloma / "Tiloma.json";
    const std::string vermerk = R"({"tasks":{"deletedIds":{"X1":"2026-01-02"}},"budget":{}})";
    inPlatzSchreiben(json, vermerk.substr(0, 25));
    std::vector<Aufgabe> telefon = dreissig();
    telefon[24].titel = "Vom Telefon umbenannt";
    std::thread telefonFaden([&] {
        std::this_thread::sleep_for(320ms);
        ersetzen(l.datei, bytesVon(telefon));
        std::this_thread::sleep_for(1180ms);
        inPlatzSchreiben(json, vermerk);
    });
    Aufgabe eigene = dreissig()[7];
    eigene.titel = "Hier geändert";
    l.daten->aufgabeSpeichern(eigene);
    l.daten->aufgabenAbwarten();
    telefonFaden.join();
    std::map<std::string, std::string> erwartet = titelNachId(telefon);
    erwartet["I7"] = "Hier geändert";
    EXPECT_EQ(titelNachId(l.aufDatei()), erwartet);
    EXPECT_FALSE(l.daten->fehler()) << *l.daten->fehler();
}

// The phone deleted five tasks and keeps renaming another: every read is a whole file shorter
// than the last known one and no two reads agree. The load takes such a file rather than keep
// the old list; a change saved once the phone is done merges with its last state.
TEST(HalbeDatei, GanzeKuerzereDateiGiltAuchWennSieSichAendert) {
    Lager l(dreissig());
    ASSERT_TRUE(l.bereit);
    const auto fassung = [](int k) {
        std::vector<Aufgabe> liste = dreissig();
        liste.resize(25);
        liste[3].titel = "T" + std::to_string(k);
        return liste;
    };
    ersetzen(l.datei, bytesVon(fassung(0)));
    std::thread telefon([&] {
        for (int k = 1; k <= 30; ++k) {
            std::this_thread::sleep_for(100ms);
            ersetzen(l.datei, bytesVon(fassung(k)));
        }
    });
    l.laden();
    const auto geladen = titelNachId(l.daten->aufgaben());
    telefon.join();
    EXPECT_EQ(geladen.size(), 25u);
    EXPECT_EQ(geladen.count("I25"), 0u);
    EXPECT_EQ(geladen.at("I3").front(), 'T');

    Aufgabe eigene = dreissig()[7];
    eigene.titel = "Hier geändert";
    l.daten->aufgabeSpeichern(eigene);
    std::vector<Aufgabe> erwartet = fassung(30);
    erwartet[7] = eigene;
    EXPECT_EQ(titelNachId(l.aufDatei()), titelNachId(erwartet));
    EXPECT_FALSE(l.daten->fehler()) << *l.daten->fehler();
}

}  // namespace
