// Planning the import of a bank export into a large account, and how the time grows with the sizes.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <random>
#include <string>
#include <vector>

#include "core/konten/Import.h"
#include "core/basis/Werte.h"

namespace {

struct Fall {
    Konto konto;
    Export exportDatei;
};

// An account of `kontoZeilen` bookings over the years and an export of `exportZeilen` rows whose
// first half overlaps the account's last days.
Fall bauen(int kontoZeilen, int exportZeilen) {
    std::mt19937 zufall(7);
    const std::vector<std::string> texte = {"REWE SAGT DANKE", "Bäckerei Müller", "Gehalt", "Miete", "Stadtwerke",
                                            "Amazon Mktp DE", "Sparplan", "Tankstelle", "Café am Markt", "Telekom"};
    struct Zeile_ {
        Tag tag;
        std::string text, gegen;
        Dezimal betrag;
    };
    std::vector<Zeile_> alle;
    Tag tag{2000, 1, 1};
    const int gesamt = kontoZeilen + exportZeilen / 2;
    for (int i = 0; i < gesamt; ++i) {
        if (zufall() % 3 == 0) tag = tag.plusTage(1);
        const auto w = zufall() % texte.size();
        alle.push_back({tag, texte[w] + " " + std::to_string(zufall() % 100000), texte[(w + 3) % texte.size()],
                        Dezimal::ausMantisse(static_cast<__int128>(zufall() % 200000) - 150000, 2)});
    }
    Tabelle t = Konto::neueTabelle();
    for (int i = 0; i < kontoZeilen; ++i) {
        const auto& z = alle[static_cast<std::size_t>(i)];
        const std::string datum = Werte::datumText(z.tag);
        t.zeilen.push_back({"Giro", datum, datum, "", z.text, Werte::euroText(z.betrag), "EUR", z.gegen, ""});
    }
    std::string csv = "Datum;Text;Gegenpartei;Betrag\r\n";
    for (std::size_t i = alle.size() - static_cast<std::size_t>(exportZeilen); i < alle.size(); ++i) {
        std::string betrag = alle[i].betrag.text(2);
        std::replace(betrag.begin(), betrag.end(), '.', ',');
        csv += alle[i].tag.description() + ";" + alle[i].text + ";" + alle[i].gegen + ";" + betrag + "\r\n";
    }
    return {Konto::ausTabelle("Konto_Bank_Giro_Haushalt.csv", std::move(t)), Export::lesen("Umsaetze.csv", csv)};
}

void Planen(benchmark::State& state) {
    const Fall f = bauen(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    ImportPlan plan;
    for (auto _ : state) {
        plan = Import::planen(f.exportDatei, &f.konto);
        benchmark::DoNotOptimize(plan);
    }
    state.counters["eingefuegt"] = static_cast<double>(plan.eingefuegt);
    state.counters["ersetzt"] = static_cast<double>(plan.ersetzt);
}
BENCHMARK(Planen)->Args({100000, 5000})->Args({200000, 10000})->Args({400000, 20000})->Unit(benchmark::kMillisecond);

}  // namespace

// Measures the steady state of a running program, whose heap keeps its pages between plans.
int main(int argc, char** argv) {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
