// A sync service lays a shared file down again in place and stalls between pieces, right after a
// row, inside a quoted multi-line cell or in the middle of a row, while the user saves a change.
// The writers run on a clock of the test's own: what was complete on disk before the change began
// survives stalls shorter than the quiet interval; a file that stays cut longer is written with the
// loss guard's warning and a copy of the last settled state.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Brovane/speicher/TilomaDaten.h"
#include "core/aufgaben/Aufgabe.h"
#include "core/aufgaben/AufgabenCSV.h"
#include "core/aufgaben/Zusammenfuehren.h"
#include "core/basis/CSV.h"
#include "core/ordner/Ruhelesung.h"
#include "core/ordner/TilomaOrdner.h"
#include "plattform/Dateikoordinator.h"
#include "tests/Brovane/haltbarkeit/Zeitlinie.h"
#include "tests/hilfe/TestHilfe.h"

namespace fs = std::filesystem;
using namespace std::chrono;
using haltbarkeit::Zeitlinie;

namespace {

const Ruhelesung::Zeiten zeiten{.ruhe = 4000ms, .frist = 10000ms, .pause = 250ms};

std::string bytesVon(const std::vector<Aufgabe>& liste) { return CSV::schreiben(AufgabenCSV::schreiben(liste)); }

std::vector<Aufgabe> liste(int n, const std::string& praefix = "I") {
    std::vector<Aufgabe> l;
    for (int i = 0; i < n; ++i) l.push_back(Aufgabe{.id = praefix + std::to_string(i), .titel = praefix + std::to_string(i)});
    return l;
}

// Id to title, done and details: what a task must keep.
std::map<std::string, std::string> zustand(const std::vector<Aufgabe>& l) {
    std::map<std::string, std::string> m;
    for (const Aufgabe& a : l)
        EXPECT_TRUE(m.emplace(a.id, a.titel + (a.erledigt ? " [x] " : " [ ] ") + a.details).second) << a.id << " doppelt";
    return m;
}

// Just after the line break that follows `text`, searched from `ab`.
std::size_t nachZeilenumbruch(const std::string& bytes, const std::string& text, std::size_t ab) {
    std::size_t p = bytes.find(text, ab);
    EXPECT_NE(p, std::string::npos) << text;
    p += text.size();
    while (p < bytes.size() && (bytes[p] == '\r' || bytes[p] == '\n')) ++p;
    return p;
}

// Where the row of the task with that id begins in the bytes.
std::size_t zeileVon(const std::string& bytes, const std::string& id) {
    const std::size_t p = bytes.find("\n" + id + ";");
    EXPECT_NE(p, std::string::npos) << id;
    return p + 1;
}

// A shared folder whose task file the store loaded settled long ago.
struct Ordner {
    explicit Ordner(const std::vector<Aufgabe>& start) {
        fs::create_directories(wurzel);
        datei = TilomaOrdner(wurzel).zielUrl("Aufgaben.csv");
        fs::create_directories(datei.parent_path());
        z.schreiben(datei, bytesVon(start));
        Zeitlinie::zeitSetzen(datei, z.jetzt - 1h);
        Ruhelesung::ruhigerStand(datei, bytesVon(start));
    }
    ~Ordner() { Ruhelesung::vergessen(datei); }

    TilomaDaten::Schreibergebnis schreiben(const std::vector<Aufgabe>& basis, const std::vector<Aufgabe>& neu) {
        TilomaDaten::Schreibauftrag a;
        a.wurzel = wurzel;
        a.sicherungen = tmp / "Sicherungen";
        a.zeit = z.jetzt;
        a.basis = basis;
        a.neu = neu;
        a.zeiten = zeiten;
        a.uhr = z.uhr();
        a.wartet = [this] { gewartet = true; };
        TilomaDaten::Schreibergebnis e;
        TilomaDaten::aufgabenSchreibenAusfuehren(a, e);
        return e;
    }
    std::vector<Aufgabe> aufDatei() const {
        return AufgabenCSV::lesen(CSV::lesen(Dateikoordinator::lesen(datei), AufgabenCSV::kopfSpalten()), {});
    }
    // The loss guard's copies in the backups.
    std::vector<fs::path> verlustKopien() const {
        std::vector<fs::path> v;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(tmp / "Sicherungen", ec))
            if (e.path().filename().string().ends_with("_Aufgaben-vor-Verlust.csv")) v.push_back(e.path());
        return v;
    }

    testhilfe::TempOrdner tmp;
    fs::path wurzel = tmp / "Tiloma";
    fs::path datei;
    Zeitlinie z;
    bool gewartet = false;
};

// The phone adds T1 and replaces the file; 50 ms later a sync service lays the same bytes down again
// in place and stalls before T1's row; 20 ms later the user changes I7.
TEST(Stillstand, NachEinerZeileVerliertNichts) {
    for (const auto stillstand : {5ms, 50ms, 300ms, 1500ms, 3000ms, 3900ms}) {
        SCOPED_TRACE(std::to_string(stillstand.count()) + " ms");
        Ordner o(liste(30));
        std::vector<Aufgabe> telefon = liste(30);
        telefon.push_back(Aufgabe{.id = "T1", .titel = "Vom Telefon"});
        const std::string bytes = bytesVon(telefon);
        o.z.ersetzen(o.datei, bytes);
        o.z.nach(50ms, [&] { o.z.inPlatz(o.datei, bytes, {{zeileVon(bytes, "T1"), stillstand}}); });
        o.z.bis(o.z.jetzt + 70ms);
        std::vector<Aufgabe> neu = liste(30);
        neu[7].titel = "Hier geändert";
        const auto e = o.schreiben(liste(30), neu);
        o.z.allesAbspielen();
        std::vector<Aufgabe> erwartet = telefon;
        erwartet[7].titel = "Hier geändert";
        EXPECT_FALSE(e.fehler) << *e.fehler;
        EXPECT_FALSE(e.warnung) << *e.warnung;
        EXPECT_TRUE(o.gewartet);
        EXPECT_EQ(zustand(o.aufDatei()), zustand(erwartet));
    }
}

// 10,000 tasks; the phone adds 50 and replaces the file; a sync service lays it down again row by
// row in 20 pieces with short stalls between them; the user changes one task meanwhile.
TEST(Stillstand, GrosseDateiInZwanzigStuecken) {
    std::mt19937 zufall(74);
    Ordner o(liste(10000));
    std::vector<Aufgabe> telefon = liste(10000);
    for (int i = 0; i < 50; ++i) telefon.push_back(Aufgabe{.id = "T" + std::to_string(i), .titel = "Neu " + std::to_string(i)});
    const std::string bytes = bytesVon(telefon);
    std::vector<std::pair<std::size_t, milliseconds>> stuecke;
    for (int k = 1; k < 20; ++k) {
        const std::size_t ziel = bytes.size() * static_cast<std::size_t>(k) / 20;
        stuecke.emplace_back(bytes.find('\n', ziel) + 1, milliseconds(zufall() % 301));
    }
    o.z.ersetzen(o.datei, bytes);
    o.z.nach(50ms, [&] { o.z.inPlatz(o.datei, bytes, stuecke); });
    o.z.bis(o.z.jetzt + 70ms);
    std::vector<Aufgabe> neu = liste(10000);
    neu[7].titel = "Hier geändert";
    const auto e = o.schreiben(liste(10000), neu);
    o.z.allesAbspielen();
    ASSERT_FALSE(e.fehler) << *e.fehler;
    std::vector<Aufgabe> erwartet = telefon;
    erwartet[7].titel = "Hier geändert";
    EXPECT_EQ(zustand(o.aufDatei()), zustand(erwartet));
}

// 40 tasks; a sync service lays the same file down again and stops after 20 rows (or after the
// header) for a while; the user ticks one task meanwhile. A stall shorter than the quiet interval
// loses nothing; a file that stays cut is written, with the warning and a copy of all 40.
TEST(Stillstand, SchnittAnEinerZeilengrenze) {
    struct Fall {
        const char* name;
        bool nurKopf;
        milliseconds stillstand;  // below zero: for good
        std::size_t fehlend;       // what the guard reports; 0: no warning
    };
    const Fall faelle[] = {
        {"20 Zeilen, 0,5 s", false, 500ms, 0},     {"20 Zeilen, 2 s", false, 2000ms, 0},
        {"nur Kopf, 2 s", true, 2000ms, 0},        {"20 Zeilen, 3,9 s", false, 3900ms, 0},
        {"20 Zeilen, für immer", false, -1ms, 20}, {"nur Kopf, für immer", true, -1ms, 39},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const std::vector<Aufgabe> start = liste(40);
        Ordner o(start);
        const std::string bytes = bytesVon(start);
        o.z.inPlatz(o.datei, bytes, {{f.nurKopf ? bytes.find('\n') + 1 : zeileVon(bytes, "I20"), f.stillstand}});
        o.z.bis(o.z.jetzt + 100ms);
        std::vector<Aufgabe> neu = start;
        neu[3].erledigt = true;
        neu[3].erledigtAm = "2026-12-17";
        const auto e = o.schreiben(start, neu);
        o.z.allesAbspielen();
        ASSERT_FALSE(e.fehler) << *e.fehler;
        if (f.fehlend == 0) {
            EXPECT_FALSE(e.warnung) << *e.warnung;
            EXPECT_EQ(zustand(o.aufDatei()), zustand(neu));
            EXPECT_TRUE(o.verlustKopien().empty());
            continue;
        }
        ASSERT_TRUE(e.warnung);
        EXPECT_EQ(*e.warnung, "In Aufgaben.csv fehlen " + std::to_string(f.fehlend) +
                                  " Aufgaben gegenüber dem vorigen Stand. Eine Kopie des vorigen Stands liegt in den "
                                  "Sicherungen (…_Aufgaben-vor-Verlust.csv).");
        EXPECT_EQ(o.aufDatei().size(), 40 - f.fehlend);
        const auto kopien = o.verlustKopien();
        ASSERT_EQ(kopien.size(), 1u);
        EXPECT_EQ(testhilfe::dateiLesen(kopien[0]), bytes) << "die Kopie hält die ganze Liste, nie die geschnittene";
    }
}

// A stall inside a quoted multi-line cell is no row end: I15's details are laid down up to
// "Zeile 1\n" and the service stalls; and a lived-in list of 620 tasks with check lists, stalled
// 2.5 s after a line inside a check list, while the user ticks one task.
TEST(Stillstand, InEinerMehrzeiligenZelle) {
    struct Fall {
        const char* name;
        int anzahl;
        std::string zelle;        // the details of every task with a check list
        int jede;                 // every n-th task has them
        std::string schnittNach;  // the stall begins after this line in the row of `schnittId`
        std::string schnittId;
        milliseconds stillstand;
    };
    const Fall faelle[] = {
        {"Zeile 1 von 3", 30, "Zeile 1\nZeile 2\nZeile 3", 15, "Zeile 1", "I15", 1500ms},
        {"Liste mit 620 Aufgaben", 620, "- [ ] Brot\n- [x] Milch\n- [ ] Äpfel\n- [ ] Butter", 3, "- [x] Milch", "I21",
         2500ms},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        std::vector<Aufgabe> start = liste(f.anzahl);
        for (int i = 0; i < f.anzahl; i += f.jede) start[static_cast<std::size_t>(i)].details = f.zelle;
        ASSERT_EQ(start[static_cast<std::size_t>(std::stoi(f.schnittId.substr(1)))].details, f.zelle);
        Ordner o(start);
        const std::string bytes = bytesVon(start);
        const std::size_t schnitt = nachZeilenumbruch(bytes, f.schnittNach, zeileVon(bytes, f.schnittId));
        ASSERT_FALSE(Ruhelesung::amZeilenende(bytes.substr(0, schnitt)));
        o.z.inPlatz(o.datei, bytes, {{schnitt, f.stillstand}});
        o.z.bis(o.z.jetzt + 20ms);
        std::vector<Aufgabe> neu = start;
        neu[4].erledigt = true;
        const auto e = o.schreiben(start, neu);
        o.z.allesAbspielen();
        ASSERT_FALSE(e.fehler) << *e.fehler;
        EXPECT_FALSE(e.warnung) << *e.warnung;
        EXPECT_EQ(zustand(o.aufDatei()), zustand(neu));
    }
}

// Every table of the table writer: "Karten.csv" with 6 cards (and the others alike) is laid down
// again and stalls inside card 4's multi-line note; the user saves card 1. Cards 5 and 6 stay.
TEST(Stillstand, JedeTabelle) {
    for (const std::string& name : TilomaDaten::bekannteTabellen()) {
        if (name == "Aufgaben") continue;
        SCOPED_TRACE(name);
        testhilfe::TempOrdner tmp;
        const TilomaOrdner ordner(tmp.pfad());
        const fs::path datei = ordner.zielUrl(name + ".csv");
        fs::create_directories(datei.parent_path());
        // A header the table's reader takes, and a note column that may hold line breaks.
        Tabelle t;
        for (const std::string& spalte : TilomaOrdner::kopfSpaltenVon(name))
            t.kopf.push_back(spalte == "*" ? std::string("Spalte") : spalte.substr(0, spalte.find('|')));
        if (t.kopf.empty()) t.kopf = {"Id", "Name"};
        t.kopf.push_back("Notiz");
        for (int k = 1; k <= 6; ++k) {
            Zeile z(t.kopf.size(), "");
            for (std::size_t s = 0; s + 1 < t.kopf.size(); ++s) z[s] = "Karte " + std::to_string(k) + "." + std::to_string(s);
            z[t.kopf.size() - 1] = "erste Zeile\nzweite Zeile von " + std::to_string(k);
            t.zeilen.push_back(z);
        }
        const std::string bytes = CSV::schreiben(t);
        Zeitlinie z;
        z.schreiben(datei, bytes);
        Zeitlinie::zeitSetzen(datei, z.jetzt - 1h);
        const Tabelle basis = ordner.tabelleLesen(name);
        const std::size_t schnitt = nachZeilenumbruch(bytes, "erste Zeile", bytes.find("Karte 4."));
        z.inPlatz(datei, bytes, {{schnitt, 1500ms}});
        z.bis(z.jetzt + 20ms);
        Tabelle neu = basis;
        neu.zeilen[0][0] = "Karte 1 geändert";
        const Tabelle geschrieben = ordner.tabelleBewahrendSchreiben(
            name,
            [&](const Tabelle* platte) {
                // As the store merges.
                return platte && !(*platte == basis) ? Zusammenfuehren::tabelle(basis, neu, *platte) : neu;
            },
            zeiten, z.uhr());
        z.allesAbspielen();
        const Tabelle danach = ordner.tabelleLesen(name);
        EXPECT_EQ(danach.zeilen, neu.zeilen);
        EXPECT_EQ(geschrieben.zeilen, neu.zeilen);
        EXPECT_EQ(Ruhelesung::fehlendeZeilen(basis, danach, basis, neu), 0u);
        Ruhelesung::vergessen(datei);
    }
}

}  // namespace
