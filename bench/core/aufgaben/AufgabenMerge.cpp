// Three-way merge of two task lists of 10,000 tasks with 500 changes on each side (target
// under 20 ms), and the successors of every chain head in lists with long chains (linear
// in the list size: the figures double with the list).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>
#include <string>
#include <vector>

#include "core/aufgaben/Kette.h"
#include "core/aufgaben/Zusammenfuehren.h"

namespace {

Aufgabe aufgabe(std::size_t i) {
    Aufgabe a;
    char id[40];
    std::snprintf(id, sizeof id, "%08zX-1C2D-4E3F-8A4B-%012zX", i * 7919, i);
    a.id = id;
    a.titel = "Aufgabe Nummer " + std::to_string(i) + (i % 5 == 0 ? " – Ärger mit dem Zaun" : "");
    if (i % 4 == 0) a.details = "Notizen\n- [ ] eins\n- [x] zwei";
    if (i % 3 == 0) a.wichtigkeit = 3;
    if (i % 10 != 0) a.datum = Tag::ausTageszahl(19700 + static_cast<std::int64_t>(i % 900));
    if (i % 2 == 0) a.uhrzeit = "9:30";
    a.kategorien = {"Haus", "Garten"};
    if (i % 8 == 0) a.tags = {"draußen", "Wochenende"};
    a.erinnerungen = {a.uhrzeit.empty() ? "" : "15m", "", ""};
    return a;
}

std::vector<Aufgabe> basis(std::size_t anzahl) {
    std::vector<Aufgabe> liste;
    liste.reserve(anzahl);
    for (std::size_t i = 0; i < anzahl; ++i) liste.push_back(aufgabe(i));
    return liste;
}

// 500 changes spread over the list: edits, deletions and new tasks; `versatz` keeps the
// two sides apart except for a few tasks that both change.
std::vector<Aufgabe> geaendert(const std::vector<Aufgabe>& b, std::size_t versatz, const char* seite) {
    std::vector<Aufgabe> liste;
    liste.reserve(b.size() + 100);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const bool betroffen = (i + versatz) % 25 == 0;  // 400 of 10,000
        if (betroffen && i % 4 == 0) continue;           // 100 deleted
        Aufgabe a = b[i];
        if (betroffen) a.titel += seite;                  // 300 edited
        liste.push_back(std::move(a));
    }
    for (std::size_t i = 0; i < 100; ++i) {                // 100 new
        Aufgabe a = aufgabe(b.size() + i + versatz * 1000);
        liste.push_back(std::move(a));
    }
    return liste;
}

void AufgabenZusammenfuehren(benchmark::State& state) {
    const auto b = basis(10000);
    const auto neu = geaendert(b, 0, " (hier)");
    const auto platte = geaendert(b, 7, " (Telefon)");
    for (auto _ : state) {
        auto ergebnis = Zusammenfuehren::aufgaben(b, neu, platte);
        benchmark::DoNotOptimize(ergebnis.data());
    }
}
BENCHMARK(AufgabenZusammenfuehren)->Unit(benchmark::kMillisecond);

// Ten chains, each as long as a tenth of the list, their tasks interleaved in the list.
std::vector<Aufgabe> ketten(std::size_t anzahl, IdMenge& koepfe) {
    auto liste = basis(anzahl);
    constexpr std::size_t strang = 10;
    for (std::size_t i = 0; i < anzahl; ++i) {
        if (i < strang) koepfe.insert(liste[i].id);
        else liste[i].vorgaenger = liste[i - strang].id;
    }
    return liste;
}

void NachfolgerLangerKetten(benchmark::State& state) {
    IdMenge koepfe;
    const auto liste = ketten(static_cast<std::size_t>(state.range(0)), koepfe);
    for (auto _ : state) {
        auto folgende = Kette::nachfolger(koepfe, liste);
        benchmark::DoNotOptimize(folgende.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(NachfolgerLangerKetten)->Arg(10000)->Arg(20000)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Pushing whole chains along: every task follows right after its predecessor.
void VerschiebenNurWennNoetig(benchmark::State& state) {
    IdMenge koepfe;
    auto liste = ketten(static_cast<std::size_t>(state.range(0)), koepfe);
    for (auto& a : liste) a.datum = Tag{2024, 3, 1};
    for (auto _ : state) {
        auto verschoben = Kette::verschiebenMitNachfolgern(koepfe, 3, Kette::Modus::nurWennNoetig, liste);
        benchmark::DoNotOptimize(verschoben.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(VerschiebenNurWennNoetig)->Arg(10000)->Arg(20000)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
    // Keep freed memory in the process: otherwise every round hands tens of megabytes back
    // to the system and faults them in again, and on a virtual machine those page faults,
    // not the work measured, set the figures for the larger lists.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
