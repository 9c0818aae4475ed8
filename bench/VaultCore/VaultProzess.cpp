// Opening a vault as a whole process, side by side with `keepassxc-cli ls -R`
// on the same file: wall time and peak memory (the child's largest resident
// set) for 10,000 and 50,000 entries, at the lowest key-derivation cost so
// that reading, unpacking and the tree are measured. Targets: at most half
// the time of keepassxc-cli and no more than its peak memory. Beside them the
// peak memory of refusing the hostile files of the trials (floods of tiny
// elements, a gzip bomb): target under 256 MB each. The files made to be
// slow or large to open (tags with tens of thousands of attributes, markup
// of 90 MB, a 200 MB note in a small file, a 50 MB protected value, and
// attachments of 20 and 60 MB that do not pack) run
// beside keepassxc-cli on the same file, which is stopped after 30 s:
// targets for ours, opened or refused, within 10 s and under 256 MB each.
// Small files that unpack to much (attachments of zeros, floods of elements,
// entities, line feeds inside tags) run the same way.
//
// Vaults that keepassxc-cli itself writes (10,000, 50,000 and 100,000
// entries with the elements another program keeps per entry, some 1.8 KB of
// XML each) are made once into "keepassxc-tresore" beside this program; each
// run opens them here and with keepassxc-cli, one right after the other, and
// reports the medians of both and the ratios of time and peak memory
// (targets: time at most 0.35 of keepassxc-cli's, peak at most its own).
//
// Editing one entry and saving, as a whole process, beside `keepassxc-cli
// edit` on a copy of the same 10,000- and 50,000-entry files: our save is the
// program's own (backup, read-back check, replace). Targets: at most half
// keepassxc-cli's time and at most its peak memory. Without keepassxc-cli our
// side runs alone.
//
// Saving the program's own vault (envelope and KDBX) whose one entry holds a
// 200 MB password: the child opens it through the store, notes what the open
// vault holds, then renames the entry and saves (backup, read-back check,
// replace). Reported: the save's time beside the open's (key derivations,
// unpacking and parsing) and beside packing the document once, and the peak
// the save adds to what the open vault holds, beside the written file's size.
// Targets: the save within the open's time plus the packing, and at most
// twice the file's size added.
//
// Called as `bench_VaultCore_VaultProzess --oeffnen <file> <password file>` the
// program is the child: it opens the vault and lists every entry like `ls -R`;
// with `--bearbeiten <folder> <name> <password file>` it renames "Konto 1"
// in the store's vault and saves it.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "VaultCore/ChaCha20.h"
#include "VaultCore/Envelope.h"
#include "VaultCore/KDBXFile.h"
#include "VaultCore/SecureRandom.h"
#include "VaultCore/XMLNode.h"
#include "VaultCore/Vault.h"
#include "VaultCore/VaultError.h"
#include "VaultCore/VaultStore.h"

extern char** environ;

namespace {

const std::string passwort = "Bank-Passwort 2024";

KDF billig() { return KDF(Argon2Params{Argon2Params::Variant::id, 0x13, Bytes(32, 1), 64, 1, 1, {}, {}}); }

std::string lesen(const std::filesystem::path& pfad) {
    std::ifstream in(pfad, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void schreiben(const std::filesystem::path& pfad, ByteView bytes) {
    std::ofstream(pfad, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// ---- The child

void auflisten(const VaultGroup& g, const std::string& pfad, std::string& out) {
    for (const VaultEntry& e : g.entries()) out.append(pfad).append(e.title()).push_back('\n');
    for (const VaultGroup& u : g.groups()) {
        out.append(pfad).append(u.name()).append("/\n");
        auflisten(u, pfad + u.name() + "/", out);
    }
}

int oeffnen(const char* datei, const char* pwDatei) {
    std::string pw = lesen(pwDatei);
    while (!pw.empty() && (pw.back() == '\n' || pw.back() == '\r')) pw.pop_back();
    try {
        // As the store's unlock does: read whole, opened in the file's own buffer.
        VaultStore::ReadResult gelesen = VaultStore::readFile(datei);
        const Vault v = Vault::openInPlace(gelesen.bytes, CompositeKey(pw));
        std::string out;
        auflisten(VaultGroup{v.rootGroup()}, "", out);
        std::fwrite(out.data(), 1, out.size(), stdout);
        return 0;
    } catch (const VaultError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}

int bearbeiten(const char* ordner, const char* name, const char* pwDatei) {
    std::string pw = lesen(pwDatei);
    while (!pw.empty() && (pw.back() == '\n' || pw.back() == '\r')) pw.pop_back();
    try {
        const CompositeKey key(pw);
        const VaultStore store(ordner, name);
        VaultStore::OpenResult o = store.open(key);
        for (const VaultEntry& e : o.vault.entries(true))
            if (e.title() == "Konto 1") {
                e.setFieldValue("Title", "Konto 1 neu");
                break;
            }
        store.save(o.vault, key, std::chrono::system_clock::now(), o.stamp);
        return 0;
    } catch (const VaultError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}

// Resident and peak resident set of this process, in KiB.
std::pair<double, double> speicherKiB() {
    std::ifstream status("/proc/self/status");
    std::string zeile;
    double jetzt = 0, spitze = 0;
    while (std::getline(status, zeile)) {
        if (zeile.rfind("VmRSS:", 0) == 0) jetzt = std::stod(zeile.substr(6));
        if (zeile.rfind("VmHWM:", 0) == 0) spitze = std::stod(zeile.substr(6));
    }
    return {jetzt, spitze};
}

double sekundenSeit(std::chrono::steady_clock::time_point anfang) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - anfang).count();
}

// Opens the store's vault, notes what it holds, saves it with one change and
// writes "open-s save-s pack-s held-KiB save-peak-KiB" into the result file.
int grossSpeichern(const char* ordner, const char* name, const char* pwDatei, const char* ergebnis) {
    std::string pw = lesen(pwDatei);
    while (!pw.empty() && (pw.back() == '\n' || pw.back() == '\r')) pw.pop_back();
    try {
        const CompositeKey key(pw);
        const VaultStore store(ordner, name);
        auto anfang = std::chrono::steady_clock::now();
        VaultStore::OpenResult o = store.open(key);
        const double oeffnen = sekundenSeit(anfang);
        // Packing the document once, as a save must.
        anfang = std::chrono::steady_clock::now();
        {
            KDBXFile::GzipWriter packer(0);
            o.vault.root->writeXML(Bytes(64, 7), [&](ByteView piece) { packer.add(piece); });
            Bytes gepackt = packer.finish();
        }
        const double packen = sekundenSeit(anfang);
        for (const VaultEntry& e : o.vault.entries(true))
            if (e.title() == "Konto 1") e.setFieldValue("Title", "Konto 1 neu");
        const double gehalten = speicherKiB().first;
        // The peak from here on is the save's.
        std::ofstream("/proc/self/clear_refs") << "5";
        anfang = std::chrono::steady_clock::now();
        store.save(o.vault, key, std::chrono::system_clock::now(), o.stamp);
        const double speichern = sekundenSeit(anfang);
        std::ofstream(ergebnis) << oeffnen << ' ' << speichern << ' ' << packen << ' ' << gehalten << ' '
                                << speicherKiB().second << '\n';
        return 0;
    } catch (const VaultError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}

// The program's own vault with one entry whose password is 200 MB of
// random printable text.
int grossAnlegen(const char* ordner) {
    Vault v = Vault::create("Passwörter", billig());
    Bytes zufall = SecureRandom::bytes(200'000'000);
    std::string geheim(zufall.size(), 'x');
    for (std::size_t i = 0; i < zufall.size(); ++i) geheim[i] = static_cast<char>('!' + zufall[i] % 94);
    ByteTools::wipe(zufall);
    v.addEntry("Konto 1", "nutzer@example.org", geheim, "https://example.org", "", v.rootGroup());
    const VaultStore store(ordner, "tresor");
    store.saveNew(v, CompositeKey(passwort), std::chrono::system_clock::now());
    return 0;
}

// ---- The files

struct Ordner {
    std::filesystem::path pfad;
    Ordner() {
        std::string muster = (std::filesystem::temp_directory_path() / "brovane-bench-XXXXXX").string();
        if (!mkdtemp(muster.data())) throw std::runtime_error("mkdtemp");
        pfad = muster;
        std::ofstream(pfad / "pw") << passwort << '\n';
    }
    ~Ordner() {
        std::error_code ec;
        std::filesystem::remove_all(pfad, ec);
    }
};

const Ordner& ordner() {
    static const Ordner o;
    return o;
}

// A lived-in vault: groups of 500 entries with the usual fields, an extra
// field and a PIN.
void tresorAnlegen(const std::filesystem::path& pfad, int eintraege) {
    Vault v = Vault::create("Passwörter", billig());
    v.setProtection(Vault::Protection::chacha20);
    for (int g = 0; g < eintraege / 500; ++g) {
        const XMLNodePtr group = VaultGroup::addGroup("Gruppe " + std::to_string(g), v.rootGroup());
        for (int i = 0; i < 500; ++i) {
            const std::string n = std::to_string(g * 500 + i);
            const VaultEntry e{v.addEntry("Konto " + n, "nutzer" + n + "@example.org", "Geheim-" + n + "-xK9#q",
                                          "https://dienst" + n + ".example.org/anmelden",
                                          "Notiz zu Konto " + n + "\nmit zweiter Zeile", group)};
            e.setFieldValue("Kundennummer", "KD-" + n);
            e.setProtectedValue("PIN", std::to_string(1000 + i));
        }
    }
    schreiben(pfad, v.encoded(CompositeKey(passwort)));
}

// A packed file around a root group that holds the element many times.
void feindlichAnlegen(const std::filesystem::path& pfad, std::string_view element, std::size_t anzahl) {
    const std::string_view vorn = "<KeePassFile><Meta/><Root><Group><Name>x</Name>";
    const std::string_view hinten = "</Group></Root></KeePassFile>";
    KDBXFile f;
    f.compressed = true;
    f.kdf = billig();
    f.innerKey.assign(64, 0x33);
    f.xml.reserve(vorn.size() + element.size() * anzahl + hinten.size());
    f.xml.insert(f.xml.end(), vorn.begin(), vorn.end());
    for (std::size_t i = 0; i < anzahl; ++i) f.xml.insert(f.xml.end(), element.begin(), element.end());
    f.xml.insert(f.xml.end(), hinten.begin(), hinten.end());
    schreiben(pfad, f.write(CompositeKey(passwort).bytes).file);
}

std::string mitAttributen(std::size_t anzahl, std::size_t wertLaenge = 1) {
    std::string x = "<Entry";
    for (std::size_t i = 0; i < anzahl; ++i) x += " a" + std::to_string(i) + "=\"" + std::string(wertLaenge, 'v') + "\"";
    return x + "><UUID>AAECAwQFBgcICQoLDA0ODw==</UUID></Entry>";
}

std::string mitWert(std::string_view schluessel, std::string_view wert, bool geschuetzt = false) {
    return "<Entry><UUID>AAECAwQFBgcICQoLDA0ODw==</UUID><String><Key>" + std::string(schluessel) + "</Key><Value" +
           (geschuetzt ? " Protected=\"True\">" : ">") + std::string(wert) + "</Value></String></Entry>";
}

// Text that packs about a hundredfold: 200 MB in a file of some 1.7 MB,
// which the payload budget admits.
std::string packbarerText(std::size_t laenge) {
    std::string t;
    t.reserve(laenge);
    std::uint32_t z = 12345;
    while (t.size() < laenge) {
        z = z * 1664525u + 1013904223u;
        t.append(std::min<std::size_t>(200 + (z >> 24), laenge - t.size()), 'a');
        if (t.size() < laenge) t += static_cast<char>('b' + (z >> 8) % 24);
    }
    return t;
}

// A packed file of the given document with attachments.
void dokumentAnlegen(const std::filesystem::path& pfad, std::string_view xml, std::vector<KDBXFile::Binary> anhaenge = {}) {
    KDBXFile f;
    f.compressed = true;
    f.kdf = billig();
    f.innerKey.assign(64, 0x33);
    f.binaries = std::move(anhaenge);
    f.xml.assign(xml.begin(), xml.end());
    schreiben(pfad, f.write(CompositeKey(passwort).bytes).file);
}

// The frame around a root group that holds the element many times, after a prologue.
std::string flutDokument(std::string_view prolog, std::string_view element, std::size_t anzahl) {
    std::string x(prolog);
    x += "<KeePassFile><Meta/><Root><Group><Name>x</Name>";
    x.reserve(x.size() + element.size() * anzahl + 64);
    for (std::size_t i = 0; i < anzahl; ++i) x += element;
    return x + "</Group></Root></KeePassFile>";
}

// Small files that unpack to much: attachments of zeros, floods of
// namespaced or attributed elements, entities, an attribute default, and
// line feeds inside tags before a comment.
int kleineAnlegen(const std::filesystem::path& ordner) {
    const std::size_t mb = 1'000'000;
    const std::string leer = flutDokument("", "", 0);
    for (const std::size_t n : {56, 100, 120, 300})
        dokumentAnlegen(ordner / ("anhang-" + std::to_string(n) + "mb-nullen.kdbx"), leer, {{false, Bytes(n * mb, 0)}});
    dokumentAnlegen(ordner / "namensraum-1m.kdbx", flutDokument("", "<q:e xmlns:q='urn:q'/>", 1'000'000));
    dokumentAnlegen(ordner / "namensraum-4m.kdbx", flutDokument("", "<q:e xmlns:q='urn:q'/>", 4'000'000));
    dokumentAnlegen(ordner / "attribut-3m.kdbx", flutDokument("", "<e a=\"12345678901\"/>", 3'000'000));
    dokumentAnlegen(ordner / "entitaet-10x30m.kdbx",
                    flutDokument("<!DOCTYPE KeePassFile [<!ENTITY e \"0123456789\">]>", "&e;", 30'000'000));
    dokumentAnlegen(ordner / "entitaet-19x20m.kdbx",
                    flutDokument("<!DOCTYPE KeePassFile [<!ENTITY e \"012345678901234567\n\">]>", "&e;", 20'000'000));
    dokumentAnlegen(ordner / "vorgabe-15mib.kdbx",
                    flutDokument("<!DOCTYPE KeePassFile [<!ATTLIST e a CDATA \"" + std::string(15u << 20, 'd') + "\">]>",
                                 "<e/>", 20));
    // Tags of many line feeds each, named so that the file packs no better
    // than a real one (about 1.2 MB), then a comment.
    std::string zeilen = flutDokument("", "", 0);
    std::string tags;
    tags.reserve(182'000'000);
    std::uint32_t z = 4711;
    for (int i = 0; i < 180'000; ++i) {
        z = z * 1664525u + 1013904223u;
        tags += "<e" + std::to_string(z % 1'000'000) + std::string(900 + (z >> 20) % 200, '\n') + "/>";
    }
    tags += "<!-- k -->";
    zeilen.insert(zeilen.find("</Group>"), tags);
    dokumentAnlegen(ordner / "zeilen-180mb.kdbx", zeilen);
    return 0;
}

// Every file, made in a child process of its own: a started child's peak
// memory counts the peak of the process that started it, which must stay small.
int anlegen(const std::filesystem::path& ordner) {
    for (const int n : {10'000, 50'000}) tresorAnlegen(ordner / ("tresor-" + std::to_string(n) + ".kdbx"), n);
    feindlichAnlegen(ordner / "flut-leer.kdbx", "<a/>", 9'999'000);
    feindlichAnlegen(ordner / "flut-attribute.kdbx", "<a b=\"\" c=\"\" d=\"\"/>", 9'999'000);
    feindlichAnlegen(ordner / "gzip-bombe.kdbx", "                ", std::size_t{20} << 20);
    const std::size_t mb = 1'000'000;
    feindlichAnlegen(ordner / "attribute-50000.kdbx", mitAttributen(50'000), 1);
    feindlichAnlegen(ordner / "attribute-10x20000.kdbx", mitAttributen(20'000), 10);
    feindlichAnlegen(ordner / "attribute-140000.kdbx", mitAttributen(140'000), 1);
    feindlichAnlegen(ordner / "attributwert-90mb.kdbx", mitAttributen(1, 90 * mb), 1);
    feindlichAnlegen(ordner / "kommentar-90mb.kdbx", "<!--" + std::string(90 * mb, 'k') + "-->", 1);
    feindlichAnlegen(ordner / "anweisung-90mb.kdbx", "<?pi " + std::string(90 * mb, 'p') + "?>", 1);
    feindlichAnlegen(ordner / "notiz-200mb.kdbx", mitWert("Notes", packbarerText(200 * mb)), 1);
    // Sealed with the inner stream of the key feindlichAnlegen writes with.
    Bytes geheim(50 * mb, 's');
    ChaCha20::kdbxInnerStream(Bytes(64, 0x33)).applyInPlace(geheim);
    feindlichAnlegen(ordner / "geschuetzt-50mb.kdbx", mitWert("Password", ByteTools::base64(geheim), true), 1);
    // Attachments that do not pack, as a scanned document or a photo: 20 and 60 MB.
    const std::string mitAnhaengen =
        "<KeePassFile><Meta/><Root><Group><Name>x</Name><Entry><UUID>AAECAwQFBgcICQoLDA0ODw==</UUID>"
        "<String><Key>Title</Key><Value>Scans</Value></String><Binary><Key>a.pdf</Key><Value Ref=\"0\"/></Binary>"
        "<Binary><Key>b.jpg</Key><Value Ref=\"1\"/></Binary></Entry></Group></Root></KeePassFile>";
    dokumentAnlegen(ordner / "anhaenge-20-60mb.kdbx", mitAnhaengen,
                    {{false, SecureRandom::bytes(20 * mb)}, {false, SecureRandom::bytes(60 * mb)}});
    return 0;
}

// A lived-in vault as another KeePass program keeps it: groups of 500
// entries, each with the times, the five fields, auto-type with a window,
// and every second one with a former version in its history.
std::string keepassXml(int eintraege) {
    std::string x = R"(<?xml version="1.0" encoding="UTF-8"?>
<KeePassFile><Meta><Generator>KeePassXC</Generator><DatabaseName>Gross</DatabaseName></Meta><Root><Group>
<UUID>AAECAwQFBgcICQoLDA0ODw==</UUID><Name>Wurzel</Name>)";
    const std::string zeiten =
        "<Times><LastModificationTime>2024-05-01T10:00:00Z</LastModificationTime><CreationTime>2024-05-01T10:00:00Z"
        "</CreationTime><LastAccessTime>2024-05-01T10:00:00Z</LastAccessTime><ExpiryTime>2024-05-01T10:00:00Z"
        "</ExpiryTime><Expires>False</Expires><UsageCount>3</UsageCount><LocationChanged>2024-05-01T10:00:00Z"
        "</LocationChanged></Times>";
    auto uuid = [](int n, char art) {
        char b[17];
        std::snprintf(b, sizeof b, "%c%015d", art, n);
        return ByteTools::base64(ByteTools::view(std::string_view(b, 16)));
    };
    auto eintrag = [&](int n, const std::string& titel) {
        const std::string z = std::to_string(n);
        return "<Entry><UUID>" + uuid(n, 'e') + "</UUID><IconID>0</IconID><ForegroundColor/><BackgroundColor/>"
               "<OverrideURL/><Tags/>" + zeiten + "<String><Key>Notes</Key><Value>Notiz zu " + titel +
               "</Value></String><String><Key>Password</Key><Value ProtectInMemory=\"True\">Geheim-" + z +
               "-xK9#q</Value></String><String><Key>Title</Key><Value>" + titel +
               "</Value></String><String><Key>URL</Key><Value>https://dienst" + z +
               ".example.org/anmelden</Value></String><String><Key>UserName</Key><Value>nutzer" + z +
               "@example.org</Value></String><AutoType><Enabled>True</Enabled><DataTransferObfuscation>0"
               "</DataTransferObfuscation><Association><Window>Anmeldung " + titel +
               "</Window><KeystrokeSequence/></Association></AutoType>";
    };
    for (int g = 0; g * 500 < eintraege; ++g) {
        x += "<Group><UUID>" + uuid(g, 'g') + "</UUID><Name>Gruppe " + std::to_string(g) + "</Name>" + zeiten;
        for (int i = g * 500; i < std::min(eintraege, g * 500 + 500); ++i) {
            const std::string titel = "Konto " + std::to_string(i);
            x += eintrag(i, titel) + "<History>";
            if (i % 2 == 0) x += eintrag(i, titel + " alt") + "</Entry>";
            x += "</History>";
            // One custom data item makes keepassxc write KDBX 4.
            if (i == 0) x += "<CustomData><Item><Key>Herkunft</Key><Value>Test</Value></Item></CustomData>";
            x += "</Entry>";
        }
        x += "</Group>";
    }
    return x + "</Group></Root></KeePassFile>\n";
}

std::filesystem::path keepassxcOrdner() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "keepassxc-tresore";
}

std::string keepassxcName(int eintraege) { return "keepassxc-" + std::to_string(eintraege) + ".kdbx"; }

// The vaults keepassxc-cli writes from our XML; made once, kept for later runs.
int keepassxcAnlegen(const std::filesystem::path& ordner) {
    std::filesystem::create_directories(ordner);
    std::ofstream(ordner / "pw2") << passwort << '\n' << passwort << '\n';
    for (const int n : {10'000, 50'000, 100'000}) {
        const auto ziel = ordner / keepassxcName(n);
        if (std::filesystem::exists(ziel)) continue;
        const auto xml = ordner / "import.xml";
        std::ofstream(xml, std::ios::binary) << keepassXml(n);
        const auto vorlaeufig = ordner / ("neu-" + keepassxcName(n));
        std::filesystem::remove(vorlaeufig);
        const std::string befehl = "keepassxc-cli import -q -p -t 100 '" + xml.string() + "' '" + vorlaeufig.string() +
                                   "' < '" + (ordner / "pw2").string() + "' > /dev/null 2>&1";
        if (std::system(befehl.c_str()) != 0) return 1;
        std::filesystem::rename(vorlaeufig, ziel);
        std::filesystem::remove(xml);
    }
    return 0;
}

// ---- Running a child

struct Lauf {
    double sekunden;
    double spitzeMiB;
    int status;
    // User and system time of the child: the machine may be loaded.
    double cpuSekunden = 0;
};

Lauf starten(const std::vector<std::string>& argumente) {
    posix_spawn_file_actions_t aktionen;
    posix_spawn_file_actions_init(&aktionen);
    posix_spawn_file_actions_addopen(&aktionen, 0, (ordner().pfad / "pw").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&aktionen, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&aktionen, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : argumente) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto anfang = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &aktionen, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("Start von " + argumente[0]);
    posix_spawn_file_actions_destroy(&aktionen);
    int status = 0;
    rusage nutzung{};
    wait4(pid, &status, 0, &nutzung);
    const std::chrono::duration<double> dauer = std::chrono::steady_clock::now() - anfang;
    const auto sekunden = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return {dauer.count(), static_cast<double>(nutzung.ru_maxrss) / 1024.0, WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            sekunden(nutzung.ru_utime) + sekunden(nutzung.ru_stime)};
}

std::string selbst() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

void messen(benchmark::State& state, const std::vector<std::string>& argumente, int erwarteterStatus) {
    double spitze = 0;
    for (auto _ : state) {
        const Lauf l = starten(argumente);
        if (l.status != erwarteterStatus) {
            state.SkipWithError(("Status " + std::to_string(l.status)).c_str());
            return;
        }
        state.SetIterationTime(l.sekunden);
        spitze = std::max(spitze, l.spitzeMiB);
    }
    state.counters["SpitzeMiB"] = spitze;
}

std::filesystem::path datei(const std::string& name) {
    static const bool angelegt = starten({selbst(), "--anlegen", ordner().pfad.string()}).status == 0;
    if (!angelegt) throw std::runtime_error("Dateien nicht angelegt");
    return ordner().pfad / (name + ".kdbx");
}

std::filesystem::path tresor(std::int64_t eintraege) { return datei("tresor-" + std::to_string(eintraege)); }

void eigenesOeffnen(benchmark::State& state) {
    messen(state, {selbst(), "--oeffnen", tresor(state.range(0)).string(), (ordner().pfad / "pw").string()}, 0);
}
BENCHMARK(eigenesOeffnen)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void keepassxcLs(benchmark::State& state) {
    messen(state, {"keepassxc-cli", "ls", "-R", "-q", tresor(state.range(0)).string()}, 0);
}
BENCHMARK(keepassxcLs)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

std::filesystem::path keepassxcTresor(std::int64_t eintraege) {
    static const bool angelegt = starten({selbst(), "--keepassxc-anlegen", keepassxcOrdner().string()}).status == 0;
    if (!angelegt) throw std::runtime_error("keepassxc-cli import schlug fehl");
    return keepassxcOrdner() / keepassxcName(static_cast<int>(eintraege));
}

double median(std::vector<double> werte) {
    std::sort(werte.begin(), werte.end());
    const std::size_t n = werte.size();
    return n % 2 ? werte[n / 2] : (werte[n / 2 - 1] + werte[n / 2]) / 2;
}

// Per run both programs on the same file, one right after the other; the
// time measured is ours, the ratio that of the medians.
void keepassxcTresorOeffnen(benchmark::State& state) {
    const auto pfad = keepassxcTresor(state.range(0));
    std::vector<double> eigeneS, fremdS;
    double eigeneMiB = 0, fremdMiB = 0;
    for (auto _ : state) {
        const Lauf eigen = starten({selbst(), "--oeffnen", pfad.string(), (ordner().pfad / "pw").string()});
        const Lauf fremd = starten({"keepassxc-cli", "ls", "-R", "-q", pfad.string()});
        if (eigen.status != 0 || fremd.status != 0) {
            state.SkipWithError(("Status " + std::to_string(eigen.status) + " / " + std::to_string(fremd.status)).c_str());
            return;
        }
        state.SetIterationTime(eigen.sekunden);
        eigeneS.push_back(eigen.sekunden);
        fremdS.push_back(fremd.sekunden);
        eigeneMiB = std::max(eigeneMiB, eigen.spitzeMiB);
        fremdMiB = std::max(fremdMiB, fremd.spitzeMiB);
    }
    state.counters["DateiMB"] = static_cast<double>(std::filesystem::file_size(pfad)) / 1e6;
    state.counters["eigeneMs"] = 1000 * median(eigeneS);
    state.counters["keepassxcMs"] = 1000 * median(fremdS);
    state.counters["Zeitverhaeltnis"] = median(eigeneS) / median(fremdS);
    state.counters["SpitzeMiB"] = eigeneMiB;
    state.counters["keepassxcSpitzeMiB"] = fremdMiB;
    state.counters["Speicherverhaeltnis"] = eigeneMiB / fremdMiB;
}
BENCHMARK(keepassxcTresorOeffnen)
    ->Arg(10'000)
    ->Arg(50'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);

bool keepassxcDa() {
    static const bool da = std::system("command -v keepassxc-cli > /dev/null 2>&1") == 0;
    return da;
}

// Per run both programs on their own fresh copy of the same file; the time
// measured is ours.
void bearbeitenUndSpeichern(benchmark::State& state) {
    const auto quelle = tresor(state.range(0));
    const auto arbeit = ordner().pfad / "bearbeiten";
    const auto pw = (ordner().pfad / "pw").string();
    double eigeneS = 0, fremdS = 0, eigeneMiB = 0, fremdMiB = 0, eigeneCpu = 0, fremdCpu = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(arbeit);
        std::filesystem::create_directories(arbeit);
        std::filesystem::copy_file(quelle, arbeit / "tresor.tmv");
        std::filesystem::copy_file(quelle, arbeit / "fremd.kdbx");
        const Lauf eigen = starten({selbst(), "--bearbeiten", arbeit.string(), "tresor", pw});
        if (eigen.status != 0) {
            state.SkipWithError(("Status " + std::to_string(eigen.status)).c_str());
            return;
        }
        state.SetIterationTime(eigen.sekunden);
        eigeneS += eigen.sekunden;
        eigeneCpu += eigen.cpuSekunden;
        eigeneMiB = std::max(eigeneMiB, eigen.spitzeMiB);
        if (!keepassxcDa()) continue;
        const Lauf fremd = starten({"keepassxc-cli", "edit", "-q", "-t", "Konto 1 neu", (arbeit / "fremd.kdbx").string(),
                                    "Gruppe 0/Konto 1"});
        if (fremd.status != 0) {
            state.SkipWithError(("keepassxc-cli edit: Status " + std::to_string(fremd.status)).c_str());
            return;
        }
        fremdS += fremd.sekunden;
        fremdCpu += fremd.cpuSekunden;
        fremdMiB = std::max(fremdMiB, fremd.spitzeMiB);
    }
    std::filesystem::remove_all(arbeit);
    const auto n = static_cast<double>(state.iterations());
    state.counters["SpitzeMiB"] = eigeneMiB;
    state.counters["CpuMs"] = 1000 * eigeneCpu / n;
    if (fremdS > 0) {
        state.counters["keepassxcMs"] = 1000 * fremdS / n;
        state.counters["keepassxcCpuMs"] = 1000 * fremdCpu / n;
        state.counters["Zeitverhaeltnis"] = eigeneS / fremdS;
        state.counters["CpuVerhaeltnis"] = eigeneCpu / fremdCpu;
        state.counters["keepassxcSpitzeMiB"] = fremdMiB;
        state.counters["Speicherverhaeltnis"] = eigeneMiB / fremdMiB;
    } else {
        state.SetLabel("ohne keepassxc-cli");
    }
}
BENCHMARK(bearbeitenUndSpeichern)
    ->Arg(10'000)
    ->Arg(50'000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

void grossesPasswortSpeichern(benchmark::State& state) {
    const auto quelle = ordner().pfad / "gross";
    static const bool angelegt = starten({selbst(), "--gross-anlegen", quelle.string()}).status == 0;
    if (!angelegt) {
        state.SkipWithError("Tresor nicht angelegt");
        return;
    }
    const auto arbeit = ordner().pfad / "gross-arbeit";
    const auto ergebnis = ordner().pfad / "gross-ergebnis";
    double oeffnen = 0, speichern = 0, packen = 0, gehalten = 0, spitze = 0, dateiMB = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(arbeit);
        std::filesystem::copy(quelle, arbeit, std::filesystem::copy_options::recursive);
        const Lauf l = starten({selbst(), "--gross-speichern", arbeit.string(), "tresor",
                                (ordner().pfad / "pw").string(), ergebnis.string()});
        if (l.status != 0) {
            state.SkipWithError(("Status " + std::to_string(l.status)).c_str());
            return;
        }
        std::ifstream(ergebnis) >> oeffnen >> speichern >> packen >> gehalten >> spitze;
        state.SetIterationTime(speichern);
        for (const auto& d : std::filesystem::directory_iterator(arbeit))
            if (d.path().extension() == ".tmv") dateiMB = static_cast<double>(d.file_size()) / (1 << 20);
    }
    std::filesystem::remove_all(arbeit);
    state.counters["OeffnenMs"] = 1000 * oeffnen;
    state.counters["PackenMs"] = 1000 * packen;
    state.counters["ZeitZiel"] = speichern / (oeffnen + packen);
    state.counters["DateiMiB"] = dateiMB;
    state.counters["GehaltenMiB"] = gehalten / 1024;
    state.counters["ZusatzMiB"] = (spitze - gehalten) / 1024;
    state.counters["ZusatzJeDatei"] = (spitze - gehalten) / 1024 / dateiMB;
}
BENCHMARK(grossesPasswortSpeichern)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Each is refused (status 2); the peak memory is what refusing it took.
void feindlicheDatei(benchmark::State& state) {
    const char* namen[] = {"flut-leer", "flut-attribute", "gzip-bombe"};
    const auto pfad = datei(namen[state.range(0)]);
    state.SetLabel(namen[state.range(0)]);
    state.counters["DateiKB"] = static_cast<double>(std::filesystem::file_size(pfad)) / 1024.0;
    messen(state, {selbst(), "--oeffnen", pfad.string(), (ordner().pfad / "pw").string()}, 2);
}
BENCHMARK(feindlicheDatei)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Opened (status 0) or refused (status 2), beside keepassxc-cli on the same
// file, which is stopped after 30 s.
void feindlichNebenKeepassxc(benchmark::State& state) {
    const char* namen[] = {"attribute-50000", "attribute-10x20000", "attribute-140000", "attributwert-90mb",
                           "kommentar-90mb",  "anweisung-90mb",     "notiz-200mb",      "geschuetzt-50mb",
                           "anhaenge-20-60mb"};
    const auto pfad = datei(namen[state.range(0)]);
    double spitze = 0;
    int status = 0;
    for (auto _ : state) {
        const Lauf l = starten({selbst(), "--oeffnen", pfad.string(), (ordner().pfad / "pw").string()});
        if (l.status != 0 && l.status != 2) {
            state.SkipWithError(("Status " + std::to_string(l.status)).c_str());
            return;
        }
        state.SetIterationTime(l.sekunden);
        spitze = std::max(spitze, l.spitzeMiB);
        status = l.status;
    }
    std::string label = std::string(namen[state.range(0)]) + (status == 0 ? " geöffnet" : " abgelehnt");
    state.counters["DateiKB"] = static_cast<double>(std::filesystem::file_size(pfad)) / 1024.0;
    state.counters["SpitzeMiB"] = spitze;
    if (keepassxcDa()) {
        const Lauf fremd = starten({"timeout", "30", "keepassxc-cli", "ls", "-R", "-q", pfad.string()});
        state.counters["keepassxcMs"] = 1000 * fremd.sekunden;
        state.counters["keepassxcSpitzeMiB"] = fremd.spitzeMiB;
        label += fremd.status == 124 ? ", keepassxc-cli nach 30 s gestoppt"
                 : fremd.status == 0 ? ", keepassxc-cli geöffnet"
                                     : ", keepassxc-cli abgelehnt";
    }
    state.SetLabel(label);
}
BENCHMARK(feindlichNebenKeepassxc)->DenseRange(0, 8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The small files beside keepassxc-cli (stopped after 30 s): opened or
// refused, time and peak memory of each. Target for ours: under 256 MiB for
// every file under 256 KB, and the attachments of 56 and 100 MB opened.
void kleineDatei(benchmark::State& state) {
    static const char* namen[] = {"anhang-56mb-nullen", "anhang-100mb-nullen", "anhang-120mb-nullen",
                                  "anhang-300mb-nullen", "namensraum-1m",       "namensraum-4m",
                                  "attribut-3m",         "entitaet-10x30m",     "entitaet-19x20m",
                                  "vorgabe-15mib",       "zeilen-180mb"};
    static const bool angelegt = starten({selbst(), "--klein-anlegen", ordner().pfad.string()}).status == 0;
    if (!angelegt) {
        state.SkipWithError("Dateien nicht angelegt");
        return;
    }
    const auto pfad = ordner().pfad / (std::string(namen[state.range(0)]) + ".kdbx");
    double spitze = 0;
    int status = 0;
    for (auto _ : state) {
        const Lauf l = starten({selbst(), "--oeffnen", pfad.string(), (ordner().pfad / "pw").string()});
        if (l.status != 0 && l.status != 2) {
            state.SkipWithError(("Status " + std::to_string(l.status)).c_str());
            return;
        }
        state.SetIterationTime(l.sekunden);
        spitze = std::max(spitze, l.spitzeMiB);
        status = l.status;
    }
    std::string label = std::string(namen[state.range(0)]) + (status == 0 ? " geöffnet" : " abgelehnt");
    state.counters["DateiKB"] = static_cast<double>(std::filesystem::file_size(pfad)) / 1024.0;
    state.counters["SpitzeMiB"] = spitze;
    if (keepassxcDa()) {
        const Lauf fremd = starten({"timeout", "30", "keepassxc-cli", "ls", "-R", "-q", pfad.string()});
        state.counters["keepassxcMs"] = 1000 * fremd.sekunden;
        state.counters["keepassxcSpitzeMiB"] = fremd.spitzeMiB;
        label += fremd.status == 124 ? ", keepassxc-cli nach 30 s gestoppt"
                 : fremd.status == 0 ? ", keepassxc-cli geöffnet"
                                     : ", keepassxc-cli abgelehnt";
    }
    state.SetLabel(label);
}
BENCHMARK(kleineDatei)->DenseRange(0, 10)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--oeffnen") == 0) return oeffnen(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "--anlegen") == 0) return anlegen(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--klein-anlegen") == 0) return kleineAnlegen(argv[2]);
    if (argc == 5 && std::strcmp(argv[1], "--bearbeiten") == 0) return bearbeiten(argv[2], argv[3], argv[4]);
    if (argc == 3 && std::strcmp(argv[1], "--keepassxc-anlegen") == 0) return keepassxcAnlegen(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--gross-anlegen") == 0) return grossAnlegen(argv[2]);
    if (argc == 6 && std::strcmp(argv[1], "--gross-speichern") == 0)
        return grossSpeichern(argv[2], argv[3], argv[4], argv[5]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
