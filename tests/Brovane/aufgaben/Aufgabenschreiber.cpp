// The store's task write on a folder the phone keeps too: its columns in the task file and its
// lines in the side files stay, also while a sync service lays a side file down in place. The
// writer runs on a clock of the test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "Brovane/speicher/TilomaDaten.h"
#include "core/aufgaben/AbhaengigkeitenDatei.h"
#include "core/aufgaben/Aufgabe.h"
#include "core/aufgaben/AufgabenCSV.h"
#include "core/aufgaben/WiederholungDatei.h"
#include "core/basis/CSV.h"
#include "core/ordner/Ruhelesung.h"
#include "core/ordner/TilomaOrdner.h"
#include "tests/Brovane/haltbarkeit/Zeitlinie.h"
#include "tests/hilfe/TestHilfe.h"

namespace fs = std::filesystem;
using namespace std::chrono;
using haltbarkeit::Zeitlinie;

namespace {

// A shared folder whose task file (and side files) the store loaded long ago.
struct Aufgabenordner {
    explicit Aufgabenordner(const std::string& aufgaben) {
        fs::create_directories(wurzel);
        datei = TilomaOrdner(wurzel).zielUrl("Aufgaben.csv");
        fs::create_directories(datei.parent_path());
        alt(datei, aufgaben);
    }
    ~Aufgabenordner() {
        for (const fs::path& p : bekannt) Ruhelesung::vergessen(p);
    }

    // A file laid down an hour ago, settled at once for the writer.
    void alt(const fs::path& p, const std::string& bytes) {
        z.schreiben(p, bytes);
        Zeitlinie::zeitSetzen(p, z.jetzt - 1h);
        Ruhelesung::eigeneSchreibung(p, bytes);
        bekannt.push_back(p);
    }
    fs::path neben(std::string_view name) {
        bekannt.push_back(TilomaOrdner(wurzel).aufgabenNebendateiUrl(name));
        return bekannt.back();
    }

    TilomaDaten::Schreibergebnis schreiben(const std::vector<Aufgabe>& basis, const std::vector<Aufgabe>& neu) {
        TilomaDaten::Schreibauftrag a;
        a.wurzel = wurzel;
        a.sicherungen = tmp / "Sicherungen";
        a.zeit = z.jetzt;
        a.basis = basis;
        a.neu = neu;
        a.zeiten = {.ruhe = 4000ms, .frist = 10000ms, .pause = 250ms};
        a.uhr = z.uhr();
        TilomaDaten::Schreibergebnis e;
        TilomaDaten::aufgabenSchreibenAusfuehren(a, e);
        return e;
    }

    testhilfe::TempOrdner tmp;
    fs::path wurzel = tmp / "Tiloma";
    fs::path datei;
    Zeitlinie z;
    std::vector<fs::path> bekannt;
};

}  // namespace

// A column the phone added to the task file keeps its cells when the user edits another task.
TEST(Aufgabenschreiber, SpalteDesTelefonsBleibt) {
    const std::string bytes = "ID;Text;Done;Importance;Date;Notiz\na1;A;x;;2026-12-01;vom Handy\nb2;B;;;2026-12-20;\n";
    Aufgabenordner o(bytes);
    const auto basis = AufgabenCSV::lesen(CSV::lesen(bytes, AufgabenCSV::kopfSpalten()), {});
    auto neu = basis;
    neu[1].titel = "B neu";
    const auto e = o.schreiben(basis, neu);
    ASSERT_FALSE(e.fehler) << *e.fehler;
    const Tabelle t = CSV::lesen(testhilfe::dateiLesen(o.datei), AufgabenCSV::kopfSpalten());
    const auto notiz = t.spaltenIndex("Notiz");
    ASSERT_TRUE(notiz);
    ASSERT_EQ(t.zeilen.size(), 2u);
    EXPECT_EQ(t.zeilen[0][*notiz], "vom Handy");
    EXPECT_EQ(t.zeilen[1][*notiz], "");
    EXPECT_EQ(AufgabenCSV::lesen(t, {})[1].titel, "B neu");
}

// A sync service lays "Abhaengigkeiten.csv" (20 links, CR LF) down again in place and stalls 1.5 s
// after two links while the user sets one predecessor: all 20 links stay, with their bytes, and the
// user's link is added in the file's form.
TEST(Aufgabenschreiber, NebendateiWaehrendEinSyncDienstSieSchreibt) {
    std::vector<Aufgabe> basis;
    for (int i = 0; i < 22; ++i) basis.push_back(Aufgabe{.id = "A" + std::to_string(i), .titel = "A" + std::to_string(i)});
    Aufgabenordner o(CSV::schreiben(AufgabenCSV::schreiben(basis)));
    std::string links = "ID;Vorgaenger;Notiz\r\n";
    for (int i = 1; i <= 20; ++i) {
        links += "A" + std::to_string(i) + ";A" + std::to_string(i - 1) + (i == 5 ? ";vom Handy" : "") + "\r\n";
        basis[static_cast<std::size_t>(i)].vorgaenger = "A" + std::to_string(i - 1);
    }
    const fs::path abh = o.neben(AbhaengigkeitenDatei::dateiname());
    o.alt(abh, links);

    auto neu = basis;
    neu[21].vorgaenger = "A20";
    std::size_t nachZwei = 0;
    for (int zeilen = 0; zeilen < 3; ++zeilen) nachZwei = links.find('\n', nachZwei) + 1;
    o.z.inPlatz(abh, links, {{nachZwei, 1500ms}});
    const auto e = o.schreiben(basis, neu);
    ASSERT_FALSE(e.fehler) << *e.fehler;
    EXPECT_EQ(testhilfe::dateiLesen(abh), links + "A21;A20\r\n");
    // The list the store shows next was merged with the whole side file, not the cut one.
    EXPECT_EQ(e.liste, neu);
    EXPECT_EQ(AbhaengigkeitenDatei::ausOrdner(TilomaOrdner(o.wurzel)).size(), 21u);
    EXPECT_FALSE(fs::exists(o.neben(WiederholungDatei::dateiname()))) << "nothing to record";
}

// A task file without "Repeat" takes its rules from "Wiederholung.csv", which a sync service is
// laying down in place (stalled 1.5 s after two rules) while the user renames another task: the
// task file written then carries every rule, and the side file keeps its bytes.
TEST(Aufgabenschreiber, RegelnAusHalbGeschriebenerNebendatei) {
    std::string aufgaben = "ID;Text;Date\r\n", regeln = "ID;Rhythmus;Tag;Notiz\r\n";
    for (int i = 1; i <= 10; ++i) {
        aufgaben += "w" + std::to_string(i) + ";Aufgabe " + std::to_string(i) + ";2026-01-31\r\n";
        if (i <= 8) regeln += "w" + std::to_string(i) + (i % 2 ? ";taeglich;;vom Handy\r\n" : ";monatlich;31;\r\n");
    }
    Aufgabenordner o(aufgaben);
    const fs::path wdh = o.neben(WiederholungDatei::dateiname());
    o.alt(wdh, regeln);
    const auto basis = AufgabenCSV::lesen(CSV::lesen(aufgaben, AufgabenCSV::kopfSpalten()), WiederholungDatei::lesen(regeln));
    auto neu = basis;
    neu[9].titel = "Umbenannt";

    std::size_t nachZwei = 0;
    for (int zeilen = 0; zeilen < 3; ++zeilen) nachZwei = regeln.find('\n', nachZwei) + 1;
    o.z.inPlatz(wdh, regeln, {{nachZwei, 1500ms}});
    const auto e = o.schreiben(basis, neu);
    ASSERT_FALSE(e.fehler) << *e.fehler;
    EXPECT_EQ(testhilfe::dateiLesen(wdh), regeln);
    const auto geschrieben = AufgabenCSV::lesen(CSV::lesen(testhilfe::dateiLesen(o.datei), AufgabenCSV::kopfSpalten()), {});
    ASSERT_EQ(geschrieben.size(), neu.size());
    for (std::size_t i = 0; i < neu.size(); ++i) {
        EXPECT_EQ(geschrieben[i].rhythmus, neu[i].rhythmus) << neu[i].id;
        EXPECT_EQ(geschrieben[i].titel, neu[i].titel) << neu[i].id;
    }
    EXPECT_TRUE(neu[7].rhythmus);
}
