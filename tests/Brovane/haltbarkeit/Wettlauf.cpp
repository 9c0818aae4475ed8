// The store and the phone change the task file at the same time: a fresh copy of this test
// program plays the phone (plain rewrites without our lock, some stalling at row ends, sometimes a
// rename of a new file, deletion notes in "Tiloma.json") while the store writes its own changes through its merge.
// Both sides log every change with the moments it read and replaced the file; afterwards each
// task must show a change that no later change and no overlapping write of the other side
// could have replaced.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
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

// Nanoseconds on the monotonic clock, which both processes share.
long long jetztNs() { return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count(); }

// One change of one task: its state afterwards (nothing: deleted) and when its side read
// the file and when its write had replaced it.
struct Aenderung {
    char seite = 'I';  // 'S' store, 'T' phone, 'I' the starting list
    std::string id{};
    std::optional<std::pair<std::string, bool>> zustand{};
    long long gelesen = 0;
    long long fertig = 0;
};

std::string zeileVon(const Aenderung& a) {
    std::ostringstream aus;
    aus << a.seite << ' ' << a.id << ' ' << (a.zustand ? a.zustand->first : "-") << ' '
        << (a.zustand ? (a.zustand->second ? 1 : 0) : -1) << ' ' << a.gelesen << ' ' << a.fertig << '\n';
    return aus.str();
}

std::vector<Aenderung> logLesen(const fs::path& datei) {
    std::vector<Aenderung> aus;
    std::ifstream ein(datei);
    std::string titel;
    int erledigt = 0;
    Aenderung a;
    while (ein >> a.seite >> a.id >> titel >> erledigt >> a.gelesen >> a.fertig) {
        a.zustand.reset();
        if (erledigt >= 0) a.zustand = std::pair{titel, erledigt == 1};
        aus.push_back(a);
    }
    return aus;
}

std::vector<Aufgabe> aufgabenAus(std::string_view bytes) {
    return AufgabenCSV::lesen(CSV::lesen(bytes, AufgabenCSV::kopfSpalten()), {});
}

// The phone: BROVANE_TELEFON_ANZAHL changes to the task file, each read, changed and written
// back at once, as the phone application does it.
TEST(TelefonKind, AendertAufgaben) {
    const char* datei = std::getenv("BROVANE_TELEFON_DATEI");
    if (!datei) GTEST_SKIP() << "nur als Kind des Wettlauftests";
    const fs::path aufgaben = datei;
    const fs::path tilomaJson = std::getenv("BROVANE_TELEFON_JSON");
    const long anzahl = std::strtol(std::getenv("BROVANE_TELEFON_ANZAHL"), nullptr, 10);
    std::ofstream log(std::getenv("BROVANE_TELEFON_LOG"));
    std::mt19937 zufall(static_cast<unsigned>(std::strtoul(std::getenv("BROVANE_TELEFON_SAAT"), nullptr, 10)));
    std::set<std::string> geloescht;
    const auto schreiben = [&](const fs::path& ziel, const std::string& bytes) {
        if (zufall() % 2) {
            // A plain rewrite in pieces, as a sync service lays down a file: a third of the time in
            // three equal pieces, otherwise up to a few rows at a time with stalls at the row ends.
            const int fd = ::open(ziel.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ASSERT_GE(fd, 0);
            const bool zeilenweise = zufall() % 3 != 0;
            const std::size_t teil = bytes.size() / 3 + 1;
            for (std::size_t ab = 0; ab < bytes.size();) {
                std::size_t bis = std::min(bytes.size(), ab + teil);
                if (zeilenweise) {
                    const std::size_t zeile = bytes.find('\n', ab + 1 + zufall() % (bytes.size() / 4 + 1));
                    bis = zeile == std::string::npos ? bytes.size() : zeile + 1;
                }
                ASSERT_EQ(::write(fd, bytes.data() + ab, bis - ab), static_cast<ssize_t>(bis - ab));
                ab = bis;
                ::usleep(zeilenweise ? static_cast<useconds_t>(zufall() % 60000) : 200);
            }
            ::close(fd);
        } else {
            const fs::path neu = ziel.parent_path() / ("." + ziel.filename().string() + ".telefon");
            testhilfe::dateiSchreiben(neu, bytes);
            fs::rename(neu, ziel);
        }
    };
    for (long k = 0; k < anzahl; ++k) {
        Aenderung a{.seite = 'T'};
        a.gelesen = jetztNs();
        std::vector<Aufgabe> liste = aufgabenAus(testhilfe::dateiLesen(aufgaben));
        std::vector<std::size_t> offen;
        for (std::size_t i = 0; i < liste.size(); ++i)
            if (!liste[i].erledigt) offen.push_back(i);
        const std::string marke = "T" + std::to_string(k);
        const unsigned art = offen.empty() ? 0 : zufall() % 8;
        if (art <= 2) {  // add
            liste.push_back(Aufgabe{.id = marke, .titel = marke});
            a.id = marke;
            a.zustand = std::pair{marke, false};
        } else {
            Aufgabe& ziel = liste[offen[zufall() % offen.size()]];
            a.id = ziel.id;
            if (art <= 5) {  // edit
                ziel.titel = marke;
                a.zustand = std::pair{marke, ziel.erledigt};
            } else if (art == 6) {  // complete
                ziel.titel = marke;
                ziel.erledigt = true;
                ziel.erledigtAm = "2026-01-02";
                a.zustand = std::pair{marke, true};
            } else {  // delete: the note first, then the row
                geloescht.insert(ziel.id);
                std::string json = R"({"tasks":{"deletedIds":{)";
                for (const std::string& id : geloescht) json += (json.back() == '{' ? "\"" : ",\"") + id + "\":\"2026-01-02\"";
                schreiben(tilomaJson, json + "}},\"budget\":{}}");
                const std::string id = ziel.id;
                std::erase_if(liste, [&](const Aufgabe& x) { return x.id == id; });
            }
        }
        schreiben(aufgaben, CSV::schreiben(AufgabenCSV::schreiben(liste)));
        a.fertig = jetztNs();
        log << zeileVon(a) << std::flush;
        // About every other time the phone rests longer than the store's quiet interval.
        ::usleep(static_cast<useconds_t>(zufall() % 400000));
    }
}

pid_t telefonStarten(const fs::path& aufgaben, const fs::path& json, const fs::path& log, long anzahl,
                     unsigned saat) {
    const pid_t kind = ::fork();
    if (kind != 0) return kind;
    ::setenv("BROVANE_TELEFON_DATEI", aufgaben.c_str(), 1);
    ::setenv("BROVANE_TELEFON_JSON", json.c_str(), 1);
    ::setenv("BROVANE_TELEFON_LOG", log.c_str(), 1);
    ::setenv("BROVANE_TELEFON_ANZAHL", std::to_string(anzahl).c_str(), 1);
    ::setenv("BROVANE_TELEFON_SAAT", std::to_string(saat).c_str(), 1);
    char name[] = "telefon";
    char filter[] = "--gtest_filter=TelefonKind.*";
    char* argv[] = {name, filter, nullptr};
    ::execv("/proc/self/exe", argv);
    ::_exit(127);
}

TEST(Wettlauf, AenderungenBeiderSeitenBleiben) {
    const long runden = haltbarkeit::runden(80);
    const unsigned saat = std::random_device{}();
    SCOPED_TRACE("Saat " + std::to_string(saat));
    std::mt19937 zufall(saat);
    testhilfe::qtAnwendung();
    testhilfe::TempOrdner heim;
    testhilfe::TempOrdner tiloma;
    std::vector<Aenderung> aenderungen;
    {
        std::vector<Aufgabe> start;
        for (int i = 0; i < 30; ++i) {
            const std::string id = "I" + std::to_string(i);
            start.push_back(Aufgabe{.id = id, .titel = id});
            aenderungen.push_back(Aenderung{.seite = 'I', .id = id, .zustand = std::pair{id, false}});
        }
        Dateikoordinator::schreiben(tiloma / "Aufgaben.csv", CSV::schreiben(AufgabenCSV::schreiben(start)));
    }
    QSettings einstellungen(qt((heim / "einstellungen.ini").string()), QSettings::IniFormat);
    einstellungen.setValue("TilomaOrdner", qt(tiloma.pfad().string()));
    TilomaDaten::Umgebung u;
    u.einstellungen = &einstellungen;
    u.appOrdner = heim / "Mervask";
    u.feiertageBasis = "https://127.0.0.1:9";
    u.pruefIntervall = 3600s;
    // Longer than the phone's stalls inside a rewrite (60 ms) with room for the phone process to be
    // kept off the processor for a while on a loaded machine: a rewrite stalled beyond the quiet
    // interval counts as complete, and its cut is then the loss guard's case, not this test's.
    u.ruheIntervall = 200ms;
    TilomaDaten daten(u);
    ASSERT_TRUE(testhilfe::warteBis([&] { return !daten.laedt() && daten.zuletztGelesen(); }));
    // The first write sorts the file into its planned folder.
    ASSERT_TRUE(daten.aufgabenSchreiben(daten.aufgaben()));
    daten.aufgabenAbwarten();
    const fs::path aufgaben = TilomaOrdner(tiloma.pfad()).url("Aufgaben.csv");

    const auto beginn = steady_clock::now();
    const pid_t telefon = telefonStarten(aufgaben, tiloma / "Tiloma.json", heim / "telefon.log", runden, saat + 1);
    ASSERT_GT(telefon, 0);
    for (long k = 0; k < runden; ++k) {
        QCoreApplication::processEvents();
        // Now and then the store reloads, as after noticing the phone's change.
        if (k % 7 == 3) daten.neuLaden();
        std::vector<Aufgabe> liste = daten.aufgaben();
        std::vector<std::size_t> offen;
        for (std::size_t i = 0; i < liste.size(); ++i)
            if (!liste[i].erledigt) offen.push_back(i);
        const std::string marke = "S" + std::to_string(k);
        const unsigned art = offen.empty() ? 0 : zufall() % 6;
        Aenderung a{.seite = 'S'};
        a.gelesen = jetztNs();
        if (art <= 1) {
            a.id = marke;
            a.zustand = std::pair{marke, false};
            daten.aufgabeSpeichern(Aufgabe{.id = marke, .titel = marke});
        } else {
            Aufgabe ziel = liste[offen[zufall() % offen.size()]];
            ziel.titel = marke;
            a.id = ziel.id;
            if (art <= 4) {
                a.zustand = std::pair{marke, ziel.erledigt};
                daten.aufgabeSpeichern(ziel);
            } else {
                a.zustand = std::pair{marke, true};
                daten.erledigen(ziel, true);
            }
        }
        // The change is done once the writer thread has written it.
        daten.aufgabenAbwarten();
        a.fertig = jetztNs();
        ASSERT_FALSE(daten.fehler()) << *daten.fehler();
        aenderungen.push_back(a);
        ::usleep(static_cast<useconds_t>(zufall() % 3000));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(telefon, &status, 0), telefon);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "Das Telefon schrieb nicht zu Ende";
    ASSERT_TRUE(testhilfe::warteBis([&] { return !daten.laedt(); }));
    EXPECT_FALSE(daten.fehler()) << *daten.fehler();
    // A phone deletion that overlapped the store's last write is undone in the file by that
    // write's rename and stays only as a note until the store writes again: the user's next change.
    {
        Aenderung a{.seite = 'S', .id = "S-Ende", .zustand = std::pair{std::string("S-Ende"), false}};
        a.gelesen = jetztNs();
        daten.aufgabeSpeichern(Aufgabe{.id = a.id, .titel = a.id});
        daten.aufgabenAbwarten();
        a.fertig = jetztNs();
        ASSERT_FALSE(daten.fehler()) << *daten.fehler();
        aenderungen.push_back(a);
    }

    const std::vector<Aenderung> telefonLog = logLesen(heim / "telefon.log");
    ASSERT_EQ(static_cast<long>(telefonLog.size()), runden);
    std::vector<Aenderung> speicherLog;
    for (const Aenderung& a : aenderungen)
        if (a.seite == 'S') speicherLog.push_back(a);
    aenderungen.insert(aenderungen.end(), telefonLog.begin(), telefonLog.end());

    // Two read-change-write cycles without a common lock may undo each other when they overlap:
    // the phone's rewrite replaces what the store wrote since the phone read, and the store's
    // rename replaces the file the phone is still writing into.
    const auto sicher = [&](const Aenderung& a) {
        if (a.seite == 'I' || (a.seite == 'T' && !a.zustand)) return true;  // deletion notes stay
        for (const Aenderung& b : a.seite == 'S' ? telefonLog : speicherLog)
            if (b.gelesen < a.fertig && a.gelesen < b.fertig) return false;
        return true;
    };
    std::map<std::string, std::vector<const Aenderung*>> nachId;
    for (const Aenderung& a : aenderungen) nachId[a.id].push_back(&a);
    // A task's history from both sides' logs, for the message of a failure: each change with
    // the moments its side read and replaced the file, in ms from the start.
    const long long beginnNs = duration_cast<nanoseconds>(beginn.time_since_epoch()).count();
    const auto verlauf = [&](const std::string& id) {
        std::ostringstream aus;
        aus << "\nVerlauf von " << id << " (S Speicher, T Telefon; gelesen .. ersetzt, ms ab Beginn):";
        for (const Aenderung* a : nachId[id]) {
            aus << "\n  " << a->seite << ' ' << (a->zustand ? "\"" + a->zustand->first + "\"" : std::string("gelöscht"));
            if (a->zustand && a->zustand->second) aus << " erledigt";
            if (a->seite != 'I')
                aus << "  " << (a->gelesen - beginnNs) / 1e6 << " .. " << (a->fertig - beginnNs) / 1e6
                    << (sicher(*a) ? "" : "  (überlappt)");
        }
        return aus.str();
    };

    const std::vector<Aufgabe> ende = aufgabenAus(Dateikoordinator::lesen(aufgaben));
    std::map<std::string, const Aufgabe*> aufDatei;
    for (const Aufgabe& a : ende) {
        EXPECT_TRUE(aufDatei.emplace(a.id, &a).second) << a.id << " steht doppelt in der Datei";
        EXPECT_TRUE(nachId.count(a.id)) << "Unbekannte Aufgabe " << a.id << " \"" << a.titel << "\"";
    }
    long verlorenErlaubt = 0;
    for (auto& [id, liste] : nachId) {
        std::stable_sort(liste.begin(), liste.end(),
                         [](const Aenderung* x, const Aenderung* y) { return x->fertig < y->fertig; });
        const bool telefonGeloescht =
            std::any_of(liste.begin(), liste.end(), [](const Aenderung* a) { return a->seite == 'T' && !a->zustand; });
        const auto it = aufDatei.find(id);
        if (telefonGeloescht) {
            EXPECT_TRUE(it == aufDatei.end()) << id << " kam nach dem Löschen auf dem Telefon zurück" << verlauf(id);
            continue;
        }
        // The last change that cannot have been lost, and every one after it, are acceptable.
        std::size_t ab = 0;
        bool sichereGefunden = false;
        for (std::size_t i = 0; i < liste.size(); ++i)
            if (sicher(*liste[i])) {
                ab = i;
                sichereGefunden = true;
            }
        if (it == aufDatei.end()) {
            EXPECT_FALSE(sichereGefunden) << id << " fehlt, zuletzt sicher " << liste[ab]->seite << " \""
                                          << liste[ab]->zustand->first << "\"" << verlauf(id);
            ++verlorenErlaubt;
            continue;
        }
        bool passt = false;
        for (std::size_t i = ab; i < liste.size() && !passt; ++i)
            passt = liste[i]->zustand && liste[i]->zustand->first == it->second->titel &&
                    liste[i]->zustand->second == it->second->erledigt;
        std::string erwartet;
        for (std::size_t i = ab; i < liste.size(); ++i)
            erwartet += " " + (liste[i]->zustand ? liste[i]->zustand->first : std::string("-"));
        EXPECT_TRUE(passt) << id << " steht als \"" << it->second->titel << "\" (erledigt " << it->second->erledigt
                           << ") in der Datei, erwartet eines von:" << erwartet << verlauf(id);
        if (passt && ab > 0 && liste[ab]->zustand->first != it->second->titel) ++verlorenErlaubt;
    }
    std::printf("Wettlauf: %ld Änderungen je Seite, %zu Aufgaben am Ende, %ld überlagert, %.1f s\n", runden,
                ende.size(), verlorenErlaubt, duration<double>(steady_clock::now() - beginn).count());
}

}  // namespace
