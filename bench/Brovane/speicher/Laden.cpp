// A full load of the shared folder: 10,000 tasks, a 50,000-row table and the
// fifteen other tables. Targets: the whole load under 300 ms, its share on the
// GUI thread (counter gui_ms, the thread's CPU time) under 50 ms.
#include <benchmark/benchmark.h>

#include "bench/BenchHilfe.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Brovane/ansicht/Text.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/aufgaben/AufgabenCSV.h"
#include "core/basis/CSV.h"
#include "core/ordner/TilomaOrdner.h"
#include "plattform/Dateikoordinator.h"

namespace fs = std::filesystem;

namespace {

// Fills a temporary folder with generated CSV files and times a TilomaDaten reload of it until the
// loading flag clears. The folder, its settings and the store live in one Ordner, built on first
// use and shared by both variants of the benchmark. Each timed pass starts a reload, runs the
// event loop until it ends, and adds up the CPU time this thread spent. The Qt application has to
// exist before the Ordner is built and to outlive it, so main clears the shared instance before
// returning.
std::vector<Aufgabe> aufgaben(std::size_t anzahl, const std::string& zusatz) {
    std::vector<Aufgabe> liste;
    liste.reserve(anzahl);
    for (std::size_t i = 0; i < anzahl; ++i) {
        Aufgabe a;
        a.id = benchhilfe::aufgabenId(i);
        a.titel = "Aufgabe Nummer " + std::to_string(i) + zusatz + (i % 5 == 0 ? " – Ärger mit \"Zitaten\"" : "");
        if (i % 4 == 0) a.details = "Notizen; zweite Zeile\n- [ ] eins\n- [x] zwei";
        if (i % 3 == 0) a.wichtigkeit = 3;
        // Every tenth task stays undated; the others cycle through 900 consecutive day numbers, so
        // task 901 gets 19700 + 1 = 19701.
        if (i % 10 != 0) a.datum = Tag::ausTageszahl(19700 + static_cast<std::int64_t>(i % 900));
        if (i % 2 == 0) a.uhrzeit = i % 4 == 0 ? "9:30" : "14:15";
        a.kategorien = {"Haus", "Garten " + std::to_string(i % 20)};
        if (i % 3 == 0) a.kategorien.push_back("Beete");
        if (i % 8 == 0) a.tags = {"draußen", "Wochenende"};
        // The two kinds of repetition exclude each other: task 26 meets both conditions (26 % 13 =
        // 0, 26 % 5 = 1) and becomes yearly only.
        if (i % 13 == 0) a.jaehrlich = true;
        else if (i % 5 == 1) a.rhythmus = Wiederholung::woechentlich;
        // Tasks 3, 20, 37 and so on name the task just before them, which is already in the list,
        // so the id refers to an existing task.
        if (i % 17 == 3 && i > 0) a.vorgaenger = liste[i - 1].id;
        liste.push_back(std::move(a));
    }
    return liste;
}

// Builds semicolon-separated text with a UTF-8 byte order mark and CRLF line ends. Days stop at
// 28, so the date is valid in any month: row 30 gets 3.7.2025.
std::string tabelle(std::size_t zeilen, std::size_t spalten) {
    std::string aus = "\xEF\xBB\xBF";
    for (std::size_t s = 0; s < spalten; ++s) aus += (s ? ";Spalte " : "Spalte ") + std::to_string(s);
    aus += "\r\n";
    for (std::size_t z = 0; z < zeilen; ++z) {
        aus += std::to_string(1 + z % 28) + "." + std::to_string(1 + z % 12) + ".2025";
        // The product is reduced, not the column alone: row 500, column 2 gives 1000 % 977 = 23,
        // hence "Text 23,50".
        for (std::size_t s = 1; s < spalten; ++s) aus += ";Text " + std::to_string(z * s % 977) + ",50";
        aus += "\r\n";
    }
    return aus;
}

// Counts only CPU time of the calling thread, so neither sleeping in the event loop nor work on
// other threads adds to it.
double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The store is given a raw pointer to the settings, so they are declared before it and destroyed
// after it.
struct Ordner {
    fs::path basis;
    fs::path wurzel;
    std::unique_ptr<QSettings> einstellungen;
    std::unique_ptr<TilomaDaten> daten;
    std::string aufgabenA, aufgabenB;

    Ordner() {
        char muster[] = "/tmp/brovane-bench-XXXXXX";
        basis = ::mkdtemp(muster);
        wurzel = basis / "Tiloma";
        fs::create_directories(wurzel);
        TilomaOrdner ordner(wurzel);
        ordner.einrichten();
        // Both versions of the task file are rendered once here, so switching between them later
        // costs only a write.
        aufgabenA = CSV::schreiben(AufgabenCSV::schreiben(aufgaben(10000, "")));
        aufgabenB = CSV::schreiben(AufgabenCSV::schreiben(aufgaben(10000, " b")));
        Dateikoordinator::schreiben(ordner.zielUrl("Aufgaben.csv"), aufgabenA);
        for (std::string_view name : TilomaOrdner::tabellenNamen) {
            // Already written above; without the skip the generic table would replace the 10,000
            // tasks. The 50,000 rows go to "Ausgaben", which differs from this name by one letter.
            if (name == "Aufgaben") continue;
            Dateikoordinator::schreiben(ordner.zielUrl(std::string(name) + ".csv"),
                                        tabelle(name == "Ausgaben" ? 50000 : 200, 8));
        }
        // Holidays of the years around the clock's are cached, so the load asks for none.
        FeiertagSpeicher cache = FeiertagSpeicher::leer(FeiertagRegion::standard());
        for (int jahr : {2024, 2025, 2026}) {
            std::string j = std::to_string(jahr);
            cache.jahrEinfuegen(jahr, {}, {{j + "-08-01", j + "-08-20", "Sommerferien"}});
        }
        fs::create_directories(basis / "Mervask");
        cache.speichern(basis / "Mervask");

        einstellungen = std::make_unique<QSettings>(qt((basis / "einstellungen.ini").string()), QSettings::IniFormat);
        einstellungen->setValue("TilomaOrdner", qt(wurzel.string()));
        TilomaDaten::Umgebung u;
        u.einstellungen = einstellungen.get();
        u.appOrdner = basis / "Mervask";
        u.feiertageBasis = "https://127.0.0.1:9";
        u.pruefIntervall = std::chrono::hours(1);
        u.uhr = [] { return std::chrono::system_clock::from_time_t(1750000000); };  // June 2025
        daten = std::make_unique<TilomaDaten>(u);
        // Lets a load begun by the constructor finish here, so it does not run into the first
        // timed pass.
        warten();
    }
    // The store goes before its folder is deleted, and the error code keeps a failed removal from
    // throwing out of the destructor.
    ~Ordner() {
        daten.reset();
        std::error_code ec;
        fs::remove_all(basis, ec);
    }

    // Sleeps until an event arrives instead of spinning, which would inflate the GUI thread's CPU
    // time. It returns only once laedt() is false, with no time limit.
    void warten() {
        while (daten->laedt()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
};

std::unique_ptr<Ordner> gemeinsam;

Ordner& ordner() {
    if (!gemeinsam) gemeinsam = std::make_unique<Ordner>();
    return *gemeinsam;
}

// `geaendert`: the task file differs from the last load each time (every task renamed).
void Laden(benchmark::State& state) {
    Ordner& o = ordner();
    bool geaendert = state.range(0) != 0;
    bool b = false;
    double gui = 0;
    for (auto _ : state) {
        if (geaendert) {
            // Writing the other version of the file is kept out of the measured time.
            state.PauseTiming();
            b = !b;
            Dateikoordinator::schreiben(TilomaOrdner(o.wurzel).zielUrl("Aufgaben.csv"), b ? o.aufgabenB : o.aufgabenA);
            state.ResumeTiming();
        }
        double vorher = threadMs();
        o.daten->neuLaden();
        o.warten();
        gui += threadMs() - vorher;
    }
    if (o.daten->aufgaben().size() != 10000 || o.daten->tabellen().size() != 17) state.SkipWithError("Laden unvollständig");
    // The sum is divided by hand because a plain counter is reported as it stands: 120 ms over 4
    // passes shows as 30.
    state.counters["gui_ms"] = benchmark::Counter(gui / static_cast<double>(state.iterations()));
}
// Wall-clock time is used because the thread's CPU time would miss the waiting for the load.
BENCHMARK(Laden)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gemeinsam.reset();
    return 0;
}
