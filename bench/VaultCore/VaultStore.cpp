// The vault files of the shared folder with 10,000 entries, the key
// derivation at its lowest cost so that it is timed apart (bench VaultKdf):
// unlocking (coordinated read and opening) under 300 ms, a save with backup,
// read-back and replace under 500 ms, a search over all entries under 20 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "VaultCore/VaultSearch.h"
#include "VaultCore/VaultStore.h"

namespace {

// Times opening, saving and searching a vault of 10,000 entries. The three benchmarks share one
// store in a temporary folder, built and saved by whichever runs first and removed at normal
// program exit; the key below both locks and opens it. Saving writes back the vault just opened,
// so a later search still finds all entries.
const CompositeKey schluessel("Bank-Passwort 2024");

struct Ablage {
    std::filesystem::path ordner;
    std::optional<VaultStore> store;

    Ablage() {
        std::string muster = (std::filesystem::temp_directory_path() / "brovane-bench-XXXXXX").string();
        // mkdtemp replaces the six X in the string's own buffer, so ordner can take the name only
        // after the call.
        if (!mkdtemp(muster.data())) throw std::runtime_error("mkdtemp");
        ordner = muster;
        store.emplace(ordner / "Passwörter", "Tresor");
        Vault v = Vault::create("Passwörter", KDF(Argon2Params{Argon2Params::Variant::id, 0x13, Bytes(32, 1), 64, 1, 1, {}, {}}));
        v.setProtection(Vault::Protection::chacha20);
        for (int g = 0; g < 20; ++g) {
            const XMLNodePtr group = VaultGroup::addGroup("Gruppe " + std::to_string(g), v.rootGroup());
            for (int i = 0; i < 500; ++i) {
                // Numbers run on across the groups: g = 19 and i = 499 give 19 * 500 + 499 = 9999.
                const std::string n = std::to_string(g * 500 + i);
                const VaultEntry e{v.addEntry("Konto Müller " + n, "nutzer" + n + "@example.org", "Geheim-" + n + "-xK9#q",
                                              "https://dienst" + n + ".example.org/anmelden",
                                              "Notiz zu Konto " + n + "\nmit zweiter Zeile", group)};
                e.setTags({"Bank", "Straße " + n});
            }
        }
        store->saveNew(v, schluessel);
    }
    ~Ablage() {
        std::error_code ec;
        // With ec a failed removal is not thrown out of the destructor.
        std::filesystem::remove_all(ordner, ec);
    }
};

Ablage& ablage() {
    static Ablage a;
    return a;
}

void entsperren10000(benchmark::State& state) {
    const VaultStore& s = *ablage().store;
    for (auto _ : state) {
        VaultStore::OpenResult o = s.open(schluessel);
        benchmark::DoNotOptimize(o.vault.root);
    }
}
BENCHMARK(entsperren10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void speichern10000(benchmark::State& state) {
    const VaultStore& s = *ablage().store;
    const Vault v = s.open(schluessel).vault;
    auto jetzt = std::chrono::system_clock::now();
    for (auto _ : state) {
        // Every save gets a time one second after the last, however fast the loop runs.
        jetzt += std::chrono::seconds(1);
        benchmark::DoNotOptimize(s.save(v, schluessel, jetzt, s.stamp()));
    }
}
BENCHMARK(speichern10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void suchen10000(benchmark::State& state) {
    const Vault v = ablage().store->open(schluessel).vault;
    // Only entry 9999 contains this number; its title and tag spell Müller and Straße, the query
    // mueller and strasse.
    for (auto _ : state) benchmark::DoNotOptimize(VaultSearch::search("mueller strasse 9999", v, false));
}
BENCHMARK(suchen10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
