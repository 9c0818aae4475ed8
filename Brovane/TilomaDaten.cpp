/*
 * Keeps an in-memory copy of the tables and tasks in a chosen folder and reloads it when files
 * there change. neuLaden reads in the thread pool, ladenFertig decides back on the GUI thread
 * whether the result still counts, and ladenAnwenden publishes it through setters that signal only
 * when a value differs. The first applied load starts a timer, whose checks compare a fresh
 * listing of modification dates with stand_ and ask for another load on a difference. Pool work
 * gets copies instead of members, and generation counters sort out late results.
 */
#include "Brovane/TilomaDaten.h"

#include <QFutureWatcher>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QtConcurrent/QtConcurrent>

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <system_error>
#include <unordered_map>

#include "Brovane/Text.h"
#include "core/AufgabenCSV.h"
#include "core/CSV.h"
#include "core/TilomaOrdner.h"
#include "core/WiederholungDatei.h"
#include "plattform/Dateikoordinator.h"

namespace fs = std::filesystem;

namespace {

// Upper limit handed to the coordinator for one side file: 16 MiB, or 16777216 bytes.
constexpr std::size_t maxNebendateiBytes = 16u * 1024 * 1024;

// Runs `arbeit` in the thread pool and hands its result to `fertig` on the
// thread of `kontext` (the GUI thread). The watcher dies with the context.
template <typename Arbeit, typename Fertig>
void imHintergrund(QObject* kontext, Arbeit arbeit, Fertig fertig) {
    using Ergebnis = std::invoke_result_t<Arbeit>;
    auto* waechter = new QFutureWatcher<Ergebnis>(kontext);
    QObject::connect(waechter, &QFutureWatcher<Ergebnis>::finished, kontext, [waechter, fertig = std::move(fertig)] {
        Ergebnis e = waechter->result();
        waechter->deleteLater();
        fertig(std::move(e));
    });
    // The future is set after the signal is connected, so even work that ends at once is reported.
    waechter->setFuture(QtConcurrent::run(std::move(arbeit)));
}

std::optional<std::string> nebendateiLesen(const TilomaOrdner& ordner, std::string_view name) {
    try {
        return Dateikoordinator::lesenFallsVorhanden(ordner.url(name), maxNebendateiBytes);
    } catch (const std::exception&) {
        // Unreadable side files count as missing, as the phone application treats them.
        return std::nullopt;
    }
}

}  // namespace

// What one background read brings back. The generation and the folder travel with the data so that
// ladenFertig can tell whether the result is still wanted.
struct TilomaDaten::Ladeergebnis {
    std::uint64_t generation = 0;
    fs::path wurzel;
    Dateistand stand;
    Tabellen tabellen;
};

TilomaDaten::TilomaDaten(QObject* parent) : TilomaDaten(Umgebung{}, parent) {}

// The fallback settings must exist before starten() runs, because it reads the region and the
// folder from them.
TilomaDaten::TilomaDaten(Umgebung umgebung, QObject* parent) : QObject(parent), umgebung_(std::move(umgebung)) {
    if (!umgebung_.einstellungen) eigeneEinstellungen_ = std::make_unique<QSettings>();
    if (umgebung_.feiertageBasis.empty()) umgebung_.feiertageBasis = "https://openholidaysapi.org";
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
    // Needs bundesland_ to be set already, since the cached holidays are compared with it.
    feiertageCacheLesenBeimStart();
    ordnerWiederherstellen();
}

void TilomaDaten::feiertageCacheLesenBeimStart() {
    std::optional<FeiertagSpeicher> cache = FeiertagSpeicher::laden(appOrdner());
    // A cache for another region, or one without a region, is dropped rather than shown for the
    // wrong place.
    if (cache && cache->ort.region && *cache->ort.region == bundesland_)
        feiertageSpeicherSetzen(std::move(cache));
    else
        feiertageSpeicherSetzen(std::nullopt);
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
    // The folder must be set first: neuLaden returns without doing anything while ordnerURL_ is
    // empty.
    ordnerURLSetzen(ordner);
    neuLaden();
}

void TilomaDaten::ordnerUebernehmen(const fs::path& gewaehlt) {
    fs::path ordner = fs::absolute(gewaehlt).lexically_normal();
    // A path with a trailing slash has an empty last part: "/a/Tiloma/" becomes "/a/Tiloma", so
    // that name is "Tiloma" and not empty.
    if (!ordner.has_filename() && ordner.has_parent_path()) ordner = ordner.parent_path();
    std::string name = ordner.filename().string();

    TilomaOrdner tiloma(ordner);
    std::error_code ec;
    // One of three signs is enough: data files, a folder plan, or just the name. The name lets a
    // still empty folder through, and einrichten is called only after this test.
    bool istTiloma = tiloma.enthaeltDaten() || fs::exists(tiloma.ordnerplanUrl(), ec) || name == "Tiloma";
    std::optional<Ordnerplan> plan;
    if (istTiloma) plan = tiloma.einrichten();
    if (!istTiloma || !plan) {
        fehlerSetzen("In \u201E" + name +
                     "\u201C liegen keine Tiloma-Dateien (Ordner.json, Tiloma.json, Aufgaben.csv \u2026). "
                     "Bitte den Ordner \u201ETiloma\u201C in iCloud Drive w\u00e4hlen.");
        return;
    }
    // Reached only when the folder was accepted. A refused one leaves the saved setting, the
    // current folder and the loaded data as they were.
    einstellungen().setValue("TilomaOrdner", qt(ordner.string()));
    ordnerURLSetzen(ordner);
    neuLaden();
    if (onOrdnerGewaehlt_) onOrdnerGewaehlt_(ordner);
}

fs::path TilomaDaten::standardAppOrdner() {
    QString basis = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return fs::path(utf8(basis)) / "Mervask";
}

fs::path TilomaDaten::appOrdner() const {
    fs::path ordner = umgebung_.appOrdner.empty() ? standardAppOrdner() : umgebung_.appOrdner;
    std::error_code ec;
    fs::create_directories(ordner, ec);  // a failure shows up when the folder is used
    return ordner;
}

fs::path TilomaDaten::iCloudOrdnerVorschlag() {
    fs::path heim;
    // The home directory comes from the user database first; Qt's answer is used only when that
    // entry is missing or empty.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) heim = pw->pw_dir;
    if (heim.empty()) heim = utf8(QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
    fs::path wolke = heim / "Library/Mobile Documents/com~apple~CloudDocs";
    std::error_code ec;
    // On Linux the cloud drive is wherever the household syncs it; start at home then.
    return fs::is_directory(wolke, ec) ? wolke : heim;
}

fs::path TilomaDaten::sicherungsOrdner() const { return appOrdner() / "Sicherungen"; }

// --- loading -----------------------------------------------------------------

TilomaDaten::Tabellen TilomaDaten::tabellenLesen(const std::vector<std::string>& namen, const fs::path& wurzel) {
    // Runs in the thread pool and therefore works on its arguments alone, with a folder object of
    // its own.
    TilomaOrdner ordner(wurzel);
    Tabellen aus;
    for (const std::string& name : namen) {
        try {
            aus.emplace(name, ordner.tabelleLesen(name));
        } catch (const std::exception&) {
            // A table that cannot be read is simply missing; its views show no data.
        }
    }
    return aus;
}

void TilomaDaten::neuLaden() {
    if (!ordnerURL_) return;
    // One load runs at a time. Requests made during it are merged into a single flag, so three
    // calls in that time cause one further load, started by ladenFertig.
    if (laedt_) {
        nochmalLaden_ = true;
        return;
    }
    laedt_ = true;
    nochmalLaden_ = false;
    // Numbers the loads in the order they start; ladenFertig accepts only a number above the last
    // one applied.
    std::uint64_t generation = ++ladeGeneration_;
    fs::path wurzel = *ordnerURL_;
    std::vector<std::string> namen(TilomaOrdner::tabellenNamen.begin(), TilomaOrdner::tabellenNamen.end());
    imHintergrund(
        this,
        [generation, wurzel, namen] {
            // Shared, because the future's result is copied out of the watcher; this way only the
            // pointer is copied and not the tables.
            auto e = std::make_shared<Ladeergebnis>();
            e->generation = generation;
            e->wurzel = wurzel;
            // Listed before reading: a file that changes during the read differs from
            // this snapshot and causes one more load.
            e->stand = dateiStand(wurzel);
            e->tabellen = tabellenLesen(namen, wurzel);
            return e;
        },
        [this](std::shared_ptr<Ladeergebnis> e) { ladenFertig(std::move(e)); });
}

void TilomaDaten::ladenFertig(std::shared_ptr<Ladeergebnis> e) {
    // Cleared before anything else, since neuLaden at the end would otherwise only set the flag
    // again. If the folder changed from A to B during the read, A's result is dropped here and the
    // noted request then reads B.
    laedt_ = false;
    // A read of a folder that is no longer the store's, or older than one applied, is dropped.
    if (ordnerURL_ && *ordnerURL_ == e->wurzel && e->generation > angewandteGeneration_) {
        angewandteGeneration_ = e->generation;
        ladenAnwenden(*e);
    }
    if (nochmalLaden_) neuLaden();
}

void TilomaDaten::ladenAnwenden(Ladeergebnis& e) {
    TilomaOrdner ordner(e.wurzel);
    // The tables come first: the tasks below are parsed from tabellen_, not from the result, whose
    // tables have been moved away.
    tabellenSetzen(std::move(e.tabellen));

    // Tasks, with their side files.
    Wiederholungseintraege wiederholungen;
    if (auto text = nebendateiLesen(ordner, WiederholungDatei::dateiname())) wiederholungen = WiederholungDatei::lesen(*text);
    std::vector<Aufgabe> neu;
    if (auto it = tabellen_.find("Aufgaben"); it != tabellen_.end()) neu = AufgabenCSV::lesen(it->second, wiederholungen);
    // Must run before aufgabenSetzen, while aufgaben_ still holds the previous tasks to compare
    // with and to save.
    verlustPruefen(aufgaben_, neu);
    aufgabenSetzen(std::move(neu));

    zuletztGelesenSetzen(jetzt());
    // This listing was taken before the tables were read and becomes the baseline for the next
    // timed check.
    standSetzen(std::move(e.stand));
    if (!pruefTimer_) pruefTimerStarten();
    emit geladen();
}

// --- change detection --------------------------------------------------------

TilomaDaten::Dateistand TilomaDaten::dateiStand(const fs::path& wurzel) {
    // Maps the path of each .csv, .json and .md file to its modification date, so an added,
    // removed or changed file makes two listings unequal. Subfolders are listed only if the folder
    // plan names them, and folders that cannot be opened are left out.
    Dateistand aus;
    TilomaOrdner ordner(wurzel);
    std::vector<fs::path> ordnerListe{wurzel};
    for (const auto& [schluessel, name] : ordner.ordnerplan().ordner) {
        (void)name;
        fs::path p = ordner.ordnerUrl(schluessel);
        // A plan entry may lead to the root itself, which is already in the list.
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
    // The old timer is deleted after the member points to the new one, so pruefTimer_ never
    // dangles, not even for receivers of the signal below.
    delete alt;
    emit pruefTimerChanged();
}

void TilomaDaten::aenderungenPruefen() {
    // A running load refreshes the snapshot itself; a running listing is not doubled.
    if (!ordnerURL_ || laedt_ || pruefungLaeuft_) return;
    pruefungLaeuft_ = true;
    fs::path wurzel = *ordnerURL_;
    // Remembers which snapshot the listing will be compared with. If it was 5 and a load sets a
    // new snapshot meanwhile, the counter is 6 and the listing is discarded as outdated.
    std::uint64_t generation = standGeneration_;
    // Listed off the GUI thread, since the folder may lie on a slow mount.
    imHintergrund(
        this, [wurzel] { return dateiStand(wurzel); },
        [this, wurzel, generation](Dateistand neu) {
            pruefungLaeuft_ = false;
            if (laedt_ || generation != standGeneration_ || !ordnerURL_ || *ordnerURL_ != wurzel) return;
            if (neu == stand_) return;
            // The new listing is stored before the load starts; the load later replaces it with
            // the one it took itself.
            standSetzen(std::move(neu));
            neuLaden();
        });
}

// --- tasks -------------------------------------------------------------------

std::string TilomaDaten::zeitstempel(Zeitpunkt moment) {
    std::time_t t = std::chrono::system_clock::to_time_t(moment);
    std::tm lokal{};
    ::localtime_r(&t, &lokal);
    char text[32];
    // Uses hyphens between the time parts too, because the text becomes part of a file name.
    // tm_mon counts from 0 and tm_year from 1900, hence the additions.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d-%02d-%02d", lokal.tm_year + 1900, lokal.tm_mon + 1,
                  lokal.tm_mday, lokal.tm_hour, lokal.tm_min, lokal.tm_sec);
    return text;
}

// Compares tasks by id, so edited or reordered tasks do not count as lost; only ids that are gone
// from the new list do.
void TilomaDaten::verlustPruefen(const std::vector<Aufgabe>& vorher, const std::vector<Aufgabe>& neu) {
    if (vorher.empty()) return;
    // The keys are views and hold no text of their own: neu must stay unchanged while the map is
    // in use.
    std::unordered_map<std::string_view, bool> ids;
    ids.reserve(neu.size());
    for (const Aufgabe& a : neu) ids.emplace(a.id, true);
    std::size_t fehlend = 0;
    for (const Aufgabe& a : vorher)
        if (!ids.count(a.id)) ++fehlend;
    // Reports from 10 missing tasks on, and only if they make up at least a quarter. Of 100 tasks,
    // 24 missing stay silent (96 < 100) and 25 are reported; 9 missing out of 12 are not.
    if (fehlend < 10 || 4 * fehlend < vorher.size()) return;

    fs::path ordner = sicherungsOrdner();
    std::error_code ec;
    fs::create_directories(ordner, ec);
    // Folder and copy are restricted to the owner, since the copy holds the full task list.
    fs::permissions(ordner, fs::perms::owner_all, ec);
    try {
        Dateikoordinator::rohSchreiben(ordner / (zeitstempel(jetzt()) + "_Aufgaben-vor-Verlust.csv"),
                                       CSV::schreiben(AufgabenCSV::schreiben(vorher)), 0600u);
    } catch (const std::exception&) {
        // The warning below still tells the user; the copy is a courtesy.
    }
    fehlerSetzen("In Aufgaben.csv fehlen " + std::to_string(fehlend) +
                 " Aufgaben gegen\u00fcber dem vorigen Stand. Eine Kopie des vorigen Stands liegt in den "
                 "Sicherungen (\u2026_Aufgaben-vor-Verlust.csv).");
}

// --- setters -----------------------------------------------------------------

#define TILOMA_SETZEN(feld, signal)      \
    if (feld##_ == wert) return;         \
    feld##_ = std::move(wert);           \
    emit signal();

// The macro's return leaves the whole setter when the value is equal, so neither the assignment
// nor the signal happens. Work that must run regardless has to stand before the macro.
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
void TilomaDaten::feiertageSpeicherSetzen(std::optional<FeiertagSpeicher> wert) {
    TILOMA_SETZEN(feiertageSpeicher, feiertageSpeicherChanged)
}
void TilomaDaten::feiertageGeladenSetzen(std::optional<Zeitpunkt> wert) {
    TILOMA_SETZEN(feiertageGeladen, feiertageGeladenChanged)
}
void TilomaDaten::feiertageFehlerSetzen(std::optional<std::string> wert) {
    TILOMA_SETZEN(feiertageFehler, feiertageFehlerChanged)
}
void TilomaDaten::feiertageLaedtSetzen(bool wert) { TILOMA_SETZEN(feiertageLaedt, feiertageLaedtChanged) }

void TilomaDaten::standSetzen(Dateistand wert) {
    // Counted before the macro, so even an equal snapshot outdates a listing that is still
    // running.
    ++standGeneration_;
    TILOMA_SETZEN(stand, standChanged)
}

void TilomaDaten::bundeslandSetzen(std::string wert) {
    if (bundesland_ != wert) {
        bundesland_ = std::move(wert);
        emit bundeslandChanged();
    }
    // Runs even for an unchanged region: the setting is written, and the loaded holidays and their
    // time are cleared, as they may belong to the former region.
    einstellungen().setValue("FeiertagRegion", qt(bundesland_));
    feiertageGeladenSetzen(std::nullopt);
    feiertageSpeicherSetzen(std::nullopt);
}

#undef TILOMA_SETZEN
