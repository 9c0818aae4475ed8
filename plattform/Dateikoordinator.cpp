#include "plattform/Dateikoordinator.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string name(const fs::path& p) { return p.filename().string(); }

// Lock files live outside the shared folder, so they never sync to the phone: in the
// user's runtime folder, else the cache folder, else the temporary folder.
fs::path sperrOrdnerAnlegen() {
    std::error_code ec;
    auto versuchen = [&](const fs::path& o) {
        if (o.empty() || !o.is_absolute()) return false;
        fs::create_directories(o.parent_path(), ec);
        if (::mkdir(o.c_str(), 0700) != 0 && errno != EEXIST) return false;
        struct stat st {};
        return ::lstat(o.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
               ::access(o.c_str(), W_OK | X_OK) == 0;
    };
    if (const char* lauf = std::getenv("XDG_RUNTIME_DIR"); lauf && *lauf) {
        fs::path o = fs::path(lauf) / "brovane-sperren";
        if (versuchen(o)) return o;
    }
    fs::path cache;
    if (const char* c = std::getenv("XDG_CACHE_HOME"); c && *c) cache = c;
    else if (const char* h = std::getenv("HOME"); h && *h) cache = fs::path(h) / ".cache";
    if (!cache.empty() && versuchen(cache / "brovane" / "sperren")) return cache / "brovane" / "sperren";
    fs::path o = fs::temp_directory_path(ec) / ("brovane-sperren-" + std::to_string(::getuid()));
    versuchen(o);
    return o;
}

const fs::path& sperrOrdner() {
    // Never destroyed: a background load may still take a lock while the program exits.
    static const fs::path& ordner = *new fs::path(sperrOrdnerAnlegen());
    return ordner;
}

fs::path sperrPfad(const fs::path& pfad) {
    std::error_code ec;
    fs::path absolut = fs::absolute(pfad, ec).lexically_normal();
    std::uint64_t h = 14695981039346656037ULL;
    for (unsigned char c : absolut.string()) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    char puffer[32];
    std::snprintf(puffer, sizeof puffer, "%016llx.lock", static_cast<unsigned long long>(h));
    return sperrOrdner() / puffer;
}

struct GehalteneSperre {
    int fd = -1;
    fs::path datei;
};

// The lock file is removed by the last holder, so a holder that waited may find its
// file gone or replaced once it has the lock: then it starts over with the new one.
GehalteneSperre sperreNehmen(const fs::path& pfad, int art) {
    GehalteneSperre s{-1, sperrPfad(pfad)};
    for (int versuch = 0; versuch < 1000; ++versuch) {
        int fd = ::open(s.datei.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return {};  // without a lock file we still read and write atomically
        int r;
        while ((r = ::flock(fd, art)) != 0 && errno == EINTR) {
        }
        if (r != 0) {
            ::close(fd);
            return {};
        }
        struct stat gehalten {}, jetzt {};
        if (::fstat(fd, &gehalten) == 0 && ::stat(s.datei.c_str(), &jetzt) == 0 && gehalten.st_ino == jetzt.st_ino &&
            gehalten.st_dev == jetzt.st_dev) {
            s.fd = fd;
            return s;
        }
        ::close(fd);
    }
    return {};
}

void sperreFreigeben(GehalteneSperre& s) {
    if (s.fd < 0) return;
    // Only a holder that can have the file to itself removes it; anyone still waiting
    // on it notices the removal and opens a fresh one.
    if (::flock(s.fd, LOCK_EX | LOCK_NB) == 0) ::unlink(s.datei.c_str());
    ::flock(s.fd, LOCK_UN);
    ::close(s.fd);
    s.fd = -1;
}

struct SperrWaechter {
    GehalteneSperre s;
    ~SperrWaechter() { sperreFreigeben(s); }
};

}  // namespace

std::string DateiFehler::grundText(int e) {
    switch (e) {
        case ENOENT: return "Datei oder Ordner nicht vorhanden";
        case EACCES:
        case EPERM: return "Keine Berechtigung";
        case ENOSPC: return "Kein Speicherplatz mehr frei";
        case EROFS: return "Schreibgeschütztes Dateisystem";
        case EEXIST: return "Die Datei existiert bereits";
        case EISDIR: return "Das ist ein Ordner";
        case ENOTDIR: return "Ein Teil des Pfads ist kein Ordner";
        case EDQUOT: return "Kontingent überschritten";
        case EIO: return "Ein-/Ausgabefehler";
        case ENAMETOOLONG: return "Der Name ist zu lang";
        case ELOOP: return "Zu viele symbolische Verknüpfungen";
        case EBUSY: return "Die Datei wird gerade benutzt";
        case EMFILE:
        case ENFILE: return "Zu viele offene Dateien";
        case EFBIG: return "Die Datei ist zu groß";
        default: return "Systemfehler " + std::to_string(e) + " (" + std::strerror(e) + ")";
    }
}

namespace {

DateiFehler nichtLesbar(const fs::path& pfad, int e) {
    return DateiFehler(DateiFehlerFall::nichtLesbar, name(pfad), "gelesen", DateiFehler::grundText(e));
}

DateiFehler zuGross(const fs::path& pfad, std::size_t maxBytes) {
    return DateiFehler(DateiFehlerFall::zuGross,
                       name(pfad) + " ist zu groß (mehr als " + std::to_string(maxBytes / (1024 * 1024)) + " MB).");
}

struct OffeneDatei {
    int fd = -1;
    std::size_t groesse = 0;
    OffeneDatei() = default;
    OffeneDatei(const OffeneDatei&) = delete;
    OffeneDatei& operator=(const OffeneDatei&) = delete;
    ~OffeneDatei() {
        if (fd >= 0) ::close(fd);
    }
};

// Opens a regular file for reading; false when it does not exist.
bool oeffnen(const fs::path& pfad, std::size_t maxBytes, OffeneDatei& datei) {
    datei.fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC);
    if (datei.fd < 0) {
        const int e = errno;
        if (e == ENOENT) return false;
        throw nichtLesbar(pfad, e);
    }
    struct stat st {};
    if (::fstat(datei.fd, &st) != 0) throw nichtLesbar(pfad, errno);
    if (S_ISDIR(st.st_mode)) throw nichtLesbar(pfad, EISDIR);
    if (maxBytes != Dateikoordinator::ohneGrenze && static_cast<std::uint64_t>(st.st_size) > maxBytes)
        throw zuGross(pfad, maxBytes);
    datei.groesse = static_cast<std::size_t>(st.st_size);
    return true;
}

// Reads the next bytes (none at the end), retrying after signals.
std::size_t lesenBis(const fs::path& pfad, int fd, char* puffer, std::size_t n) {
    for (;;) {
        const ssize_t gelesen = ::read(fd, puffer, n);
        if (gelesen >= 0) return static_cast<std::size_t>(gelesen);
        if (errno != EINTR) throw nichtLesbar(pfad, errno);
    }
}

}  // namespace

std::optional<std::string> Dateikoordinator::rohLesen(const fs::path& pfad, std::size_t maxBytes) {
    OffeneDatei datei;
    if (!oeffnen(pfad, maxBytes, datei)) return std::nullopt;
    std::string inhalt;
    inhalt.reserve(datei.groesse);
    char puffer[1 << 16];
    while (const std::size_t n = lesenBis(pfad, datei.fd, puffer, sizeof puffer)) {
        inhalt.append(puffer, n);
        if (maxBytes != ohneGrenze && inhalt.size() > maxBytes) throw zuGross(pfad, maxBytes);
    }
    return inhalt;
}

bool Dateikoordinator::rohStueckweiseLesen(const fs::path& pfad, std::size_t maxBytes, const Stueck& nimm) {
    OffeneDatei datei;
    if (!oeffnen(pfad, maxBytes, datei)) return false;
    // Large enough that pieces cost little, small beside the file; a small file fits one piece.
    const std::size_t stueck = std::clamp<std::size_t>(datei.groesse + 1, 4096, std::size_t{1} << 20);
    const std::unique_ptr<char[]> puffer(new char[stueck]);
    std::size_t gesamt = 0;
    while (const std::size_t n = lesenBis(pfad, datei.fd, puffer.get(), stueck)) {
        gesamt += n;
        if (maxBytes != ohneGrenze && gesamt > maxBytes) throw zuGross(pfad, maxBytes);
        nimm(std::string_view(puffer.get(), n));
    }
    return true;
}

namespace {

DateiFehler schreibFehler(const fs::path& pfad, int e) {
    return DateiFehler(DateiFehlerFall::nichtSchreibbar, name(pfad), "geschrieben", DateiFehler::grundText(e));
}

fs::path ordnerVon(const fs::path& pfad) {
    fs::path ordner = pfad.parent_path();
    return ordner.empty() ? fs::path(".") : ordner;
}

unsigned standardModus() {
    mode_t maske = ::umask(0);
    ::umask(maske);
    return 0666u & ~static_cast<unsigned>(maske);
}

struct EigeneAenderungen {
    std::mutex schutz;
    std::map<std::string, std::int64_t> zeiten;
};

EigeneAenderungen& eigeneAenderungen() {
    static EigeneAenderungen e;
    return e;
}

std::string schluessel(const fs::path& pfad) { return pfad.lexically_normal().string(); }

void eigeneAenderungMerken(const fs::path& pfad, std::int64_t zeitNs) {
    EigeneAenderungen& e = eigeneAenderungen();
    const std::lock_guard<std::mutex> g(e.schutz);
    // Backups with time-stamped names add up over a long session; forgetting only costs a reload.
    if (e.zeiten.size() > 20000) e.zeiten.clear();
    e.zeiten[schluessel(pfad)] = zeitNs;
}

struct Temporaer {
    std::string pfad;
    // The file's modification time, which the rename keeps.
    std::int64_t geaendertNs = 0;
};

// Writes the bytes, synced, into a new temporary file beside `pfad`.
Temporaer temporaerSchreiben(const fs::path& pfad, std::string_view inhalt, unsigned modus) {
    // Hidden, and not ending in a data file's extension, so no watcher takes it for data.
    std::string versteckt = ".";
    versteckt += name(pfad);
    versteckt += ".XXXXXX";
    std::string muster = (ordnerVon(pfad) / versteckt).string();
    int fd = ::mkstemp(muster.data());
    if (fd < 0) throw schreibFehler(pfad, errno);
    auto aufraeumen = [&](int e) {
        ::close(fd);
        ::unlink(muster.c_str());
        return schreibFehler(pfad, e);
    };
    if (::fchmod(fd, modus) != 0) throw aufraeumen(errno);
    std::size_t geschrieben = 0;
    while (geschrieben < inhalt.size()) {
        ssize_t n = ::write(fd, inhalt.data() + geschrieben, inhalt.size() - geschrieben);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw aufraeumen(errno);
        }
        geschrieben += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) throw aufraeumen(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw aufraeumen(errno);
    if (::close(fd) != 0) {
        int e = errno;
        ::unlink(muster.c_str());
        throw schreibFehler(pfad, e);
    }
    return {muster, static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// Makes the rename itself durable.
void ordnerSynchronisieren(const fs::path& pfad) {
    int dfd = ::open(ordnerVon(pfad).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

}  // namespace

namespace {

struct GeteilteOrdner {
    std::mutex schutz;
    std::vector<std::string> wurzeln;
};

GeteilteOrdner& geteilteOrdner() {
    // Never destroyed: a writer thread may still ask while the program exits.
    static GeteilteOrdner& g = *new GeteilteOrdner;
    return g;
}

// Absolute and without "." or "..", so that two spellings of one path compare equal.
std::string normal(const fs::path& pfad) {
    std::error_code ec;
    fs::path p = fs::absolute(pfad, ec).lexically_normal();
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// Inside the folder and not hidden: the folder's data never lives in hidden entries, while a
// program's private files may (a cache or settings folder, should the folder be a home).
bool darunter(const std::string& pfad, const std::string& wurzel) {
    if (pfad.size() <= wurzel.size() || pfad.compare(0, wurzel.size(), wurzel) != 0 || pfad[wurzel.size()] != '/')
        return false;
    for (std::size_t i = wurzel.size(); i != std::string::npos; i = pfad.find('/', i + 1))
        if (i + 1 < pfad.size() && pfad[i + 1] == '.') return false;
    return true;
}

void nichtImGeteiltenOrdner(const fs::path& pfad) {
    if (Dateikoordinator::imGeteiltenOrdner(pfad))
        throw DateiFehler(DateiFehlerFall::nichtSchreibbar, name(pfad), "geschrieben",
                          "Dateien des gemeinsamen Ordners werden nur \u00fcber ihren Schreibweg ge\u00e4ndert");
}

unsigned modusFuer(const fs::path& pfad, std::optional<unsigned> neuerModus) {
    struct stat st {};
    if (::stat(pfad.c_str(), &st) == 0) return st.st_mode & 07777;
    return neuerModus ? *neuerModus : standardModus();
}

// The replace itself: temporary file, synced; the last check; rename (never over an existing
// file when `neu`); the folder synced. False when the check or an existing name stops it.
bool ersetzen(const fs::path& pfad, std::string_view inhalt, unsigned modus, const std::function<bool()>& pruefen,
              bool neu) {
    const Temporaer temp = temporaerSchreiben(pfad, inhalt, modus);
    if (pruefen && !pruefen()) {
        ::unlink(temp.pfad.c_str());
        return false;
    }
    // Noted before the rename, so that a listing right after it already knows the date as ours; a
    // failed rename leaves a date no file carries.
    eigeneAenderungMerken(pfad, temp.geaendertNs);
    const int r = neu ? ::renameat2(AT_FDCWD, temp.pfad.c_str(), AT_FDCWD, pfad.c_str(), RENAME_NOREPLACE)
                      : ::rename(temp.pfad.c_str(), pfad.c_str());
    if (r != 0) {
        const int e = errno;
        ::unlink(temp.pfad.c_str());
        if (neu && e == EEXIST) return false;
        throw schreibFehler(pfad, e);
    }
    ordnerSynchronisieren(pfad);
    return true;
}

}  // namespace

void Dateikoordinator::geteilterOrdner(const fs::path& wurzel) {
    const std::string w = normal(wurzel);
    if (w.empty() || w == "/") return;
    GeteilteOrdner& g = geteilteOrdner();
    const std::lock_guard<std::mutex> sperre(g.schutz);
    if (std::find(g.wurzeln.begin(), g.wurzeln.end(), w) == g.wurzeln.end()) g.wurzeln.push_back(w);
}

bool Dateikoordinator::imGeteiltenOrdner(const fs::path& pfad) {
    const std::string p = normal(pfad);
    GeteilteOrdner& g = geteilteOrdner();
    const std::lock_guard<std::mutex> sperre(g.schutz);
    return std::any_of(g.wurzeln.begin(), g.wurzeln.end(), [&](const std::string& w) { return darunter(p, w); });
}

std::optional<bool> Dateikoordinator::offenZumSchreiben(const fs::path& pfad) {
    const int fd = ::open(pfad.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    // Should a writer open the file in the moment the lease is held, the system tells the holder
    // by a signal; SIGURG is ignored unless a program asks for it, SIGIO would end the program.
    ::fcntl(fd, F_SETSIG, SIGURG);
    std::optional<bool> offen;
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
        offen = false;
    } else if (errno == EAGAIN) {
        offen = true;
    }
    ::close(fd);
    return offen;
}

bool Dateikoordinator::ersetzenWennUnveraendert(const Schreibrecht&, const fs::path& pfad, std::string_view inhalt,
                                                const std::function<bool()>& nochWieGelesen, bool neu,
                                                std::optional<unsigned> neuerModus) {
    return ersetzen(pfad, inhalt, modusFuer(pfad, neuerModus), nochWieGelesen, neu);
}

void Dateikoordinator::rohSchreiben(const fs::path& pfad, std::string_view inhalt, std::optional<unsigned> neuerModus) {
    nichtImGeteiltenOrdner(pfad);
    ersetzen(pfad, inhalt, modusFuer(pfad, neuerModus), {}, false);
}

void Dateikoordinator::neuSchreiben(const fs::path& pfad, std::string_view inhalt, std::optional<unsigned> neuerModus) {
    auto existiert = [&] {
        return DateiFehler(DateiFehlerFall::existiert, name(pfad), "geschrieben", DateiFehler::grundText(EEXIST));
    };
    nichtImGeteiltenOrdner(pfad);
    SperrWaechter w{sperreNehmen(pfad, LOCK_EX)};
    struct stat st {};
    // Refused early without writing; the rename below still guards against writers that take no lock.
    if (::lstat(pfad.c_str(), &st) == 0) throw existiert();
    if (!ersetzen(pfad, inhalt, neuerModus ? *neuerModus : standardModus(), {}, true)) throw existiert();
}

std::optional<std::int64_t> Dateikoordinator::eigeneAenderung(const fs::path& pfad) {
    EigeneAenderungen& e = eigeneAenderungen();
    const std::lock_guard<std::mutex> g(e.schutz);
    const auto it = e.zeiten.find(schluessel(pfad));
    if (it == e.zeiten.end()) return std::nullopt;
    return it->second;
}

std::string Dateikoordinator::lesen(const fs::path& pfad, std::size_t maxBytes) {
    auto r = lesenFallsVorhanden(pfad, maxBytes);
    if (!r)
        throw DateiFehler(DateiFehlerFall::nichtGefunden,
                          name(pfad), "gelesen", DateiFehler::grundText(ENOENT));
    return std::move(*r);
}

std::optional<std::string> Dateikoordinator::lesenFallsVorhanden(const fs::path& pfad, std::size_t maxBytes) {
    SperrWaechter w{sperreNehmen(pfad, LOCK_SH)};
    return rohLesen(pfad, maxBytes);
}

bool Dateikoordinator::stueckweiseLesen(const fs::path& pfad, std::size_t maxBytes, const Stueck& nimm) {
    SperrWaechter w{sperreNehmen(pfad, LOCK_SH)};
    return rohStueckweiseLesen(pfad, maxBytes, nimm);
}

void Dateikoordinator::schreiben(const fs::path& pfad, std::string_view inhalt, std::optional<unsigned> neuerModus) {
    SperrWaechter w{sperreNehmen(pfad, LOCK_EX)};
    rohSchreiben(pfad, inhalt, neuerModus);
}

void Dateikoordinator::verschiebenOhneErsetzen(const fs::path& von, const fs::path& nach) {
    SperrWaechter a{sperreNehmen(von, LOCK_EX)};
    SperrWaechter b{von == nach ? GehalteneSperre{} : sperreNehmen(nach, LOCK_EX)};
    if (::renameat2(AT_FDCWD, von.c_str(), AT_FDCWD, nach.c_str(), RENAME_NOREPLACE) != 0) {
        int e = errno;
        if (e == EEXIST)
            throw DateiFehler(DateiFehlerFall::existiert,
                              name(von), "verschoben", "„" + name(nach) + "“ existiert bereits");
        throw DateiFehler(e == ENOENT ? DateiFehlerFall::nichtGefunden : DateiFehlerFall::nichtSchreibbar,
                          name(von), "verschoben", DateiFehler::grundText(e));
    }
}

Dateikoordinator::Sperre::Sperre(const fs::path& pfad) : pfad_(pfad) {
    GehalteneSperre s = sperreNehmen(pfad, LOCK_EX);
    fd_ = s.fd;
    sperrDatei_ = std::move(s.datei);
}

Dateikoordinator::Sperre::~Sperre() {
    GehalteneSperre s{fd_, std::move(sperrDatei_)};
    sperreFreigeben(s);
}

std::filesystem::path Dateikoordinator::sperrOrdner() { return ::sperrOrdner(); }
std::filesystem::path Dateikoordinator::sperrDatei(const std::filesystem::path& pfad) { return sperrPfad(pfad); }

std::string Dateikoordinator::Sperre::lesen(std::size_t maxBytes) const {
    auto r = rohLesen(pfad_, maxBytes);
    if (!r)
        throw DateiFehler(DateiFehlerFall::nichtGefunden,
                          name(pfad_), "gelesen", DateiFehler::grundText(ENOENT));
    return std::move(*r);
}

std::optional<std::string> Dateikoordinator::Sperre::lesenFallsVorhanden(std::size_t maxBytes) const {
    return rohLesen(pfad_, maxBytes);
}

void Dateikoordinator::Sperre::schreiben(std::string_view inhalt, std::optional<unsigned> neuerModus) const {
    rohSchreiben(pfad_, inhalt, neuerModus);
}
