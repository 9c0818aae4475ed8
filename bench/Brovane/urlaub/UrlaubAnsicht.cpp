// The vacation year view with 60 vacations over three years and a year of public and
// school holidays. Target: the view built anew and painted after a change of year or
// of the vacation data under 30 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/QtBenchHilfe.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "Brovane/urlaub/UrlaubAnsicht.h"
#include "core/haushalt/UrlaubRechnung.h"

namespace {

QApplication& anwendung() { return benchhilfe::qtAnwendung(); }

std::string tagText(const Tag& t) {
    char s[16];
    std::snprintf(s, sizeof s, "%04lld-%02lld-%02lld", static_cast<long long>(t.jahr), static_cast<long long>(t.monat),
                  static_cast<long long>(t.tag));
    return s;
}

struct Aufbau {
    bool app = (anwendung(), true);
    TilomaDaten daten;
    std::unique_ptr<UrlaubAnsicht> ansicht;
    UrlaubDaten urlaub;

    Aufbau() {
        // 60 vacations of 3 to 12 days, 20 in each of 2025 to 2027.
        for (int i = 0; i < 60; ++i) {
            const Tag von = UrlaubRechnung::tagePlus(Tag{2025 + i / 20, 1, 5}, (i % 20) * 17);
            const Tag bis = UrlaubRechnung::tagePlus(von, 2 + i % 10);
            urlaub.eintraege.emplace_back(von, bis, 1 + i % 8, von.jahr, "Urlaub " + std::to_string(i));
        }
        urlaub.jahre = {{2025, 30, ""}, {2026, 30, ""}, {2027, 28, ""}};
        daten.urlaubSetzen(urlaub);
        // The year's public holidays and six school-holiday periods, for 2025 to 2027.
        FeiertagSpeicher s = FeiertagSpeicher::leer(FeiertagRegion::standard());
        for (int jahr = 2025; jahr <= 2027; ++jahr) {
            std::vector<FeiertagSpanne> feiertage, ferien;
            for (const auto& [tag, name] : UrlaubRechnung::feiertage(jahr))
                feiertage.push_back({tagText(tag), tagText(tag), name});
            for (int f = 0; f < 6; ++f) {
                const Tag a{jahr, 1 + f * 2, 10};
                ferien.push_back({tagText(a), tagText(UrlaubRechnung::tagePlus(a, 12)), "Ferien " + std::to_string(f)});
            }
            s.jahrEinfuegen(jahr, feiertage, ferien);
        }
        daten.feiertageSpeicherSetzen(s);
        ansicht = std::make_unique<UrlaubAnsicht>(daten, UrlaubUmgebung{{}, [] { return Tag{2026, 6, 15}; }});
        ansicht->resize(1200, 760);
        ansicht->show();
        QCoreApplication::processEvents();
    }
};

// Back and forth between two years; each step rebuilds summary, grids and list and paints.
void Jahreswechsel(benchmark::State& state) {
    Aufbau a;
    bool vor = true;
    for (auto _ : state) {
        if (vor)
            a.ansicht->jahrVor();
        else
            a.ansicht->jahrZurueck();
        vor = !vor;
        a.ansicht->repaint();
    }
}
BENCHMARK(Jahreswechsel)->Unit(benchmark::kMillisecond);

// One vacation renamed, as after a save: the store publishes new data, the view follows and paints.
void Datenaenderung(benchmark::State& state) {
    Aufbau a;
    int i = 0;
    for (auto _ : state) {
        UrlaubDaten d = a.urlaub;
        d.eintraege[static_cast<std::size_t>(25)].name = "Geändert " + std::to_string(i++);
        a.daten.urlaubSetzen(std::move(d));
        a.ansicht->repaint();
    }
}
BENCHMARK(Datenaenderung)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
