/*
 * Holds the accounts, depots, settings and waiting imports of one chosen folder and carries
 * changes to its files. laden() reads the folder on a background thread into a Ladeergebnis, which
 * ladenFertig() applies on the model's thread unless it is outdated. Imports become plans for a
 * preview; the confirmed plan, like a hand-entered row, is written by dateiAendern(), which works
 * on the file as it is at that moment. Such a write is kept as an undo step that puts a backup
 * back if the file still holds what was written. The setters emit a signal when the value differs.
 */
#include "Brovane/konten/AppModell.h"

#include <QCollator>
#include <QFutureWatcher>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <QUndoCommand>
#include <QUndoStack>
#include <QtConcurrent/QtConcurrent>

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

#include "Brovane/ansicht/Hintergrund.h"
#include "Brovane/ansicht/Papierkorb.h"
#include "Brovane/ansicht/Text.h"
#include "core/basis/CSV.h"
#include "core/basis/Tag.h"
#include "core/basis/Unicode.h"
#include "core/konten/Import.h"
#include "core/konten/ManuelleZeilen.h"
#include "core/konten/Sparplaene.h"
#include "core/vermoegen/EquatePlus.h"
#include "core/vermoegen/OwnSAPAktivitaeten.h"
#include "core/vermoegen/SAPZeitplan.h"
#include "core/ordner/TilomaOrdner.h"
#include "plattform/Dateikoordinator.h"
#include "plattform/Uuid.h"

namespace fs = std::filesystem;

namespace {


// The reason of a file error without the file's name, which the caller names itself.
std::string grund(const std::exception& f) {
    if (const auto* d = dynamic_cast<const DateiFehler*>(&f)) return d->grund();
    return f.what();
}

std::string inAnfuehrung(std::string_view name) { return "\u201E" + std::string(name) + "\u201C"; }

constexpr std::size_t maxBildGroesse = 64u * 1024u * 1024u;
// eigeneZeile() tells the user 50 MB, so its text changes together with this value, which is
// 52,428,800 bytes.
constexpr std::size_t maxTabellenGroesse = 50u * 1024u * 1024u;

// The whole file, at most `max` bytes; a file gone before reading counts as missing.
std::string dateiLesen(const fs::path& datei, std::size_t max) {
    auto daten = Dateikoordinator::rohLesen(datei, max);
    if (!daten) throw DateiFehler(DateiFehlerFall::nichtGefunden, datei.filename().string());
    return std::move(*daten);
}

// Files read at the same time by one load: the time of a large folder goes mostly into memory for
// the cells, which several threads take in parallel.
constexpr std::size_t lesefaeden = 4;

// Calls `arbeit(i)` for every i below `anzahl` on a few threads, this one included; each result
// lands at its own place, so the outcome does not depend on the order the threads take them.
// `arbeit` must not throw.
template <typename Ergebnis, typename Arbeit>
std::vector<Ergebnis> verteilt(std::size_t anzahl, const Arbeit& arbeit) {
    std::vector<Ergebnis> ergebnisse(anzahl);
    // The counter hands out each index once, so no two threads write the same element, and the
    // vector has its full size before they start and is not moved. That rests on elements being
    // separate objects: bool would not do as Ergebnis, as std::vector packs it into shared words.
    std::atomic<std::size_t> naechste{0};
    auto abarbeiten = [&] {
        for (std::size_t i = naechste++; i < anzahl; i = naechste++) ergebnisse[i] = arbeit(i);
    };
    std::vector<std::thread> faeden;
    // The calling thread works too, so the loop starts at 1: for 10 items it starts three threads,
    // for 3 items two, and for one item none.
    for (std::size_t t = 1; t < std::min(lesefaeden, anzahl); ++t) {
        try {
            faeden.emplace_back(abarbeiten);
        } catch (const std::system_error&) {
            break;  // fewer threads: the rest is done by those there are
        }
    }
    abarbeiten();
    // Joined before returning, since the threads use the local counter, the results and the
    // caller's arbeit by reference.
    for (std::thread& f : faeden) f.join();
    return ergebnisse;
}

// Header and rows alike: the file is as the plan found it.
bool gleicheZeilen(const std::optional<Tabelle>& a, const std::optional<Tabelle>& b) {
    // Two absent tables count as equal, which is the case of a file planned as new that still does
    // not exist; one absent and one present count as changed.
    if (!a || !b) return !a && !b;
    return a->kopf == b->kopf && a->zeilen == b->zeilen;
}

// A file chosen for import that is gone, or a table that is too large, gets a line of its own.
std::optional<std::string> eigeneZeile(const std::exception& f) {
    const auto* d = dynamic_cast<const DateiFehler*>(&f);
    if (!d) return std::nullopt;
    if (d->fall() == DateiFehlerFall::nichtGefunden) return "gibt es nicht mehr";
    if (d->fall() == DateiFehlerFall::zuGross) return "ist größer als 50 MB";
    return std::nullopt;
}

// An undo step of one write: undo puts the file back, redo writes it again. Pushed after the write,
// so its first redo does nothing.
class SchreibBefehl : public QUndoCommand {
public:
    SchreibBefehl(AppModell* modell, AppModell::Schreibschritt schritt, const QString& name)
        : QUndoCommand(name), modell_(modell), schritt_(std::move(schritt)) {}

    void undo() override {
        // A step that could not be taken back offers no redo.
        if (!modell_ || !modell_->schreibenWiderrufen(schritt_)) setObsolete(true);
    }
    void redo() override {
        // QUndoStack::push() calls redo() straight away, and the file has been written by then, so
        // this first call is swallowed.
        if (erstes_) {
            erstes_ = false;
            return;
        }
        if (!modell_ || !modell_->schreibenWiederholen(schritt_)) setObsolete(true);
    }

private:
    // Turns null when the model is destroyed, as the undo stack is handed in from outside and may
    // outlive it.
    QPointer<AppModell> modell_;
    AppModell::Schreibschritt schritt_;
    bool erstes_ = true;
};

}  // namespace

// What one load brings from the background thread to the model's thread. konten without a value
// means that the accounts could not be read and fehler says why; depots may be filled all the
// same. generation and wurzel tell ladenFertig() whether the result still counts, and stand is the
// folder as it was before the first read.
struct AppModell::Ladeergebnis {
    std::uint64_t generation = 0;
    fs::path wurzel;
    OrdnerBeobachter::Stand stand;
    std::optional<std::vector<Konto>> konten;
    std::string fehler;
    std::vector<DepotDatei> depots;
    KontenEinstellungen einstellungen;
    Importhinweise hinweise;
    bool gebucht = false;
    std::vector<std::string> buchungsFehler;
};

AppModell::AppModell(QObject* eltern) : AppModell(Umgebung{}, eltern) {}

AppModell::AppModell(Umgebung umgebung, QObject* eltern) : QObject(eltern), umgebung_(std::move(umgebung)) {
    // A remembered folder is set and its load started while the model is being built. No outside
    // object can be connected yet, so an owner reads the folder after construction instead of
    // waiting for ordnerURLChanged.
    lesezeichenWiederherstellen();
}

AppModell::~AppModell() = default;

AppModell::Zeitpunkt AppModell::jetzt() const {
    return umgebung_.uhr ? umgebung_.uhr() : std::chrono::system_clock::now();
}

QSettings& AppModell::einstellungen() const {
    if (umgebung_.einstellungen) return *umgebung_.einstellungen;
    // Made at first use. A default QSettings takes the organisation and application name from
    // QCoreApplication, and the constructor already asks for it, so both names have to be set
    // before the model is built unless settings are passed in.
    if (!eigeneEinstellungen_) eigeneEinstellungen_ = std::make_unique<QSettings>();
    return *eigeneEinstellungen_;
}

fs::path AppModell::appOrdner() const {
    if (!umgebung_.appOrdner.empty()) return umgebung_.appOrdner;
    return fs::path(utf8(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))) / "Mervask";
}

// --- folder ------------------------------------------------------------------

void AppModell::lesezeichenWiederherstellen() {
    const QVariant gespeichert = einstellungen().value(lesezeichenSchluessel);
    // A key that is absent gives an invalid QVariant, which is no string either and ends here, so
    // a first start opens no folder.
    if (gespeichert.typeId() != QMetaType::QString) return;
    const fs::path ordner(utf8(gespeichert.toString()));
    std::error_code ec;
    // A folder that no longer exists is a bookmark that cannot be resolved.
    if (!ordner.is_absolute() || !fs::is_directory(ordner, ec)) return;
    // The folder is set first, since beobachterStarten() and laden() both ask kontenOrdner() for
    // it and do nothing without one.
    ordnerURLSetzen(ordner);
    beobachterStarten();
    laden();
}

void AppModell::ordnerSetzen(const fs::path& gewaehlt) {
    fs::path ordner = fs::absolute(gewaehlt).lexically_normal();
    // A path ending in a slash has an empty file name after normalising: "/a/Tiloma/" becomes
    // "/a/Tiloma", so that the name test below and the remembered path see the folder itself.
    if (!ordner.has_filename() && ordner.has_parent_path()) ordner = ordner.parent_path();
    const std::string name = ordner.filename().string();
    const TilomaOrdner tiloma(ordner);
    std::error_code ec;
    // Only a folder the store would take is set up; any other stays as it is.
    const bool istTiloma = tiloma.enthaeltDaten() || fs::exists(tiloma.ordnerplanUrl(), ec) || name == "Tiloma";
    const bool eingerichtet = istTiloma && tiloma.einrichten().has_value();
    if (!eingerichtet || !KontenOrdner{ordner, {}}.ordnerVorhanden()) {
        fehlermeldungSetzen("In " + inAnfuehrung(name) +
                            " konnte der Ordner \u201EKonten\u201C nicht angelegt werden. Bitte den Ordner "
                            "\u201ETiloma\u201C in iCloud Drive w\u00e4hlen.");
        return;
    }
    einstellungen().setValue(lesezeichenSchluessel, qt(ordner.string()));
    // sync() writes now, so that status() can tell whether it worked. A failure costs the bookmark
    // for the next start but not this run: the folder is set all the same.
    einstellungen().sync();
    if (einstellungen().status() != QSettings::NoError)
        fehlermeldungSetzen("Der Ordner konnte nicht gemerkt werden: Die Einstellungen lie\u00dfen sich nicht "
                            "schreiben.");
    ordnerURLSetzen(ordner);
    beobachterStarten();
    laden();
}

std::optional<KontenOrdner> AppModell::kontenOrdner() const {
    if (!ordnerURL_) return std::nullopt;
    // Built anew for each caller from the present folder, so a caller does not work with one
    // chosen earlier. Backups go below appOrdner() and are what undo later reads.
    return KontenOrdner{*ordnerURL_, appOrdner() / "Sicherungen"};
}

void AppModell::beobachterStarten() {
    const auto ordner = kontenOrdner();
    if (!ordner) return;
    // The handler runs on the watcher's queue; the reload is posted to the model's thread and is
    // dropped when the model is gone by then.
    auto geaendert = [this] { QMetaObject::invokeMethod(this, [this] { laden(); }, Qt::QueuedConnection); };
    beobachter_ = std::make_unique<OrdnerBeobachter>(ordner->kontenUrl(), geaendert, umgebung_.beobachterIntervall);
    emit beobachterChanged();
}

// --- loading -----------------------------------------------------------------

void AppModell::laden() {
    const auto ordner = kontenOrdner();
    if (!ordner) return;
    laedtSetzen(true);
    // One load runs at a time. Calls that arrive meanwhile set a single flag, so ten changes in a
    // row lead to one more load after the current one and not to ten. The flag is needed because
    // the running load may already have passed the file that changed.
    if (ladenLaeuft_) {
        nochmalLaden_ = true;
        return;
    }
    ladenLaeuft_ = true;
    nochmalLaden_ = false;
    const std::uint64_t generation = ++ladeGeneration_;
    // Everything the worker needs is taken here and copied into its lambda, which holds no pointer
    // to the model; the clock and umgebung_ are read on this thread.
    const Tag heute = Tag::aus(jetzt());
    const Zeitpunkt moment = jetzt();
    hintergrund::ausfuehren(
        this,
        [generation, ordner = *ordner, heute, moment, vorDemLesen = umgebung_.vorDemLesen] {
            auto e = std::make_shared<Ladeergebnis>();
            e->generation = generation;
            e->wurzel = ordner.wurzel;
            // Taken before the first read: a file changed during the read differs from it, and the
            // watcher then asks for one more load.
            e->stand = OrdnerBeobachter::standLesen(ordner.kontenUrl());
            if (vorDemLesen) vorDemLesen();
            std::vector<fs::path> dateien;
            bool ordnerGelesen = false;
            try {
                dateien = ordner.kontoDateien();
                ordnerGelesen = true;
            } catch (const std::exception& f) {
                e->fehler = f.what();
            }
            // One read per account file and one for the depots folder, the latter last.
            struct Gelesen {
                std::optional<Konto> konto;
                std::exception_ptr fehler;
            };
            // Exceptions are caught per item, because verteilt() allows none, and kept for the
            // loop below, which can then report them in file order. With 12 account files there
            // are 13 items: 0 to 11 are accounts, 12 the depots, and that one alone writes
            // e->depots.
            auto gelesen = verteilt<Gelesen>(dateien.size() + 1, [&](std::size_t i) {
                Gelesen g;
                try {
                    if (i < dateien.size())
                        g.konto = ordner.kontoLesen(dateien[i]);
                    else
                        for (auto& [name, tabelle] : ordner.depotDateien()) e->depots.push_back({name, std::move(tabelle)});
                } catch (...) {
                    g.fehler = std::current_exception();
                }
                return g;
            });
            if (gelesen.back().fehler) std::rethrow_exception(gelesen.back().fehler);
            if (ordnerGelesen) {
                try {
                    // The first file in name order that cannot be read names the failure.
                    std::vector<Konto> konten;
                    konten.reserve(dateien.size());
                    for (std::size_t i = 0; i < dateien.size(); ++i) {
                        try {
                            if (gelesen[i].fehler) std::rethrow_exception(gelesen[i].fehler);
                        } catch (const DateiFehler& f) {
                            // A failure that names its file passes unchanged; one without gets the
                            // file name put in front, so the message tells which account is at
                            // fault.
                            if (!f.datei().empty()) throw;
                            throw DateiFehler(f.fall(), dateien[i].filename().string() + ": " + f.what());
                        } catch (const std::exception& f) {
                            throw DateiFehler(DateiFehlerFall::nichtLesbar,
                                              dateien[i].filename().string() + ": " + f.what());
                        }
                        konten.push_back(std::move(*gelesen[i].konto));
                    }
                    // Set after the last account was taken over: a single unreadable file leaves
                    // konten empty, and ladenAnwenden() then keeps the accounts shown so far
                    // instead of a partial list.
                    e->konten = std::move(konten);
                } catch (const std::exception& f) {
                    e->fehler = f.what();
                }
            }
            // Without accounts there is nothing to match settings or savings plans with, and
            // ladenAnwenden() stops at the error before it would use them.
            if (!e->konten) return e;

            e->einstellungen = ordner.einstellungenLesen();
            const auto plaene = Sparplaene::lesen(ordner);
            if (!plaene.empty()) {
                std::vector<Konto> giro;
                // giro collects the accounts whose entry in the reconciled settings has the kind
                // giro; both steps below, the trial and the booking, get the same list.
                const auto eintraege = e->einstellungen.abgleichen(*e->konten);
                for (const Konto& k : *e->konten)
                    if (std::any_of(eintraege.begin(), eintraege.end(), [&](const KontoEinstellung& s) {
                            return s.datei == k.dateiname && s.art == Kontoart::giro;
                        }))
                        giro.push_back(k);
                for (const Konto& k : *e->konten) {
                    // The file on disk is read again only for an account that lacks rows as it was read.
                    if (Sparplaene::einzahlungenBuchen(k, heute, giro, plaene).empty()) continue;
                    try {
                        // heute and moment were fixed when the load began, so all accounts are
                        // booked for the same day even if the load runs past midnight. A failure
                        // is noted per account and the others still get their turn.
                        if (Sparplaene::buchen(ordner, k.dateiname, heute, giro, plaene, moment)) e->gebucht = true;
                    } catch (const std::exception& f) {
                        e->buchungsFehler.push_back("Sparplan konnte nicht in " + inAnfuehrung(k.name()) +
                                                    " geschrieben werden: " + grund(f));
                    }
                }
            }
            e->hinweise = ordner.importhinweiseLesen();
            return e;
        },
        [this](std::shared_ptr<Ladeergebnis> e) { ladenFertig(std::move(e)); });
}

void AppModell::ladenFertig(std::shared_ptr<Ladeergebnis> e) {
    // If the folder is changed during a load, ordnerSetzen() calls laden(), which then just sets
    // nochmalLaden_. The running load ends here with the old wurzel, its result is dropped, and
    // the load for the new folder starts from the flag. laedt stays true across both, as it is
    // cleared when no further load is due.
    ladenLaeuft_ = false;
    // A read of a folder that is no longer the model's, or older than one applied, is dropped.
    if (ordnerURL_ && *ordnerURL_ == e->wurzel && e->generation > angewandteGeneration_) {
        angewandteGeneration_ = e->generation;
        ladenAnwenden(*e);
    }
    if (nochmalLaden_)
        laden();
    else
        laedtSetzen(false);
}

void AppModell::ladenAnwenden(Ladeergebnis& e) {
    depotsSetzen(std::move(e.depots));
    if (!e.konten) {
        fehlermeldungSetzen("Konten konnten nicht gelesen werden: " + e.fehler);
        // geladen is sent after a failed load too, so it marks the end of a load and not its
        // success; zuletztGelesen keeps the time of the last good one.
        emit geladen();
        return;
    }
    kontenSetzen(std::move(*e.konten));
    if (!e.buchungsFehler.empty()) fehlermeldungSetzen(e.buchungsFehler.back());
    kontenEinstellungenSetzen(std::move(e.einstellungen));
    importhinweiseSetzen(std::move(e.hinweise));
    zuletztGelesenSetzen(jetzt());
    if (beobachter_ && ordnerURL_ && beobachter_->ordner() == kontenOrdner()->kontenUrl())
        beobachter_->standSetzen(std::move(e.stand));
    // The accounts were read before the rows were booked, so konten_ lacks them until a further
    // load.
    if (e.gebucht) spaeterLaden();
    emit geladen();
}

void AppModell::spaeterLaden() {
    // Tied to this, so the timer does not fire into a model that has been destroyed.
    QTimer::singleShot(umgebung_.spaeterLadenNach, this, [this] { laden(); });
}

// --- lookups -----------------------------------------------------------------

std::optional<Konto> AppModell::konto(std::string_view dateiname) const {
    for (const Konto& k : konten_)
        if (k.dateiname == dateiname) return k;
    return std::nullopt;
}

std::vector<Konto> AppModell::offeneKonten() const {
    std::vector<Konto> r;
    for (const Konto& k : konten_)
        if (!k.geschlossen) r.push_back(k);
    return r;
}

Dezimal AppModell::gesamtSaldo() const {
    Dezimal summe;
    for (const Konto& k : konten_)
        if (!k.geschlossen) summe += k.saldo();
    return summe;
}

std::optional<Kontoart> AppModell::kontoartVon(std::string_view dateiname) const {
    // No entry gives no value, which differs from every kind; vollImportieren() relies on that to
    // write a kind for a new account.
    for (const KontoEinstellung& e : kontenEinstellungen_.eintraege)
        if (e.datei == dateiname) return e.art;
    return std::nullopt;
}

// --- settings files ----------------------------------------------------------

void AppModell::kontenEinstellungenSchreiben(const KontenEinstellungen& neu) {
    const auto ordner = kontenOrdner();
    if (!ordner) return;
    // The file comes first: the settings in memory follow after the write has succeeded, so a
    // failed write leaves the model with the values it had. importhinweiseSchreiben() works the
    // same way.
    try {
        ordner->einstellungenSchreiben(neu);
    } catch (const std::exception& f) {
        fehlermeldungSetzen("Konten.csv lie\u00df sich nicht schreiben: " + grund(f));
        return;
    }
    kontenEinstellungenSetzen(neu);
}

void AppModell::importhinweiseSchreiben(const Importhinweise& neu) {
    const auto ordner = kontenOrdner();
    if (!ordner) return;
    try {
        ordner->importhinweiseSchreiben(neu);
    } catch (const std::exception& f) {
        fehlermeldungSetzen("Importhinweise.csv lie\u00df sich nicht schreiben: " + grund(f));
        return;
    }
    importhinweiseSetzen(neu);
}

// --- import ------------------------------------------------------------------

void AppModell::dateienImportieren(const std::vector<fs::path>& auswahl) {
    static const std::vector<std::string> endungen = {"csv", "xlsx", "png", "jpg", "jpeg"};
    auto endung = [](const fs::path& p) {
        std::string e = Unicode::klein(p.extension().string());
        // Without the dot and in small letters: "Foto.JPG" gives "jpg". A name without an
        // extension stays empty, since substr(1) on an empty string would throw.
        return e.empty() ? e : e.substr(1);
    };
    QCollator finder(QLocale(QLocale::German, QLocale::Germany));
    finder.setNumericMode(true);
    finder.setCaseSensitivity(Qt::CaseInsensitive);

    std::vector<Export> gefunden;
    std::vector<std::string> fehler;
    // Starts with the images that already wait, so that setting the list below adds to them and
    // replaces none.
    std::vector<WartendesBild> bilder = wartendeBilder_;

    const auto ordner = kontenOrdner();
    // Copies of the state that are kept up to date file by file, so the second file of a kind in
    // the same selection is refused just like one that meets a plan from an earlier call.
    bool depotWartet = depotPlan_.has_value(), vollWartet = vollPlan_.has_value();
    auto zeile = [&](const std::string& name, const std::string& text) {
        fehler.push_back(inAnfuehrung(name) + ": " + text);
    };
    // A spreadsheet plan never replaces one of its kind that still waits.
    auto vollNehmen = [&](const std::string& name, const std::function<VollPlan()>& planen, VollNeuPlanen neu) {
        if (!ordner) {
            zeile(name, "es ist kein Ordner gew\u00e4hlt");
            return;
        }
        if (vollWartet) {
            zeile(name, "es wartet schon ein Import dieser Art");
            return;
        }
        // vollWartet is set after planning succeeded; a file whose plan throws gets its line and
        // leaves the place open for the next one.
        try {
            vollPlanSetzen(planen(), std::move(neu));
            vollWartet = true;
        } catch (const std::exception& f) {
            zeile(name, f.what());
        }
    };

    auto dateiNehmen = [&](const fs::path& datei) {
        const std::string name = datei.filename().string();
        const std::string ext = endung(datei);
        if (ext == "png" || ext == "jpg" || ext == "jpeg") {
            try {
                bilder.push_back({Uuid::neu(), name, dateiLesen(datei, maxBildGroesse)});
            } catch (const std::exception& f) {
                // An image too large for the text recognition is simply unreadable.
                const auto* d = dynamic_cast<const DateiFehler*>(&f);
                zeile(name, d && d->fall() == DateiFehlerFall::nichtGefunden ? "gibt es nicht mehr"
                                                                             : "lie\u00df sich nicht lesen");
            }
            return;
        }
        if (ext == "xlsx") {
            std::string daten;
            try {
                daten = dateiLesen(datei, maxTabellenGroesse);
            } catch (const std::exception& f) {
                zeile(name, eigeneZeile(f).value_or(grund(f)));
                return;
            }
            // The order of the tests counts: the portfolio file is told by its name, the two
            // others by their contents, and the first match decides.
            if (DepotImport::istPortfolio(name)) {
                if (depotWartet) {
                    zeile(name, "es wartet schon ein Import dieser Art");
                    return;
                }
                try {
                    portfolioPlanen(DepotImport::positionen(daten));
                    depotWartet = true;
                } catch (const std::exception& f) {
                    zeile(name, f.what());
                }
            } else if (EquatePlus::erkennt(daten)) {
                // The first function runs at once and may borrow daten and the folder. The second
                // is stored with the plan and called when the target file or its name changes,
                // long after this function has returned, so it holds copies of the bytes and the
                // name.
                vollNehmen(
                    name, [&] { return EquatePlus::vollPlan(daten, name, *ordner); },
                    [daten, name](const std::optional<Tabelle>& alt, const std::string& ziel) {
                        return EquatePlus::neuPlanen(daten, name, alt, ziel);
                    });
            } else if (OwnSAPAktivitaeten::erkennt(daten)) {
                vollNehmen(
                    name,
                    [&] {
                        const std::string ziel(OwnSAPAktivitaeten::dateiname);
                        return OwnSAPAktivitaeten::vollPlan(
                            daten, name, ordner->tabelleLesen(ziel, KontenOrdner::Bereich::depots), ziel);
                    },
                    [daten, name](const std::optional<Tabelle>& alt, const std::string& ziel) {
                        return OwnSAPAktivitaeten::vollPlan(daten, name, alt, ziel);
                    });
            } else {
                zeile(name, "keine bekannte Excel-Datei (erwartet: Portfolio-Details, EquatePlus "
                            "\u201EAbgeschlossene Transaktionen\u201C oder Own-SAP-Aktivit\u00e4tenliste)");
            }
            return;
        }
        if (ext == "csv") {
            // The schedule of locked shares is a CSV file too; anything else goes on as a bank export.
            std::optional<Tabelle> tabelle;
            try {
                tabelle = CSV::rohDateiLesen(datei, Export::maxGroesse);
            } catch (const std::exception&) {
                // Reported below, where the file is read as a bank export.
            }
            if (tabelle && SAPZeitplan::erkennt(*tabelle)) {
                vollNehmen(
                    name,
                    [&] {
                        const std::string ziel(SAPZeitplan::dateiname);
                        return SAPZeitplan::vollPlan(*tabelle, name,
                                                     ordner->tabelleLesen(ziel, KontenOrdner::Bereich::depots), ziel);
                    },
                    [t = *tabelle, name](const std::optional<Tabelle>& alt, const std::string& ziel) {
                        return SAPZeitplan::vollPlan(t, name, alt, ziel);
                    });
                return;
            }
        }
        try {
            // Files with another extension come here too when chosen directly, so their failure is
            // told to the user; inside a chosen folder the list of endings leaves them out without
            // a word.
            gefunden.push_back(Export::ausDatei(datei));
        } catch (const std::exception& f) {
            zeile(name, eigeneZeile(f).value_or(grund(f)));
        }
    };

    for (const fs::path& gewaehlt : auswahl) {
        std::error_code ec;
        // A folder is searched one level deep. Hidden files, subfolders and other endings are
        // passed over, and an error while listing ends the loop with what was found so far.
        if (!fs::is_directory(gewaehlt, ec)) {
            dateiNehmen(gewaehlt);
            continue;
        }
        std::vector<fs::path> dateien;
        for (fs::directory_iterator it(gewaehlt, ec), ende; !ec && it != ende; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // Its own error code: a failed type query must not end the listing, whose condition
            // checks ec.
            std::error_code ec2;
            if (name.starts_with(".") || it->is_directory(ec2)) continue;
            if (std::find(endungen.begin(), endungen.end(), endung(it->path())) != endungen.end())
                dateien.push_back(it->path());
        }
        // The order of the file manager: "Datei 2" before "Datei 10".
        std::stable_sort(dateien.begin(), dateien.end(), [&](const fs::path& a, const fs::path& b) {
            return finder.compare(qt(a.filename().string()), qt(b.filename().string())) < 0;
        });
        for (const fs::path& d : dateien) dateiNehmen(d);
    }

    // Set before the checks below, which read wartendeBilder_ to tell whether anything was found.
    wartendeBilderSetzen(std::move(bilder));
    if (!fehler.empty()) {
        std::string text = "Nicht importierbar:";
        for (const std::string& z : fehler) text += "\n" + z;
        fehlermeldungSetzen(text);
    } else if (gefunden.empty() && !depotPlan_ && !vollPlan_ && wartendeBilder_.empty() && !ocrLaeuft_) {
        fehlermeldungSetzen("Dort liegt keine importierbare Datei (CSV, Excel oder Bild).");
    }
    if (gefunden.empty()) {
        if (!importExport_) importGesamtSetzen(0);
        return;
    }
    // Exports that still wait keep their place; the new ones queue behind them.
    if (importExport_) {
        std::vector<Export> schlange = importWarteschlange_;
        for (Export& e : gefunden) schlange.push_back(std::move(e));
        // The total counts the whole batch, not the rest: with three exports taken earlier and two
        // new ones it goes from 3 to 5, however many of the three are done.
        importGesamtSetzen(importGesamt_ + static_cast<std::int64_t>(gefunden.size()));
        importWarteschlangeSetzen(std::move(schlange));
        return;
    }
    // Total and queue are in place before the first export is published, so a listener of
    // importExportChanged finds both current. Three files give a total of 3, a queue of 2 and one
    // open export.
    importGesamtSetzen(static_cast<std::int64_t>(gefunden.size()));
    Export erstes = std::move(gefunden.front());
    gefunden.erase(gefunden.begin());
    importWarteschlangeSetzen(std::move(gefunden));
    importExportSetzen(std::move(erstes));
}

void AppModell::naechsterImport() {
    if (importWarteschlange_.empty()) {
        importExportSetzen(std::nullopt);
        return;
    }
    // Works on a copy, because the setter compares with the member before taking the new value and
    // would report no change if the member had been altered in place.
    std::vector<Export> schlange = importWarteschlange_;
    Export naechstes = std::move(schlange.front());
    schlange.erase(schlange.begin());
    importWarteschlangeSetzen(std::move(schlange));
    importExportSetzen(std::move(naechstes));
}

void AppModell::alleImporteAbbrechen() {
    depotPlanSetzen(std::nullopt);
    vollPlanSetzen(std::nullopt, {});
    wartendeBilderSetzen({});
    // The open export is cleared last, when the queue is empty, so a listener that would ask for
    // the next import finds none.
    importWarteschlangeSetzen({});
    importExportSetzen(std::nullopt);
}

bool AppModell::importieren(const ImportPlan& plan, QUndoStack* undo) {
    const auto ordner = kontenOrdner();
    if (!ordner) return false;
    bool veraendert = false;
    // Planned again against the file as it is under the lock, so that nothing written since the
    // preview is lost.
    auto g = dateiAendern(*ordner, plan.zielDateiname, KontenOrdner::Bereich::konten, "Import fehlgeschlagen",
                          [&](const std::optional<std::string>& jetzt) -> std::optional<std::string> {
                              std::optional<Konto> aktuell;
                              if (jetzt)
                                  aktuell = Konto::ausTabelle(plan.zielDateiname, CSV::lesen(*jetzt, Konto::kopfSpalten()));
                              const ImportPlan neu =
                                  Import::planen(plan.export_, aktuell ? &*aktuell : nullptr, plan.zielDateiname);
                              // The comparison is of results, not of files: if the file has
                              // changed but planning again gives the same table, the import goes
                              // ahead. Otherwise the callback returns nothing, dateiAendern() gets
                              // no bytes to write, and veraendert tells the code after it why.
                              veraendert = !(neu.ergebnis == plan.ergebnis);
                              if (veraendert) return std::nullopt;
                              return plan.ergebnis.csv();
                          });
    if (!g) return false;
    if (veraendert) {
        fehlermeldungSetzen(inAnfuehrung(plan.zielDateiname) +
                            " wurde inzwischen ge\u00e4ndert. Die Vorschau ist jetzt aktualisiert \u2014 bitte noch "
                            "einmal pr\u00fcfen.");
        laden();
        return false;
    }
    schrittMerken(undo, std::move(*g), plan.zielDateiname, KontenOrdner::Bereich::konten,
                  qt("Import von " + inAnfuehrung(plan.export_.dateiname)));
    laden();
    return true;
}

void AppModell::portfolioPlanen(const std::vector<DepotPosition>& positionen) {
    // this-> is needed: inside its own initialiser konto already means the new variable, not the
    // method.
    const auto konto = this->konto(DepotImport::kontoDatei);
    depotPlanSetzen(DepotImport::planen(positionen, konto ? &*konto : nullptr, DepotImport::kontoDatei, Tag::aus(jetzt())));
}

bool AppModell::vollImportieren(const VollPlan& plan, std::optional<Kontoart> art, QUndoStack* undo) {
    const auto ordner = kontenOrdner();
    if (!ordner) return false;
    // Two levels: the outer one has a value if the file differs from the plan, the inner one if
    // there is a readable table now. A file deleted since the preview thus gives an outer value
    // with nothing inside, and the re-plan gets no table.
    std::optional<std::optional<Tabelle>> geaendert;  // the file's table when it is no longer as planned
    auto g = dateiAendern(*ordner, plan.dateiname, plan.bereich, "Import fehlgeschlagen",
                          [&](const std::optional<std::string>& jetzt) -> std::optional<std::string> {
                              std::optional<Tabelle> aktuell;
                              if (jetzt) {
                                  try {
                                      aktuell = CSV::lesen(*jetzt, plan.bereich == KontenOrdner::Bereich::konten
                                                                       ? Konto::kopfSpalten()
                                                                       : std::vector<std::string>{});
                                  } catch (const std::exception&) {
                                      // An unreadable file counts as missing, as the plan reads it.
                                  }
                              }
                              if (!gleicheZeilen(aktuell, plan.alt)) {
                                  geaendert = std::move(aktuell);
                                  return std::nullopt;
                              }
                              return CSV::schreiben(plan.ergebnis);
                          });
    if (!g) return false;
    if (geaendert) {
        if (!vollNeuPlanen_) {
            fehlermeldungSetzen("Import fehlgeschlagen: " + inAnfuehrung(plan.dateiname) +
                                " wurde inzwischen ge\u00e4ndert.");
            return false;
        }
        try {
            VollPlan neu = vollNeuPlanen_(*geaendert, plan.dateiname);
            // The overload with one argument keeps vollNeuPlanen_, so that the refreshed plan can
            // be planned anew once more; the one with two would replace it.
            vollPlanSetzen(std::move(neu));
            fehlermeldungSetzen(inAnfuehrung(plan.dateiname) +
                                " wurde inzwischen ge\u00e4ndert. Die Vorschau ist jetzt aktualisiert, bitte noch "
                                "einmal pr\u00fcfen.");
        } catch (const std::exception& f) {
            fehlermeldungSetzen("Import fehlgeschlagen: " + std::string(f.what()));
        }
        return false;
    }
    schrittMerken(undo, std::move(*g), plan.dateiname, plan.bereich, qt("Import von " + inAnfuehrung(plan.quelle)));
    // The kind is the user's choice in the sheet; undoing the import leaves it.
    if (plan.bereich == KontenOrdner::Bereich::konten && art && kontoartVon(plan.dateiname) != art)
        kontenEinstellungenSchreiben(kontenEinstellungen_.artSetzen(plan.dateiname, *art));
    laden();
    // Last, since plan may be a reference into vollPlan_ itself, and clearing that ends its life.
    vollPlanSetzen(std::nullopt, {});
    return true;
}

void AppModell::vollZielAendern(const std::string& getippt) {
    const auto ordner = kontenOrdner();
    if (!ordner || !vollPlan_ || !vollNeuPlanen_) return;
    const bool depots = vollPlan_->bereich == KontenOrdner::Bereich::depots;
    const std::string name = Konto::dateinameNormalisieren(getippt, depots ? "Depot_" : "Konto_");
    if (name.empty() || name == vollPlan_->dateiname) return;
    try {
        // Read outside dateiAendern(), which is enough for a preview, as vollImportieren()
        // compares the file with plan.alt again before writing. If planning throws, the plan shown
        // so far stays.
        VollPlan neu = vollNeuPlanen_(ordner->tabelleLesen(name, vollPlan_->bereich), name);
        vollPlanSetzen(std::move(neu));
    } catch (const std::exception& f) {
        fehlermeldungSetzen(f.what());
    }
}

bool AppModell::depotImportieren(const DepotPlan& plan, QUndoStack* undo) {
    const auto ordner = kontenOrdner();
    if (!ordner) return false;
    std::optional<DepotPlan> neuGeplant;  // when the account is no longer what the preview showed
    auto g = dateiAendern(*ordner, plan.dateiname, KontenOrdner::Bereich::konten, "Import fehlgeschlagen",
                          [&](const std::optional<std::string>& jetztDa) -> std::optional<std::string> {
                              // Written only over the account the preview was planned on; otherwise planned
                              // again from the file as it is now, so that nothing written since is lost.
                              std::optional<Konto> aktuell;
                              if (jetztDa)
                                  aktuell = Konto::ausTabelle(plan.dateiname, CSV::lesen(*jetztDa, Konto::kopfSpalten()));
                              // plan.stand goes where portfolioPlanen() passed today's date, so a
                              // new preview keeps the day of the plan it replaces even after
                              // midnight. The comparison below looks at alt alone: what the
                              // account held decides, not the result.
                              DepotPlan neu = DepotImport::planen(plan.positionen, aktuell ? &*aktuell : nullptr,
                                                                  plan.dateiname, plan.stand);
                              if (!(neu.alt == plan.alt)) {
                                  neuGeplant = std::move(neu);
                                  return std::nullopt;
                              }
                              return CSV::schreiben(plan.ergebnis);
                          });
    if (!g) return false;
    if (neuGeplant) {
        fehlermeldungSetzen(inAnfuehrung(plan.dateiname) +
                            " wurde inzwischen ge\u00e4ndert. Die Vorschau ist jetzt aktualisiert, bitte noch einmal "
                            "pr\u00fcfen.");
        depotPlanSetzen(std::move(neuGeplant));
        laden();
        return false;
    }
    schrittMerken(undo, std::move(*g), plan.dateiname, KontenOrdner::Bereich::konten, QStringLiteral("Portfolio-Import"));
    laden();
    depotPlanSetzen(std::nullopt);
    return true;
}

// --- accounts and hand-entered rows -------------------------------------------

bool AppModell::kontoAnlegen(const std::string& dateiname, QUndoStack* undo) {
    const auto ordner = kontenOrdner();
    if (!ordner) return false;
    // An early answer for the common case. The file can still appear before anlegen() writes, for
    // example by a sync, so the error for a taken name is handled below with the same message.
    if (ordner->existiert(dateiname, KontenOrdner::Bereich::konten)) {
        fehlermeldungSetzen("Das Konto " + inAnfuehrung(dateiname) + " gibt es schon.");
        return false;
    }
    const Tabelle tabelle = *Konto::neu(dateiname).tabelle;
    try {
        ordner->anlegen(tabelle, dateiname, KontenOrdner::Bereich::konten);
    } catch (const UmbenennenFehler& f) {
        if (f.fall() == UmbenennenFehlerFall::vergeben) {
            fehlermeldungSetzen("Das Konto " + inAnfuehrung(dateiname) + " gibt es schon.");
            return false;
        }
        fehlermeldungSetzen("Konto konnte nicht angelegt werden: " + f.meldung());
        return false;
    } catch (const std::exception& f) {
        fehlermeldungSetzen("Konto konnte nicht angelegt werden: " + grund(f));
        return false;
    }
    // The step has no backup, which tells schreibenWiderrufen() to remove the file. Undo compares
    // the file with the bytes given here, so they have to be the same as those anlegen() wrote for
    // this table.
    if (undo)
        undo->push(new SchreibBefehl(this,
                                     {std::nullopt, Unicode::nfc(dateiname), KontenOrdner::Bereich::konten,
                                      CSV::schreiben(tabelle), std::nullopt},
                                     QStringLiteral("Neues Konto")));
    laden();
    return true;
}

std::optional<std::string> AppModell::kontoUmbenennen(const std::string& dateiname, const std::string& getippt) {
    const auto ordner = kontenOrdner();
    if (!ordner) return std::nullopt;
    const std::string neu = Konto::dateinameNormalisieren(getippt, "Konto_");
    std::vector<std::string> nichtAngepasst;
    std::string ergebnis;
    try {
        // The name returned is the one umbenennen() reports, not necessarily the typed one after
        // normalising. A rename leaves no undo step.
        ergebnis = ordner->umbenennen(dateiname, neu, &nichtAngepasst);
    } catch (const std::exception& f) {
        fehlermeldungSetzen("Das Konto lie\u00df sich nicht umbenennen: " + std::string(f.what()));
        return std::nullopt;
    }
    // The file has its new name; a side file that could not follow is named.
    if (!nichtAngepasst.empty()) {
        std::string text;
        for (const std::string& z : nichtAngepasst) text += (text.empty() ? "" : "\n") + z;
        fehlermeldungSetzen(text);
    }
    laden();
    return ergebnis;
}

bool AppModell::kontoEntfernen(const std::string& dateiname) {
    const auto ordner = kontenOrdner();
    if (!ordner) return false;
    // The checks form a chain where the first that fails sets fehler, and the file is moved in its
    // last links, once the name is allowed and the file is there. symlink_status does not follow a
    // link, so a link whose target is gone still counts as present.
    std::optional<std::string> fehler;
    const fs::path datei = ordner->kontenUrl() / dateiname;
    std::error_code ec;
    if (!KontenOrdner::istZulaessigerName(dateiname))
        fehler = inAnfuehrung(dateiname) + " ist kein zul\u00e4ssiger Dateiname.";
    else if (!fs::exists(fs::symlink_status(datei, ec)))
        fehler = DateiFehler::grundText(ENOENT);
    else if (umgebung_.papierkorb)
        fehler = umgebung_.papierkorb(datei);
    else if (!Papierkorb::verschieben(datei))
        // Without a usable Trash the file stays where it is; it is never deleted outright.
        fehler = "Der Papierkorb ist nicht verf\u00fcgbar.";
    if (fehler) {
        fehlermeldungSetzen("Das Konto lie\u00df sich nicht entfernen: " + *fehler);
        return false;
    }
    laden();
    return true;
}

bool AppModell::zeileEintragen(const Konto& konto, Zeile zeile, QUndoStack* undo) {
    const auto ordner = kontenOrdner();
    if (!ordner) return false;
    // Into the file as it is on disk now, not as it was loaded.
    auto g = dateiAendern(*ordner, konto.dateiname, KontenOrdner::Bereich::konten,
                          "Die Zeile lie\u00df sich nicht eintragen",
                          [&](const std::optional<std::string>& jetzt) -> std::optional<std::string> {
                              // Thrown and not answered with an empty result: dateiAendern()
                              // returns a value for that too, and the row would be taken as
                              // entered.
                              if (!jetzt)
                                  throw DateiFehler(DateiFehlerFall::nichtGefunden, konto.dateiname, "gelesen",
                                                    DateiFehler::grundText(ENOENT));
                              return CSV::schreiben(ManuelleZeilen::einfuegen(CSV::lesen(*jetzt, Konto::kopfSpalten()),
                                                                              std::move(zeile), ManuelleZeilen::kennung));
                          });
    if (!g) return false;
    schrittMerken(undo, std::move(*g), konto.dateiname, KontenOrdner::Bereich::konten, QStringLiteral("Zeile eintragen"));
    laden();
    return true;
}

bool AppModell::zeileLoeschen(const Konto& konto, std::int64_t index, QUndoStack* undo) {
    const auto ordner = kontenOrdner();
    if (!ordner) return false;
    // Only a hand-entered row goes, and no message says so.
    if (!ManuelleZeilen::entfernen(konto, index)) return false;
    // The cells identify the row from here on. index counts in the table as it was loaded, and the
    // file may have gained or lost rows since: row 4 then may be row 6 now.
    const Zeile zellen = konto.tabelle->zeilen[static_cast<std::size_t>(index)];
    // The row is found by its cells in the file as it is now.
    auto g = dateiAendern(*ordner, konto.dateiname, KontenOrdner::Bereich::konten,
                          "Die Zeile lie\u00df sich nicht l\u00f6schen",
                          [&](const std::optional<std::string>& jetzt) -> std::optional<std::string> {
                              std::optional<Tabelle> neu;
                              if (jetzt) {
                                  const Tabelle t = CSV::lesen(*jetzt, Konto::kopfSpalten());
                                  // Of several equal rows the first that can be removed goes, and
                                  // the loop stops there; without one neu stays empty and the
                                  // missing row is reported.
                                  for (std::size_t i = 0; i < t.zeilen.size() && !neu; ++i)
                                      if (t.zeilen[i] == zellen)
                                          neu = ManuelleZeilen::entfernen(t, static_cast<std::int64_t>(i));
                              }
                              if (!neu) throw ZeilenFehler::fehlt(konto.dateiname);
                              return CSV::schreiben(*neu);
                          });
    if (!g) return false;
    schrittMerken(undo, std::move(*g), konto.dateiname, KontenOrdner::Bereich::konten, QStringLiteral("Zeile l\u00f6schen"));
    laden();
    return true;
}

// --- undo and redo -----------------------------------------------------------

std::optional<AppModell::Geschrieben> AppModell::dateiAendern(
    const KontenOrdner& ordner, const std::string& datei, KontenOrdner::Bereich bereich, std::string_view fehlerAnfang,
    const std::function<std::optional<std::string>(const std::optional<std::string>&)>& machen) {
    // The callback gets the present contents, or nothing if there is no file, and returns the new
    // bytes, or nothing to leave it alone. Both cases give back a Geschrieben; no value means an
    // exception, whose message has been set. A callback that declines therefore has to note that
    // in a variable of its caller, as veraendert, geaendert and fremd do, or the caller would
    // record a step for a write that did not take place.
    Geschrieben g;
    try {
        g.aenderung = ordner.aendern(
            datei, bereich,
            [&](const std::optional<std::string>& vorhanden) {
                KontenOrdner::Fassung f;
                if (auto bytes = machen(vorhanden)) {
                    // Kept beside the copy given to the write, because undo later compares the
                    // file with exactly these bytes.
                    g.bytes = std::move(*bytes);
                    f.art = KontenOrdner::Fassung::Art::schreiben;
                    f.bytes = g.bytes;
                }
                return f;
            },
            jetzt());
    } catch (const std::exception& f) {
        fehlermeldungSetzen(std::string(fehlerAnfang) + ": " + f.what());
        return std::nullopt;
    }
    return g;
}

void AppModell::schrittMerken(QUndoStack* undo, Geschrieben g, const std::string& datei, KontenOrdner::Bereich bereich,
                              const QString& name) {
    if (undo)
        undo->push(new SchreibBefehl(this, {g.aenderung.sicherung, datei, bereich, std::move(g.bytes), std::nullopt}, name));
}

bool AppModell::schreibenWiderrufen(Schreibschritt& s) {
    const auto ordner = kontenOrdner();
    if (!ordner) return false;
    bool fremd = false;
    std::optional<std::string> zurueck;
    try {
        // A step without a backup created the file: zurueck stays empty, and undo removes the file
        // instead of writing to it.
        if (s.sicherung) zurueck = Dateikoordinator::lesen(*s.sicherung, KontenOrdner::maxDateiGroesse);
        ordner->aendern(
            s.datei, s.bereich,
            [&](const std::optional<std::string>& jetzt) {
                KontenOrdner::Fassung f;
                // Only a file that still holds what the step wrote is put back.
                if (!jetzt || *jetzt != s.geschrieben) {
                    fremd = true;
                    return f;
                }
                f.sichern = false;
                f.art = zurueck ? KontenOrdner::Fassung::Art::schreiben : KontenOrdner::Fassung::Art::entfernen;
                if (zurueck) f.bytes = *zurueck;
                return f;
            },
            jetzt());
    } catch (const std::exception& f) {
        fehlermeldungSetzen("Widerrufen fehlgeschlagen: " + std::string(f.what()));
        laden();
        return false;
    }
    if (fremd) {
        fehlermeldungSetzen("Widerrufen fehlgeschlagen: " + inAnfuehrung(s.datei) + " wurde inzwischen ge\u00e4ndert.");
        laden();
        return false;
    }
    // Remembered for redo, which writes only over this state. For an account just created that
    // means: undo removes the file, vorher is empty, and redo goes ahead if there is still no file
    // of that name.
    s.vorher = std::move(zurueck);
    laden();
    return true;
}

bool AppModell::schreibenWiederholen(Schreibschritt& s) {
    const auto ordner = kontenOrdner();
    if (!ordner) return false;
    bool fremd = false;
    auto g = dateiAendern(*ordner, s.datei, s.bereich, "Wiederholen fehlgeschlagen",
                          [&](const std::optional<std::string>& jetzt) -> std::optional<std::string> {
                              // Compared as optionals: two absent files match, an absent and an
                              // empty one do not.
                              fremd = jetzt != s.vorher;
                              if (fremd) return std::nullopt;
                              return s.geschrieben;
                          });
    if (!g) {
        laden();
        return false;
    }
    if (fremd) {
        fehlermeldungSetzen("Wiederholen fehlgeschlagen: " + inAnfuehrung(s.datei) +
                            " wurde inzwischen ge\u00e4ndert.");
        laden();
        return false;
    }
    // A redo that made the file anew is taken back by removing it again.
    s.sicherung = g->aenderung.sicherung;
    laden();
    return true;
}

// --- setters -----------------------------------------------------------------

#define KONTEN_SETZEN(feld, signal) \
    if (feld##_ == wert) return;    \
    feld##_ = std::move(wert);      \
    emit signal();

// The macro body is shared by most setters here: an equal value ends the function, a new one is
// moved in before the signal goes out, so a listener reads the new value from the model. An error
// text set twice without being cleared in between therefore signals once.
void AppModell::ordnerURLSetzen(std::optional<fs::path> wert) { KONTEN_SETZEN(ordnerURL, ordnerURLChanged) }
void AppModell::kontenSetzen(std::vector<Konto> wert) {
    // A large folder's cells take a while to free: the accounts that go are freed off the GUI thread.
    auto weg = std::make_shared<std::vector<Konto>>();
    // Written out instead of using the macro, because the old vector has to be caught before it is
    // overwritten. If the lists are equal, the one just read is the one to be freed.
    if (konten_ != wert) {
        *weg = std::move(konten_);
        konten_ = std::move(wert);
        emit kontenChanged();
    } else {
        *weg = std::move(wert);
    }
    // The task holds the vector through a shared pointer, so it can be copied without copying
    // accounts. Moving the pointer gives up this function's hold, and reset() in the pool then
    // frees the accounts there.
    if (!weg->empty()) QThreadPool::globalInstance()->start([weg = std::move(weg)]() mutable { weg.reset(); });
}
void AppModell::kontenEinstellungenSetzen(KontenEinstellungen wert) {
    KONTEN_SETZEN(kontenEinstellungen, kontenEinstellungenChanged)
}
void AppModell::importhinweiseSetzen(Importhinweise wert) { KONTEN_SETZEN(importhinweise, importhinweiseChanged) }
void AppModell::zeigeKontenEinstellungenSetzen(bool wert) {
    KONTEN_SETZEN(zeigeKontenEinstellungen, zeigeKontenEinstellungenChanged)
}
void AppModell::einnahmenErwartetSetzen(std::vector<EinnahmeErwartet> wert) {
    KONTEN_SETZEN(einnahmenErwartet, einnahmenErwartetChanged)
}
void AppModell::laedtSetzen(bool wert) { KONTEN_SETZEN(laedt, laedtChanged) }
void AppModell::fehlermeldungSetzen(std::optional<std::string> wert) { KONTEN_SETZEN(fehlermeldung, fehlermeldungChanged) }
void AppModell::zuletztGelesenSetzen(std::optional<Zeitpunkt> wert) {
    KONTEN_SETZEN(zuletztGelesen, zuletztGelesenChanged)
}
void AppModell::zeigeDateiwahlSetzen(bool wert) { KONTEN_SETZEN(zeigeDateiwahl, zeigeDateiwahlChanged) }
void AppModell::zeigeOrdnerwahlSetzen(bool wert) { KONTEN_SETZEN(zeigeOrdnerwahl, zeigeOrdnerwahlChanged) }
void AppModell::zeigeNeuesKontoSetzen(bool wert) { KONTEN_SETZEN(zeigeNeuesKonto, zeigeNeuesKontoChanged) }
void AppModell::importExportSetzen(std::optional<Export> wert) { KONTEN_SETZEN(importExport, importExportChanged) }
void AppModell::depotPlanSetzen(std::optional<DepotPlan> wert) { KONTEN_SETZEN(depotPlan, depotPlanChanged) }
void AppModell::vollPlanSetzen(std::optional<VollPlan> wert) { KONTEN_SETZEN(vollPlan, vollPlanChanged) }
void AppModell::vollPlanSetzen(std::optional<VollPlan> plan, VollNeuPlanen neuPlanen) {
    // The re-plan belongs to the plan: both are set and cleared together.
    vollNeuPlanen_ = plan ? std::move(neuPlanen) : VollNeuPlanen{};
    // Set after vollNeuPlanen_, as this emits the signal: a listener that calls vollZielAendern()
    // at once finds the function belonging to the plan.
    vollPlanSetzen(std::move(plan));
}
void AppModell::fixSetzen(std::optional<FixeAusgaben> wert) { KONTEN_SETZEN(fix, fixChanged) }
void AppModell::depotsSetzen(std::vector<DepotDatei> wert) { KONTEN_SETZEN(depots, depotsChanged) }
void AppModell::importWarteschlangeSetzen(std::vector<Export> wert) {
    KONTEN_SETZEN(importWarteschlange, importWarteschlangeChanged)
}
void AppModell::importGesamtSetzen(std::int64_t wert) { KONTEN_SETZEN(importGesamt, importGesamtChanged) }
void AppModell::ocrLaeuftSetzen(bool wert) { KONTEN_SETZEN(ocrLaeuft, ocrLaeuftChanged) }
void AppModell::wartendeBilderSetzen(std::vector<WartendesBild> wert) {
    KONTEN_SETZEN(wartendeBilder, wartendeBilderChanged)
}
void AppModell::bildFormatSetzen(BildFormat wert) { KONTEN_SETZEN(bildFormat, bildFormatChanged) }

#undef KONTEN_SETZEN
