/*
 * Applies a caller's change to a file that other programs may write at the same time. Under a lock
 * on the target, each round takes a settled read from Ruhelesung, hands the bytes to the change,
 * checks that the result reads back, and replaces the target only if nothing has moved since the
 * read; otherwise another round starts, up to one common deadline. The loss guard compares the
 * outcome with the last settled state before Ruhelesung is told the new one, so that order
 * matters. A suspected loss yields a copy and a warning but does not stop the write, while
 * refusals are thrown as DateiFehler.
 */
#include "core/ordner/Schreibweg.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <utility>

#include "core/basis/CSV.h"
#include "core/basis/ImportFehler.h"
#include "core/basis/Json.h"
#include "core/basis/Tabelle.h"
#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"
#include "plattform/Dateikennung.h"
#include "plattform/Dateikoordinator.h"

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// The error carries only the file name of the target, not its folder path.
DateiFehler fehler(const fs::path& ziel, std::string_view grund) {
    return DateiFehler(DateiFehlerFall::nichtSchreibbar, ziel.filename().string(), "geschrieben", std::string(grund));
}

// Shows only that the bytes parse in their form, not that they mean what the change intended; a
// caller who needs more sets `liestZurueck`, which is used instead.
bool liestInForm(Schreibweg::Form form, std::string_view bytes, const std::vector<std::string>& kopfSpalten) {
    switch (form) {
        case Schreibweg::Form::tabelle:
            try {
                CSV::lesen(bytes, kopfSpalten);
                return true;
            } catch (const std::exception&) {
                return false;
            }
        case Schreibweg::Form::json: return Json::lesen(bytes, bytes.size() + 1).has_value();
        case Schreibweg::Form::zeilen: return Unicode::istGueltigesUtf8(bytes);
    }
    return false;
}

std::string standardEinheiten(Schreibweg::Form form) {
    return form == Schreibweg::Form::json ? "Eintr\u00e4ge" : "Zeilen";
}

// How many units of `vorher` the new bytes lack that the user did not remove: what the user's own
// change removed where the caller knows it, else what the change took from `platte`.
std::size_t fehlend(const Schreibweg::Auftrag& a, const std::string& vorher, const std::optional<std::string>& platte,
                    const std::string& neu, std::size_t& vorherZahl) {
    // Both user states are needed, or neither is used. Without them the change itself is measured:
    // with 40 units in `vorher`, 25 of them still in `platte` and 23 in `neu`, 17 are missing, 2
    // are excused as removed by the change, and 15 count as lost.
    const bool nutzer = a.nutzerVorher && a.nutzerNachher;
    const std::optional<std::string> basis = nutzer ? a.nutzerVorher : platte;
    const std::string& ergebnis = nutzer ? *a.nutzerNachher : neu;
    if (a.form == Schreibweg::Form::tabelle) {
        try {
            const Tabelle v = CSV::lesen(vorher, a.kopfSpalten);
            const Tabelle n = CSV::lesen(neu, a.kopfSpalten);
            // With neither a file on disk nor user states, `vorher` stands in as the basis:
            // everything `neu` lacks then counts as removed on purpose, and the result is 0.
            const Tabelle b = basis ? CSV::lesen(*basis, a.kopfSpalten) : v;
            const Tabelle e = CSV::lesen(ergebnis, a.kopfSpalten);
            vorherZahl = Ruhelesung::zeilenMitInhalt(v);
            return Ruhelesung::fehlendeZeilen(v, n, b, e);
        } catch (const std::exception&) {
            return 0;  // bytes the program once read; should they no longer read, there is no guard
        }
    }
    const auto v = Schreibweg::einheiten(a.form, vorher);
    const auto n = Schreibweg::einheiten(a.form, neu);
    if (!v || !n) return 0;
    const auto b = basis ? Schreibweg::einheiten(a.form, *basis) : v;
    const auto e = Schreibweg::einheiten(a.form, ergebnis);
    std::vector<std::string> entfernt;
    if (b && e) {
        // std::set_difference needs both sides sorted and respects duplicates: a unit three times
        // in the basis and once in the result is listed twice, excusing two missing occurrences.
        std::vector<std::string> rest = *e;
        std::sort(rest.begin(), rest.end());
        std::vector<std::string> vorn = *b;
        std::sort(vorn.begin(), vorn.end());
        std::set_difference(vorn.begin(), vorn.end(), rest.begin(), rest.end(), std::back_inserter(entfernt));
    }
    vorherZahl = v->size();
    return Ruhelesung::fehlend(*v, *n, entfernt);
}

std::string verlustName(const fs::path& ziel) {
    return ziel.stem().string() + "-vor-Verlust" + ziel.extension().string();
}

// `schutz` guards `pfade`, since several threads may write files at once.
struct Geschrieben {
    std::mutex schutz;
    std::vector<fs::path> pfade;
};

Geschrieben& geschriebene() {
    // Never destroyed: a writer thread may still write while the program exits.
    static Geschrieben& g = *new Geschrieben;
    return g;
}

void merken(const fs::path& pfad) {
    Geschrieben& g = geschriebene();
    const std::lock_guard<std::mutex> sperre(g.schutz);
    // The oldest path gives way at 10000, which bounds the list. A file written repeatedly is
    // listed once for each write.
    if (g.pfade.size() >= 10000) g.pfade.erase(g.pfade.begin());
    g.pfade.push_back(pfad);
}

}  // namespace

// Returns a copy made under the lock, so the caller can walk it while other threads go on writing.
std::vector<fs::path> Schreibweg::geschrieben() {
    Geschrieben& g = geschriebene();
    const std::lock_guard<std::mutex> sperre(g.schutz);
    return g.pfade;
}

// Nothing means the bytes do not read in this form; an empty list means they read but hold no
// units. The loss guard depends on the difference, because it does not count at all when a side is
// unreadable.
std::optional<std::vector<std::string>> Schreibweg::einheiten(Form form, std::string_view bytes,
                                                              const std::vector<std::string>& kopfSpalten) {
    std::vector<std::string> aus;
    switch (form) {
        case Form::tabelle: {
            Tabelle t;
            try {
                t = CSV::lesen(bytes, kopfSpalten);
            } catch (const std::exception&) {
                return std::nullopt;
            }
            for (const Zeile& z : t.zeilen) {
                std::string k;
                bool inhalt = false;
                for (std::size_t i = 0; i < z.size(); ++i) {
                    inhalt = inhalt || !Unicode::trimmenMitZeilen(z[i]).empty();
                    k += z[i];
                    // The separator after each cell keeps rows apart whose joined text is equal:
                    // "a","bc" and "ab","c" would otherwise both become "abc".
                    k += '\x1f';
                }
                if (inhalt) aus.push_back(std::move(k));
            }
            return aus;
        }
        case Form::json: {
            const auto wert = Json::lesen(bytes, bytes.size() + 1);
            if (!wert) return std::nullopt;
            return Json::glieder(*wert);
        }
        case Form::zeilen:
            for (std::string_view z : Unicode::zeilen(bytes))
                if (!Unicode::trimmen(z).empty()) aus.emplace_back(z);
            return aus;
    }
    return std::nullopt;
}

// Never fails towards the caller for a file system error: each step here ignores its error code or
// catches the exception. Old copies are thinned out even when no new one could be written.
void Schreibweg::sichern(const Sicherung& s, std::string_view bytes, system_clock::time_point zeit) {
    std::error_code ec;
    fs::create_directories(s.ordner, ec);
    // Copies hold the same data as the original, so the folder, like the files with mode 0600, is
    // open to its owner alone.
    fs::permissions(s.ordner, fs::perms::owner_all, fs::perm_options::replace, ec);
    const std::string endung = "_" + s.name;
    try {
        Dateikoordinator::neuSchreiben(s.ordner / (Werte::zeitstempel(zeit) + endung), bytes, 0600u);
    } catch (const std::exception&) {
        // Taken within the same second (the first copy stands), or the folder cannot be written:
        // the change itself goes on, a copy is a courtesy.
    }
    std::vector<std::string> namen;
    for (fs::directory_iterator it(s.ordner, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string n = it->path().filename().string();
        if (n.size() >= endung.size() && n.compare(n.size() - endung.size(), endung.size(), endung) == 0)
            namen.push_back(std::move(n));
    }
    if (namen.size() <= s.behalten) return;
    // Descending names put the newest first, because the time stamp leads the name; this relies on
    // stamps that sort as text in order of time. With `behalten` at 50 and 51 copies, only the
    // last name is removed.
    std::sort(namen.begin(), namen.end(), std::greater<>());
    for (std::size_t i = s.behalten; i < namen.size(); ++i) {
        std::error_code ec2;
        fs::remove(s.ordner / namen[i], ec2);
    }
}

Schreibweg::Ergebnis Schreibweg::aendern(const Auftrag& a) {
    // An empty `quelle` means the target is changed in place. Otherwise the content is read from
    // one path and written to another, and both must stay unchanged until the replace.
    const fs::path quelle = a.quelle.empty() ? a.ziel : a.quelle;
    const auto jetzt = [&] { return a.uhr.jetzt ? a.uhr.jetzt() : system_clock::now(); };
    const auto zeit = [&] { return a.zeit ? a.zeit() : system_clock::now(); };
    if (!a.ordnerAnlegen && !a.ziel.parent_path().empty() && !fs::is_directory(a.ziel.parent_path()))
        throw fehler(a.ziel, DateiFehler::grundText(ENOENT));
    if (a.ordnerAnlegen && !a.ziel.parent_path().empty()) {
        std::error_code ec;
        fs::create_directories(a.ziel.parent_path(), ec);
        if (ec)
            throw fehler(a.ziel, "Der Ordner \u201E" + a.ziel.parent_path().filename().string() +
                                     "\u201C konnte nicht angelegt werden (" + DateiFehler::grundText(ec.value()) + ")");
    }
    Dateikoordinator::Sperre sperre(a.ziel);
    // Set once, outside the loop, so that retries share one limit: if the first round uses 7 of 10
    // seconds, the next may wait 3. At zero, a round still reads once and accepts a file that
    // counts as settled at once.
    const Ruhelesung::Zeitpunkt ende = jetzt() + a.zeiten.frist;
    bool gesichert = false;
    bool gemeldet = false;
    for (;;) {
        // 1. Settled read, within what is left of the time limit.
        Ruhelesung::Zeiten zeiten = a.zeiten;
        zeiten.frist = std::max(milliseconds(0), ceil<milliseconds>(ende - jetzt()));
        // A separate target is never read here, so its identity is noted before the wait and
        // compared again just before the replace.
        const std::optional<Dateikennung> zielVorher =
            quelle == a.ziel ? std::nullopt : Dateikennung::von(a.ziel);
        Ruhelesung l;
        try {
            l = Ruhelesung::lesen(quelle, a.maxBytes, zeiten, a.uhr, [&] {
                if (!gemeldet && a.wartet) a.wartet();
                if (!gemeldet && a.wartetAuf) a.wartetAuf(a.ziel.filename().string());
                // Lives outside the loop: Ruhelesung::lesen reports waiting anew on each call, but
                // the caller should hear of it once.
                gemeldet = true;
            });
        } catch (const DateiFehler& f) {
            throw fehler(a.ziel, f.grund());
        }
        // Tested first, because a cancelled read is also not settled and would otherwise be
        // reported as incomplete.
        if (l.abgebrochen) throw fehler(a.ziel, abgebrochen);
        if (!l.ruhig) throw fehler(a.ziel, unvollstaendig);
        const std::optional<std::string>& platte = l.stand.bytes;
        // A table that exists but does not read is never replaced: whatever it holds is not ours to judge.
        if (platte && a.form == Form::tabelle) {
            try {
                CSV::lesen(*platte, a.kopfSpalten);
            } catch (const ImportFehler& f) {
                throw fehler(a.ziel, f.what());
            }
        }

        // 2. The change on the file as read.
        std::optional<std::string> neu = a.aendern(platte);
        Ergebnis e;
        e.platte = platte;
        // Equal bytes count as unchanged only in place; with a separate source the target still
        // has to be written.
        const bool unveraendert = !neu || (quelle == a.ziel && neu == platte);

        // 3. Read back.
        if (!unveraendert && !(a.liestZurueck ? a.liestZurueck(*neu) : liestInForm(a.form, *neu, a.kopfSpalten)))
            throw fehler(a.ziel, "Der neue Inhalt lie\u00dfe sich nicht so lesen, wie er gemeint ist. Die Datei bleibt, wie "
                                 "sie ist.");

        // 4. Loss guard against the last settled state the program knows; also when the change
        // leaves the file as it is, since what another program left there may have lost rows.
        const std::optional<std::string>& danach = unveraendert ? platte : neu;
        std::optional<std::string> vorher = Ruhelesung::letzterRuhigerStand(a.ziel);
        if (!vorher) vorher = a.letzterStand;
        if (vorher && danach) {
            std::size_t vorherZahl = 0;
            e.fehlend = a.fehlend ? a.fehlend(*vorher, platte, *danach, vorherZahl)
                                  : fehlend(a, *vorher, platte, *danach, vorherZahl);
            // With 40 units before, 10 missing are a loss (4 * 10 >= 40); 9 are too few, and 10 of
            // 41 are less than a quarter.
            if (Ruhelesung::verlust(e.fehlend, vorherZahl)) {
                const std::string kopie = verlustName(a.ziel);
                if (a.verlustOrdner) sichern(Sicherung{*a.verlustOrdner, kopie, 50}, *vorher, zeit());
                const std::string einheiten = a.einheitenName.empty() ? standardEinheiten(a.form) : a.einheitenName;
                e.warnung = "In " + a.ziel.filename().string() + " fehlen " + std::to_string(e.fehlend) + " " +
                            einheiten + " gegen\u00fcber dem vorigen Stand. Eine Kopie des vorigen Stands liegt in den "
                                        "Sicherungen (\u2026_" + kopie + ").";
            }
        }
        if (unveraendert) {
            e.bytes = platte;
            // From here on this state is the guard's measure, so a loss already reported for it is
            // not reported again by the next call.
            if (platte) Ruhelesung::ruhigerStand(quelle, *platte);
            return e;
        }
        if (a.sicherung && platte && !gesichert) {
            sichern(*a.sicherung, *platte, zeit());
            gesichert = true;
        }

        // 5. Last check, then the replace.
        const auto nochWieGelesen = [&] {
            if (quelle != a.ziel) {
                const auto z = Dateikennung::von(a.ziel);
                if (z.has_value() != zielVorher.has_value() || (z && !(*z == *zielVorher))) return false;
            }
            Ruhelesung::Stand jetztStand;
            try {
                jetztStand = Ruhelesung::standLesen(quelle, a.maxBytes);
            } catch (const std::exception&) {
                return false;
            }
            return jetztStand == l.stand && !(platte && Dateikoordinator::offenZumSchreiben(quelle).value_or(false));
        };
        const bool neueDatei = !Dateikennung::von(a.ziel, false).has_value();
        if (Dateikoordinator::ersetzenWennUnveraendert(Dateikoordinator::Schreibrecht{}, a.ziel, *neu, nochWieGelesen,
                                                       neueDatei, a.neuerModus)) {
            // Must follow the replace, since it takes size and time from the file on disk. The
            // program's next read then need not wait for the quiet interval.
            Ruhelesung::eigeneSchreibung(a.ziel, *neu);
            merken(a.ziel);
            e.bytes = std::move(neu);
            e.geschrieben = true;
            return e;
        }
        // Changed since it was read: read, settle and apply again while there is time.
        if (jetzt() >= ende) throw fehler(a.ziel, unvollstaendig);
    }
}
