/*
 * Keeps the opened vault of a shared folder, and a second vault when there is one, in memory, and
 * runs key derivations and vault saves on pool threads through imHintergrund. Results return to
 * the object's thread, where einsetzen swaps in trees, keys and stamps and the setters emit their
 * signals. Saves work on snapshots and pass one at a time through warteschlange_, so each starts
 * from the stamp its predecessor left. sperren drops trees and keys at once; if a save is still
 * pending, the session key is renewed by a later step of the same queue, and unlocking, creating
 * and taking over wait for that step.
 */
#include "Brovane/tresor/PasswoerterModell.h"

#include <QFile>
#include <QFutureWatcher>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <map>
#include <new>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Brovane/ansicht/Papierkorb.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/tresor/GeheimerText.h"
#include "Brovane/tresor/SperrSignale.h"
#include "VaultCore/VaultError.h"
#include "VaultCore/VaultSearch.h"
#include "VaultCore/VaultText.h"
#include "plattform/Dateikoordinator.h"
#include "plattform/Uuid.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Overwrites the bytes before emptying the optional, because reset alone would leave the key
// readable in freed storage. An empty optional is accepted, so callers need no check of their own.
void wipe(std::optional<CompositeKey>& key) {
    if (!key) return;
    ByteTools::wipe(std::span<std::uint8_t>(key->bytes.data(), key->bytes.size()));
    key.reset();
}

// "Passwörter" may arrive decomposed from the phone's side.
fs::path tresorOrdner(const fs::path& geteilt) {
    const std::string name = "Passwörter";
    // The error_code overloads keep this lookup from throwing: an unreadable folder just ends the
    // loop, and the composed path is returned.
    std::error_code ec;
    // The plain name is tried first. Only if it is absent is the folder walked and each name
    // brought to NFC, so that an "o" followed by a combining diaeresis matches the composed "ö".
    if (!fs::exists(geteilt / name, ec)) {
        for (fs::directory_iterator it(geteilt, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
            if (VaultText::nfc(it->path().filename().string()) == name && it->is_directory(ec)) return it->path();
    }
    // Also reached when nothing matched, so the returned folder need not exist yet.
    return geteilt / name;
}

// GenericDataLocation contains no application name, so the folders below it are spelled out in
// full.
fs::path standardGeraeteSicherungen() {
    return fs::path(utf8(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))) / "Passwörter" /
           "Sicherungen" / "geraet";
}

// Default trash action. It turns the empty result of Papierkorb::verschieben into an exception, so
// a failed move reaches callers the same way as other file errors.
fs::path inDenPapierkorb(const fs::path& p) {
    const auto ort = Papierkorb::verschieben(p);
    if (!ort)
        throw DateiFehler(DateiFehlerFall::nichtSchreibbar, p.filename().string(), "in den Papierkorb gelegt",
                          "Der Papierkorb ist nicht erreichbar");
    return *ort;
}

// The static local runs the lambda once per process, however many models are created, and its
// initialisation is thread-safe.
void keineKernabbilder() {
    // A core dump would hold the open vault and its keys in clear.
    static const bool einmal = [] {
        // Soft and hard limit both drop to zero. An unprivileged process cannot raise a hard limit
        // again, so this holds until the process ends and passes on to its children.
        const rlimit null{0, 0};
        ::setrlimit(RLIMIT_CORE, &null);
        return true;
    }();
    (void)einmal;
}

// A temporary file beside the target, renamed over it: a failure leaves the old file.
void dateiErsetzen(const fs::path& ziel, ByteView bytes) {
    // The temporary file has to sit in the target's own folder, since rename does not work across
    // file systems. For "/x/a.kdbx" it is "/x/.a.kdbx-", then the UUID, then ".tmp"; the UUID
    // keeps two simultaneous writes apart.
    const fs::path temp = ziel.parent_path() / ("." + ziel.filename().string() + "-" + Uuid::neu() + ".tmp");
    try {
        VaultStore::writeNewFile(temp, bytes);
    } catch (const DateiFehler& f) {
        // The user chose the target; the temporary name means nothing to them.
        throw DateiFehler(f.fall(), ziel.filename().string(), "geschrieben", f.grund());
    }
    // rename replaces an existing target in one step, so a reader finds either the old content or
    // the complete new one.
    if (::rename(temp.c_str(), ziel.c_str()) != 0) {
        // errno is saved first because unlink may overwrite it before the message is built.
        const int e = errno;
        ::unlink(temp.c_str());
        throw DateiFehler(DateiFehlerFall::nichtSchreibbar, ziel.filename().string(), "geschrieben",
                          DateiFehler::grundText(e));
    }
}

// A function-local static exists from the first call on, whatever the order in which other statics
// are initialised. The table holds plain pointers and has no lock, so it belongs to one thread.
std::map<std::string, PasswoerterModell*>& register_() {
    static std::map<std::string, PasswoerterModell*> tabelle;
    return tabelle;
}

}  // namespace

// ---- Creation

PasswoerterModell* PasswoerterModell::fuerOrdner(const fs::path& geteilterOrdner) {
    // Spellings of one folder must give one key, because two models would each keep their own
    // stamp and queue and take the other's saves for foreign changes. "/a/b/", "/a/./b" and "/a/b"
    // all become "/a/b"; the size check keeps "/" itself. The normalising is purely lexical, so a
    // symbolic link counts as a different folder.
    std::string schluessel = geteilterOrdner.lexically_normal().string();
    while (schluessel.size() > 1 && schluessel.back() == '/') schluessel.pop_back();
    auto& tabelle = register_();
    if (const auto gefunden = tabelle.find(schluessel); gefunden != tabelle.end()) return gefunden->second;
    // The model gets no parent and its destructor does not touch the table. Deleting one that was
    // handed out here would leave a dangling entry.
    auto* modell = new PasswoerterModell(geteilterOrdner);
    tabelle.emplace(schluessel, modell);
    return modell;
}

PasswoerterModell::PasswoerterModell(const fs::path& geteilterOrdner, QObject* eltern)
    : PasswoerterModell(geteilterOrdner, Umgebung{}, eltern) {}

// Each member of u that is left empty falls back to the real service: system clock, single-shot
// timer, desktop trash, application clipboard and lock signals. The clipboard and signal objects
// are borrowed, not owned.
PasswoerterModell::PasswoerterModell(const fs::path& geteilterOrdner, Umgebung u, QObject* eltern)
    : QObject(eltern),
      pair_(tresorOrdner(geteilterOrdner), u.geraeteSicherungen ? *u.geraeteSicherungen : standardGeraeteSicherungen()),
      uhr_(u.uhr ? std::move(u.uhr) : Uhr([] { return std::chrono::system_clock::now(); })),
      verzoegerung_(u.verzoegerung ? std::move(u.verzoegerung)
                                   : Verzoegerung([](std::chrono::milliseconds ms, QObject* ziel, std::function<void()> f) {
                                         // The target is the timer's context object: if it is
                                         // destroyed before the timeout, Qt drops the call. That
                                         // is why callers passing this may capture this without a
                                         // guard.
                                         QTimer::singleShot(ms, ziel, std::move(f));
                                     })),
      papierkorb_(u.papierkorb ? std::move(u.papierkorb) : VaultStore::TrashAction(inDenPapierkorb)),
      zwischenablage_(u.zwischenablage ? u.zwischenablage : &GeschuetzteZwischenablage::anwendung()) {
    // Done in the constructor so that the limit is in force before this model can open a vault.
    keineKernabbilder();
    lastActivity_ = uhr_();
    SperrSignale* signale = u.sperrSignale ? u.sperrSignale : &SperrSignale::anwendung();
    // sperren returns at once while nothing is open, so repeated signals have no further effect.
    connect(signale, &SperrSignale::sperren, this, &PasswoerterModell::sperren);
}

PasswoerterModell::~PasswoerterModell() {
    wipe(key_);
    wipe(secretKey_);
}

// ---- Observed setters

void PasswoerterModell::setRevision(std::int64_t r) { setRevision(r, Aenderung{}); }

// The description of the change is stored before the signal, so a slot on revisionChanged reads
// the one that belongs to this revision. The overload without a description passes an empty one,
// which replaces that of the previous change. With an unchanged revision both the signal and the
// description are dropped.
void PasswoerterModell::setRevision(std::int64_t r, Aenderung a) {
    if (r == revision_) return;
    revision_ = r;
    letzteAenderung_ = std::move(a);
    emit revisionChanged(r);
}

// This is a flag and not a counter: the first setBusy(false) ends the busy state, however often it
// was set to true before.
void PasswoerterModell::setBusy(bool b) {
    if (b == busy_) return;
    busy_ = b;
    emit busyChanged(b);
}

void PasswoerterModell::setMessage(const std::optional<QString>& m) {
    if (m == message_) return;
    message_ = m;
    emit messageChanged();
}

void PasswoerterModell::setToast(const std::optional<QString>& t) {
    if (t == toast_) return;
    toast_ = t;
    emit toastChanged();
}

void PasswoerterModell::setLastActivity(Zeitpunkt t) {
    if (t == lastActivity_) return;
    lastActivity_ = t;
    emit lastActivityChanged();
}

void PasswoerterModell::setSichtbar(int s) {
    if (s == sichtbar_) return;
    sichtbar_ = s;
    emit sichtbarChanged(s);
}

void PasswoerterModell::setImportNachAnlegen(bool b) {
    if (b == importNachAnlegen_) return;
    importNachAnlegen_ = b;
    emit importNachAnlegenChanged(b);
}

void PasswoerterModell::setStand(const std::optional<Stamp>& s) {
    if (s == stand_) return;
    stand_ = s;
    emit standChanged();
}

// Shares standChanged with setStand, so a listener cannot tell from the signal which of the two
// stamps moved.
void PasswoerterModell::setSecretStand(const std::optional<Stamp>& s) {
    if (s == secretStand_) return;
    secretStand_ = s;
    emit standChanged();
}

void PasswoerterModell::aenderungSpeichern() { aenderungSpeichern(Aenderung{}); }

// Call this after the tree has been changed, because speichern takes its snapshot immediately. The
// revision rises without waiting for the file, so views show the change even if writing it fails
// later.
void PasswoerterModell::aenderungSpeichern(Aenderung a) {
    setRevision(revision_ + 1, std::move(a));
    setLastActivity(uhr_());
    speichern();
}

// ---- Background work

template <typename R>
void PasswoerterModell::imHintergrund(std::function<R()> arbeit, std::function<void(R&)> erfolg,
                                      std::function<void(std::exception_ptr)> fehler) {
    // One of the two members is set: the value if the work returned, the exception if it threw.
    // The optional spares R a default constructor.
    struct Ausgang {
        std::optional<R> wert;
        std::exception_ptr fehler;
    };
    using Zeiger = std::shared_ptr<Ausgang>;
    // The watcher is a child of the model, so destroying the model also drops the delivery. The
    // work itself cannot be stopped that way and runs to its end.
    auto* beobachter = new QFutureWatcher<Zeiger>(this);
    // Connected before setFuture, as otherwise a job that finishes very quickly could complete
    // without the handler hearing of it. With this as context, the handlers run on the model's
    // thread and may touch members.
    connect(beobachter, &QFutureWatcher<Zeiger>::finished, this,
            [beobachter, erfolg = std::move(erfolg), fehler = std::move(fehler)] {
                const Zeiger a = beobachter->result();
                // We are inside the watcher's own signal here, so it may only be deleted later.
                // The shared pointer a keeps the result alive independently of it.
                beobachter->deleteLater();
                if (a->fehler)
                    fehler(a->fehler);
                else
                    erfolg(*a->wert);
            });
    // The work runs on a pool thread while the model goes on changing. It must therefore capture
    // copies or shared const data and leave the members alone.
    beobachter->setFuture(QtConcurrent::run([arbeit = std::move(arbeit)]() -> Zeiger {
        auto a = std::make_shared<Ausgang>();
        try {
            a->wert.emplace(arbeit());
        } catch (...) {
            // The exception travels as a value because QtConcurrent would wrap a type outside
            // QException in its own. This way rahmenFehler and fehlertext still see the original
            // type.
            a->fehler = std::current_exception();
        }
        return a;
    }));
}

// Opens the frame of an operation; a success handler closes it with setBusy(false), a failure
// handler with rahmenFehler. Clearing the message first means that one found afterwards belongs to
// this run.
void PasswoerterModell::rahmenStart() {
    setBusy(true);
    setMessage(std::nullopt);
}

void PasswoerterModell::rahmenFehler(std::exception_ptr fehler) {
    // A cancelled derivation is no fault: the view goes back to where it was.
    bool abgebrochen = false;
    // An exception_ptr reveals its type only by being rethrown. Everything but a cancel falls into
    // the empty handler and is put into words by fehlertext below.
    try {
        std::rethrow_exception(fehler);
    } catch (const KDFProgress::Cancelled&) {
        abgebrochen = true;
    } catch (...) {
    }
    // The message is set before busy falls, so a slot that reacts to the end of the work already
    // finds the reason.
    setMessage(abgebrochen ? std::nullopt : std::optional<QString>(fehlertext(fehler)));
    setBusy(false);
}

// ---- Long key derivations

std::optional<double> PasswoerterModell::ableitung() const {
    // Empty until ableitungZeigen has run for the current derivation, so a view can use the value
    // itself to decide whether to show a progress bar.
    if (!ableitung_ || !ableitungSichtbar_) return std::nullopt;
    return ableitung_->overall();
}

// False if no derivation is running or if KDFProgress refuses because the work has already
// committed.
bool PasswoerterModell::ableitungAbbrechen() { return ableitung_ && ableitung_->cancel(); }

std::shared_ptr<KDFProgress> PasswoerterModell::ableitungBeginnen() {
    ableitung_ = std::make_shared<KDFProgress>();
    ableitungSichtbar_ = false;
    // Start and end each raise the number, which makes timers of earlier runs recognisable. If run
    // 4 ends early, the counter goes to 5 and the next run becomes 6: the timer still waiting with
    // 4 does nothing, and run 6 gets its own full second.
    const std::uint64_t lauf = ++ableitungLauf_;
    // Most derivations end well within the second; only longer ones show.
    verzoegerung_(std::chrono::milliseconds(1000), this, [this, lauf] { ableitungZeigen(lauf); });
    return ableitung_;
}

void PasswoerterModell::ableitungZeigen(std::uint64_t lauf) {
    if (lauf != ableitungLauf_ || !ableitung_) return;
    ableitungSichtbar_ = true;
    emit ableitungChanged();
    // Rearms itself, so listeners are told to read the progress again every 200 ms. The chain ends
    // by itself once the run number no longer matches.
    verzoegerung_(std::chrono::milliseconds(200), this, [this, lauf] { ableitungZeigen(lauf); });
}

void PasswoerterModell::ableitungEnde() {
    ++ableitungLauf_;
    ableitung_.reset();
    // A run that was never shown ends without a signal, so short derivations cause no flicker.
    if (!ableitungSichtbar_) return;
    ableitungSichtbar_ = false;
    emit ableitungChanged();
}

// A step starts at once if none is running. It must call its continuation exactly once, on failure
// too: without the call the queue stands still for good, and a second call would let two steps
// overlap.
void PasswoerterModell::einreihen(Schritt s) {
    warteschlange_.push_back(std::move(s));
    if (!schrittLaeuft_) naechsterSchritt();
}

void PasswoerterModell::naechsterSchritt() {
    if (warteschlange_.empty()) {
        schrittLaeuft_ = false;
        return;
    }
    // Set before the step is called, so that a step which queues another one only appends it and
    // does not start it in between.
    schrittLaeuft_ = true;
    // The step is taken out of the queue before it runs, because it may call its continuation
    // synchronously. That re-enters this method, which must then find the next step at the front.
    Schritt s = std::move(warteschlange_.front());
    warteschlange_.pop_front();
    s([this] { naechsterSchritt(); });
}

void PasswoerterModell::nachSpeichern(Fertig aktion) {
    // With nothing pending the action runs right here, before the call returns. Callers must be
    // ready for both the immediate and the delayed case.
    if (!speichertGerade()) {
        aktion();
        return;
    }
    // The queue moves on as soon as the action returns. Background work that the action has
    // started is not waited for.
    einreihen([aktion = std::move(aktion)](Fertig weiter) {
        aktion();
        weiter();
    });
}

// An ordinary pending save does not hold the action back, since it works on its own snapshot; only
// an outstanding renewal does.
void PasswoerterModell::nachErneuerung(Fertig aktion) {
    // The renewal waits in the chain; whatever comes after it sees the new key.
    if (erneuerungAusstehend_)
        nachSpeichern(std::move(aktion));
    else
        aktion();
}

// ---- Unlock, create, take over

void PasswoerterModell::entsperren(const QString& passwort, Fertig fertig) {
    rahmenStart();
    // Shared, because the lambdas are copied on their way into the queue and to the pool thread.
    // All copies refer to one text instead of duplicating the password.
    const Geheim pw = std::make_shared<const GeheimerText>(passwort);
    nachErneuerung([this, pw, fertig] {
        struct Entsperrt {
            VaultPair::Unlocked teile;
            bool markeGeaendert = false;
        };
        // The clock and the pair are read here, on the model's thread, and handed over by value.
        const VaultPair pair = pair_;
        const Zeitpunkt jetzt = uhr_();
        const std::shared_ptr<KDFProgress> fortschritt = ableitungBeginnen();
        imHintergrund<Entsperrt>(
            [pair, pw, jetzt, fortschritt] {
                // The inner lambda confines the progress scope to the unlock, so the scope is
                // closed again before the commit below.
                Entsperrt e{[&] {
                    const KDFProgress::Scope scope(fortschritt.get());
                    return pair.unlock(pw->text);
                }()};
                // From here the vault opens: a cancel that came first wins,
                // a later one is refused.
                if (!fortschritt->commit()) throw KDFProgress::Cancelled();
                // This changes only the tree in memory. The flag tells the success handler that a
                // save is due.
                e.markeGeaendert = pair.updateReserveWindow(e.teile.general, jetzt);
                return e;
            },
            [this, fertig](Entsperrt& e) {
                ableitungEnde();
                einsetzen(std::move(e.teile.general), std::move(e.teile.generalKey), std::move(e.teile.secret),
                          std::move(e.teile.secretKey), e.teile.generalStand, e.teile.secretStand);
                // The moved mark and the cleanup of both vaults are gathered into one flag, so at
                // most one save follows. An unlock that changes nothing starts none.
                bool aenderung = e.markeGeaendert;
                for (const auto& t : offeneTresore())
                    if (t->cleanupImport({"hitems."}, false, uhr_()) != Vault::Cleanup{}) aenderung = true;
                // Has to come before speichern: with an idle queue its step starts immediately and
                // sets busy again, and a later reset would hide the running save.
                setBusy(false);
                if (aenderung) {
                    setRevision(revision_ + 1);
                    speichern();
                }
                if (fertig) fertig();
            },
            [this, fertig](std::exception_ptr f) {
                ableitungEnde();
                rahmenFehler(f);
                if (fertig) fertig();
            });
    });
}

void PasswoerterModell::anlegen(const QString& passwort, Vault::Protection schutz, const std::optional<QString>& zweites,
                                Fertig fertig) {
    rahmenStart();
    // The wrapped password lives only inside this lambda; from here on just the key is passed
    // along.
    const CompositeKey schluessel = [&] {
        const GeheimerText pw(passwort);
        return CompositeKey(pw.text);
    }();
    // An empty second password counts as none, so no second vault is created for it.
    const Geheim zweitesPw = zweites && !zweites->isEmpty() ? std::make_shared<const GeheimerText>(*zweites) : nullptr;
    nachErneuerung([this, schluessel, schutz, zweitesPw, fertig] {
        // geheim and geheimSchluessel are either both set or both empty. The stamps describe the
        // files as last written.
        struct Angelegt {
            Vault allgemein;
            std::optional<Vault> geheim;
            std::optional<CompositeKey> geheimSchluessel;
            std::optional<Stamp> stand;
            std::optional<Stamp> geheimStand;
        };
        const VaultPair pair = pair_;
        const Zeitpunkt jetzt = uhr_();
        imHintergrund<Angelegt>(
            [pair, schluessel, schutz, zweitesPw, jetzt] {
                Vault v = Vault::create("Passwörter", KDF::standard(3), jetzt);
                v.setProtection(schutz);
                const VaultPair::Stamps s = pair.create(v, schluessel, jetzt);
                Angelegt a{std::move(v), std::nullopt, std::nullopt, s.general, s.reserve};
                if (zweitesPw) {
                    // Needs the general vault to exist on disk already, and works on its tree as
                    // well as on the second file.
                    VaultPair::Reserve r = pair.setUpReserve(a.allgemein, schluessel, zweitesPw->text, jetzt);
                    // pair.create wrote the tree as it was before setUpReserve, so it is saved
                    // again and its first stamp replaced. Keeping the old stamp would make the
                    // next regular save look like a conflict.
                    a.stand = pair.general.save(a.allgemein, schluessel, jetzt, std::nullopt).stamp;
                    a.geheim.emplace(std::move(r.vault));
                    a.geheimSchluessel = std::move(r.key);
                    a.geheimStand = r.stand;
                }
                return a;
            },
            [this, schluessel, fertig](Angelegt& a) {
                einsetzen(std::move(a.allgemein), schluessel, std::move(a.geheim), std::move(a.geheimSchluessel), a.stand,
                          a.geheimStand);
                setBusy(false);
                if (fertig) fertig();
            },
            [this, fertig](std::exception_ptr f) {
                rahmenFehler(f);
                if (fertig) fertig();
            });
    });
}

void PasswoerterModell::dateiUebernehmen(const QByteArray& datei, const QString& passwort, Fertig fertig) {
    rahmenStart();
    const CompositeKey schluessel = [&] {
        const GeheimerText pw(passwort);
        return CompositeKey(pw.text);
    }();
    // Checked before any derivation starts, so an existing vault is refused at once. fertig then
    // runs synchronously, before this call returns.
    if (pair_.general.exists()) {
        rahmenFehler(std::make_exception_ptr(VaultError::alreadyExists()));
        if (fertig) fertig();
        return;
    }
    auto bytes = std::make_shared<const Bytes>(datei.begin(), datei.end());
    nachErneuerung([this, schluessel, bytes, fertig] {
        struct Uebernommen {
            Vault vault;
            std::optional<Stamp> stand;
            std::optional<Stamp> geheimStand;
        };
        const VaultPair pair = pair_;
        const Zeitpunkt jetzt = uhr_();
        const std::shared_ptr<KDFProgress> fortschritt = ableitungBeginnen();
        imHintergrund<Uebernommen>(
            [pair, schluessel, bytes, jetzt, fortschritt] {
                // Tested before opening, so an oversized file costs neither a key derivation nor
                // parsing.
                if (bytes->size() > VaultStore::maxFileSize) throw VaultError::tooLarge(VaultStore::maxFileSize);
                // Open and save are one piece of work: the save passes its
                // point of no return just before its file takes the name, so
                // a cancel until then leaves no vault file behind.
                const KDFProgress::Scope scope(fortschritt.get());
                Vault v = Vault::open(*bytes, schluessel);
                // The settings the file came with are replaced in memory here and reach the disk
                // with the save below.
                v.setProtection(Vault::Protection::both);
                v.kdf = KDF::standard(3);
                // Asked once and remembered, because the placeholder written further down would
                // change the answer. Without a reserve file a fresh window starting now is
                // entered; otherwise the existing mark is only brought up to date.
                const bool ohneReserve = !pair.reserve.exists();
                if (ohneReserve)
                    VaultPair::setMetaCustomData(v, VaultPair::markerText(jetzt + VaultPair::reserveWindow));
                else
                    pair.updateReserveWindow(v, jetzt);
                const VaultStore::Saved s = pair.general.save(v, schluessel, jetzt, std::nullopt);
                if (ohneReserve) {
                    // A placeholder that cannot be written now is written at the next unlock.
                    try {
                        pair.writeReservePlaceholder();
                    } catch (const std::exception&) {
                    }
                    pair.moveReserveBackups();
                }
                // The reserve stamp is read last, after a placeholder may have been written. It
                // becomes secretStand_, which the next save hands back as the expected state.
                return Uebernommen{std::move(v), s.stamp, pair.reserve.stamp()};
            },
            [this, schluessel, fertig](Uebernommen& u) {
                ableitungEnde();
                // Only the general vault is opened by a takeover, so a reserve file that already
                // existed stays closed and contributes just its stamp.
                einsetzen(std::move(u.vault), schluessel, std::nullopt, std::nullopt, u.stand, u.geheimStand);
                setBusy(false);
                if (fertig) fertig();
            },
            [this, fertig](std::exception_ptr f) {
                ableitungEnde();
                rahmenFehler(f);
                if (fertig) fertig();
            });
    });
}

void PasswoerterModell::einsetzen(Vault allgemein, CompositeKey schluessel, std::optional<Vault> geheim,
                                  std::optional<CompositeKey> geheimSchluessel, std::optional<Stamp> allgemeinStand,
                                  std::optional<Stamp> geheimStand) {
    // The old keys are overwritten before new ones take their place, as plain assignment gives no
    // such guarantee.
    wipe(key_);
    wipe(secretKey_);
    // A new object is created instead of changing the old tree. Anyone still holding the previous
    // pointer keeps the previous vault until tresorChanged makes them fetch the new one.
    vault_ = std::make_shared<Vault>(std::move(allgemein));
    key_ = std::move(schluessel);
    setStand(allgemeinStand);
    secret_ = geheim ? std::make_shared<Vault>(std::move(*geheim)) : nullptr;
    // A second key is kept only together with a second vault; speichern relies on both to decide
    // whether it seals the reserve or writes filler.
    secretKey_ = secret_ ? std::move(geheimSchluessel) : std::nullopt;
    setSecretStand(geheimStand);
    // Emitted once trees, keys and stamps are all in place, so a slot never meets a new tree with
    // an old key.
    emit tresorChanged();
    setMessage(std::nullopt);
    setRevision(revision_ + 1);
    setLastActivity(uhr_());
}

// ---- Lock

void PasswoerterModell::wipeGeheimesAllgemein() {
    if (!secret_) return;
    // The second vault stores an item under generalKeyItem in its metadata. Dropping the tree
    // would free that text without clearing it, so it is looked up and overwritten first. Each
    // missing node on the way just means there is nothing to wipe.
    const XMLNodePtr customData = secret_->meta()->child("CustomData");
    if (!customData) return;
    for (const XMLNodePtr& item : customData->children) {
        const XMLNodePtr k = item->child("Key");
        const XMLNodePtr v = item->child("Value");
        if (k && v && k->text == VaultPair::generalKeyItem) {
            // Overwriting comes first, because clear sets the length to zero but leaves the
            // characters in the buffer.
            ByteTools::wipeMemory(v->text.data(), v->text.size());
            v->text.clear();
        }
    }
}

void PasswoerterModell::sperren() {
    if (!vault_ && !key_) return;
    // Must run before secret_ is reset, since it needs the tree to find the text.
    wipeGeheimesAllgemein();
    schwachpruefung_->vergessen();
    vault_.reset();
    wipe(key_);
    secret_.reset();
    wipe(secretKey_);
    emit tresorChanged();
    if (speichertGerade()) {
        // A pending save still needs the old key to seal its snapshot.
        erneuerungAusstehend_ = true;
        einreihen([this](Fertig weiter) {
            // The step may run much later. If a vault has been put in by then, the session key is
            // left as it is; the waiting flag falls in either case, so that nachErneuerung no
            // longer queues.
            if (!vault_) ProtectedValue::SessionKey::renew();
            erneuerungAusstehend_ = false;
            weiter();
        });
    } else {
        ProtectedValue::SessionKey::renew();
    }
    // Views that follow only the revision learn of the lock through this.
    setRevision(revision_ + 1);
}

void PasswoerterModell::inaktivitaetPruefen() {
    // The comparison is strict: a vault idle for exactly the limit stays open until the next
    // check.
    if (vault_ && uhr_() - lastActivity_ > inaktivitaetsGrenze) sperren();
}

void PasswoerterModell::sperrenWennUnsichtbar() {
    // The count is looked at only after the wait. If one view closes and another opens, it goes
    // from 1 to 0 and back to 1, and the vault stays open.
    verzoegerung_(unsichtbarWarten, this, [this] {
        if (sichtbar_ <= 0) sperren();
    });
}

// ---- Saving

void PasswoerterModell::speichern() {
    if (!vault_ || !key_) return;
    // The snapshot and the key copies are taken at the call, not when the step runs. Later edits
    // therefore do not slip into this save, and a lock in between can drop the live tree without
    // losing it.
    const auto allgemein = std::make_shared<const Vault>(vault_->snapshot());
    const auto geheim = secret_ && secretKey_ ? std::make_shared<const Vault>(secret_->snapshot()) : nullptr;
    const CompositeKey schluessel = *key_;
    const std::optional<CompositeKey> geheimSchluessel = geheim ? secretKey_ : std::nullopt;
    einreihen([this, allgemein, geheim, schluessel, geheimSchluessel](Fertig weiter) {
        setBusy(true);
        const VaultPair pair = pair_;
        const Zeitpunkt jetzt = uhr_();
        // The stamp is read when the step starts. With two saves queued at stamp A, the first
        // leaves B and the second must expect B; reading A at queueing time would make it fail as
        // changed elsewhere. in_place keeps the expectation set even if stand_ is empty, whereas a
        // bare nullopt asks for no comparison.
        const VaultStore::ExpectedStamp erwartet{std::in_place, stand_};
        imHintergrund<std::optional<Stamp>>(
            [pair, allgemein, schluessel, jetzt, erwartet] {
                return pair.general.save(*allgemein, schluessel, jetzt, erwartet).stamp;
            },
            [this, pair, geheim, geheimSchluessel, jetzt, weiter](std::optional<Stamp>& s) {
                // Recorded before the second file is written. If that one fails, the general stamp
                // still matches the disk.
                setStand(s);
                const std::optional<Stamp> geheimStand = secretStand_;
                auto fertig = [this, weiter](std::optional<Stamp>& s2) {
                    setSecretStand(s2);
                    // Busy falls before the continuation is called, because the next step may
                    // start inside that call and set it again.
                    setBusy(false);
                    weiter();
                };
                // A failure moves the queue on as well. Each snapshot holds the whole tree, so a
                // later save carries this change again.
                auto fehler = [this, weiter](std::exception_ptr f) {
                    rahmenFehler(f);
                    weiter();
                };
                if (geheim && geheimSchluessel) {
                    const VaultStore::ExpectedStamp erwartetGeheim{std::in_place, geheimStand};
                    imHintergrund<std::optional<Stamp>>(
                        [pair, geheim, geheimSchluessel, jetzt, erwartetGeheim] {
                            return pair.reserve.save(*geheim, *geheimSchluessel, jetzt, erwartetGeheim).stamp;
                        },
                        fertig, fehler);
                } else {
                    // The hidden file changes with every save, so its date tells nothing.
                    imHintergrund<std::optional<Stamp>>(
                        [pair, geheimStand] {
                            pair.reserve.write(geheimStand);
                            return pair.reserve.stamp();
                        },
                        fertig, fehler);
                }
            },
            [this, weiter](std::exception_ptr f) {
                rahmenFehler(f);
                weiter();
            });
    });
}

// ---- Lookups and lists

std::vector<std::shared_ptr<Vault>> PasswoerterModell::offeneTresore() const {
    // The general vault comes first and the second one after it; lookups and lists take over this
    // order. The shared pointers keep the trees alive for the caller even if a lock happens
    // meanwhile.
    std::vector<std::shared_ptr<Vault>> out;
    if (vault_) out.push_back(vault_);
    if (secret_) out.push_back(secret_);
    return out;
}

std::vector<VaultEntry> PasswoerterModell::alleEintraege() const {
    std::vector<VaultEntry> out;
    for (const auto& t : offeneTresore()) {
        auto e = t->entries(false);
        out.insert(out.end(), e.begin(), e.end());
    }
    return out;
}

std::optional<VaultEntry> PasswoerterModell::eintrag(std::string_view uuid) const {
    for (const auto& t : offeneTresore())
        if (auto e = t->entryByUUID(uuid)) return e;
    return std::nullopt;
}

std::optional<VaultGroup> PasswoerterModell::gruppe(std::string_view uuid) const {
    for (const auto& t : offeneTresore())
        if (auto g = t->groupByUUID(uuid)) return g;
    return std::nullopt;
}

std::shared_ptr<Vault> PasswoerterModell::tresorFuerEintrag(const VaultEntry& e) const {
    // Falls back to the general vault without checking that the entry is in it, and is null when
    // locked. tresorFuerGruppe, in contrast, returns null for an unknown group.
    if (secret_ && secret_->entryByUUID(e.uuid())) return secret_;
    return vault_;
}

std::shared_ptr<Vault> PasswoerterModell::tresorFuerGruppe(std::string_view uuid) const {
    for (const auto& t : offeneTresore())
        if (t->groupByUUID(uuid)) return t;
    return nullptr;
}

// Moves entries to the other part and rebuilds their group path there by name. Returns how many
// were moved, and 0 if the target part is not open.
int PasswoerterModell::inTeilVerschieben(const std::vector<std::string>& uuids, bool inGeheim) {
    const std::shared_ptr<Vault> ziel = inGeheim ? secret_ : vault_;
    if (!ziel) return 0;
    const Zeitpunkt jetzt = uhr_();
    int anzahl = 0;
    for (const std::string& uuid : uuids) {
        if (!eintrag(uuid)) continue;
        const std::shared_ptr<Vault> quelle = secret_ && secret_->entryByUUID(uuid) ? secret_ : vault_;
        const std::optional<VaultEntry> e = quelle->entryByUUID(uuid);
        // Entries already in the target and those in the recycle bin are skipped. A UUID listed
        // twice counts once, as its source equals the target the second time round.
        if (!e || quelle == ziel || quelle->isInRecycleBin(e->node)) continue;
        const XMLNodePtr quellWurzel = quelle->rootGroup();
        const std::string wurzelUuid = quellWurzel ? VaultGroup{quellWurzel}.uuid() : std::string();
        std::vector<std::string> pfad;
        // Walks from the entry up to the root, which is left out because the target has its own.
        // For an entry in Bank/Giro it collects Giro, then Bank, which is why the list is reversed
        // afterwards.
        for (auto g = quelle->parentGroup(e->node); g && g->uuid() != wurzelUuid; g = quelle->parentGroup(g->node))
            pfad.push_back(g->name());
        std::reverse(pfad.begin(), pfad.end());
        XMLNodePtr gruppe = ziel->rootGroup();
        if (!gruppe) continue;
        // Descends one level per name: the first child group with that name is reused and a
        // missing one is created. An empty path leaves the entry directly in the target's root.
        for (const std::string& name : pfad) {
            XMLNodePtr naechste;
            for (const VaultGroup& kind : VaultGroup{gruppe}.groups())
                if (kind.name() == name) {
                    naechste = kind.node;
                    break;
                }
            gruppe = naechste ? naechste : VaultGroup::addGroup(name, gruppe, jetzt);
        }
        VaultPair::moveEntryToVault(*quelle, e->node, *ziel, gruppe, jetzt);
        ++anzahl;
    }
    // One save covers the whole batch, and none is started if nothing moved.
    if (anzahl > 0) aenderungSpeichern();
    return anzahl;
}

Vault::Protection PasswoerterModell::schutz() const {
    return vault_ ? vault_->protection() : Vault::Protection::both;
}

void PasswoerterModell::schutzAendern(Vault::Protection p) {
    if (vault_ && schutz() == p) return;
    if (vault_) {
        vault_->setProtection(p);
        aenderungSpeichern();
    }
    setToast("Verschlüsselung: " + qt(Vault::title(p)));
}

bool PasswoerterModell::zweitesPasswortMoeglich() const {
    return vault_ && VaultPair::isReserveWindowOpen(*vault_, uhr_());
}

void PasswoerterModell::zweitesPasswortEinrichten(const QString& passwort, std::function<void(bool)> fertig) {
    // Wraps the callback so that an empty one is allowed on every path below.
    auto melden = [fertig](bool ok) {
        if (fertig) fertig(ok);
    };
    if (!vault_ || !key_) {
        melden(false);
        return;
    }
    const Geheim pw = std::make_shared<const GeheimerText>(passwort);
    nachSpeichern([this, pw, melden] {
        // Asked a second time because the vault may have been locked while the action waited for
        // the pending saves.
        if (!vault_ || !key_) {
            melden(false);
            return;
        }
        rahmenStart();
        const Zeitpunkt jetzt = uhr_();
        // The window is read from the live tree here; the background gets no tree.
        if (!VaultPair::isReserveWindowOpen(*vault_, jetzt)) {
            rahmenFehler(std::make_exception_ptr(VaultError::reserveInUse()));
            melden(false);
            return;
        }
        const VaultPair pair = pair_;
        const CompositeKey schluessel = *key_;
        const std::optional<Stamp> erwartet = secretStand_;
        imHintergrund<VaultPair::Reserve>(
            [pair, schluessel, pw, jetzt, erwartet] { return pair.createReserve(schluessel, pw->text, jetzt, erwartet); },
            [this, melden](VaultPair::Reserve& r) {
                // The reserve file is written by now, so its stamp is taken over even if the vault
                // was locked in the meantime.
                setSecretStand(r.stand);
                if (vault_) {
                    // The live tree is changed only after the file was created, so a failure
                    // leaves the mark in place. The save below then writes both parts.
                    VaultPair::removeMetaCustomData(*vault_);
                    secret_ = std::make_shared<Vault>(std::move(r.vault));
                    wipe(secretKey_);
                    secretKey_ = std::move(r.key);
                    emit tresorChanged();
                    setRevision(revision_ + 1);
                    speichern();
                } else {
                    // Locked while the work ran: the new key has no owner left and is overwritten
                    // instead of just going out of scope.
                    ByteTools::wipe(std::span<std::uint8_t>(r.key.bytes.data(), r.key.bytes.size()));
                }
                setToast(QStringLiteral("Zweites Master-Passwort eingerichtet"));
                setBusy(false);
                melden(true);
            },
            [this, melden](std::exception_ptr f) {
                rahmenFehler(f);
                melden(false);
            });
    });
}

bool PasswoerterModell::tresorLoeschen() {
    // Locking comes first, so the vault is closed even if the move to the trash fails.
    sperren();
    try {
        pair_.general.moveToTrash(papierkorb_);
    } catch (const std::exception& e) {
        QString grund = fehlertext(e);
        // fehlertext puts "Fehler: " in front of many texts. Those eight characters are cut off,
        // as the sentence below brings its own introduction.
        if (grund.startsWith("Fehler: ")) grund = grund.mid(8);
        setMessage("Konnte nicht in den Papierkorb legen: " + grund);
        return false;
    }
    // sperren raises no revision if the vault was already locked, so the deletion announces itself
    // here.
    setRevision(revision_ + 1);
    setMessage(std::nullopt);
    return true;
}

Vault::Cleanup PasswoerterModell::importAufraeumen() {
    Vault::Cleanup summe;
    for (const auto& t : offeneTresore()) {
        const Vault::Cleanup c = t->cleanupImport({"hitems."}, true, uhr_());
        summe.fieldsRemoved += c.fieldsRemoved;
        summe.entriesCleaned += c.entriesCleaned;
        summe.markedForReview += c.markedForReview;
        summe.placeholderGroups += c.placeholderGroups;
    }
    // A default Cleanup means nothing was changed in either vault, and then no save is started.
    if (summe != Vault::Cleanup{}) aenderungSpeichern();
    return summe;
}

std::vector<VaultEntry> PasswoerterModell::laufenBaldAb() const {
    std::vector<VaultEntry> out;
    for (const auto& t : offeneTresore()) {
        auto e = t->expiringEntries(uhr_(), 30);
        out.insert(out.end(), e.begin(), e.end());
    }
    // The lists of both vaults are merged by expiry, earliest first, with entries lacking a date
    // at the end. Two without a date compare as equal, which a valid ordering requires; the stable
    // sort keeps their sequence.
    std::stable_sort(out.begin(), out.end(), [](const VaultEntry& a, const VaultEntry& b) {
        const auto ea = a.expiryTime(), eb = b.expiryTime();
        if (!ea) return false;
        return !eb || *ea < *eb;
    });
    return out;
}

std::vector<VaultEntry> PasswoerterModell::zuletztBenutzt() const {
    std::vector<VaultEntry> out;
    for (const auto& t : offeneTresore()) {
        auto e = t->frequentlyUsedEntries(30);
        out.insert(out.end(), e.begin(), e.end());
    }
    // Latest access first, entries without an access time last.
    std::stable_sort(out.begin(), out.end(), [](const VaultEntry& a, const VaultEntry& b) {
        const auto la = a.lastAccessTime(), lb = b.lastAccessTime();
        if (!lb) return bool(la);
        return la && *la > *lb;
    });
    // Cut only after sorting, so the 30 latest across both vaults remain and not simply those of
    // the first one.
    if (out.size() > 30) out.resize(30);
    return out;
}

std::set<std::string> PasswoerterModell::suchen(std::string_view text, bool mitPapierkorb) const {
    std::set<std::string> out;
    for (const auto& t : offeneTresore())
        for (const VaultEntry& e : VaultSearch::search(text, *t, mitPapierkorb)) out.insert(e.uuid());
    return out;
}

// ---- Backups and export

std::vector<PasswoerterModell::Sicherung> PasswoerterModell::sicherungen() const {
    std::vector<Sicherung> out;
    for (const fs::path& p : pair_.general.backups()) {
        Sicherung s{p, std::nullopt};
        struct stat st {};
        // If stat fails, for instance because the backup has just vanished, the entry stays in the
        // list without a date.
        if (::stat(p.c_str(), &st) == 0)
            s.date = Zeitpunkt(std::chrono::duration_cast<Zeitpunkt::duration>(
                std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
        out.push_back(std::move(s));
    }
    return out;
}

void PasswoerterModell::sicherungWiederherstellen(const fs::path& sicherung, const std::optional<QString>& passwort,
                                                  std::function<void(bool)> fertig) {
    const Geheim pw = passwort ? std::make_shared<const GeheimerText>(*passwort) : nullptr;
    // Waits for pending saves, which could otherwise write over the restored file.
    nachSpeichern([this, sicherung, pw, fertig] {
        rahmenStart();
        // A password that was passed in wins over the key of the open vault. key_ is read only
        // now, so a lock during the wait has already taken effect.
        const CompositeKey schluessel = pw ? CompositeKey(pw->text) : key_ ? *key_ : CompositeKey(std::string_view());
        struct Wiederhergestellt {
            Vault vault;
            Stamp stand;
            std::optional<Stamp> geheimStand;
        };
        const VaultPair pair = pair_;
        const Zeitpunkt jetzt = uhr_();
        const std::shared_ptr<KDFProgress> fortschritt = ableitungBeginnen();
        imHintergrund<Wiederhergestellt>(
            [pair, sicherung, schluessel, jetzt, fortschritt] {
                // The backup is opened once: the vault that proved the key is the one shown.
                VaultStore::OpenResult o = [&] {
                    const KDFProgress::Scope scope(fortschritt.get());
                    return pair.general.restore(sicherung, schluessel, jetzt);
                }();
                return Wiederhergestellt{std::move(o.vault), o.stamp, pair.reserve.stamp()};
            },
            [this, schluessel, fertig](Wiederhergestellt& w) {
                ableitungEnde();
                // No second vault is passed, so one that was open is closed by the restore.
                einsetzen(std::move(w.vault), schluessel, std::nullopt, std::nullopt, w.stand, w.geheimStand);
                setToast(QStringLiteral("Sicherung wiederhergestellt"));
                setBusy(false);
                if (fertig) fertig(true);
            },
            [this, fertig](std::exception_ptr f) {
                ableitungEnde();
                rahmenFehler(f);
                if (fertig) fertig(false);
            });
    });
}

void PasswoerterModell::dateiSichernUnter(const fs::path& ziel, Fertig fertig) {
    // Waiting for pending saves makes the copy include the latest change.
    nachSpeichern([this, ziel, fertig] {
        rahmenStart();
        try {
            // The file is copied byte for byte as it lies on disk, still encrypted, so this needs
            // no key and works while locked.
            const Bytes datei = pair_.general.read();
            dateiErsetzen(ziel, datei);
            setToast("Gesichert: " + qt(ziel.filename().string()));
        } catch (...) {
            setMessage(fehlertext(std::current_exception()));
        }
        setBusy(false);
        if (fertig) fertig();
    });
}

void PasswoerterModell::kdbxExportieren(const fs::path& ziel, Fertig fertig) {
    if (!vault_ || !key_) {
        if (fertig) fertig();
        return;
    }
    // Exports the state in memory and not the file, so there is no need to wait for saves. Further
    // edits do not affect the snapshot.
    const auto abzug = std::make_shared<const Vault>(vault_->snapshot());
    const CompositeKey schluessel = *key_;
    rahmenStart();
    imHintergrund<Bytes>(
        [abzug, schluessel] { return abzug->exportKDBX(schluessel); },
        [this, ziel, fertig](Bytes& datei) {
            // This handler already runs outside imHintergrund's own catch, so an exception from
            // writing the file has to be handled here. Busy and fertig are then reached in both
            // cases.
            try {
                dateiErsetzen(ziel, datei);
                setToast("Exportiert: " + qt(ziel.filename().string()));
            } catch (...) {
                setMessage(fehlertext(std::current_exception()));
            }
            setBusy(false);
            if (fertig) fertig();
        },
        [this, fertig](std::exception_ptr f) {
            rahmenFehler(f);
            if (fertig) fertig();
        });
}

void PasswoerterModell::gespeicherteEintraege(std::function<void(std::optional<int>)> fertig) {
    if (!key_) {
        // fertig is called without a check here and below, so unlike in most other methods it must
        // not be empty.
        fertig(std::nullopt);
        return;
    }
    // The keys are copied before the wait, so the count still succeeds if the vault is locked
    // meanwhile.
    const CompositeKey schluessel = *key_;
    const std::optional<CompositeKey> geheimSchluessel = secretKey_;
    nachSpeichern([this, schluessel, geheimSchluessel, fertig] {
        const VaultPair pair = pair_;
        imHintergrund<int>(
            [pair, schluessel, geheimSchluessel] {
                // Opens the files anew instead of counting in memory, so the number reflects what
                // really reached the disk. With 40 entries in the general file and 2 in an opened
                // reserve the result is 42.
                auto anzahl = static_cast<int>(pair.general.open(schluessel).vault.entries(true).size());
                if (geheimSchluessel)
                    anzahl += static_cast<int>(pair.reserve.open(*geheimSchluessel).vault.entries(true).size());
                return anzahl;
            },
            [fertig](int& n) { fertig(n); },
            // The count is a check after an import; without it the sheet says nothing.
            [fertig](std::exception_ptr) { fertig(std::nullopt); });
    });
}

// ---- Clipboard

void PasswoerterModell::kopieren(const QString& text, const std::optional<VaultEntry>& e) {
    // The returned number identifies this copy; the clearing further down hands it back to the
    // clipboard guard.
    const std::uint64_t stand = zwischenablage_->setzen(text);
    if (clipboardToken_ != stand) {
        clipboardToken_ = stand;
        emit clipboardTokenChanged();
    }
    setToast(QStringLiteral("Kopiert – wird nach 30 s gelöscht"));
    if (e && tresorFuerEintrag(*e)) {
        // The use is noted in the entry itself and therefore saved, so copying from an entry also
        // queues a write of the vault.
        e->recordUse(uhr_());
        aenderungSpeichern({Aenderung::Art::benutzt, e->uuid()});
    }
    // Runs on the guard, so that the clearing does not depend on the model.
    const QPointer<PasswoerterModell> modell(this);
    const QPointer<GeschuetzteZwischenablage> ablage(zwischenablage_);
    // Copied, because the model may be gone when the inner wait is started.
    const Verzoegerung verzoegerung = verzoegerung_;
    verzoegerung(toastDauer, zwischenablage_, [modell, ablage, stand, verzoegerung] {
        // Only a copy notice is removed; a toast on another subject that has replaced it stays.
        if (modell && modell->toast_ && modell->toast_->startsWith(QStringLiteral("Kopiert")))
            modell->setToast(std::nullopt);
        if (!ablage) return;
        // The first wait has already used up toastDauer, so only the rest is added and the total
        // is ablageDauer counted from the copy.
        verzoegerung(ablageDauer - toastDauer, ablage, [ablage, stand] {
            // Passing the number of this copy lets the guard spare newer content: after copying A
            // and then B, the timer of A leaves B alone.
            if (ablage) ablage->leerenWennUnveraendert(stand);
        });
    });
}

// ---- Messages

QString PasswoerterModell::fehlertext(const std::exception& fehler) {
    // Types are tried from top to bottom and the first match wins, so a more specific type has to
    // stand before its base class.
    if (const auto* v = dynamic_cast<const VaultError*>(&fehler)) {
        switch (v->fall()) {
            case VaultErrorCase::unsupportedVersion:
                return QStringLiteral("Bitte die Datei zuerst in KeePassXC als KDBX 4 speichern.");
            case VaultErrorCase::unsupportedCipher:
                return QStringLiteral("Bitte die Datei zuerst in KeePassXC auf ChaCha20 oder AES-256 umstellen.");
            case VaultErrorCase::damaged: return QStringLiteral("Datei beschädigt oder verändert.");
            case VaultErrorCase::wrongKey: return QStringLiteral("Passwort oder Schlüsseldatei falsch.");
            case VaultErrorCase::wrongKeyOrDamaged:
                return QStringLiteral("Passwort falsch – oder die Datei ist beschädigt oder verändert.");
            case VaultErrorCase::notAVault: return QStringLiteral("Das ist keine Passwort-Datei.");
            case VaultErrorCase::notDownloaded:
                return QStringLiteral(
                    "Die Tresor-Datei wird gerade aus iCloud geladen – bitte gleich noch einmal versuchen.");
            case VaultErrorCase::changedElsewhere:
                return QStringLiteral(
                    "Der Tresor wurde inzwischen auf einem anderen Gerät geändert. Diese Änderung ist NICHT "
                    "gespeichert – bitte sperren, neu öffnen und noch einmal eingeben.");
            case VaultErrorCase::alreadyExists:
                return QStringLiteral(
                    "Im Tiloma-Ordner liegt schon ein Tresor – bitte ihn entsperren statt einen neuen anzulegen.");
            case VaultErrorCase::locked:
                return QStringLiteral(
                    "Gesperrt, bevor das Speichern fertig war – die letzte Änderung ist nicht gespeichert.");
            case VaultErrorCase::reserveInUse:
                return QStringLiteral(
                    "Das zweite Master-Passwort lässt sich hier nicht einrichten – nichts wurde verändert.");
            case VaultErrorCase::samePassword:
                return QStringLiteral("Das zweite Master-Passwort muss sich vom ersten unterscheiden.");
            case VaultErrorCase::tooLarge: return qt(v->description());
            // These cases are named instead of using a default label, so that the compiler can
            // warn when a new case is added. They fall through to the general wording with the
            // error's own description.
            case VaultErrorCase::kdfTooLarge:
            case VaultErrorCase::badXML:
            case VaultErrorCase::unsupportedKdf:
            case VaultErrorCase::randomUnavailable:
            case VaultErrorCase::badKeyFile: break;
        }
        return "Fehler: " + qt(v->description());
    }
    if (const auto* b = dynamic_cast<const BrovaneFehler*>(&fehler)) return "Fehler: " + qt(b->meldung());
    if (const auto* f = dynamic_cast<const fs::filesystem_error*>(&fehler))
        return "Fehler: " + qt(DateiFehler::grundText(f->code().value()));
    if (dynamic_cast<const std::bad_alloc*>(&fehler)) return QStringLiteral("Fehler: Zu wenig Arbeitsspeicher");
    return QStringLiteral("Fehler: Unerwarteter Fehler");
}

QString PasswoerterModell::fehlertext(std::exception_ptr fehler) {
    try {
        // Rethrowing a null pointer is not allowed, so it is checked first. Null, like a type not
        // derived from std::exception, ends at the general text below.
        if (fehler) std::rethrow_exception(fehler);
    } catch (const std::exception& e) {
        return fehlertext(e);
    } catch (...) {
    }
    return QStringLiteral("Fehler: Unerwarteter Fehler");
}
