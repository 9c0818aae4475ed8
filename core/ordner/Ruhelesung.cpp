#include "core/ordner/Ruhelesung.h"

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include "core/basis/Unicode.h"
#include "plattform/Dateikennung.h"
#include "plattform/Dateikoordinator.h"

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

struct Eigene {
    std::int64_t groesse = 0;
    std::int64_t geaendertNs = 0;
    std::size_t zeilen = 0;
    // File times are coarse: a rewrite in place within the same tick keeps the time, so the bytes
    // must be the ones written, too.
    std::string bytes;
};

struct Gedaechtnis {
    std::optional<Eigene> eigen;
    std::optional<std::string> ruhig;
};

// What the program knows of each file, across its writers and loads. A handful of files in a
// program's life; tests make many folders, so the oldest entries give way.
std::mutex gedaechtnisSperre;
std::map<std::string, Gedaechtnis>& gedaechtnis() {
    static std::map<std::string, Gedaechtnis> m;
    return m;
}

std::string schluessel(const fs::path& datei) { return datei.lexically_normal().string(); }

Gedaechtnis& eintrag(const std::string& s) {
    auto& m = gedaechtnis();
    if (m.size() >= 256 && !m.count(s)) m.erase(m.begin());
    return m[s];
}

Ruhelesung::Zeitpunkt jetztVon(const Ruhelesung::Uhr& uhr) { return uhr.jetzt ? uhr.jetzt() : system_clock::now(); }

bool wartenMit(const Ruhelesung::Uhr& uhr, milliseconds dauer) {
    if (uhr.warten) return uhr.warten(dauer);
    std::this_thread::sleep_for(dauer);
    return true;
}

std::int64_t ns(Ruhelesung::Zeitpunkt t) { return duration_cast<nanoseconds>(t.time_since_epoch()).count(); }

}  // namespace

Ruhelesung::Stand Ruhelesung::standLesen(const fs::path& datei, std::size_t maxBytes) {
    Ruhelesung::Stand s;
    const auto vor = Dateikennung::von(datei);
    s.bytes = Dateikoordinator::rohLesen(datei, maxBytes);
    if (!s.bytes) return s;
    const auto nach = Dateikennung::von(datei);
    s.groesse = nach ? nach->groesse : static_cast<std::int64_t>(s.bytes->size());
    s.geaendertNs = nach ? nach->geaendertNs : 0;
    s.statusNs = nach ? nach->statusNs : 0;
    if (!vor || !nach || vor->groesse != nach->groesse || vor->geaendertNs != nach->geaendertNs || vor->statusNs != nach->statusNs ||
        vor->inode != nach->inode || nach->groesse != static_cast<std::int64_t>(s.bytes->size()))
        s.geaendertNs = std::numeric_limits<std::int64_t>::max();
    return s;
}

namespace {

bool sofortRuhig(const fs::path& datei, const Ruhelesung::Stand& s, Ruhelesung::Zeitpunkt jetzt,
                 const Ruhelesung::Zeiten& zeiten) {
    if (!s.bytes) return true;  // no file: nothing is being laid down
    // Old enough: both times, the status-change time by the system's own clock, since a writer
    // can set the modification time back; a time ahead of the clock is never old.
    const std::int64_t alter = duration_cast<nanoseconds>(zeiten.ruhe + zeiten.unschaerfe).count();
    if (s.geaendertNs <= ns(jetzt) - alter && s.statusNs <= ns(system_clock::now()) - alter) return true;
    std::lock_guard sperre(gedaechtnisSperre);
    const auto it = gedaechtnis().find(schluessel(datei));
    if (it == gedaechtnis().end() || !it->second.eigen) return false;
    const Eigene& eigen = *it->second.eigen;
    return eigen.groesse == s.groesse && eigen.geaendertNs == s.geaendertNs && eigen.bytes == *s.bytes &&
           eigen.zeilen == Ruhelesung::zeilenZahl(*s.bytes);
}

struct Zeilenlage {
    std::size_t zeilen = 0;
    bool offen = false;  // the bytes end inside a row
};

// Splits as the table reader does: the separator is the more frequent of "," and ";" in the first
// line outside quotes; a quote opens a quoted cell only at the start of a cell.
Zeilenlage zeilenlage(std::string_view t) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (t.starts_with(bom)) t.remove_prefix(bom.size());
    std::size_t kommas = 0, semikolons = 0;
    bool inQuotes = false;
    for (char c : t) {
        if (c == '"') inQuotes = !inQuotes;
        if (inQuotes) continue;
        if (c == '\r' || c == '\n') break;
        kommas += c == ',';
        semikolons += c == ';';
    }
    const char trenner = kommas > semikolons ? ',' : ';';
    Zeilenlage l;
    const std::size_t n = t.size();
    std::size_t i = 0;
    while (i < n) {
        l.offen = true;
        if (t[i] == '"') {
            ++i;
            for (;;) {
                const std::size_t q = t.find('"', i);
                if (q == std::string_view::npos) {
                    ++l.zeilen;
                    return l;
                }
                i = q + 1;
                if (i < n && t[i] == '"') {
                    ++i;
                    continue;
                }
                break;
            }
        }
        while (i < n && t[i] != trenner && t[i] != '\n' && t[i] != '\r') ++i;
        if (i == n) break;
        if (t[i] == trenner) {
            ++i;
            continue;
        }
        // A carriage return that ends the bytes may be the first half of CR LF: the row is not over.
        if (t[i] == '\r' && i + 1 == n) break;
        i += (t[i] == '\r' && i + 1 < n && t[i + 1] == '\n') ? 2 : 1;
        ++l.zeilen;
        l.offen = false;
    }
    if (l.offen) ++l.zeilen;
    return l;
}

bool leer(const Zeile& z) {
    for (std::size_t i = 0; i < z.size(); ++i)
        if (!Unicode::trimmenMitZeilen(z[i]).empty()) return false;
    return true;
}

// Each row with content as the cells of the named columns, in that order.
std::vector<std::string> schluessel(const Tabelle& t, const std::vector<std::string>& spalten) {
    std::vector<std::optional<std::size_t>> index;
    for (const std::string& s : spalten) index.push_back(t.spaltenIndex(s));
    std::vector<std::string> aus;
    for (const Zeile& z : t.zeilen) {
        if (leer(z)) continue;
        std::string k;
        for (const auto& i : index) {
            k += Tabelle::zelle(z, i);
            k += '\x1f';
        }
        aus.push_back(std::move(k));
    }
    return aus;
}

// Whether another process has the file open for writing; where the system cannot tell, no.
bool schreibendOffen(const fs::path& datei, const Ruhelesung::Stand& s) {
    return s.bytes && Dateikoordinator::offenZumSchreiben(datei).value_or(false);
}

}  // namespace

Ruhelesung Ruhelesung::einmalLesen(const fs::path& datei, std::size_t maxBytes, const Zeiten& zeiten, const Uhr& uhr) {
    Ruhelesung l;
    l.stand = standLesen(datei, maxBytes);
    l.schreibend = schreibendOffen(datei, l.stand);
    l.ruhig = !l.schreibend && sofortRuhig(datei, l.stand, jetztVon(uhr), zeiten);
    return l;
}

Ruhelesung Ruhelesung::lesen(const fs::path& datei, std::size_t maxBytes, const Zeiten& zeiten, const Uhr& uhr,
                             const std::function<void()>& wartet) {
    Ruhelesung l = einmalLesen(datei, maxBytes, zeiten, uhr);
    Zeitpunkt jetzt = jetztVon(uhr);
    const Zeitpunkt ende = jetzt + zeiten.frist;
    // Since when the bytes, size and modification time have been the same.
    Zeitpunkt seit = jetzt;
    bool gemeldet = false;
    while (!l.ruhig) {
        // Unchanged for the quiet interval and no longer held open by a writer.
        if (jetzt - seit >= zeiten.ruhe && !l.schreibend) {
            l.ruhig = true;
            break;
        }
        if (jetzt >= ende) break;
        if (!gemeldet && wartet) wartet();
        gemeldet = true;
        const auto bisRuhig = l.schreibend ? zeiten.pause : ceil<milliseconds>(seit + zeiten.ruhe - jetzt);
        const auto schritt = std::max(milliseconds(1),
                                      std::min({zeiten.pause, ceil<milliseconds>(ende - jetzt), bisRuhig}));
        if (!wartenMit(uhr, schritt)) {
            l.abgebrochen = true;
            break;
        }
        Stand neu = standLesen(datei, maxBytes);
        jetzt = jetztVon(uhr);
        if (!(neu == l.stand)) {
            seit = jetzt;
            l.stand = std::move(neu);
        }
        l.schreibend = schreibendOffen(datei, l.stand);
        l.ruhig = !l.schreibend && sofortRuhig(datei, l.stand, jetzt, zeiten);
    }
    return l;
}

bool Ruhelesung::amZeilenende(std::string_view bytes) { return !zeilenlage(bytes).offen; }

std::size_t Ruhelesung::zeilenZahl(std::string_view bytes) { return zeilenlage(bytes).zeilen; }

void Ruhelesung::eigeneSchreibung(const fs::path& datei, std::string_view bytes) {
    const auto kennung = Dateikennung::von(datei);
    std::lock_guard sperre(gedaechtnisSperre);
    Gedaechtnis& g = eintrag(schluessel(datei));
    g.ruhig = std::string(bytes);
    g.eigen.reset();
    if (kennung && kennung->groesse == static_cast<std::int64_t>(bytes.size()))
        g.eigen = Eigene{kennung->groesse, kennung->geaendertNs, zeilenZahl(bytes), std::string(bytes)};
}

std::optional<std::string> Ruhelesung::letzterRuhigerStand(const fs::path& datei) {
    std::lock_guard sperre(gedaechtnisSperre);
    auto it = gedaechtnis().find(schluessel(datei));
    if (it == gedaechtnis().end()) return std::nullopt;
    return it->second.ruhig;
}

void Ruhelesung::ruhigerStand(const fs::path& datei, std::string_view bytes) {
    std::lock_guard sperre(gedaechtnisSperre);
    eintrag(schluessel(datei)).ruhig = std::string(bytes);
}

void Ruhelesung::vergessen(const fs::path& datei) {
    std::lock_guard sperre(gedaechtnisSperre);
    gedaechtnis().erase(schluessel(datei));
}

bool Ruhelesung::verlust(std::size_t fehlend, std::size_t vorher) { return fehlend >= 10 && 4 * fehlend >= vorher; }

std::size_t Ruhelesung::fehlend(const std::vector<std::string>& vorher, const std::vector<std::string>& nachher,
                                const std::vector<std::string>& ausgenommen) {
    std::unordered_map<std::string_view, std::int64_t> offen;
    for (const std::string& k : vorher) ++offen[k];
    for (const std::string& k : nachher)
        if (auto it = offen.find(k); it != offen.end() && it->second > 0) --it->second;
    for (const std::string& k : ausgenommen)
        if (auto it = offen.find(k); it != offen.end() && it->second > 0) --it->second;
    std::size_t n = 0;
    for (const auto& [k, zahl] : offen) n += static_cast<std::size_t>(zahl);
    return n;
}

std::size_t Ruhelesung::zeilenMitInhalt(const Tabelle& tabelle) {
    return static_cast<std::size_t>(std::count_if(tabelle.zeilen.begin(), tabelle.zeilen.end(),
                                                  [](const Zeile& z) { return !leer(z); }));
}

std::size_t Ruhelesung::fehlendeZeilen(const Tabelle& vorher, const Tabelle& nachher, const Tabelle& basis,
                                       const Tabelle& neu) {
    std::vector<std::string> spalten;
    for (std::size_t i = 0; i < vorher.kopf.size(); ++i) {
        const std::string name = Tabelle::zelle(vorher.kopf, i);
        if (!name.empty() && nachher.spaltenIndex(name) && std::find(spalten.begin(), spalten.end(), name) == spalten.end())
            spalten.push_back(name);
    }
    const std::vector<std::string> entfernt = [&] {
        // basis less neu, as multisets.
        std::vector<std::string> b = schluessel(basis, spalten), n = schluessel(neu, spalten), aus;
        std::unordered_map<std::string_view, std::int64_t> zahl;
        for (const std::string& k : n) ++zahl[k];
        for (const std::string& k : b)
            if (auto it = zahl.find(k); it != zahl.end() && it->second > 0)
                --it->second;
            else
                aus.push_back(k);
        return aus;
    }();
    return fehlend(schluessel(vorher, spalten), schluessel(nachher, spalten), entfernt);
}
