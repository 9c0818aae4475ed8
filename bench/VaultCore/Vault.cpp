// Opening and saving a vault of 10,000 entries at the lowest key-derivation
// cost, so that parsing, decryption and the read-back check are measured;
// beside it `keepassxc-cli ls` on the same file. Target: our open takes at
// most half the time of keepassxc-cli.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "VaultCore/Vault.h"

namespace {

// Measures opening and saving in memory against an external program that reads the same vault from
// disk. The first call of datei() builds the vault, keeps its encoded bytes and writes them with
// the password into a temporary folder; the benchmarks share that one object. The password here
// must serve the encoding, the keys and the password file alike.
const std::string passwort = "Bank-Passwort 2024";

struct Datei {
    std::filesystem::path ordner;
    std::filesystem::path kdbx;
    std::filesystem::path pw;
    Bytes bytes;

    Datei() {
        // mkdtemp replaces the six X in place, so the string must be writable; afterwards it holds
        // the real path.
        std::string muster = (std::filesystem::temp_directory_path() / "brovane-bench-XXXXXX").string();
        if (!mkdtemp(muster.data())) throw std::runtime_error("mkdtemp");
        ordner = muster;
        kdbx = ordner / "tresor.kdbx";
        pw = ordner / "pw";

        Vault v = Vault::create("Passwörter", KDF(Argon2Params{Argon2Params::Variant::id, 0x13, Bytes(32, 1), 64, 1, 1, {}, {}}));
        v.setProtection(Vault::Protection::chacha20);
        for (int g = 0; g < 20; ++g) {
            const XMLNodePtr group = VaultGroup::addGroup("Gruppe " + std::to_string(g), v.rootGroup());
            for (int i = 0; i < 500; ++i) {
                // Numbers run on across the groups: group 3, entry 7 is 1507, and 20 * 500 gives
                // 10,000 entries.
                const std::string n = std::to_string(g * 500 + i);
                const VaultEntry e{v.addEntry("Konto " + n, "nutzer" + n + "@example.org", "Geheim-" + n + "-xK9#q",
                                              "https://dienst" + n + ".example.org/anmelden",
                                              "Notiz zu Konto " + n + "\nmit zweiter Zeile", group)};
                e.setFieldValue("Kundennummer", "KD-" + n);
                e.setProtectedValue("PIN", std::to_string(1000 + i));
            }
        }
        bytes = v.encoded(CompositeKey(passwort));
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before it is used.
        std::ofstream(kdbx, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
        std::ofstream(pw) << passwort << '\n';
    }
    ~Datei() {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(ordner, ec);
    }
};

const Datei& datei() {
    // Built on first use and removed at program exit. The benchmarks call this before their loops,
    // so the building is not timed.
    static const Datei d;
    return d;
}

void open10000(benchmark::State& state) {
    const Datei& d = datei();
    const CompositeKey key(passwort);
    for (auto _ : state) {
        Vault v = Vault::open(d.bytes, key);
        benchmark::DoNotOptimize(v.root);
    }
    state.counters["MB"] = static_cast<double>(d.bytes.size()) / 1e6;
}
BENCHMARK(open10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void save10000(benchmark::State& state) {
    const Datei& d = datei();
    const CompositeKey key(passwort);
    // Opened once outside the loop; the time covers encoding only, with no file written.
    const Vault v = Vault::open(d.bytes, key);
    for (auto _ : state) benchmark::DoNotOptimize(v.encoded(key));
}
BENCHMARK(save10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void keepassxcLs10000(benchmark::State& state) {
    const Datei& d = datei();
    // The password arrives on standard input, and the quotes keep a path with spaces whole. The
    // time includes starting the shell and the program.
    const std::string befehl = "keepassxc-cli ls -q -R '" + d.kdbx.string() + "' < '" + d.pw.string() + "' > /dev/null 2>&1";
    for (auto _ : state)
        if (std::system(befehl.c_str()) != 0) state.SkipWithError("keepassxc-cli ls schlug fehl");
}
// Wall time is needed here, because the work happens in a child process whose CPU time is not
// counted as this one's.
BENCHMARK(keepassxcLs10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
