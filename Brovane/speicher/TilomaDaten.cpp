#include "Brovane/speicher/TilomaDaten.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <QUndoCommand>
#include <QUndoStack>
#include <QtConcurrent/QtConcurrent>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>

#include "Brovane/ansicht/Hintergrund.h"
#include "Brovane/ansicht/Text.h"
#include "core/aufgaben/AbhaengigkeitenDatei.h"
#include "core/aufgaben/AufgabenCSV.h"
#include "core/basis/CSV.h"
#include "core/basis/Json.h"
#include "core/vermoegen/JahresplanDatei.h"
#include "core/aufgaben/Kette.h"
#include "core/aufgaben/Sammelrueckgabe.h"
#include "core/ordner/ListenDateien.h"
#include "core/dokumente/ListenNamen.h"
#include "core/aufgaben/Loeschvermerk.h"
#include "core/haushalt/OpenHolidays.h"
#include "core/aufgaben/Projekte.h"
#include "core/ordner/Ruhelesung.h"
#include "core/ordner/TilomaOrdner.h"
#include "core/basis/Unicode.h"
#include "core/vermoegen/VermoegenDatei.h"
#include "core/basis/Werte.h"
#include "core/vermoegen/Zeitstrahl.h"
#include "core/vermoegen/ZeitstrahlDatei.h"
#include "core/aufgaben/WiederholungDatei.h"
#include "core/aufgaben/Zusammenfuehren.h"
#include "plattform/Dateikoordinator.h"

namespace fs = std::filesystem;

namespace {


using Loeschvermerke = TilomaDaten::Loeschvermerke;

// "<datei> konnte nicht geschrieben werden: <Grund>". Write errors of the file layer
// name their file themselves; that name is kept only when it is another file than
// the one reported (a side file of the tasks, one of the vacation tables).
std::string schreibfehler(std::string_view datei, const std::exception& f) {
    const auto* d = dynamic_cast<const DateiFehler*>(&f);
    // The user gave the write up: nothing went wrong with the file.
    if (d && d->grund() == Schreibweg::abgebrochen) return std::string(datei) + ": " + d->grund();
    std::string text = std::string(datei) + " konnte nicht geschrieben werden: ";
    if (!d || d->datei().empty() || d->fall() != DateiFehlerFall::nichtSchreibbar) return text + f.what();
    if (!Unicode::gleich(d->datei(), datei)) text += d->datei() + ": ";
    return text + d->grund();
}

// Between two reads of a file another program may be laying down.
const auto aufgabenPause = std::chrono::milliseconds(400);
// How long a load waits for a task file that is still being written before it decides.
const auto aufgabenLadeFrist = std::chrono::milliseconds(2000);

bool kuerzlichGeschrieben(const fs::path& datei) {
    using namespace std::chrono;
    const auto alter = system_clock::now() - TilomaOrdner::aenderungsdatum(datei);
    return alter < 5s && alter > -5s;
}

// The deletion notes of the folder; the cached ones while "Tiloma.json" keeps its
// modification time and size, since the file can be large.
std::shared_ptr<const Loeschvermerke> loeschvermerkeLesen(const fs::path& wurzel,
                                                          std::shared_ptr<const Loeschvermerke> cache) {
    TilomaOrdner ordner(wurzel);
    fs::path datei = wurzel / "Tiloma.json";
    struct stat st {};
    if (::stat(datei.c_str(), &st) != 0) return std::make_shared<Loeschvermerke>();
    auto geaendert = TilomaOrdner::aenderungsdatum(datei);
    auto groesse = static_cast<std::uintmax_t>(st.st_size);
    if (cache && cache->datei == datei && cache->geaendert == geaendert && cache->groesse == groesse) return cache;
    auto neu = std::make_shared<Loeschvermerke>();
    neu->datei = datei;
    neu->geaendert = geaendert;
    neu->groesse = groesse;
    // Caught while the phone rewrites it, the file does not parse: it is read again for a moment;
    // past that the notes read before stand (the phone only adds to them).
    const auto ende = std::chrono::steady_clock::now() + aufgabenLadeFrist;
    while (auto bytes = ordner.tilomaJsonLesen()) {
        neu->ids = Loeschvermerk::geloeschteIds(*bytes);
        if (!neu->ids.empty() || nlohmann::json::accept(*bytes)) break;
        const bool frisch = kuerzlichGeschrieben(datei);
        if (!frisch || std::chrono::steady_clock::now() >= ende) {
            if (cache && cache->datei == datei) neu->ids = cache->ids;
            if (frisch) neu->geaendert = {};  // read again next time
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return neu;
}

// The bytes of the task file as a load reads them.
struct Aufgabenlesung {
    std::string bytes;
    // Settled: old enough or our own last write. Only such a read becomes the loss guard's last state.
    bool ruhig = false;
    // Still ending inside a row (quotes respected) when the load stopped waiting: no state to show.
    bool unsicher = false;
};

// A load shows the task file at once when it has settled, or when it ends where a row ends and holds
// no fewer rows than its last settled state; otherwise it reads again after short pauses until two
// reads in a row agree and end where a row ends, for a moment at most. Throws what the file layer throws.
Aufgabenlesung aufgabenLesen(const fs::path& datei) {
    using namespace std::chrono;
    const Ruhelesung::Zeiten zeiten;
    Ruhelesung r = Ruhelesung::einmalLesen(datei, TilomaOrdner::maxTabellenBytes, zeiten);
    if (!r.stand.bytes) throw DateiFehler(DateiFehlerFall::nichtGefunden, datei.filename().string(), "gelesen", "Die Datei fehlt.");
    Aufgabenlesung l{std::move(*r.stand.bytes), r.ruhig, false};
    if (l.ruhig) {
        Ruhelesung::ruhigerStand(datei, l.bytes);
        return l;
    }
    std::optional<std::size_t> bekannt;
    if (auto alt = Ruhelesung::letzterRuhigerStand(datei)) bekannt = Ruhelesung::zeilenZahl(*alt);
    // A task file has at least its header: an empty one is being laid down.
    const auto ganz = [](const std::string& b) { return !b.empty() && Ruhelesung::amZeilenende(b); };
    if (ganz(l.bytes) && (!bekannt || Ruhelesung::zeilenZahl(l.bytes) >= *bekannt)) return l;
    const auto ende = steady_clock::now() + aufgabenLadeFrist;
    bool fertig = false;
    while (!fertig && steady_clock::now() < ende) {
        std::this_thread::sleep_for(std::min<steady_clock::duration>(aufgabenPause, ende - steady_clock::now()));
        std::string nochmal = Dateikoordinator::lesen(datei, TilomaOrdner::maxTabellenBytes);
        fertig = nochmal == l.bytes && ganz(nochmal);
        l.bytes = std::move(nochmal);
    }
    l.unsicher = !ganz(l.bytes);
    return l;
}

// The task table for a load. `unsicher`: the file still ended inside a row when the load's time
// to wait was up; its table is then no state to act on. A complete read is taken even when the
// file kept changing: a list that is one rewrite old is no loss, and a write never merges with it.
Tabelle aufgabenTabelleLesen(const TilomaOrdner& ordner, bool* unsicher = nullptr) {
    const Aufgabenlesung l = aufgabenLesen(ordner.csvUrl("Aufgaben"));
    if (unsicher) *unsicher = l.unsicher;
    return CSV::lesen(l.bytes, AufgabenCSV::kopfSpalten());
}

// The tasks of a task table with the side files' rules and links, in file order.
std::vector<Aufgabe> aufgabenAusTabelle(const Tabelle& tabelle, const Wiederholungseintraege& regeln,
                                        const Vorgaengerkarte& karte) {
    std::vector<Aufgabe> liste = AufgabenCSV::lesen(tabelle, regeln);
    if (!karte.empty())
        for (Aufgabe& a : liste) a = AbhaengigkeitenDatei::vorgaengerSetzen(karte, std::move(a));
    return liste;
}

// The same with the side files beside it, as they are now.
std::vector<Aufgabe> aufgabenAusTabelle(const TilomaOrdner& ordner, const Tabelle& tabelle) {
    return aufgabenAusTabelle(tabelle, WiederholungDatei::ausOrdner(ordner), AbhaengigkeitenDatei::ausOrdner(ordner));
}

// A side file of the task file once it has settled, for a write's merge: one cut short would take
// the phone's rules and links of tasks nobody touched out of the list written. Missing, unreadable
// or not UTF-8: nothing, as for a load.
std::optional<std::string> aufgabenNebendateiRuhig(const TilomaOrdner& ordner, std::string_view name,
                                                   const Schreibweg::Auftrag& v) {
    const fs::path datei = ordner.aufgabenNebendateiUrl(name);
    Ruhelesung l;
    try {
        l = Ruhelesung::lesen(datei, TilomaOrdner::maxTabellenBytes, v.zeiten, v.uhr, v.wartet);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (l.abgebrochen || !l.ruhig)
        throw DateiFehler(DateiFehlerFall::nichtSchreibbar, std::string(name), "geschrieben",
                          std::string(l.abgebrochen ? Schreibweg::abgebrochen : Schreibweg::unvollstaendig));
    if (!l.stand.bytes || !Unicode::istGueltigesUtf8(*l.stand.bytes)) return std::nullopt;
    return std::move(l.stand.bytes);
}

// A new file that only this user may read, filled from `quelle`; fails when the name is taken.
bool privatKopieren(const fs::path& quelle, const fs::path& ziel) {
    int ein = ::open(quelle.c_str(), O_RDONLY | O_CLOEXEC);
    if (ein < 0) return false;
    int aus = ::open(ziel.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (aus < 0) {
        ::close(ein);
        return false;
    }
    bool gut = true;
    char puffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(ein, puffer, sizeof puffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            gut = n == 0;
            break;
        }
        for (ssize_t geschrieben = 0; geschrieben < n;) {
            ssize_t m = ::write(aus, puffer + geschrieben, static_cast<std::size_t>(n - geschrieben));
            if (m < 0 && errno == EINTR) continue;
            if (m <= 0) {
                gut = false;
                break;
            }
            geschrieben += m;
        }
        if (!gut) break;
    }
    if (::fsync(aus) != 0) gut = false;
    ::close(ein);
    if (::close(aus) != 0) gut = false;
    if (!gut) ::unlink(ziel.c_str());
    return gut;
}

// Creates the backup folder for this user alone.
fs::path privaterOrdner(const fs::path& ordner) {
    std::error_code ec;
    fs::create_directories(ordner, ec);
    fs::permissions(ordner, fs::perms::owner_all, fs::perm_options::replace, ec);
    return ordner;
}

// Copies the table's file into the backups, or the bytes of its last settled state when known
// (never a file caught half laid down), and keeps the newest of that table. Any thread.
void sicherungKopieren(const fs::path& datei, const fs::path& sicherungen, std::string_view tabelle,
                       TilomaDaten::Zeitpunkt jetzt, const std::optional<std::string>& ruhig = std::nullopt) {
    std::error_code ec;
    if (!ruhig && !fs::is_regular_file(datei, ec)) return;

    fs::path ordner = privaterOrdner(sicherungen);
    std::string endung = "_" + std::string(tabelle) + ".csv";
    // A second copy within the same second finds the name taken and is not made.
    if (ruhig) {
        try {
            Dateikoordinator::neuSchreiben(ordner / (Werte::zeitstempel(jetzt) + endung), *ruhig, 0600u);
        } catch (const DateiFehler&) {
            // Taken within the same second: the first copy stands.
        }
    } else {
        privatKopieren(datei, ordner / (Werte::zeitstempel(jetzt) + endung));
    }

    std::vector<std::string> namen;
    for (fs::directory_iterator it(ordner, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string n = it->path().filename().string();
        if (n.size() >= endung.size() && n.compare(n.size() - endung.size(), endung.size(), endung) == 0)
            namen.push_back(std::move(n));
    }
    if (namen.size() <= TilomaDaten::maxSicherungen) return;
    std::sort(namen.begin(), namen.end(), std::greater<>());
    for (std::size_t i = TilomaDaten::maxSicherungen; i < namen.size(); ++i) {
        std::error_code ec2;
        fs::remove(ordner / namen[i], ec2);
    }
}

// An undo step that puts back what the bulk action changed, on the list as it is
// then, so later edits of other tasks survive; it offers no redo.
class SammelaktionRueckgaengig : public QUndoCommand {
public:
    SammelaktionRueckgaengig(TilomaDaten* daten, std::vector<Aufgabe> vorher, std::vector<Aufgabe> nachher,
                             const QString& name)
        : QUndoCommand(name), daten_(daten), vorher_(std::move(vorher)), nachher_(std::move(nachher)) {}

    void redo() override {
        // The action itself was written before the step was pushed.
    }
    void undo() override {
        if (daten_) daten_->aufgabenSchreiben(Sammelrueckgabe::anwenden(vorher_, nachher_, daten_->aufgaben()));
        setObsolete(true);
    }

private:
    QPointer<TilomaDaten> daten_;
    std::vector<Aufgabe> vorher_;
    std::vector<Aufgabe> nachher_;
};

const std::string gitOrdnerKopf =
    "# Brovane: Ordner aus \u201EDokumente\u201C f\u00fcr Versionierung (Saldrin / Wendral). "
    "Wird von Brovane geschrieben.";

}  // namespace

struct TilomaDaten::Ladeergebnis {
    std::uint64_t generation = 0;
    // The last task write asked for when the load began.
    std::uint64_t schreibNummer = 0;
    fs::path wurzel;
    Dateistand stand;
    Tabellen tabellen;
    Lesefehler lesefehler;
    // Steps of the task read that need no GUI state: the tasks with predecessors, less
    // those deleted on the phone.
    std::vector<Aufgabe> aufgaben;
    // The task file still ended inside a row when the load stopped waiting: the tasks stay as they were.
    bool aufgabenUnsicher = false;
    std::shared_ptr<const Loeschvermerke> loeschvermerke;
    // The other files of the folder, with the starter timeline, the own-share takeover and
    // the derived project tree already written where the folder lacked them.
    std::vector<std::string> notizListen;
    std::optional<ZaehlerEinstellungen> zaehler;
    std::optional<PlanEinstellungen> plan;
    std::optional<BudgetEinstellungen> budget;
    std::vector<VermoegenStand> vermoegen;
    UrlaubDaten urlaub;
    Kategoriefarben kategoriefarben;
    std::optional<std::vector<ZeitstrahlEintrag>> zeitstrahl;  // none when the file cannot be used
    std::map<std::string, std::size_t> zeitstrahlOhneId;
    std::optional<std::string> zeitstrahlFehler;
    ZeitstrahlEinstellungen zeitstrahlEinstellungen;
    std::vector<PlanPosten> jahresplan;
    std::optional<Projektbaum> projekte;
};

namespace {

void eigeneSchreibung(TilomaDaten::Dateistand& stand, const fs::path& datei) {
    stand[datei.string()] = TilomaOrdner::aenderungsdatum(datei);
}

}  // namespace

// Reads the folder's other files off the GUI thread; first loads of a folder also write
// what it lacks (each with fsync), which must not stall the window either.
void TilomaDaten::dateienLesen(Ladeergebnis& e, const Tag& heute) {
    TilomaOrdner ordner(e.wurzel);
    TilomaDaten::Dateistand& stand = e.stand;
    e.notizListen = ListenDateien::namen(ordner);
    e.zaehler = ZaehlerEinstellungen::ausOrdner(ordner);
    e.plan = PlanEinstellungen::ausOrdner(ordner);
    e.budget = BudgetEinstellungen::ausOrdner(ordner);
    e.vermoegen = VermoegenDatei::lesen(ordner);
    e.urlaub = UrlaubDaten::lesen(ordner);
    e.kategoriefarben = Kategoriefarben::lesen(ordner.wurzel);

    // Timeline. Starter entries only take the place of a missing file: an existing file
    // that cannot be used is left alone and reported, or the next edit would wipe it. What the
    // load writes goes the one way like every edit, so an edit made meanwhile is never replaced
    // by starter entries or a stale takeover.
    {
        const fs::path zeitstrahlPfad = ZeitstrahlDatei::pfad(ordner);
        try {
            std::optional<std::string> bytes;
            try {
                bytes = Dateikoordinator::lesenFallsVorhanden(zeitstrahlPfad, ZeitstrahlDatei::maxBytes);
            } catch (const std::exception& f) {
                throw ZeitstrahlFehler::nichtLesbar(f.what());
            }
            if (bytes) {
                e.zeitstrahl = ZeitstrahlDatei::tabelleLesen(ZeitstrahlDatei::tabelleAusDaten(*bytes), &e.zeitstrahlOhneId);
            } else {
                std::vector<ZeitstrahlEintrag> start = Zeitstrahl::startEintraege();
                try {
                    const auto r = ordner.dateiAendern(zeitstrahlPfad, Schreibweg::Form::tabelle,
                                                       [&](const std::optional<std::string>& platte) -> std::optional<std::string> {
                                                           if (platte) return std::nullopt;  // another program was quicker
                                                           return ZeitstrahlDatei::daten(start);
                                                       });
                    if (r.geschrieben) eigeneSchreibung(stand, zeitstrahlPfad);
                    if (r.bytes && !r.geschrieben)
                        start = ZeitstrahlDatei::tabelleLesen(ZeitstrahlDatei::tabelleAusDaten(*r.bytes), &e.zeitstrahlOhneId);
                } catch (const DateiFehler&) {
                    // The starter entries stay in memory; the next load tries the write again.
                }
                e.zeitstrahl = std::move(start);
            }
        } catch (const ZeitstrahlFehler& f) {
            e.zeitstrahlFehler = f.meldung();
        }
        const fs::path einstellungenPfad = ZeitstrahlEinstellungen::pfad(ordner);
        try {
            if (auto bytes = Dateikoordinator::lesenFallsVorhanden(einstellungenPfad, ZeitstrahlEinstellungen::maxBytes))
                e.zeitstrahlEinstellungen = ZeitstrahlEinstellungen::ausJson(*bytes);
        } catch (const std::exception&) {
            // Unreadable settings read as defaults, as everywhere.
        }
        if (e.zeitstrahl && Zeitstrahl::ownUebernehmen(*e.zeitstrahl, e.zeitstrahlEinstellungen, heute)) {
            try {
                // Taken over on the file as it is then; a file that changed meanwhile is judged anew.
                std::optional<std::vector<ZeitstrahlEintrag>> neu;
                const auto r = ordner.dateiAendern(
                    zeitstrahlPfad, Schreibweg::Form::tabelle,
                    [&](const std::optional<std::string>& platte) -> std::optional<std::string> {
                        neu.reset();
                        if (!platte) return std::nullopt;
                        neu = Zeitstrahl::ownUebernehmen(ZeitstrahlDatei::tabelleLesen(ZeitstrahlDatei::tabelleAusDaten(*platte)),
                                                         e.zeitstrahlEinstellungen, heute);
                        if (!neu) return std::nullopt;
                        return ZeitstrahlDatei::daten(*neu);
                    });
                if (r.geschrieben && neu) {
                    eigeneSchreibung(stand, zeitstrahlPfad);
                    e.zeitstrahl = std::move(*neu);
                    e.zeitstrahlOhneId.clear();  // every row has its id on disk now
                    ZeitstrahlEinstellungen kopie = e.zeitstrahlEinstellungen;
                    kopie.ownUebernommen = true;
                    kopie.ownMonatlichUebernommen = true;
                    ordner.dateiAendern(einstellungenPfad, Schreibweg::Form::json,
                                        [&](const std::optional<std::string>& platte) -> std::optional<std::string> {
                                            if (!platte) return kopie.jsonDaten();
                                            const auto gelesen = Json::lesen(*platte, ZeitstrahlEinstellungen::maxBytes);
                                            if (!gelesen) return std::nullopt;  // never replaced by the defaults
                                            return Json::schreibenWie(
                                                JsonAenderung::anwenden(*gelesen, e.zeitstrahlEinstellungen.json(), kopie.json()),
                                                *platte);
                                        });
                    eigeneSchreibung(stand, einstellungenPfad);
                    e.zeitstrahlEinstellungen = std::move(kopie);
                }
            } catch (const std::exception&) {
                // Taken over at the next load that can write.
            }
        }
    }
    e.jahresplan = JahresplanDatei::lesen(ordner);

    // Project tree; derived from the tasks only when the file is missing.
    e.projekte = Projektbaum::ausOrdner(ordner);
    if (!e.projekte && !e.aufgaben.empty()) {
        Projektbaum neu{Projekte::allePfade({}, e.aufgaben)};
        try {
            const auto daten = neu.daten();
            if (!daten || daten->empty()) throw std::runtime_error("nicht kodierbar");
            // Only in place of a missing file: a tree the window or the phone wrote meanwhile stays.
            const auto r = ordner.dateiAendern(
                ordner.zielUrl(Projektbaum::dateiname), Schreibweg::Form::json,
                [&](const std::optional<std::string>& platte) -> std::optional<std::string> {
                    if (platte) return std::nullopt;
                    return *daten;
                },
                {}, ordner.url(Projektbaum::dateiname));
            if (r.geschrieben) eigeneSchreibung(stand, ordner.zielUrl(Projektbaum::dateiname));
            e.projekte = r.geschrieben || !r.bytes ? std::optional<Projektbaum>(std::move(neu)) : Projektbaum::ausDaten(*r.bytes);
        } catch (const std::exception&) {
            // Written again by the next load while the file is missing.
            e.projekte = std::move(neu);
        }
    }
}

TilomaDaten::TilomaDaten(QObject* parent) : TilomaDaten(Umgebung{}, parent) {}

TilomaDaten::TilomaDaten(Umgebung umgebung, QObject* parent) : QObject(parent), umgebung_(std::move(umgebung)) {
    if (!umgebung_.einstellungen) eigeneEinstellungen_ = std::make_unique<QSettings>();
    starten();
}

TilomaDaten::~TilomaDaten() = default;

QSettings& TilomaDaten::einstellungen() const {
    return umgebung_.einstellungen ? *umgebung_.einstellungen : *eigeneEinstellungen_;
}

TilomaDaten::Zeitpunkt TilomaDaten::jetzt() const {
    return umgebung_.uhr ? umgebung_.uhr() : std::chrono::system_clock::now();
}

// --- start -------------------------------------------------------------------

void TilomaDaten::starten() {
    QVariant region = einstellungen().value("FeiertagRegion");
    if (region.typeId() == QMetaType::QString)
        bundesland_ = utf8(region.toString());
    else
        bundesland_ = FeiertagRegion::standard().region.value_or("DE-BW");
    feiertageCacheLesen();
    ordnerWiederherstellen();
}

void TilomaDaten::ordnerWiederherstellen() {
    QVariant gespeichert = einstellungen().value("TilomaOrdner");
    if (gespeichert.typeId() != QMetaType::QString) return;
    QString text = gespeichert.toString();
    if (text.isEmpty()) return;
    fs::path ordner(utf8(text));
    std::error_code fehler;
    // A folder that no longer exists is a bookmark that cannot be resolved.
    if (!ordner.is_absolute() || !fs::is_directory(ordner, fehler)) return;
    ordnerURLSetzen(ordner);
    neuLaden();
}

void TilomaDaten::ordnerUebernehmen(const fs::path& gewaehlt) {
    fs::path ordner = fs::absolute(gewaehlt).lexically_normal();
    if (!ordner.has_filename() && ordner.has_parent_path()) ordner = ordner.parent_path();
    std::string name = ordner.filename().string();

    TilomaOrdner tiloma(ordner);
    std::error_code ec;
    bool istTiloma = tiloma.enthaeltDaten() || fs::exists(tiloma.ordnerplanUrl(), ec) || name == "Tiloma";
    std::optional<Ordnerplan> plan;
    if (istTiloma) plan = tiloma.einrichten();
    if (!istTiloma || !plan) {
        fehlerSetzen("In \u201E" + name +
                     "\u201C liegen keine Tiloma-Dateien (Ordner.json, Tiloma.json, Aufgaben.csv \u2026). "
                     "Bitte den Ordner \u201ETiloma\u201C in iCloud Drive w\u00e4hlen.");
        return;
    }
    einstellungen().setValue("TilomaOrdner", qt(ordner.string()));
    ordnerURLSetzen(ordner);
    neuLaden();
    if (onOrdnerGewaehlt_) onOrdnerGewaehlt_(ordner);
}

fs::path TilomaDaten::standardAppOrdner() {
    QString basis = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return fs::path(utf8(basis)) / "Mervask";
}

std::optional<fs::path> TilomaDaten::planOrdner(std::string_view schluessel) const {
    if (!ordnerURL_) return std::nullopt;
    return TilomaOrdner(*ordnerURL_).ordnerUrl(schluessel);
}

std::optional<fs::path> TilomaDaten::listenURL(std::string_view name) const {
    // The name comes from the sidebar or a dropped file: it must stay a file of the lists folder.
    if (name.empty() || name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) return std::nullopt;
    const auto ordner = listenOrdner();
    if (!ordner) return std::nullopt;
    return *ordner / (std::string(name) + ".md");
}

void TilomaDaten::listeSchreiben(std::string_view name, std::string_view text) {
    const auto ziel = listenURL(name);
    if (!ziel) return;
    try {
        // A new list: an existing file of that name is never replaced.
        TilomaOrdner(*ordnerURL_).dateiAendern(*ziel, Schreibweg::Form::zeilen,
                                               [&](const std::optional<std::string>& platte) -> std::optional<std::string> {
                                                   if (platte) return std::nullopt;
                                                   return std::string(text);
                                               });
    } catch (const DateiFehler& f) {
        fehlerSetzen("\u201E" + std::string(name) + ".md\u201C konnte nicht geschrieben werden: " + f.grund());
    }
}

std::vector<std::string> TilomaDaten::listenDateien() const {
    const auto ordner = listenOrdner();
    if (!ordner) return {};
    return ListenDateien::namen(*ordner);
}

std::vector<std::string> TilomaDaten::listenImportieren(const std::vector<fs::path>& dateien) {
    std::vector<std::string> neu;
    std::vector<std::string> abgelehnt;
    for (const fs::path& datei : dateien) {
        std::string endung = datei.extension().string();
        if (!endung.empty()) endung.erase(0, 1);
        std::transform(endung.begin(), endung.end(), endung.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const auto name = ListenNamen::bereinigen(datei.stem().string());
        std::optional<std::string> text;
        std::error_code ec;
        // Only plain local files of a sensible size are read: a dropped device or pipe would block.
        if (ListenNamen::endungen().contains(endung) && name && fs::is_regular_file(datei, ec) &&
            fs::file_size(datei, ec) <= maxListenImport && !ec) {
            try {
                std::string roh = Dateikoordinator::lesen(datei, maxListenImport);
                if (Unicode::istGueltigesUtf8(roh)) text = std::move(roh);
            } catch (const DateiFehler&) {
                // Unreadable: refused below like any other file.
            }
        }
        if (!text) {
            abgelehnt.push_back(datei.filename().string());
            continue;
        }
        const std::string eindeutig = ListenNamen::eindeutig(*name, listenDateien());
        listeSchreiben(eindeutig, *text);
        const auto ziel = listenURL(eindeutig);
        if (ziel && fs::exists(*ziel, ec)) neu.push_back(eindeutig);
    }
    notizListenSetzen(listenDateien());
    if (!abgelehnt.empty()) {
        std::string meldung = "Nicht übernommen (nur Markdown-Text): ";
        for (std::size_t i = 0; i < abgelehnt.size(); ++i) meldung += (i ? ", " : "") + abgelehnt[i];
        fehlerSetzen(meldung);
    }
    return neu;
}

fs::path TilomaDaten::appOrdner() const {
    fs::path ordner = umgebung_.appOrdner.empty() ? standardAppOrdner() : umgebung_.appOrdner;
    std::error_code ec;
    fs::create_directories(ordner, ec);  // a failure shows up when the folder is used
    return ordner;
}

namespace {

// The home folder from the user database, which a changed $HOME does not move.
fs::path echtesHeim() {
    fs::path heim;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) heim = pw->pw_dir;
    if (heim.empty()) heim = utf8(QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
    return heim;
}

}  // namespace

std::optional<fs::path> TilomaDaten::alterAppOrdner(std::optional<fs::path> heim) {
    fs::path ordner = heim.value_or(echtesHeim()) / "Library/Application Support/Mervask";
    std::error_code ec;
    if (!fs::is_directory(ordner, ec)) return std::nullopt;
    return ordner;
}

fs::path TilomaDaten::iCloudOrdnerVorschlag() {
    const fs::path heim = echtesHeim();
    fs::path wolke = heim / "Library/Mobile Documents/com~apple~CloudDocs";
    std::error_code ec;
    // On Linux the cloud drive is wherever the household syncs it; start at home then.
    return fs::is_directory(wolke, ec) ? wolke : heim;
}

fs::path TilomaDaten::sicherungsOrdner() const { return appOrdner() / "Sicherungen"; }

// --- loading -----------------------------------------------------------------

TilomaDaten::Tabellen TilomaDaten::tabellenLesen(const std::vector<std::string>& namen, const fs::path& wurzel,
                                                bool* aufgabenUnsicher, Lesefehler* lesefehler) {
    TilomaOrdner ordner(wurzel);
    Tabellen aus;
    for (const std::string& name : namen) {
        try {
            // The task file starts with its header even when a task's words look like a bank's.
            aus.emplace(name, name == "Aufgaben" ? aufgabenTabelleLesen(ordner, aufgabenUnsicher)
                                                 : ordner.tabelleLesen(name));
        } catch (const std::exception& f) {
            // A table that cannot be read is missing; when its file is there, its views say why
            // instead of showing an empty table that a first entry would replace.
            if (!lesefehler) continue;
            std::error_code ec;
            try {
                if (!fs::exists(ordner.csvUrl(name), ec)) continue;
            } catch (const std::exception&) {
                continue;
            }
            const auto* d = dynamic_cast<const DateiFehler*>(&f);
            lesefehler->insert_or_assign(name, d && !d->datei().empty() ? d->grund() : std::string(f.what()));
        }
    }
    return aus;
}

std::optional<std::string> TilomaDaten::lesefehlerText(std::string_view tabelle) const {
    const auto it = lesefehler_.find(tabelle);
    if (it == lesefehler_.end()) return std::nullopt;
    return std::string(tabelle) + ".csv kann nicht gelesen werden: " + it->second;
}

void TilomaDaten::neuLaden() {
    if (!ordnerURL_) return;
    if (laedt_) {
        nochmalLaden_ = true;
        return;
    }
    laedt_ = true;
    nochmalLaden_ = false;
    geschriebenSeitLadebeginn_.clear();
    std::uint64_t generation = ++ladeGeneration_;
    fs::path wurzel = *ordnerURL_;
    std::vector<std::string> namen(TilomaOrdner::tabellenNamen.begin(), TilomaOrdner::tabellenNamen.end());
    std::shared_ptr<const Loeschvermerke> cache = loeschvermerke_;
    const Tag heute = Tag::aus(jetzt());
    hintergrund::ausfuehren(
        this,
        [generation, wurzel, namen, cache, heute, schreibNummer = schreibNummer_] {
            auto e = std::make_shared<Ladeergebnis>();
            e->generation = generation;
            e->schreibNummer = schreibNummer;
            e->wurzel = wurzel;
            // Listed before reading: a file that changes during the read differs from
            // this snapshot and causes one more load.
            e->stand = dateiStand(wurzel);
            e->tabellen = tabellenLesen(namen, wurzel, &e->aufgabenUnsicher, &e->lesefehler);
            TilomaOrdner ordner(wurzel);
            e->loeschvermerke = loeschvermerkeLesen(wurzel, cache);
            if (auto it = e->tabellen.find("Aufgaben"); it != e->tabellen.end())
                e->aufgaben = Loeschvermerk::entfernen(e->loeschvermerke->ids, aufgabenAusTabelle(ordner, it->second));
            dateienLesen(*e, heute);
            return e;
        },
        [this](std::shared_ptr<Ladeergebnis> e) { ladenFertig(std::move(e)); });
}

void TilomaDaten::ladenFertig(std::shared_ptr<Ladeergebnis> e) {
    // During a table write the views that called it are still on the stack: the load stays running
    // until the write is done.
    if (tabellenSchreibend_ > 0) {
        aufgeschoben_.push_back([this, e = std::move(e)]() mutable { ladenFertig(std::move(e)); });
        return;
    }
    laedt_ = false;
    // A read of a folder that is no longer the store's, or older than one applied, is dropped.
    if (ordnerURL_ && *ordnerURL_ == e->wurzel && e->generation > angewandteGeneration_) {
        angewandteGeneration_ = e->generation;
        ladenAnwenden(*e);
    }
    if (nochmalLaden_) neuLaden();
}

void TilomaDaten::ladenAnwenden(Ladeergebnis& e) {
    if (e.aufgabenUnsicher) {
        if (auto it = tabellen_.find("Aufgaben"); it != tabellen_.end())
            e.tabellen.insert_or_assign("Aufgaben", it->second);
        else
            e.tabellen.erase("Aufgaben");
        // Left out of the snapshot, so the next check loads the file again once it has settled.
        e.stand.erase(TilomaOrdner(e.wurzel).csvUrl("Aufgaben").string());
    }
    // A file the store wrote since the load began: the load's read of it is older than the write,
    // so the store keeps what it wrote, and the change check loads the file again.
    const auto geschrieben = std::exchange(geschriebenSeitLadebeginn_, {});
    const auto frisch = [&](std::string_view datei) { return !geschrieben.contains(datei); };
    for (const std::string& name : geschrieben)
        if (auto it = tabellen_.find(name); it != tabellen_.end()) e.tabellen.insert_or_assign(name, it->second);
    // Before the tables, so that views drawing on their change see why a table is missing.
    const bool lesefehlerNeu = e.lesefehler != lesefehler_;
    lesefehler_ = std::move(e.lesefehler);
    if (lesefehlerNeu && tabellen_ == e.tabellen) emit tabellenChanged();
    tabellenSetzen(std::move(e.tabellen));
    notizListenSetzen(std::move(e.notizListen));
    if (e.zaehler && frisch("Zaehler.json")) zaehlerSetzen(std::move(*e.zaehler));
    if (e.plan && frisch("Plan.json")) planSetzen(std::move(*e.plan));
    if (e.budget && frisch("Budget.json")) budgetSetzen(std::move(*e.budget));
    vermoegenSetzen(std::move(e.vermoegen));
    if (frisch("Urlaub")) urlaubSetzen(std::move(e.urlaub));
    if (frisch("Kategorien.csv")) kategoriefarbenSetzen(std::move(e.kategoriefarben));
    if (e.zeitstrahl && frisch("Zeitstrahl.csv")) {
        zeitstrahlOhneId_ = std::move(e.zeitstrahlOhneId);
        zeitstrahlSetzen(std::move(*e.zeitstrahl));
    }
    if (e.zeitstrahlFehler) fehlerSetzen(*e.zeitstrahlFehler);
    if (frisch("Zeitstrahl.json")) zeitstrahlEinstellungenSetzen(std::move(e.zeitstrahlEinstellungen));
    jahresplanSetzen(std::move(e.jahresplan));

    // Tasks (read in the background), through the loss guard.
    loeschvermerke_ = e.loeschvermerke;
    // Another folder's tasks are no previous state of this one's.
    // A task write asked for since the load began makes its tasks old; the write's own
    // result brings the file's state.
    const bool schreibenDazwischen =
        aufgabenOrdner_ == e.wurzel && (ausstehend_ > 0 || e.schreibNummer != schreibNummer_);
    if (!schreibenDazwischen && (!e.aufgabenUnsicher || aufgabenOrdner_ != e.wurzel)) {
        if (aufgabenOrdner_ == e.wurzel) verlustPruefen(aufgaben_, e.aufgaben);
        aufgabenOrdner_ = e.wurzel;
        aufgabenSetzen(std::move(e.aufgaben));
    }
    if (e.projekte && frisch("Projekte.json")) projekteSetzen(std::move(*e.projekte));

    zuletztGelesenSetzen(jetzt());
    standSetzen(std::move(e.stand));
    if (!pruefTimer_) pruefTimerStarten();
    emit geladen();
    feiertageLaden();
}

// --- change detection --------------------------------------------------------

TilomaDaten::Dateistand TilomaDaten::dateiStand(const fs::path& wurzel) {
    Dateistand aus;
    TilomaOrdner ordner(wurzel);
    std::vector<fs::path> ordnerListe{wurzel};
    for (const auto& eintrag : ordner.ordnerplan().ordner) {
        fs::path p = ordner.ordnerUrl(eintrag.first);
        if (p != wurzel) ordnerListe.push_back(p);
    }
    for (const fs::path& o : ordnerListe) {
        std::error_code ec;
        fs::directory_iterator it(o, ec);
        if (ec) continue;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) break;
            const fs::path& p = it->path();
            std::string endung = p.extension().string();
            if (endung != ".csv" && endung != ".json" && endung != ".md") continue;
            std::error_code ec2;
            if (it->is_directory(ec2)) continue;
            aus[p.string()] = TilomaOrdner::aenderungsdatum(p);
        }
    }
    return aus;
}

void TilomaDaten::pruefTimerStarten() {
    if (pruefTimer_) pruefTimer_->stop();
    auto* timer = new QTimer(this);
    timer->setInterval(static_cast<int>(umgebung_.pruefIntervall.count()));
    connect(timer, &QTimer::timeout, this, &TilomaDaten::aenderungenPruefen);
    timer->start();
    QTimer* alt = pruefTimer_;
    pruefTimer_ = timer;
    delete alt;
    emit pruefTimerChanged();
}

void TilomaDaten::aenderungenPruefen() {
    // A running load refreshes the snapshot itself; a running listing is not doubled.
    if (!ordnerURL_ || laedt_ || pruefungLaeuft_) return;
    pruefungLaeuft_ = true;
    fs::path wurzel = *ordnerURL_;
    std::uint64_t generation = standGeneration_;
    // Listed off the GUI thread, since the folder may lie on a slow mount.
    hintergrund::ausfuehren(
        this, [wurzel] { return dateiStand(wurzel); },
        [this, wurzel, generation](Dateistand neu) {
            pruefungLaeuft_ = false;
            if (laedt_ || generation != standGeneration_ || !ordnerURL_ || *ordnerURL_ != wurzel) return;
            if (neu == stand_) return;
            // A file still dated as the program's own last write left it is no outside change:
            // the store already holds what it wrote, and a load would only rebuild the views.
            const auto eigen = [](const std::string& pfad, Zeitpunkt zeit) {
                const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(zeit.time_since_epoch()).count();
                return Dateikoordinator::eigeneAenderung(pfad) == std::optional<std::int64_t>(ns);
            };
            bool vonAussen = std::any_of(stand_.begin(), stand_.end(), [&](const auto& e) { return !neu.count(e.first); });
            for (const auto& [pfad, zeit] : neu) {
                const auto alt = stand_.find(pfad);
                if ((alt == stand_.end() || alt->second != zeit) && !eigen(pfad, zeit)) vonAussen = true;
            }
            standSetzen(std::move(neu));
            if (vonAussen) neuLaden();
        });
}

// --- tasks -------------------------------------------------------------------

std::optional<std::vector<Aufgabe>> TilomaDaten::aufgabenVonDatei() const {
    if (!ordnerURL_) return std::nullopt;
    TilomaOrdner ordner(*ordnerURL_);
    try {
        const Aufgabenlesung l = aufgabenLesen(ordner.csvUrl("Aufgaben"));
        if (l.unsicher) return std::nullopt;
        return aufgabenAusTabelle(ordner, CSV::lesen(l.bytes, AufgabenCSV::kopfSpalten()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

IdMenge TilomaDaten::loeschvermerke() {
    if (!ordnerURL_) return {};
    loeschvermerke_ = loeschvermerkeLesen(*ordnerURL_, loeschvermerke_);
    return loeschvermerke_->ids;
}

namespace {

std::vector<std::string> idsVon(const std::vector<Aufgabe>& liste) {
    std::vector<std::string> ids;
    ids.reserve(liste.size());
    for (const Aufgabe& a : liste) ids.push_back(a.id);
    return ids;
}

const char* verlustKopieEndung = "-vor-Verlust.csv";

}  // namespace

void TilomaDaten::aufgabenSchreibenAusfuehren(Schreibauftrag& a, Schreibergebnis& e) {
    e.wurzel = a.wurzel;
    TilomaOrdner ordner(a.wurzel);
    // What may wait comes before the read the merge rests on: a phone change landing while the
    // writer waited for the deletion notes or made the backup would be written over.
    e.vermerke = loeschvermerkeLesen(a.wurzel, a.vermerke);
    Schreibweg::Auftrag v;
    v.zeiten = a.zeiten;
    v.uhr = a.uhr;
    v.wartet = a.wartet;
    v.sicherung = Schreibweg::Sicherung{a.sicherungen, "Aufgaben.csv", maxSicherungen};
    v.verlustOrdner = a.sicherungen;
    v.einheitenName = "Aufgaben";
    v.zeit = [t = a.zeit] { return t; };
    // Loss guard by task: tasks of the last settled list that the user did not delete in this change
    // and no deletion note names, missing from what is about to be written.
    v.fehlend = [&](const std::string& vorher, const std::optional<std::string>&, const std::string& neu,
                    std::size_t& vorherZahl) -> std::size_t {
        std::vector<Aufgabe> vorherListe, neuListe;
        try {
            vorherListe = AufgabenCSV::lesen(CSV::lesen(vorher, AufgabenCSV::kopfSpalten()), {});
            neuListe = AufgabenCSV::lesen(CSV::lesen(neu, AufgabenCSV::kopfSpalten()), {});
        } catch (const std::exception&) {
            return 0;  // bytes the program read or wrote before; should they no longer read, there is no guard
        }
        std::vector<std::string> ausgenommen;
        IdMenge bleiben;
        for (const Aufgabe& x : a.neu) bleiben.insert(x.id);
        for (const Aufgabe& x : a.basis)
            if (!bleiben.contains(x.id)) ausgenommen.push_back(x.id);
        for (const Aufgabe& x : vorherListe)
            if (e.vermerke->ids.contains(x.id)) ausgenommen.push_back(x.id);
        vorherZahl = vorherListe.size();
        return Ruhelesung::fehlend(idsVon(vorherListe), idsVon(neuListe), ausgenommen);
    };
    std::vector<Aufgabe> liste;
    try {
        const auto regelText = aufgabenNebendateiRuhig(ordner, WiederholungDatei::dateiname(), v);
        const auto verweisText = aufgabenNebendateiRuhig(ordner, AbhaengigkeitenDatei::dateiname(), v);
        const Wiederholungseintraege regeln = regelText ? WiederholungDatei::lesen(*regelText) : Wiederholungseintraege{};
        const Vorgaengerkarte karte = verweisText ? AbhaengigkeitenDatei::lesen(*verweisText) : Vorgaengerkarte{};
        Schreibweg::Ergebnis ergebnis;
        e.tabelle = ordner.tabelleBewahrendSchreiben(
            "Aufgaben",
            [&](const Tabelle* platte) {
                // The merge needs the file whole and settled: a list from memory written over a file
                // another program is laying down would undo every change of the phone the store has
                // not loaded yet.
                std::optional<std::vector<Aufgabe>> p;
                if (platte) p = aufgabenAusTabelle(*platte, regeln, karte);
                liste = (!p || *p == a.basis) ? a.neu : Zusammenfuehren::aufgaben(a.basis, a.neu, *p);
                liste = Loeschvermerk::entfernen(e.vermerke->ids, std::move(liste));
                return AufgabenCSV::schreiben(liste, platte);
            },
            v, &ergebnis);
        e.warnung = std::move(ergebnis.warnung);
        // The side files take only the user's own change: the phone keeps them too.
        Schreibweg::Auftrag neben;
        neben.zeiten = a.zeiten;
        neben.uhr = a.uhr;
        neben.wartet = a.wartet;
        WiederholungDatei::aenderungSchreiben(ordner, a.basis, a.neu, neben);
        AbhaengigkeitenDatei::aenderungSchreiben(ordner, a.basis, a.neu, neben);
    } catch (const std::exception& f) {
        e.fehler = schreibfehler("Aufgaben.csv", f);
        return;
    }
    e.liste = std::move(liste);
}

bool TilomaDaten::aufgabenSchreiben(std::vector<Aufgabe> neu, std::function<void(bool)> danach) {
    if (!ordnerURL_) return false;
    auto auftrag = std::make_shared<Schreibauftrag>();
    auftrag->wurzel = *ordnerURL_;
    auftrag->sicherungen = sicherungsOrdner();
    auftrag->zeit = jetzt();
    auftrag->zeiten.frist = umgebung_.aufgabenFrist;
    auftrag->zeiten.ruhe = umgebung_.ruheIntervall;
    auftrag->uhr.warten = [abbrechen = abbrechen_](std::chrono::milliseconds dauer) {
        std::this_thread::sleep_for(dauer);
        return !abbrechen->load();
    };
    auftrag->wartet = [this] {
        QMetaObject::invokeMethod(this, [this] { aufgabenWartenSetzen(true); }, Qt::QueuedConnection);
    };
    auftrag->vermerke = loeschvermerke_;
    if (loeschvermerke_) neu = Loeschvermerk::entfernen(loeschvermerke_->ids, std::move(neu));
    auftrag->neu = neu;
    if (ausstehend_ == 0) bestaetigt_ = aufgaben_;
    auftrag->basis = std::exchange(aufgaben_, {});
    const std::uint64_t nummer = ++schreibNummer_;
    ++ausstehend_;
    if (danach) danach_.emplace(nummer, std::move(danach));
    aufgaben_ = std::move(neu);
    emit aufgabenChanged();

    if (!schreiber_) {
        schreiber_ = std::make_unique<QThreadPool>();
        schreiber_->setMaxThreadCount(1);
    }
    // The store outlives the task: its destructor waits for the writer thread, and a
    // result still queued then is dropped with the store.
    schreiber_->start([this, auftrag, nummer] {
        auto ergebnis = std::make_shared<Schreibergebnis>();
        aufgabenSchreibenAusfuehren(*auftrag, *ergebnis);
        auftrag->basis.clear();
        QMetaObject::invokeMethod(
            this,
            [this, nummer, ergebnis] {
                if (tabellenSchreibend_ > 0)
                    aufgeschoben_.push_back([this, nummer, ergebnis] { aufgabenGeschrieben(nummer, *ergebnis); });
                else
                    aufgabenGeschrieben(nummer, *ergebnis);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void TilomaDaten::aufgabenGeschrieben(std::uint64_t nummer, Schreibergebnis& e) {
    --ausstehend_;
    aufgabenWartenSetzen(false);
    std::function<void(bool)> danach;
    if (auto it = danach_.find(nummer); it != danach_.end()) {
        danach = std::move(it->second);
        danach_.erase(it);
    }
    if (e.fehler) alleGespeichert_ = false;
    schreibergebnisAnwenden(nummer, e);
    if (danach) danach(!e.fehler);
    if (ausstehend_ == 0) emit aufgabenFertig(std::exchange(alleGespeichert_, true));
}

void TilomaDaten::aufgabenAbbrechen() { abbrechen_->store(true); }

void TilomaDaten::schreibergebnisAnwenden(std::uint64_t nummer, Schreibergebnis& e) {
    if (e.vermerke) loeschvermerke_ = e.vermerke;
    if (e.warnung) fehlerSetzen(*e.warnung);
    // A write for a folder no longer shown changes nothing on screen.
    const bool letzter = nummer == schreibNummer_ && ordnerURL_ == e.wurzel;
    if (e.fehler) {
        fehlerSetzen(*e.fehler);
        if (letzter) aufgabenSetzen(bestaetigt_);
        return;
    }
    if (ordnerURL_ != e.wurzel) return;
    auto it = tabellen_.find("Aufgaben");
    if (it == tabellen_.end()) {
        tabellen_.emplace("Aufgaben", std::move(e.tabelle));
        emit tabellenChanged();
    } else if (!(it->second == e.tabelle)) {
        it->second = std::move(e.tabelle);
        emit tabellenChanged();
    }
    if (letzter) {
        bestaetigt_ = e.liste;
        aufgabenSetzen(std::move(e.liste));
    } else {
        bestaetigt_ = std::move(e.liste);
    }
}

void TilomaDaten::aufgabenAbwarten() {
    // During a table write the results wait for it: waiting here would never end.
    while (ausstehend_ > 0 && schreiber_ && tabellenSchreibend_ == 0) {
        schreiber_->waitForDone();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

void TilomaDaten::aufgabeSpeichern(const Aufgabe& aufgabe) {
    std::vector<Aufgabe> liste = aufgaben_;
    auto it = std::find_if(liste.begin(), liste.end(), [&](const Aufgabe& a) { return a.id == aufgabe.id; });
    if (it != liste.end())
        *it = aufgabe;
    else
        liste.push_back(aufgabe);
    aufgabenSchreiben(std::move(liste));
}

void TilomaDaten::erledigen(const Aufgabe& aufgabe, bool erledigt) {
    if (!erledigt) {
        Aufgabe offen = aufgabe;
        offen.erledigt = false;
        offen.erledigtAm.reset();
        aufgabeSpeichern(offen);
        return;
    }
    Tag heute = Tag::aus(jetzt());
    if (std::optional<Aufgabe> naechste = Wiederholung::naechsteFaelligkeit(aufgabe, heute)) {
        std::vector<Aufgabe> liste = aufgaben_;
        auto it = std::find_if(liste.begin(), liste.end(), [&](const Aufgabe& a) { return a.id == aufgabe.id; });
        if (it != liste.end()) *it = *naechste;
        Aufgabe kopie = Wiederholung::erledigteKopie(aufgabe, heute);
        if (std::none_of(liste.begin(), liste.end(), [&](const Aufgabe& a) { return a.id == kopie.id; }))
            liste.push_back(std::move(kopie));
        aufgabenSchreiben(std::move(liste));
        return;
    }
    Aufgabe fertig = aufgabe;
    fertig.erledigt = true;
    fertig.erledigtAm = AufgabenCSV::isoDatum(heute);
    aufgabeSpeichern(fertig);
}

void TilomaDaten::aufgabenLoeschen(const IdMenge& ids) {
    std::vector<Aufgabe> rest;
    rest.reserve(aufgaben_.size());
    for (const Aufgabe& a : aufgaben_)
        if (!ids.contains(a.id)) rest.push_back(a);
    aufgabenSchreiben(ids.empty() ? std::move(rest) : Kette::nachLoeschen(std::move(rest), ids, aufgaben_));
}

void TilomaDaten::kategorieZuweisen(const IdMenge& ids, const std::vector<std::string>& pfad) {
    if (ids.empty()) return;
    std::vector<Aufgabe> liste = aufgaben_;
    for (Aufgabe& a : liste)
        if (ids.contains(a.id)) a.kategorien = pfad;
    aufgabenSchreiben(std::move(liste));
}

void TilomaDaten::aufHeuteLegen(const IdMenge& ids) {
    if (ids.empty()) return;
    Tag heute = Tag::aus(jetzt());
    std::vector<Aufgabe> liste = aufgaben_;
    for (Aufgabe& a : liste)
        if (ids.contains(a.id) && !a.erledigt) a.datum = heute;
    aufgabenSchreiben(std::move(liste));
}

void TilomaDaten::sammelaktionAusfuehren(const Sammelaktion& aktion, const IdMenge& ids, QUndoStack* undo) {
    if (ids.empty()) return;
    std::vector<Aufgabe> vorher = aufgaben_;
    std::vector<Aufgabe> nachher = aktion.anwenden(ids, vorher, Tag::aus(jetzt()));
    aufgabenSchreiben(nachher);
    if (undo)
        undo->push(new SammelaktionRueckgaengig(this, std::move(vorher), std::move(nachher),
                                                qt(aktion.beschreibung(static_cast<std::int64_t>(ids.size())))));
}

void TilomaDaten::verlustPruefen(const std::vector<Aufgabe>& vorher, const std::vector<Aufgabe>& neu) {
    if (vorher.empty()) return;
    std::unordered_set<std::string_view> ids;
    ids.reserve(neu.size());
    for (const Aufgabe& a : neu) ids.insert(a.id);
    std::size_t fehlend = 0;
    for (const Aufgabe& a : vorher)
        if (!ids.count(a.id)) ++fehlend;
    if (fehlend < 10 || 4 * fehlend < vorher.size()) return;

    fs::path ordner = privaterOrdner(sicherungsOrdner());
    try {
        Dateikoordinator::rohSchreiben(ordner / (Werte::zeitstempel(jetzt()) + "_Aufgaben-vor-Verlust.csv"),
                                       CSV::schreiben(AufgabenCSV::schreiben(vorher)), 0600u);
    } catch (const std::exception&) {
        // The warning below still tells the user; the copy is a courtesy.
    }
    fehlerSetzen("In Aufgaben.csv fehlen " + std::to_string(fehlend) +
                 " Aufgaben gegen\u00fcber dem vorigen Stand. Eine Kopie des vorigen Stands liegt in den "
                 "Sicherungen (\u2026_Aufgaben-vor-Verlust.csv).");
}

// --- other writers -----------------------------------------------------------

const std::vector<std::string>& TilomaDaten::bekannteTabellen() {
    static const std::vector<std::string> namen = [] {
        std::vector<std::string> n;
        for (std::string_view t : TilomaOrdner::tabellenNamen)
            if (t != "EVLadungen") n.emplace_back(t);
        return n;
    }();
    return namen;
}

bool TilomaDaten::tabelleSchreiben(std::string_view name, const Tabelle& tabelle) {
    return tabelleSchreiben(name, Tabelle(tabelle));
}

void TilomaDaten::tabelleWartenAbbrechen() {
    if (tabelleAbbrechen_) tabelleAbbrechen_->store(true);
}

Schreibweg::Auftrag TilomaDaten::schreibVorlage(std::string_view datei) const {
    Schreibweg::Auftrag v;
    v.zeiten.ruhe = umgebung_.ruheIntervall;
    v.zeiten.frist = umgebung_.aufgabenFrist;
    v.sicherung = Schreibweg::Sicherung{sicherungsOrdner(), std::string(datei), maxSicherungen};
    v.verlustOrdner = sicherungsOrdner();
    v.zeit = [this] { return jetzt(); };
    return v;
}

std::optional<std::string> TilomaDaten::einwegAbwarten(const std::string& datei, Schreibweg::Auftrag vorlage,
                                                      const std::function<void(const Schreibweg::Auftrag&)>& arbeit) {
    // What the writer thread hands back; touched on the GUI thread only.
    struct Lauf {
        bool fertig = false;
        bool wartet = false;
        std::optional<std::string> fehler;
    };
    auto lauf = std::make_shared<Lauf>();
    auto abbrechen = std::make_shared<std::atomic<bool>>(false);
    const auto vorigesAbbrechen = std::exchange(tabelleAbbrechen_, abbrechen);
    const auto vorigesWarten = tabelleWartet_;
    vorlage.uhr.warten = [abbrechen, beenden = abbrechen_](std::chrono::milliseconds dauer) {
        // In short steps, so that "Abbrechen" answers at once.
        for (auto rest = dauer; rest.count() > 0; rest -= std::chrono::milliseconds(50)) {
            if (abbrechen->load() || beenden->load()) return false;
            std::this_thread::sleep_for(std::min(rest, std::chrono::milliseconds(50)));
        }
        return !abbrechen->load() && !beenden->load();
    };
    // The backup's name is made on the writer thread: the store's clock is read here.
    if (vorlage.zeit) vorlage.zeit = [t = vorlage.zeit()] { return t; };
    vorlage.wartetAuf = [=, this](const std::string& name) {
        QMetaObject::invokeMethod(
            this,
            [=, this] {
                if (lauf->fertig) return;
                lauf->wartet = true;
                tabelleWartet_ = name;
                emit tabelleWartetChanged();
            },
            Qt::QueuedConnection);
    };
    if (!tabellenSchreiber_) {
        tabellenSchreiber_ = std::make_unique<QThreadPool>();
        tabellenSchreiber_->setMaxThreadCount(1);
    }
    ++tabellenSchreibend_;
    tabellenSchreiber_->start([=, this] {
        std::optional<std::string> fehler;
        try {
            arbeit(vorlage);
        } catch (const std::exception& f) {
            fehler = schreibfehler(datei, f);
        }
        QMetaObject::invokeMethod(
            this,
            [lauf, fehler = std::move(fehler)]() mutable {
                lauf->fehler = std::move(fehler);
                lauf->fertig = true;
            },
            Qt::QueuedConnection);
    });
    // Painting goes on; input waits until the window that says why is up, which takes it then.
    QEventLoop schleife;
    while (!lauf->fertig)
        schleife.processEvents(QEventLoop::WaitForMoreEvents |
                               (lauf->wartet ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents));
    --tabellenSchreibend_;
    tabelleAbbrechen_ = vorigesAbbrechen;
    if (tabelleWartet_ != vorigesWarten) {
        tabelleWartet_ = vorigesWarten;
        emit tabelleWartetChanged();
    }
    // What ended during the write comes now, once no caller below still holds on to a view.
    if (tabellenSchreibend_ == 0 && !aufgeschoben_.empty())
        QMetaObject::invokeMethod(
            this,
            [this] {
                for (auto& f : std::exchange(aufgeschoben_, {})) f();
            },
            Qt::QueuedConnection);
    if (lauf->fehler) fehlerSetzen(*lauf->fehler);
    return lauf->fehler;
}

bool TilomaDaten::tabelleSchreiben(std::string_view name, Tabelle&& tabelle) {
    if (!ordnerURL_) return false;
    const auto& bekannt = bekannteTabellen();
    if (std::find(bekannt.begin(), bekannt.end(), name) == bekannt.end()) return false;

    if (name == "Aufgaben") {
        // Predecessors never live in the table, and rules only when it has a repeat
        // column: both come from the current tasks.
        Wiederholungseintraege regeln;
        Vorgaengerkarte vorgaenger;
        for (const Aufgabe& a : aufgaben_) {
            if (auto r = a.wiederholungseintrag()) regeln.try_emplace(a.id, *r);
            if (a.vorgaenger) vorgaenger.try_emplace(a.id, *a.vorgaenger);
        }
        std::vector<Aufgabe> liste = AufgabenCSV::lesen(tabelle, regeln);
        for (Aufgabe& a : liste) a = AbhaengigkeitenDatei::vorgaengerSetzen(vorgaenger, std::move(a));
        return aufgabenSchreiben(std::move(liste));
    }

    std::string schluessel(name);
    const TilomaOrdner ordner(*ordnerURL_);
    fs::path ziel;
    try {
        ziel = ordner.zielUrl(schluessel + ".csv");
    } catch (const std::exception& f) {
        fehlerSetzen(schreibfehler(schluessel + ".csv", f));
        return false;
    }
    const auto basisIt = tabellen_.find(schluessel);
    const std::optional<Tabelle> basis = basisIt != tabellen_.end() ? std::optional<Tabelle>(basisIt->second) : std::nullopt;
    std::optional<Tabelle> ergebnis;
    std::optional<std::string> warnung;
    Schreibweg::Auftrag vorlage = schreibVorlage(schluessel + ".csv");
    // What the store showed stands in for the last settled state when none is remembered.
    if (basis) {
        vorlage.letzterStand = CSV::schreiben(*basis);
        // The user's own change is what the store's table went through.
        vorlage.nutzerVorher = vorlage.letzterStand;
        vorlage.nutzerNachher = CSV::schreiben(tabelle);
    }
    const auto fehler = einwegAbwarten(schluessel + ".csv", std::move(vorlage),
                                       [&, tabelle = std::move(tabelle)](const Schreibweg::Auftrag& vorlage) mutable {
        Schreibweg::Ergebnis e;
        ergebnis = ordner.tabelleBewahrendSchreiben(
            schluessel,
            [&](const Tabelle* platte) {
                // Changed on disk since the store read it: merged with what the file holds now.
                if (platte && basis && !(*platte == *basis)) return Zusammenfuehren::tabelle(*basis, tabelle, *platte);
                return std::move(tabelle);
            },
            vorlage, &e);
        warnung = std::move(e.warnung);
    });
    if (fehler || !ergebnis) return false;
    if (warnung) fehlerSetzen(*warnung);
    Tabelle gewaehlt = std::move(*ergebnis);
    geschriebenSeitLadebeginn_.insert(schluessel);
    // The table as the file now reads: a row without content is in no file, and kept here it
    // would shift every later edit onto its neighbour.
    std::erase_if(gewaehlt.zeilen, [](const Zeile& z) {
        return std::all_of(z.begin(), z.end(), [](const std::string& c) { return Unicode::trimmenMitZeilen(c).empty(); });
    });
    auto it = tabellen_.find(schluessel);
    if (it == tabellen_.end()) {
        tabellen_.emplace(schluessel, std::move(gewaehlt));
        emit tabellenChanged();
    } else if (!(it->second == gewaehlt)) {
        it->second = std::move(gewaehlt);
        emit tabellenChanged();
    }
    return true;
}

bool TilomaDaten::einweg(const std::string& datei, const std::function<void(const Schreibweg::Auftrag&)>& arbeit,
                         bool sichern) {
    if (!ordnerURL_) return false;
    Schreibweg::Auftrag vorlage = schreibVorlage(datei);
    if (!sichern) vorlage.sicherung.reset();
    if (einwegAbwarten(datei, std::move(vorlage), arbeit)) return false;
    geschriebenSeitLadebeginn_.insert(datei);
    return true;
}

bool TilomaDaten::projekteSchreiben(const Projektbaum& baum) {
    const TilomaOrdner ordner(ordnerURL_.value_or(fs::path()));
    const Projektbaum vorher = projekte_;
    std::optional<std::string> bytes;
    if (!einweg("Projekte.json", [&](const Schreibweg::Auftrag& v) { bytes = baum.inOrdnerSchreiben(ordner, vorher, v); }))
        return false;
    // What the file holds now: the user's change and what another program added meanwhile.
    projekteSetzen(bytes ? Projektbaum::ausDaten(*bytes).value_or(baum) : baum);
    return true;
}

bool TilomaDaten::budgetSchreiben(const BudgetEinstellungen& einstellungen) {
    const TilomaOrdner ordner(ordnerURL_.value_or(fs::path()));
    const BudgetEinstellungen vorher = budget_;
    std::optional<BudgetEinstellungen> neu;
    // Only what differs from the store's settings goes onto the file as it is now.
    if (!einweg("Budget.json", [&](const Schreibweg::Auftrag& v) {
            neu = BudgetEinstellungen::imOrdnerAendern(ordner, vorher, einstellungen, v);
        }))
        return false;
    budgetSetzen(std::move(*neu));
    return true;
}

bool TilomaDaten::planSchreiben(const PlanEinstellungen& einstellungen) {
    const TilomaOrdner ordner(ordnerURL_.value_or(fs::path()));
    const PlanEinstellungen vorher = plan_;
    std::optional<std::string> bytes;
    if (!einweg("Plan.json", [&](const Schreibweg::Auftrag& v) { bytes = einstellungen.inOrdnerSchreiben(ordner, vorher, v); }))
        return false;
    planSetzen(bytes ? PlanEinstellungen::ausJSON(*bytes).value_or(einstellungen) : einstellungen);
    return true;
}

bool TilomaDaten::zeitstrahlAendern(const std::string& id, const ZeitstrahlDatei::Aenderung& aenderung) {
    const TilomaOrdner ordner(ordnerURL_.value_or(fs::path()));
    std::vector<ZeitstrahlEintrag> liste;
    std::map<std::string, std::size_t> ohneId;
    std::optional<std::size_t> position;
    if (auto it = zeitstrahlOhneId_.find(id); it != zeitstrahlOhneId_.end()) position = it->second;
    std::optional<std::string> zeitstrahlFehler;
    const bool geschrieben = einweg("Zeitstrahl.csv", [&](const Schreibweg::Auftrag& vorlage) {
        try {
            const auto r = ordner.dateiAendern(
                ZeitstrahlDatei::pfad(ordner), Schreibweg::Form::tabelle,
                [&](const std::optional<std::string>& platte) -> std::optional<std::string> {
                    return ZeitstrahlDatei::aendern(platte, id, position, aenderung);
                },
                vorlage);
            // Rows still without an id get the same ids as at the load: they are made from the rows.
            liste = ZeitstrahlDatei::tabelleLesen(ZeitstrahlDatei::tabelleAusDaten(r.bytes.value_or(std::string())), &ohneId);
        } catch (const ZeitstrahlFehler& f) {
            zeitstrahlFehler = f.meldung();
        }
    });
    if (zeitstrahlFehler) {
        fehlerSetzen(*zeitstrahlFehler);
        return false;
    }
    if (!geschrieben) return false;
    zeitstrahlOhneId_ = std::move(ohneId);
    zeitstrahlSetzen(std::move(liste));
    return true;
}

bool TilomaDaten::zeitstrahlPlanungSchreiben(std::int64_t horizont, std::int64_t startJahr, double inflation,
                                             double steuersatz) {
    const TilomaOrdner ordner(ordnerURL_.value_or(fs::path()));
    std::optional<ZeitstrahlEinstellungen> neu;
    if (!einweg(std::string(ZeitstrahlEinstellungen::dateiname), [&](const Schreibweg::Auftrag& vorlage) {
            Schreibweg::Auftrag a = vorlage;
            a.ziel = ZeitstrahlEinstellungen::pfad(ordner);
            a.form = Schreibweg::Form::json;
            a.maxBytes = ZeitstrahlEinstellungen::maxBytes;
            bool unlesbar = false;
            a.aendern = [&](const std::optional<std::string>& platte) -> std::optional<std::string> {
                std::optional<nlohmann::json> objekt =
                    platte ? Json::lesen(*platte, ZeitstrahlEinstellungen::maxBytes) : ZeitstrahlEinstellungen{}.json();
                // Settings that do not read are never replaced by the defaults.
                unlesbar = !objekt || !objekt->is_object();
                if (unlesbar) return std::nullopt;
                (*objekt)["horizont"] = horizont;
                (*objekt)["startJahr"] = startJahr;
                (*objekt)["inflation"] = inflation;
                (*objekt)["steuersatz"] = steuersatz;
                return platte ? Json::schreibenWie(*objekt, *platte) : Json::schreiben(*objekt);
            };
            const Schreibweg::Ergebnis e = Schreibweg::aendern(a);
            if (unlesbar) throw JsonFehler(JsonFehlerFall::nichtKodierbar, std::string(TilomaOrdner::unlesbareEinstellungen));
            neu = ZeitstrahlEinstellungen::ausJson(e.bytes.value_or(std::string()));
        }))
        return false;
    zeitstrahlEinstellungenSetzen(std::move(*neu));
    return true;
}

bool TilomaDaten::urlaubAendern(const UrlaubAenderung& aenderung) {
    const TilomaOrdner ordner(ordnerURL_.value_or(fs::path()));
    std::optional<UrlaubDaten> neu;
    std::optional<std::string> urlaubFehler;
    if (!einweg("Urlaub", [&](const Schreibweg::Auftrag& vorlage) {
            try {
                neu = UrlaubDaten::aendern(aenderung, ordner, vorlage);
            } catch (const UrlaubFehler& f) {
                urlaubFehler = f.what();
            }
        }))
        return false;
    if (urlaubFehler) {
        fehlerSetzen(*urlaubFehler);
        return false;
    }
    urlaubSetzen(std::move(*neu));
    return true;
}

void TilomaDaten::zaehlerSchreiben(const ZaehlerEinstellungen& einstellungen) {
    const TilomaOrdner ordner(ordnerURL_.value_or(fs::path()));
    const ZaehlerEinstellungen vorher = zaehler_;
    std::optional<std::string> bytes;
    if (!einweg("Zaehler.json", [&](const Schreibweg::Auftrag& v) { bytes = einstellungen.inOrdnerSchreiben(ordner, vorher, v); }))
        return;
    zaehlerSetzen(bytes ? ZaehlerEinstellungen::ausJSON(*bytes).value_or(einstellungen) : einstellungen);
}

bool TilomaDaten::zaehlerAendern(const ZaehlerEinstellungen::Aenderung& aenderung) {
    const TilomaOrdner ordner(ordnerURL_.value_or(fs::path()));
    const ZaehlerEinstellungen vorher = zaehler_;
    std::optional<ZaehlerEinstellungen> neu;
    if (!einweg("Zaehler.json", [&](const Schreibweg::Auftrag& v) {
            neu = ZaehlerEinstellungen::imOrdnerAendern(ordner, vorher, aenderung, v);
        }))
        return false;
    zaehlerSetzen(std::move(*neu));
    return true;
}

void TilomaDaten::kategoriefarbenSchreiben(const Kategoriefarben& farben) {
    if (farben == kategoriefarben_) return;
    const TilomaOrdner ordner(ordnerURL_.value_or(fs::path()));
    const Kategoriefarben vorher = kategoriefarben_;
    std::optional<Kategoriefarben> neu;
    if (!einweg("Kategorien.csv", [&](const Schreibweg::Auftrag& v) { neu = farben.speichern(ordner, vorher, v); })) return;
    kategoriefarbenSetzen(std::move(*neu));
}

std::string TilomaDaten::zaehlerEmoji(const Messpunkt& punkt) const {
    const ZaehlerEinstellungen::Eintrag* eintrag = zaehler_.eintrag(punkt.name);
    if (eintrag && eintrag->emoji && !eintrag->emoji->empty()) return *eintrag->emoji;
    return punkt.emoji();
}

void TilomaDaten::gitOrdnerSchreiben(const std::vector<fs::path>& ordner) {
    if (!ordnerURL_) return;
    std::vector<std::string> pfade;
    std::vector<std::string> abgelehnt;
    for (const fs::path& o : ordner) {
        fs::path p = fs::absolute(o).lexically_normal();
        if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
        std::string text = p.string();
        // One folder per line: a path with a line break or NUL would forge other lines.
        if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
            abgelehnt.push_back(std::move(text));
            continue;
        }
        pfade.push_back(std::move(text));
    }
    std::stable_sort(pfade.begin(), pfade.end(),
                     [](const std::string& a, const std::string& b) { return Unicode::vergleichen(a, b) < 0; });
    // The list in the line ends the file has (a sync from another system may have changed them).
    const auto inhalt = [&](const std::optional<std::string>& platte) {
        const std::string nl = platte && platte->find("\r\n") != std::string::npos ? "\r\n" : "\n";
        std::string text = gitOrdnerKopf + nl;
        for (const std::string& p : pfade) text += "+" + p + nl;
        return text;
    };

    if (!abgelehnt.empty()) {
        std::string namen;
        for (const std::string& a : abgelehnt) {
            std::string sichtbar;
            for (char c : a) sichtbar += (c == '\r' || c == '\n' || c == '\0') ? ' ' : c;
            namen += (namen.empty() ? "\u201E" : ", \u201E") + sichtbar + "\u201C";
        }
        fehlerSetzen("Git-Ordner.txt: Ordner mit Zeilenumbruch im Pfad ausgelassen: " + namen);
    }

    const TilomaOrdner tiloma(*ordnerURL_);
    try {
        // The program's own list for the backup tool: it says what the user chose, whole.
        tiloma.dateiAendern(tiloma.wurzel / "Git-Ordner.txt", Schreibweg::Form::zeilen,
                            [&](const std::optional<std::string>& platte) -> std::optional<std::string> {
                                const std::string neu = inhalt(platte);
                                if (platte == neu) return std::nullopt;
                                return neu;
                            });
    } catch (const std::exception&) {
        // The backup tool reads the list at its next run; nothing to tell the user.
    }
}

// --- holidays ----------------------------------------------------------------

const std::vector<std::pair<std::string, std::string>>& TilomaDaten::bundeslaender() {
    static const std::vector<std::pair<std::string, std::string>> tabelle = {
        {"DE-BW", "Baden-W\u00fcrttemberg"},
        {"DE-BY", "Bayern"},
        {"DE-BE", "Berlin"},
        {"DE-BB", "Brandenburg"},
        {"DE-HB", "Bremen"},
        {"DE-HH", "Hamburg"},
        {"DE-HE", "Hessen"},
        {"DE-MV", "Mecklenburg-Vorpommern"},
        {"DE-NI", "Niedersachsen"},
        {"DE-NW", "Nordrhein-Westfalen"},
        {"DE-RP", "Rheinland-Pfalz"},
        {"DE-SL", "Saarland"},
        {"DE-SN", "Sachsen"},
        {"DE-ST", "Sachsen-Anhalt"},
        {"DE-SH", "Schleswig-Holstein"},
        {"DE-TH", "Th\u00fcringen"},
    };
    return tabelle;
}

FeiertagRegion TilomaDaten::region() const {
    FeiertagRegion r{"DE", bundesland_, std::nullopt};
    for (const auto& [code, name] : bundeslaender())
        if (code == bundesland_) r.name = name;
    return r;
}

std::string TilomaDaten::bundeslandName() const {
    for (const auto& [code, name] : bundeslaender())
        if (code == bundesland_) return name;
    return {};
}

std::string TilomaDaten::abrufen(const std::string& adresse, const NetzOptionen& optionen) {
    return Netz::abrufen(adresse, optionen);
}

void TilomaDaten::feiertageCacheLesen() {
    std::optional<FeiertagSpeicher> cache = FeiertagSpeicher::laden(appOrdner());
    if (cache && cache->ort.region && *cache->ort.region == bundesland_)
        feiertageSpeicherSetzen(std::move(cache));
    else
        feiertageSpeicherSetzen(std::nullopt);
}

void TilomaDaten::feiertageLaden(std::optional<std::int64_t> jahr) {
    if (feiertageLaedt_) {
        if (jahr) feiertageWartend_ = jahr;
        return;
    }
    // Tests name their own local service; a test that names none never reaches the real one.
    if (umgebung_.feiertageBasis.empty() && QStandardPaths::isTestModeEnabled()) return;
    Zeitpunkt nun = jetzt();
    std::int64_t aktuell = Tag::aus(nun).jahr;
    std::set<std::int64_t> gewollt{aktuell - 1, aktuell, aktuell + 1};
    if (jahr) gewollt.insert(*jahr);

    FeiertagSpeicher arbeit = feiertageSpeicher_ ? *feiertageSpeicher_ : FeiertagSpeicher::leer(region());
    arbeit.ort = region();
    std::vector<std::int64_t> laden;
    for (std::int64_t j : gewollt)
        if (std::find(arbeit.jahre.begin(), arbeit.jahre.end(), j) == arbeit.jahre.end()) laden.push_back(j);
    if (!feiertageGeladen_ || nun - *feiertageGeladen_ > std::chrono::seconds(2592000)) {
        // A year without school holidays was fetched before the states published them.
        for (std::int64_t j : arbeit.jahre) {
            if (!gewollt.count(j)) continue;
            std::string ziffern = std::to_string(j);
            bool ferienBekannt = std::any_of(arbeit.ferien.begin(), arbeit.ferien.end(), [&](const FeiertagSpanne& s) {
                return s.start.compare(0, ziffern.size(), ziffern) == 0;
            });
            if (!ferienBekannt) laden.push_back(j);
        }
    }
    if (laden.empty()) return;

    feiertageLaedtSetzen(true);
    struct Ergebnis {
        std::optional<FeiertagSpeicher> speicher;
        std::string fehler;
    };
    std::string regionBeimStart = bundesland_;
    std::string basis =
        umgebung_.feiertageBasis.empty() ? std::string(OpenHolidays::standardBasis) : umgebung_.feiertageBasis;
    NetzOptionen optionen = umgebung_.netz;
    hintergrund::ausfuehren(
        this,
        [arbeit = std::move(arbeit), laden, basis, optionen]() mutable {
            Ergebnis e;
            try {
                e.speicher = OpenHolidays::jahreLaden(
                    std::move(arbeit), laden, [&](const std::string& a) { return abrufen(a, optionen); }, basis);
            } catch (const std::exception& f) {
                e.fehler = f.what();
            }
            return e;
        },
        [this, regionBeimStart](Ergebnis e) {
            if (regionBeimStart != bundesland_) {
                // Fetched for a region that is no longer chosen.
                feiertageLaedtSetzen(false);
                feiertageLaden();
                return;
            }
            if (!e.speicher) {
                feiertageFehlerSetzen("Feiertage konnten nicht geladen werden (" + e.fehler + ").");
                feiertageLaedtSetzen(false);
                return;
            }
            feiertageSpeicherSetzen(*e.speicher);
            feiertageGeladenSetzen(jetzt());
            feiertageFehlerSetzen(std::nullopt);
            try {
                e.speicher->speichern(appOrdner());
            } catch (const std::exception&) {
                // The cache in memory is complete; the file follows after the next fetch.
            }
            feiertageLaedtSetzen(false);
        });
}

// --- setters -----------------------------------------------------------------

#define TILOMA_SETZEN(feld, signal) \
    if (feld##_ == wert) return;    \
    feld##_ = std::move(wert);      \
    emit signal();

void TilomaDaten::ordnerURLSetzen(std::optional<fs::path> wert) { TILOMA_SETZEN(ordnerURL, ordnerURLChanged) }
void TilomaDaten::tabellenSetzen(Tabellen wert) { TILOMA_SETZEN(tabellen, tabellenChanged) }
void TilomaDaten::notizListenSetzen(std::vector<std::string> wert) { TILOMA_SETZEN(notizListen, notizListenChanged) }
void TilomaDaten::aufgabenSetzen(std::vector<Aufgabe> wert) { TILOMA_SETZEN(aufgaben, aufgabenChanged) }
void TilomaDaten::fehlerSetzen(std::optional<std::string> wert) { TILOMA_SETZEN(fehler, fehlerChanged) }
void TilomaDaten::zuletztGelesenSetzen(std::optional<Zeitpunkt> wert) {
    TILOMA_SETZEN(zuletztGelesen, zuletztGelesenChanged)
}
void TilomaDaten::zeigeOrdnerwahlSetzen(bool wert) { TILOMA_SETZEN(zeigeOrdnerwahl, zeigeOrdnerwahlChanged) }
void TilomaDaten::onOrdnerGewaehltSetzen(std::function<void(const fs::path&)> aktion) {
    onOrdnerGewaehlt_ = std::move(aktion);
}
void TilomaDaten::zaehlerSetzen(ZaehlerEinstellungen wert) { TILOMA_SETZEN(zaehler, zaehlerChanged) }
void TilomaDaten::planSetzen(PlanEinstellungen wert) { TILOMA_SETZEN(plan, planChanged) }
void TilomaDaten::projekteSetzen(Projektbaum wert) { TILOMA_SETZEN(projekte, projekteChanged) }
void TilomaDaten::kategoriefarbenSetzen(Kategoriefarben wert) { TILOMA_SETZEN(kategoriefarben, kategoriefarbenChanged) }
void TilomaDaten::budgetSetzen(BudgetEinstellungen wert) { TILOMA_SETZEN(budget, budgetChanged) }
void TilomaDaten::vermoegenSetzen(std::vector<VermoegenStand> wert) { TILOMA_SETZEN(vermoegen, vermoegenChanged) }
void TilomaDaten::urlaubSetzen(UrlaubDaten wert) { TILOMA_SETZEN(urlaub, urlaubChanged) }
void TilomaDaten::zeitstrahlSetzen(std::vector<ZeitstrahlEintrag> wert) { TILOMA_SETZEN(zeitstrahl, zeitstrahlChanged) }
void TilomaDaten::zeitstrahlEinstellungenSetzen(ZeitstrahlEinstellungen wert) {
    TILOMA_SETZEN(zeitstrahlEinstellungen, zeitstrahlEinstellungenChanged)
}
void TilomaDaten::jahresplanSetzen(std::vector<PlanPosten> wert) { TILOMA_SETZEN(jahresplan, jahresplanChanged) }
void TilomaDaten::feiertageSpeicherSetzen(std::optional<FeiertagSpeicher> wert) {
    TILOMA_SETZEN(feiertageSpeicher, feiertageSpeicherChanged)
}
void TilomaDaten::feiertageGeladenSetzen(std::optional<Zeitpunkt> wert) {
    TILOMA_SETZEN(feiertageGeladen, feiertageGeladenChanged)
}
void TilomaDaten::feiertageFehlerSetzen(std::optional<std::string> wert) {
    TILOMA_SETZEN(feiertageFehler, feiertageFehlerChanged)
}
void TilomaDaten::feiertageLaedtSetzen(bool wert) {
    if (feiertageLaedt_ == wert) return;
    feiertageLaedt_ = wert;
    emit feiertageLaedtChanged();
    // A year asked for during the fetch comes next, also after a failure.
    if (!wert)
        if (auto j = std::exchange(feiertageWartend_, std::nullopt)) feiertageLaden(j);
}

void TilomaDaten::aufgabenWartenSetzen(bool wert) { TILOMA_SETZEN(aufgabenWarten, aufgabenWartenChanged) }

void TilomaDaten::standSetzen(Dateistand wert) {
    ++standGeneration_;
    TILOMA_SETZEN(stand, standChanged)
}

#undef TILOMA_SETZEN

void TilomaDaten::bundeslandSetzen(std::string wert) {
    if (bundesland_ != wert) {
        bundesland_ = std::move(wert);
        emit bundeslandChanged();
    }
    // What follows runs also when the region stays: choosing it again refetches.
    einstellungen().setValue("FeiertagRegion", qt(bundesland_));
    feiertageGeladenSetzen(std::nullopt);
    feiertageSpeicherSetzen(std::nullopt);
    feiertageLaden();
}
