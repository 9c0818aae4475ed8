#include "core/ordner/AlteDaten.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "plattform/Dateikoordinator.h"

namespace fs = std::filesystem;

namespace AlteDaten {

const std::set<std::string>& ausgelassen() {
    static const std::set<std::string> s{"Zeitmaschine"};
    return s;
}

namespace {

// Whether `innen` is `aussen` or lies below it (both absolute and normalised).
bool liegtIn(const fs::path& innen, const fs::path& aussen) {
    auto a = aussen.begin();
    auto i = innen.begin();
    for (; a != aussen.end(); ++a, ++i) {
        if (a->empty()) continue;  // the trailing "" of a path ending in "/"
        if (i == innen.end() || *i != *a) return false;
    }
    return true;
}

fs::path echterPfad(const fs::path& p) {
    std::error_code ec;
    fs::path r = fs::weakly_canonical(fs::absolute(p, ec), ec);
    return ec ? fs::absolute(p).lexically_normal() : r.lexically_normal();
}

[[noreturn]] void fehlschlag(const std::string& datei, std::string_view was, int e) {
    throw DateiFehler(DateiFehlerFall::nichtSchreibbar, datei, was, DateiFehler::grundText(e));
}

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Creates the missing folders of `relativ` below `ziel`, each 0700.
void ordnerAnlegen(const fs::path& ziel, const fs::path& relativ) {
    fs::path p = ziel;
    fs::path schon;
    for (const fs::path& teil : relativ) {
        p /= teil;
        schon /= teil;
        if (::mkdir(p.c_str(), 0700) == 0) continue;
        const int e = errno;
        std::error_code ec;
        if (e == EEXIST && fs::is_directory(p, ec)) continue;
        fehlschlag(schon.generic_string(), "angelegt", e == EEXIST ? ENOTDIR : e);
    }
}

enum class Kopie { kopiert, uebergangen };

// Copies one regular file under a hidden name beside the target and moves it in.
Kopie kopieren(const fs::path& von, const fs::path& nach, const std::string& relativ) {
    // O_NOFOLLOW and O_NONBLOCK: an item that turned into a link or a FIFO since it was
    // listed neither leads elsewhere nor blocks the open.
    Fd quelle(::open(von.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (quelle.fd < 0) {
        const int e = errno;
        if (e == ELOOP || e == ENOENT || e == ENXIO) return Kopie::uebergangen;
        fehlschlag(relativ, "kopiert", e);
    }
    struct stat st {};
    if (::fstat(quelle.fd, &st) != 0) fehlschlag(relativ, "kopiert", errno);
    if (!S_ISREG(st.st_mode)) return Kopie::uebergangen;

    std::string muster = (nach.parent_path() / ("." + nach.filename().string() + ".XXXXXX")).string();
    Fd ziel(::mkostemp(muster.data(), O_CLOEXEC));
    if (ziel.fd < 0) fehlschlag(relativ, "kopiert", errno);
    const fs::path temp = muster;
    auto aufgeben = [&](int e) {
        ::unlink(temp.c_str());
        fehlschlag(relativ, "kopiert", e);
    };
    if (::fchmod(ziel.fd, 0600) != 0) aufgeben(errno);
    std::vector<char> puffer(1 << 16);
    for (;;) {
        ssize_t n = ::read(quelle.fd, puffer.data(), puffer.size());
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            aufgeben(errno);
        }
        if (n == 0) break;
        for (ssize_t geschrieben = 0; geschrieben < n;) {
            ssize_t w = ::write(ziel.fd, puffer.data() + geschrieben, static_cast<std::size_t>(n - geschrieben));
            if (w < 0) {
                if (errno == EINTR) continue;
                aufgeben(errno);
            }
            geschrieben += w;
        }
    }
    // The copy keeps the original's modification time, as a file manager's copy does.
    const timespec zeiten[2] = {st.st_atim, st.st_mtim};
    ::futimens(ziel.fd, zeiten);
    if (::fsync(ziel.fd) != 0) aufgeben(errno);
    const int fd = ziel.fd;
    ziel.fd = -1;
    if (::close(fd) != 0) aufgeben(errno);
    try {
        Dateikoordinator::verschiebenOhneErsetzen(temp, nach);
    } catch (const DateiFehler& f) {
        ::unlink(temp.c_str());
        // Something took the name since it was checked: it stays as it is.
        if (f.fall() == DateiFehlerFall::existiert) return Kopie::uebergangen;
        throw DateiFehler(DateiFehlerFall::nichtSchreibbar, relativ, "kopiert", f.grund());
    }
    return Kopie::kopiert;
}

}  // namespace

std::int64_t uebernehmen(const fs::path& quelle, const fs::path& ziel) {
    std::error_code ec;
    fs::recursive_directory_iterator it(quelle, fs::directory_options::skip_permission_denied, ec);
    if (ec) return 0;

    // A source around or inside the support folder would copy the folder into itself.
    const fs::path q = echterPfad(quelle);
    const fs::path z = echterPfad(ziel);
    if (liegtIn(z, q) || liegtIn(q, z)) throw AlteDatenFehler(AlteDatenFehlerFall::eigenerOrdner, eigenerOrdnerText);

    // Listed whole before the first copy, in name order.
    std::vector<fs::path> dateien;
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const fs::directory_entry& e = *it;
        std::error_code sec;
        const fs::file_status st = e.symlink_status(sec);
        if (sec) continue;
        const fs::path relativ = e.path().lexically_relative(quelle);
        if (relativ.empty()) continue;
        if (fs::is_directory(st)) {
            if (ausgelassen().count(relativ.generic_string())) it.disable_recursion_pending();
            continue;
        }
        if (!fs::is_regular_file(st)) continue;
        if (e.path().filename().string().starts_with(".")) continue;
        dateien.push_back(relativ);
    }
    if (ec) {
        // The walk could not go on; what was listed is copied all the same.
        ec.clear();
    }
    std::sort(dateien.begin(), dateien.end());

    if (!dateien.empty()) {
        std::error_code zec;
        if (!fs::is_directory(ziel, zec)) {
            fs::create_directories(ziel, zec);
            if (zec) fehlschlag(ziel.filename().string(), "angelegt", zec.value());
            fs::permissions(ziel, fs::perms::owner_all, zec);
        }
    }
    std::int64_t anzahl = 0;
    for (const fs::path& relativ : dateien) {
        const fs::path nach = ziel / relativ;
        std::error_code sec;
        const fs::file_status da = fs::symlink_status(nach, sec);
        if (da.type() != fs::file_type::not_found) continue;  // also when it cannot be told
        if (relativ.has_parent_path()) ordnerAnlegen(ziel, relativ.parent_path());
        if (kopieren(quelle / relativ, nach, relativ.generic_string()) == Kopie::kopiert) ++anzahl;
    }
    return anzahl;
}

}  // namespace AlteDaten
