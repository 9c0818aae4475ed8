// Recognising and converting a 50,000-row bank export. Target: under 150 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/konten/Bankformat.h"
#include "core/basis/CSV.h"

namespace {

constexpr int zeilenZahl = 50000;

struct Zufall {
    std::uint64_t s = 0x9E3779B97F4A7C15ULL;
    std::uint64_t operator()() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    int bis(int n) { return static_cast<int>((*this)() % static_cast<std::uint64_t>(n)); }
};

std::string betrag(Zufall& z) {
    char t[32];
    const char* vorzeichen = z.bis(4) == 0 ? "" : "-";
    int euro = z.bis(3000), cent = z.bis(100);
    if (euro >= 1000)
        std::snprintf(t, sizeof t, "%s%d.%03d,%02d", vorzeichen, euro / 1000, euro % 1000, cent);
    else
        std::snprintf(t, sizeof t, "%s%d,%02d", vorzeichen, euro, cent);
    return t;
}

std::string datum(Zufall& z) {
    char t[16];
    std::snprintf(t, sizeof t, "%02d.%02d.%04d", 1 + z.bis(28), 1 + z.bis(12), 2015 + z.bis(10));
    return t;
}

const char* texte[] = {"REWE Markt GmbH//Musterstadt/DE Kartenzahlung", "Gehalt Muster GmbH",
                       "Miete Hausverwaltung Beispiel", "Stadtwerke Musterstadt Abschlag Strom",
                       "Amazon EU S.a.r.l. Bestellung 302-1234567-7654321"};

// Commerzbank giro layout.
std::string cbGiroExport() {
    Zufall z;
    std::string a = "Buchungstag;Wertstellung;Umsatzart;Buchungstext;Betrag;Währung;IBAN Kontoinhaber;Kategorie\r\n";
    for (int i = 0; i < zeilenZahl; ++i) {
        auto d = datum(z);
        a += d + ";" + d + ";Lastschrift;" + texte[z.bis(5)] + ";" + betrag(z) +
             ";EUR;DE02120300000000202051;Lebensmittel\r\n";
    }
    return a;
}

// A general export: names found through synonyms, amounts without cents, a rest of columns.
std::string allgemeinExport() {
    Zufall z;
    std::string a =
        "\"Buchungsdatum\";\"Wertstellung\";\"Status\";\"Zahlungspflichtige*r\";\"Zahlungsempfänger*in\";"
        "\"Verwendungszweck\";\"Umsatztyp\";\"IBAN\";\"Betrag (€)\";\"Gläubiger-ID\";\"Mandatsreferenz\"\r\n";
    for (int i = 0; i < zeilenZahl; ++i) {
        auto d = datum(z);
        a += "\"" + d + "\";\"" + d + "\";\"Gebucht\";\"Erika Mustermann\";\"" + texte[z.bis(5)] +
             "\";\"Rechnung " + std::to_string(i) + "\";\"Ausgang\";\"DE89370400440532013000\";\"" + betrag(z) +
             "\";\"\";\"M-" + std::to_string(i % 97) + "\"\r\n";
    }
    return a;
}

void umwandeln(benchmark::State& state, const std::string& daten) {
    const Tabelle t = CSV::lesen(daten);
    for (auto _ : state) {
        auto format = Bankformat::erkennen(t.kopf);
        auto u = Bankformat::umwandeln(format, t.kopf, t.zeilen, "Giro");
        benchmark::DoNotOptimize(u);
        if (u.zeilen.size() != static_cast<std::size_t>(zeilenZahl)) state.SkipWithError("Zeilen fehlen");
    }
}

void BM_CommerzbankGiro(benchmark::State& state) { umwandeln(state, cbGiroExport()); }
void BM_Allgemein(benchmark::State& state) { umwandeln(state, allgemeinExport()); }

// The whole import path from the file's bytes, for comparison.
void BM_AllgemeinMitLesen(benchmark::State& state) {
    const std::string daten = allgemeinExport();
    for (auto _ : state) {
        const Tabelle t = CSV::lesen(daten);
        auto u = Bankformat::umwandeln(Bankformat::erkennen(t.kopf), t.kopf, t.zeilen, "Giro");
        benchmark::DoNotOptimize(u);
    }
}

}  // namespace

BENCHMARK(BM_CommerzbankGiro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Allgemein)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllgemeinMitLesen)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
