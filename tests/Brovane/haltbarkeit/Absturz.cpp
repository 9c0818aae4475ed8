// A child process writes through one writer after the other while this process kills it at
// random moments; afterwards each file must be a complete version, the backups too, and the
// writer must work again at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "VaultCore/KDF.h"
#include "VaultCore/Vault.h"
#include "VaultCore/VaultStore.h"
#include "core/basis/CSV.h"
#include "core/basis/Tabelle.h"
#include "core/konten/KontenOrdner.h"
#include "core/konten/Konto.h"
#include "core/ordner/Schreibweg.h"
#include "core/ordner/TilomaOrdner.h"
#include "plattform/Dateikoordinator.h"
#include "tests/Brovane/haltbarkeit/Runden.h"
#include "tests/hilfe/TestHilfe.h"

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// Versions differ in length a lot, so that a cut-off file never passes for a shorter version.
std::string fuellung(long version) {
    const std::size_t laenge = static_cast<std::size_t>((version * 7919) % 60'000) + 100;
    std::string s;
    s.reserve(laenge);
    for (std::size_t i = 0; i < laenge; ++i) s += static_cast<char>('a' + (i + static_cast<std::size_t>(version)) % 26);
    return s;
}

std::string bytesVon(long version) { return "Version " + std::to_string(version) + "\n" + fuellung(version) + "\nEnde\n"; }

// A settings file of that version: one member holding the text.
std::string jsonVon(long version) { return "{\"text\": \"" + fuellung(version) + "\", \"version\": " + std::to_string(version) + "}\n"; }

// The version a file names in its first line or first row; -1 when it names none.
long versionAus(std::string_view text, std::string_view vor) {
    const auto p = text.find(vor);
    if (p == std::string_view::npos) return -1;
    return std::strtol(std::string(text.substr(p + vor.size(), 20)).c_str(), nullptr, 10);
}

Tabelle tabelleVon(long version) {
    Tabelle t;
    t.kopf = {"Id", "Titel", "Notiz"};
    t.zeilen.push_back({"v", "Version " + std::to_string(version), ""});
    const long zeilen = (version * 31) % 600 + 1;
    for (long i = 0; i < zeilen; ++i) t.zeilen.push_back({std::to_string(i), "Zeile " + std::to_string(i), std::string(static_cast<std::size_t>(i % 90), 'x')});
    return t;
}

Tabelle kontoVon(long version) {
    Tabelle t = Konto::neueTabelle();
    const long zeilen = (version * 37) % 600 + 1;
    for (long i = 0; i < zeilen; ++i)
        t.zeilen.push_back({"K", "03.01.2025 (Fr)", "", "", i == 0 ? "Version " + std::to_string(version) : "Miete",
                            std::to_string(i) + ",00 €"});
    return t;
}

const CompositeKey schluessel("Grüße 🔑");

KDF billig() { return KDF(Argon2Params{Argon2Params::Variant::id, 0x13, Bytes(32, 1), 64, 1, 1, {}, {}}); }

Vault tresorVon(long version) {
    Vault v = Vault::create("Passwörter", billig());
    v.envelope = false;
    v.addEntry("Version " + std::to_string(version), "anna", "geheim", "https://bank.example",
               fuellung(version % 31 * 2003), v.rootGroup());
    return v;
}

long tresorVersion(const Bytes& bytes) {
    const Vault v = Vault::open(bytes, schluessel);
    return versionAus(v.entries(false).at(0).title(), "Version ");
}

// One writer under test: writes a version, and says which version the folder holds now (after
// checking that everything it left is complete).
struct Schreiber {
    const char* name;
    std::function<void(const fs::path& ordner, long version)> schreiben;
    std::function<long(const fs::path& ordner)> pruefen;
};

// The files of a folder that a listing sees: hidden temporary files are the writers' own.
std::vector<std::string> sichtbar(const fs::path& ordner) {
    std::vector<std::string> r;
    std::error_code ec;
    for (fs::directory_iterator it(ordner, ec), ende; !ec && it != ende; it.increment(ec)) {
        std::string n = it->path().filename().string();
        if (!n.starts_with(".")) r.push_back(std::move(n));
    }
    std::sort(r.begin(), r.end());
    return r;
}

long bytesPruefen(const fs::path& datei) {
    const std::string text = Dateikoordinator::lesen(datei);
    const long v = versionAus(text, "Version ");
    EXPECT_EQ(text, bytesVon(v)) << datei << " ist keine vollständige Fassung";
    return v;
}

long tabellePruefen(const fs::path& datei) {
    const Tabelle t = CSV::lesen(Dateikoordinator::lesen(datei));
    const long v = t.zeilen.empty() ? -1 : versionAus(t.zeilen.front().at(1), "Version ");
    EXPECT_EQ(t, CSV::lesen(CSV::schreiben(tabelleVon(v)))) << datei << " ist keine vollständige Fassung";
    return v;
}

const auto kontoName = "Konto_Giro.csv";

long kontoPruefen(const fs::path& datei) {
    const Tabelle t = CSV::lesen(Dateikoordinator::lesen(datei));
    const long v = t.zeilen.empty() ? -1 : versionAus(t.zeilen.front().at(4), "Version ");
    EXPECT_EQ(t, CSV::lesen(CSV::schreiben(kontoVon(v)))) << datei << " ist keine vollständige Fassung";
    return v;
}

// The one way with a short quiet interval: a file the killed child wrote last is no write of this
// process, and the next write waits that long for it.
Schreibweg::Auftrag kurz() {
    Schreibweg::Auftrag a;
    a.zeiten.ruhe = milliseconds(20);
    return a;
}

KontenOrdner konten(const fs::path& ordner) { return KontenOrdner{ordner / "Tiloma", ordner / "Sicherungen", kurz()}; }

std::vector<Schreiber> schreiber() {
    return {
        // The plain writer, for the program's private files outside the shared folder.
        {"Dateikoordinator",
         [](const fs::path& o, long v) { Dateikoordinator::schreiben(o / ".privat" / "Notiz.txt", bytesVon(v)); },
         [](const fs::path& o) {
             EXPECT_EQ(sichtbar(o / ".privat"), std::vector<std::string>{"Notiz.txt"});
             return bytesPruefen(o / ".privat" / "Notiz.txt");
         }},
        {"Tabelle",
         [](const fs::path& o, long v) { TilomaOrdner(o).tabelleSchreiben(tabelleVon(v), "Journal", kurz()); },
         [](const fs::path& o) {
             const fs::path datei = TilomaOrdner(o).url("Journal.csv");
             EXPECT_EQ(sichtbar(datei.parent_path()), std::vector<std::string>{"Journal.csv"});
             return tabellePruefen(datei);
         }},
        {"Json",
         [](const fs::path& o, long v) {
             TilomaOrdner(o).jsonAendern("Budget.json", [&](const std::optional<std::string>&) { return jsonVon(v); }, kurz());
         },
         [](const fs::path& o) {
             const std::string text = Dateikoordinator::lesen(TilomaOrdner(o).url("Budget.json"));
             const long v = versionAus(text, "\"version\": ");
             EXPECT_EQ(text, jsonVon(v)) << "keine vollständige Fassung";
             return v;
         }},
        {"Konto mit Sicherung",
         [](const fs::path& o, long v) {
             konten(o).schreiben(kontoVon(v), kontoName, KontenOrdner::Bereich::konten, system_clock::now());
         },
         [](const fs::path& o) {
             const KontenOrdner k = konten(o);
             const auto dateien = k.kontoDateien();
             EXPECT_EQ(dateien.size(), 1u);
             const long v = kontoPruefen(k.kontenUrl() / kontoName);
             for (const auto& s : sichtbar(k.sicherungen)) {
                 const long alt = kontoPruefen(k.sicherungen / s);
                 EXPECT_LE(alt, v) << s;
             }
             // A kill between the backup and its thinning leaves one more; the next write thins.
             EXPECT_LE(sichtbar(k.sicherungen).size(), KontenOrdner::maxSicherungen + 1);
             return v;
         }},
        {"Kontoeinstellungen",
         [](const fs::path& o, long v) {
             KontenEinstellungen e;
             KontoEinstellung eintrag;
             eintrag.datei = "Konto_" + std::to_string(v) + ".csv";
             e.eintraege.push_back(eintrag);
             konten(o).einstellungenSchreiben(e);
         },
         [](const fs::path& o) {
             const KontenOrdner k = konten(o);
             const auto e = k.einstellungenLesen();
             EXPECT_EQ(e.eintraege.size(), 1u);
             if (e.eintraege.empty()) return -1L;
             return versionAus(e.eintraege.front().datei, "Konto_");
         }},
        {"Tresor",
         [](const fs::path& o, long v) {
             VaultStore(o / "Passwörter", "Tresor").save(tresorVon(v), schluessel, system_clock::now(), std::nullopt);
         },
         [](const fs::path& o) {
             const VaultStore store(o / "Passwörter", "Tresor");
             EXPECT_EQ(sichtbar(store.directory), (std::vector<std::string>{"Sicherungen", "Tresor.tmv"}));
             const long v = tresorVersion(store.read());
             for (const auto& s : sichtbar(store.backupFolder())) {
                 SCOPED_TRACE(s);
                 long alt = -1;
                 EXPECT_NO_THROW(alt = tresorVersion(VaultStore::readFile(store.backupFolder() / s).bytes));
                 EXPECT_LE(alt, v);
             }
             return v;
         }},
    };
}

// Writes versions from `ab` on until killed; never returns.
[[noreturn]] void kindSchreibt(const Schreiber& s, const fs::path& ordner, long ab) {
    try {
        for (long v = ab;; ++v) s.schreiben(ordner, v);
    } catch (...) {
    }
    ::_exit(3);
}

TEST(Absturz, JederSchreiberHinterlaesstNachSigkillEineVollstaendigeFassung) {
    const long runden = haltbarkeit::runden(5);
    std::mt19937 zufall(std::random_device{}());
    for (const Schreiber& s : schreiber()) {
        SCOPED_TRACE(s.name);
        testhilfe::TempOrdner tmp;
        fs::create_directories(tmp / ".privat");
        long stand = 1;
        long dauer = 0;  // of one write, in microseconds
        const auto schreibenUndMessen = [&](long version) {
            const auto vorher = steady_clock::now();
            s.schreiben(tmp.pfad(), version);
            dauer = duration_cast<microseconds>(steady_clock::now() - vorher).count();
        };
        schreibenUndMessen(stand);
        const auto beginn = steady_clock::now();
        long getoetet = 0, geschrieben = 0;
        for (long runde = 0; runde < runden && !HasFailure(); ++runde) {
            const pid_t kind = ::fork();
            ASSERT_GE(kind, 0);
            if (kind == 0) kindSchreibt(s, tmp.pfad(), stand + 1);
            // Anywhere within the first few writes, measured by the last write here.
            const long warten = std::uniform_int_distribution<long>(0, std::min(3 * dauer, 300'000L) + 200)(zufall);
            ::usleep(static_cast<useconds_t>(warten));
            ::kill(kind, SIGKILL);
            int status = 0;
            ASSERT_EQ(::waitpid(kind, &status, 0), kind);
            if (WIFSIGNALED(status)) ++getoetet;
            ASSERT_FALSE(WIFEXITED(status)) << "Das Kind hat einen Fehler beim Schreiben gemeldet";

            const long jetzt = s.pruefen(tmp.pfad());
            ASSERT_GE(jetzt, stand) << "nach Runde " << runde;
            if (jetzt > stand) ++geschrieben;
            // The next start writes at once and its version stands.
            stand = jetzt + 1'000'000;
            ASSERT_NO_THROW(schreibenUndMessen(stand));
            ASSERT_EQ(s.pruefen(tmp.pfad()), stand);
            if (std::string_view(s.name) == "Konto mit Sicherung") {
                EXPECT_LE(sichtbar(konten(tmp.pfad()).sicherungen).size(), KontenOrdner::maxSicherungen);
            }
        }
        std::printf("%s: %ld Runden, %ld Kinder getötet, %ld nach eigenem Schreiben, %.1f s\n", s.name, runden,
                    getoetet, geschrieben,
                    duration<double>(steady_clock::now() - beginn).count());
    }
}

}  // namespace
