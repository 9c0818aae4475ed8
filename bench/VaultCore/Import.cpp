// Imports of other password managers' exports: a 10,000-row CSV decoded,
// parsed, mapped and imported, and a 10,000-entry XML export read and
// imported, each within the budget of one import (1 s and 2 s); saving the
// vault is not part of it. Beside them the trials' sizes: 1,000 to 8,000
// custom columns of one name (target: time growing linearly), the largest
// CSV that is taken (100,000 rows, target a few seconds), and files beyond
// the caps (63 MiB of ";" and a million rows), refused while they are read
// (target: well under a second, counter "Abgelehnt" 1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "VaultCore/CSVImport.h"
#include "VaultCore/Vault.h"
#include "VaultCore/XMLImport.h"

namespace {

// Times the way from an export's text to the entries of a vault. Generated CSV or XML becomes a
// CSVTable, guessMapping assigns its columns from the header, and importRows fills a new vault.
// Both formats share the last two steps, so they differ only in how the table is made. Two further
// benchmarks stress that path with equal column names and with the largest table, and the last one
// stops at the parser. The vaults are created with very low key-derivation costs, to keep that
// work out of the picture.
KDF billig() { return KDF(Argon2Params{Argon2Params::Variant::id, 0x13, Bytes(32, 1), 64, 1, 1, {}, {}}); }

// The text depends on the row count alone, so runs are comparable. Quoted cells hold a semicolon
// and a line break, which a parser must not take for separators: n rows therefore span 2n + 1
// lines. Row 8 has the password "pw;63352", from 8 * 7919.
std::string csv(std::size_t zeilen) {
    std::string t = "Gruppe (Ordner);Beschreibung;Benutzername;Passwort;URL;Kommentar;Geändert;PIN\n";
    for (std::size_t i = 0; i < zeilen; ++i)
        t += "Ordner " + std::to_string(i % 50) + "\\Unter " + std::to_string(i % 7) + ";Eintrag " + std::to_string(i) +
             ";nutzer" + std::to_string(i) + ";\"pw;" + std::to_string(i * 7919) + "\";https://host" +
             std::to_string(i) + ".example/login;\"Notiz\nzweite Zeile\";01.02.2024 13:05:09;" + std::to_string(i % 9999) +
             "\n";
    return t;
}

std::string xml(std::size_t eintraege) {
    std::string t = "<?xml version=\"1.0\" encoding=\"utf-8\"?><passwordfile><passwords>";
    for (std::size_t g = 0; g < 50; ++g) {
        t += "<group name=\"Gruppe " + std::to_string(g) + "\">";
        // Stepping by the number of groups puts each entry in exactly one group: group 3 takes 3,
        // 53, 103 and so on. With 10,000 entries every group gets 200.
        for (std::size_t i = g; i < eintraege; i += 50)
            t += "<item><description>Eintrag " + std::to_string(i) + "</description><username>u" + std::to_string(i) +
                 "</username><password>p" + std::to_string(i * 31) + "</password><url>https://h.example</url>"
                 "<lastmodified fmt=\"dd.mm.yyyy hh:mm:ss\">01.02.2024 13:05:09</lastmodified>"
                 "<customfields><field><name>PIN</name><value>1</value></field></customfields>"
                 "<hitems><hitem><password>alt</password><lastmodified fmt=\"dd.mm.yyyy hh:mm:ss\">01.02.2023 "
                 "13:05:09</lastmodified></hitem></hitems></item>";
        t += "</group>";
    }
    return t + "</passwords></passwordfile>";
}

void csvImport(benchmark::State& state) {
    const std::string datei = csv(static_cast<std::size_t>(state.range(0)));
    const auto jetzt = std::chrono::system_clock::now();
    for (auto _ : state) {
        // Each pass needs an empty vault, or entries would pile up from pass to pass. Creating it
        // is kept out of the time; destroying it at the end of the pass is not.
        state.PauseTiming();
        Vault v = Vault::create("B", billig(), jetzt);
        state.ResumeTiming();
        // The view points into datei, which outlives the loop.
        const CSVTable t = CSVTable::fromData(ByteTools::view(datei));
        const ImportReport r = CSVImport::importRows(t, ImportField::guessMapping(t.header), v, "CSV", jetzt);
        benchmark::DoNotOptimize(r.entries);
    }
}
BENCHMARK(csvImport)->Arg(10000)->Unit(benchmark::kMillisecond);

void xmlImport(benchmark::State& state) {
    const std::string datei = xml(static_cast<std::size_t>(state.range(0)));
    const auto jetzt = std::chrono::system_clock::now();
    for (auto _ : state) {
        state.PauseTiming();
        Vault v = Vault::create("B", billig(), jetzt);
        state.ResumeTiming();
        // The XML reader delivers the same table type as the CSV parser, so the import below needs
        // no path of its own.
        const CSVTable t = XMLImport::table(ByteTools::view(datei));
        const ImportReport r = CSVImport::importRows(t, ImportField::guessMapping(t.header), v, "Password Depot", jetzt);
        benchmark::DoNotOptimize(r.entries);
    }
}
BENCHMARK(xmlImport)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Builds the table and the mapping by hand, so neither the parser nor guessMapping is part of the
// time. Creating the vault is, as the timer is not paused here.
void gleicheSpaltennamen(benchmark::State& state) {
    const auto spalten = static_cast<std::size_t>(state.range(0));
    CSVTable t;
    t.header.assign(spalten, "PIN");
    t.rows.emplace_back(spalten, "1234");
    // The header, the row and the mapping all get the same length, so every column has one cell
    // and one target.
    const std::vector<ImportField> m(spalten, ImportField::custom);
    for (auto _ : state) {
        Vault v = Vault::create("Test", billig());
        benchmark::DoNotOptimize(CSVImport::importRows(t, m, v, "CSV", std::chrono::system_clock::now()));
    }
}
// From 1,000 to 8,000 columns, linear growth means about 8 times the time, quadratic growth about
// 64 times.
BENCHMARK(gleicheSpaltennamen)->Arg(1000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

void groessterCsvImport(benchmark::State& state) {
    // Taken from the parser's own constant, so the test stays at the limit if that is changed.
    const std::string text = csv(CSVTable::maxRows);
    for (auto _ : state) {
        CSVTable t = CSVTable::parse(text);
        Vault v = Vault::create("Test", billig());
        benchmark::DoNotOptimize(
            CSVImport::importRows(t, ImportField::guessMapping(t.header), v, "CSV", std::chrono::system_clock::now()));
    }
    state.counters["DateiMB"] = static_cast<double>(text.size()) / 1e6;
}
// One fixed pass, as a single import of this size already takes long enough to measure.
BENCHMARK(groessterCsvImport)->Unit(benchmark::kMillisecond)->Iterations(1);

void csvJenseitsDerGrenzen(benchmark::State& state) {
    // Case 0 is a single line of 66,060,288 semicolons, many columns and no second row; case 1 has
    // many rows of ordinary width. The text is made before the loop and not timed.
    const std::string text = state.range(0) == 0 ? std::string(std::size_t{63} << 20, ';') : csv(1'000'000);
    double abgelehnt = 0;
    for (auto _ : state) {
        // Only TooLarge counts as a refusal. If the parser accepts the text, the counter stays 0;
        // another exception would leave the benchmark.
        try {
            benchmark::DoNotOptimize(CSVTable::parse(text));
        } catch (const CSVTable::TooLarge&) {
            abgelehnt = 1;
        }
    }
    state.counters["DateiMB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["Abgelehnt"] = abgelehnt;
}
BENCHMARK(csvJenseitsDerGrenzen)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
