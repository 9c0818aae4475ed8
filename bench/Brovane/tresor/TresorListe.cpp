// The entry list of a vault of 10,000 entries. Targets: the list filtered anew
// for one keystroke of the search under 16 ms; the list drawn anew after one
// entry changed (a copy, which also raises the revision, or an edit) under 50 ms.
//
// The unlock of a vault whose entry holds a password of 200 MB of one letter:
// the list is shown within 2 s after the open, the window's event loop never
// waits longer than 250 ms, and until the password's rating has ended the
// process's peak stays below the open's peak plus 64 MiB.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDBusConnection>
#include <QStandardPaths>

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/QtBenchHilfe.h"
#include "Brovane/tresor/GeschuetzteZwischenablage.h"
#include "Brovane/tresor/PasswoerterModell.h"
#include "Brovane/tresor/Schwachpruefung.h"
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

// The process's peak resident set in MiB since the last reset.
double spitzeMiB() {
    std::ifstream status("/proc/self/status");
    std::string zeile;
    while (std::getline(status, zeile))
        if (zeile.rfind("VmHWM:", 0) == 0) return std::stod(zeile.substr(6)) / 1024.0;
    return 0;
}
void spitzeZuruecksetzen() { std::ofstream("/proc/self/clear_refs") << "5"; }

template <typename F>
bool warten(F bedingung, int ms) {
    QElapsedTimer t;
    t.start();
    while (!bedingung()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void EntsperrenMitLangemPasswort(benchmark::State& state) {
    anwendung();
    SperrSignale signale{QDBusConnection(QString()), QDBusConnection(QString())};
    GeschuetzteZwischenablage ablage{QGuiApplication::clipboard()};
    char muster[] = "/tmp/brovane-bench-XXXXXX";
    const fs::path ordner = ::mkdtemp(muster);
    PasswoerterModell::Umgebung u;
    u.geraeteSicherungen = ordner / "geraet";
    u.sperrSignale = &signale;
    u.zwischenablage = &ablage;
    auto modell = std::make_unique<PasswoerterModell>(ordner, u);
    const QString pw = QStringLiteral("Bank-Passwort 2024");
    bool fertig = false;
    modell->anlegen(pw, Vault::Protection::both, std::nullopt, [&] { fertig = true; });
    if (!warten([&] { return fertig && !modell->busy(); }, 600000)) return state.SkipWithError("nicht angelegt");
    {
        Vault& v = *modell->vault();
        for (int i = 0; i < 100; ++i)
            v.addEntry("Eintrag " + std::to_string(i), "nutzer", "Passwort-" + std::to_string(i), "", "", v.rootGroup());
        v.addEntry("Lang", "nutzer", std::string(200'000'000, 'a'), "", "", v.rootGroup());
    }
    modell->aenderungSpeichern();
    if (!warten([&] { return !modell->busy() && !modell->speichertGerade(); }, 600000))
        return state.SkipWithError("nicht gespeichert");
    modell->sperren();
    auto liste = std::make_unique<TresorListe>(*modell, QString(), TresorUmgebung{});
    liste->resize(1100, 800);
    liste->show();
    QCoreApplication::processEvents();

    for (auto _ : state) {
        // The longest wait of the event loop, from a timer that should fire every 20 ms.
        QElapsedTimer seitTakt;
        qint64 laengsteLuecke = 0;
        QTimer takt;
        QObject::connect(&takt, &QTimer::timeout, [&] {
            laengsteLuecke = std::max(laengsteLuecke, seitTakt.restart());
        });
        spitzeZuruecksetzen();
        // The open ends where the vault is handed to the window: the list's work comes after.
        QElapsedTimer t;
        double spitzeOeffnen = 0;
        qint64 offenBei = -1;
        const auto verbindung = QObject::connect(modell.get(), &PasswoerterModell::tresorChanged, [&] {
            if (!modell->vault() || offenBei >= 0) return;
            offenBei = t.nsecsElapsed();
            spitzeOeffnen = spitzeMiB();
            spitzeZuruecksetzen();
            seitTakt.start();
            takt.start(20);
        });
        bool offen = false;
        t.start();
        modell->entsperren(pw, [&] { offen = true; });
        const bool gezeigt = warten([&] { return liste->index().anzahlAlle() == 101; }, 600000);
        QObject::disconnect(verbindung);
        if (offenBei < 0) return state.SkipWithError("nicht geöffnet");
        const double bisListe = static_cast<double>(t.nsecsElapsed() - offenBei) / 1e9;
        warten([&] { return offen && !modell->schwachpruefung().laeuft(); }, 600000);
        const double bisBewertet = static_cast<double>(t.nsecsElapsed() - offenBei) / 1e9;
        takt.stop();
        state.SetIterationTime(bisListe);
        state.counters["ListeS"] = gezeigt ? bisListe : -1;
        state.counters["BewertetS"] = bisBewertet;
        state.counters["LueckeMs"] = static_cast<double>(laengsteLuecke);
        state.counters["SpitzeOeffnenMiB"] = spitzeOeffnen;
        state.counters["SpitzeDanachMiB"] = spitzeMiB();
        state.counters["ZuPruefen"] = liste->index().anzahlPruefen();
        modell->sperren();
    }
    liste.reset();
    modell.reset();
    std::error_code f;
    fs::remove_all(ordner, f);
}
BENCHMARK(EntsperrenMitLangemPasswort)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
