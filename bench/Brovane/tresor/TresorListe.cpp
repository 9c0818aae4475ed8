// The entry list of a vault of 10,000 entries. Targets: the list filtered anew
// for one keystroke of the search under 16 ms; the list drawn anew after one
// entry changed (a copy, which also raises the revision, or an edit) under 50 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDBusConnection>
#include <QStandardPaths>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/QtBenchHilfe.h"
#include "Brovane/tresor/GeschuetzteZwischenablage.h"
#include "Brovane/tresor/PasswoerterModell.h"
#include "Brovane/tresor/SperrSignale.h"
#include "Brovane/tresor/TresorListe.h"
#include "VaultCore/VaultGroup.h"

namespace fs = std::filesystem;

namespace {

QApplication& anwendung() { return benchhilfe::qtAnwendung(); }

struct Aufbau {
    // Before the members that need the application (the clipboard).
    bool app = (anwendung(), true);
    fs::path ordner;
    SperrSignale signale{QDBusConnection(QString()), QDBusConnection(QString())};
    GeschuetzteZwischenablage ablage{QGuiApplication::clipboard()};
    std::unique_ptr<PasswoerterModell> modell;
    std::unique_ptr<TresorListe> liste;
    std::vector<std::string> uuids;

    Aufbau() {
        char muster[] = "/tmp/brovane-bench-XXXXXX";
        ordner = ::mkdtemp(muster);
        PasswoerterModell::Umgebung u;
        u.geraeteSicherungen = ordner / "geraet";
        u.sperrSignale = &signale;
        u.zwischenablage = &ablage;
        modell = std::make_unique<PasswoerterModell>(ordner, u);
        Vault v = Vault::create("Passwörter", KDF::standard(3));
        std::vector<XMLNodePtr> gruppen;
        for (int g = 0; g < 20; ++g) gruppen.push_back(VaultGroup::addGroup("Gruppe " + std::to_string(g), v.rootGroup()));
        for (int i = 0; i < 10000; ++i) {
            const std::string n = std::to_string(i);
            const XMLNodePtr e = v.addEntry("Eintrag " + n, "nutzer" + n + "@example.org", "Passwort-" + n,
                                            "https://seite" + n + ".example", i % 3 ? "" : "Notiz " + n,
                                            gruppen[static_cast<std::size_t>(i % 20)]);
            uuids.push_back(VaultEntry{e}.uuid());
        }
        modell->einsetzen(std::move(v), CompositeKey("bench"), std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        liste = std::make_unique<TresorListe>(*modell, QString(), TresorUmgebung{});
        liste->resize(1100, 800);
        liste->show();
        QCoreApplication::processEvents();
    }
    ~Aufbau() {
        liste.reset();
        modell->sperren();
        std::error_code f;
        fs::remove_all(ordner, f);
    }
};

void SucheProTaste(benchmark::State& state) {
    Aufbau a;
    const QString woerter[] = {QStringLiteral("s"), QStringLiteral("se"), QStringLiteral("sei"), QStringLiteral("seit"),
                               QStringLiteral("seite"), QStringLiteral("seite1"), QStringLiteral("seite12"),
                               QStringLiteral("seite123")};
    std::size_t i = 0;
    for (auto _ : state) {
        a.liste->sucheSetzen(woerter[i++ % std::size(woerter)]);
        benchmark::DoNotOptimize(a.liste->modell());
    }
}
BENCHMARK(SucheProTaste)->Unit(benchmark::kMillisecond);

void NachKopie(benchmark::State& state) {
    Aufbau a;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& uuid = a.uuids[i++ % a.uuids.size()];
        const auto e = a.modell->eintrag(uuid);
        // What a copy does, without the save.
        e->recordUse(a.modell->jetzt());
        a.modell->setRevision(a.modell->revision() + 1, {PasswoerterModell::Aenderung::Art::benutzt, uuid});
    }
}
BENCHMARK(NachKopie)->Unit(benchmark::kMillisecond);

void NachAenderung(benchmark::State& state) {
    Aufbau a;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& uuid = a.uuids[(i * 7919) % a.uuids.size()];
        const auto e = a.modell->eintrag(uuid);
        a.modell->vault()->addHistorySnapshot(
            *e, [&](const VaultEntry& x) { x.setFieldValue("Title", "Geändert " + std::to_string(i)); },
            a.modell->jetzt() + std::chrono::seconds(static_cast<long>(i)));
        ++i;
        // What the editor's save does for an entry that stays in its group, without the save.
        a.modell->setRevision(a.modell->revision() + 1, {PasswoerterModell::Aenderung::Art::eintrag, uuid});
    }
}
BENCHMARK(NachAenderung)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
