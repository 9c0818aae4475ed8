/*
 * Turns file names of the shared folder into paths and carries out reads, writes and set-up on
 * them. A name is checked, looked up in the folder plan and then matched against the entries on
 * disk; reads take the newer of the planned copy and a stray one in the root, while writes go to
 * the planned place. Content changes are packed into a Schreibweg::Auftrag whose callback may run
 * more than once, so the callbacks reset whatever they report to the outside. The state shared
 * between calls is a cache of parsed plans, guarded by a mutex. Set-up has a fixed order: read the
 * plan, create its folders, move loose files, and write the plan last.
 */
#include "core/ordner/TilomaOrdner.h"

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/basis/CSV.h"
#include "core/basis/ImportFehler.h"
#include "core/basis/Json.h"
#include "core/basis/Unicode.h"
#include "plattform/Dateikennung.h"
#include "plattform/Dateikoordinator.h"

namespace fs = std::filesystem;

namespace {

// A lookup's result. The path is filled in even when nothing was found, so that a caller about to
// write knows where the file belongs.
struct Eintrag {
    fs::path pfad;
    bool vorhanden = false;
};

bool nurAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Asks about the entry itself and does not follow a link: a link whose target is gone still counts
// as taken.
bool vorhanden(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// The entry `name` of a folder. Names synced from the phone may arrive
// decomposed (NFD), so a missing name is looked for among the entries by its
// composed form; a pure ASCII name has no other canonical spelling.
Eintrag eintragFinden(const fs::path& ordner, std::string_view name) {
    fs::path p = ordner / name;
    // The direct hit comes first, so the folder is listed only for a missing name with non-ASCII
    // characters.
    if (vorhanden(p)) return {p, true};
    if (nurAscii(name)) return {p, false};
    std::string gesucht = Unicode::nfc(name);
    std::error_code ec;
    // Returns the path as the disk spells it, not as it was asked for. A folder that cannot be
    // listed ends the loop at once and counts as not holding the name.
    for (fs::directory_iterator it(ordner, ec), ende; !ec && it != ende; it.increment(ec))
        if (Unicode::nfc(it->path().filename().string()) == gesucht) return {it->path(), true};
    return {p, false};
}

// A path of the plan ("Datei" or "Ordner/Datei") below the root.
Eintrag aufloesen(const fs::path& wurzel, std::string_view relativ) {
    // Folder and file are looked up separately, since either may be decomposed on disk. "A/b.csv"
    // first finds "A", then "b.csv" inside the spelling of "A" that was found. Only the first
    // slash splits.
    auto trenner = relativ.find('/');
    if (trenner == std::string_view::npos) return eintragFinden(wurzel, relativ);
    Eintrag ordner = eintragFinden(wurzel, relativ.substr(0, trenner));
    if (!ordner.vorhanden) return {ordner.pfad / relativ.substr(trenner + 1), false};
    return eintragFinden(ordner.pfad, relativ.substr(trenner + 1));
}

// Every name joined onto the root must stay one entry inside it.
void namePruefen(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        throw DateiFehler(DateiFehlerFall::nichtGefunden, "„" + std::string(name) + "“ ist kein gültiger Dateiname.");
}

// Moved together with "Aufgaben.csv" by dateienEinordnen.
constexpr std::string_view nebendateien[] = {"Wiederholung.csv", "Abhaengigkeiten.csv"};

}  // namespace

namespace {

// The plans read last, by file, with the state of the file they came from: every lookup
// looks at the plan, so a change made by the phone application counts at once, but the
// file is read and parsed again only after it changed.
struct GelesenerPlan {
    Dateikennung kennung;
    Ordnerplan plan;
};

// Guards the map of plans only. It is not held while a file is read, so a slow read does not block
// lookups in other folders.
std::mutex planSperre;
std::map<std::string, GelesenerPlan>& gelesenePlaene() {
    static std::map<std::string, GelesenerPlan> plaene;
    return plaene;
}

// Gives a usable plan in every case a DateiFehler or missing result covers: no bytes, bytes that
// do not decode and a failed read all end at the defaults. A plan that decodes is completed with
// the defaults for what it lacks.
Ordnerplan planLesen(const fs::path& datei) {
    try {
        if (auto bytes = Dateikoordinator::rohLesen(datei, Ordnerplan::maxBytes))
            if (auto plan = Ordnerplan::lesen(*bytes)) return plan->mitVorgaben();
    } catch (const DateiFehler&) {
        // Unreadable or too large: the defaults hold.
    }
    return Ordnerplan::standard();
}

}  // namespace

Ordnerplan TilomaOrdner::ordnerplan() const {
    const fs::path datei = ordnerplanUrl();
    // Taken before the fingerprint, and the fingerprint before the read. If the file changes in
    // between, the newer plan is stored under the older fingerprint; the next call then sees a
    // different one and reads again. With the fingerprint taken after the read, an old plan could
    // pass for the current one.
    const std::int64_t beginn = Dateikennung::jetztNs();
    const std::optional<Dateikennung> kennung = Dateikennung::von(datei);
    if (!kennung) return Ordnerplan::standard();
    {
        std::lock_guard sperre(planSperre);
        auto& plaene = gelesenePlaene();
        // A hit needs the same path and an equal fingerprint. The plan is returned as a copy, so
        // it stays valid after the lock is released and the map is cleared.
        if (auto it = plaene.find(datei.string()); it != plaene.end() && it->second.kennung == *kennung)
            return it->second.plan;
    }
    // Read without the lock: two threads may parse the same file at once, and the later one simply
    // overwrites the entry.
    Ordnerplan plan = planLesen(datei);
    // A fingerprint that does not count as reliable for this start time is not kept; the plan is
    // still returned, and the next call reads the file again.
    if (kennung->verlaesslichNach(beginn)) {
        std::lock_guard sperre(planSperre);
        auto& plaene = gelesenePlaene();
        // A handful of folders in a program's life; tests make many.
        if (plaene.size() >= 32) plaene.clear();
        plaene.insert_or_assign(datei.string(), GelesenerPlan{*kennung, plan});
    }
    return plan;
}

TilomaOrdner::TilomaOrdner(fs::path wurzel) : wurzel(std::move(wurzel)) {
    // The parameter of the same name has been moved from by now, so the member has to be named
    // through `this`.
    Dateikoordinator::geteilterOrdner(this->wurzel);
}

// Looks in both places and decides by what exists. With neither copy present the planned path
// comes back, so a reader reports the missing file there. With both, a root copy from 12:05 beats
// a planned one from 12:00; at equal times the planned one wins, because the comparison is strict.
fs::path TilomaOrdner::url(std::string_view dateiname) const {
    namePruefen(dateiname);
    Ordnerplan plan = ordnerplan();
    std::string relativ = plan.pfad(dateiname);
    Eintrag geplant = aufloesen(wurzel, relativ);
    // The plan keeps this file in the root, so there is no second place to compare.
    if (relativ == dateiname) return geplant.pfad;
    Eintrag inWurzel = eintragFinden(wurzel, dateiname);
    if (!inWurzel.vorhanden) return geplant.pfad;
    if (!geplant.vorhanden) return inWurzel.pfad;
    return aenderungsdatum(inWurzel.pfad) > aenderungsdatum(geplant.pfad) ? inWurzel.pfad : geplant.pfad;
}

// Ignores a newer copy in the root. Writers therefore pair this path with `url` as their source,
// or the root copy's content would be left out.
fs::path TilomaOrdner::zielUrl(std::string_view dateiname) const {
    namePruefen(dateiname);
    return aufloesen(wurzel, ordnerplan().pfad(dateiname)).pfad;
}

fs::path TilomaOrdner::csvUrl(std::string_view tabelle) const { return url(std::string(tabelle) + ".csv"); }

// Built straight from the root: `url` asks ordnerplan, which asks for this path, so going through
// `url` would never end.
fs::path TilomaOrdner::ordnerplanUrl() const { return wurzel / Ordnerplan::dateiname; }

// Tries the plan's folder for the key, then the key itself as a folder name, then the root. The
// returned folder need not exist.
fs::path TilomaOrdner::ordnerUrl(std::string_view schluessel) const {
    Ordnerplan plan = ordnerplan();
    std::optional<std::string> name = plan.ordnerFuer(schluessel);
    if (!name && Ordnerplan::gueltigerOrdnername(schluessel)) name = std::string(schluessel);
    // A key that is no folder name either leaves nothing but the root.
    if (!name) return wurzel;
    return eintragFinden(wurzel, *name).pfad;
}

std::chrono::system_clock::time_point TilomaOrdner::aenderungsdatum(const fs::path& datei) {
    struct stat st {};
    // Follows links, unlike `vorhanden`: a dangling link exists there but gets the earliest time
    // here, and so loses against a copy with a real date.
    if (::stat(datei.c_str(), &st) != 0) return std::chrono::system_clock::time_point::min();
    auto seit1970 = std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
    // Cuts off what the system clock cannot hold. On a clock counting microseconds, 1.000000900 s
    // becomes 1.000000 s, so two copies that close together count as equally old.
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(seit1970));
}

bool TilomaOrdner::enthaeltDaten() const {
    if (vorhanden(wurzel / "Tiloma.json")) return true;
    // csvUrl gives a path even for a missing table, hence the check on disk.
    for (std::string_view t : tabellenNamen)
        if (vorhanden(csvUrl(t))) return true;
    return false;
}

// The plan is written last. When an earlier step fails, folders already made and files already
// moved stay, and a later call carries on from there, since existing folders and files already in
// place are passed over.
std::optional<Ordnerplan> TilomaOrdner::einrichten() const {
    try {
        std::optional<std::string> bytes;
        try {
            bytes = Dateikoordinator::lesenFallsVorhanden(ordnerplanUrl(), Ordnerplan::maxBytes);
        } catch (const DateiFehler& f) {
            // A plan too large to be one is left alone like any other that
            // does not decode; an unreadable file counts as missing.
            if (f.fall() == DateiFehlerFall::zuGross) return std::nullopt;
        }
        std::optional<Ordnerplan> vorher;
        if (bytes) {
            vorher = Ordnerplan::lesen(*bytes);
            if (!vorher) return std::nullopt;
        }
        // Without a readable plan the start is an empty one, so every entry comes from the
        // defaults.
        Ordnerplan plan = (vorher ? *vorher : Ordnerplan({}, {})).mitVorgaben();

        for (const std::string& name : plan.gueltigeOrdner()) {
            std::error_code ec;
            // Goes through the lookup so that a folder with a decomposed name is used again
            // instead of getting a twin. A folder that already exists is no error.
            fs::create_directories(eintragFinden(wurzel, name).pfad, ec);
            if (ec) return std::nullopt;
        }
        dateienEinordnen(plan);
        // The defaults added nothing, so the file is not touched.
        if (vorher && *vorher == plan) return plan;

        const std::string daten = plan.jsonDaten();
        if (daten.empty()) return std::nullopt;
        // Only the entries the plan lacked are added: keys the program does not know and the
        // file's order and layout stay.
        const nlohmann::json alt = vorher ? Json::lesen(vorher->jsonDaten()).value_or(nlohmann::json::object())
                                          : nlohmann::json::object();
        // `alt` is the plan as read, `neu` the completed one; only their difference is applied to
        // the bytes on disk.
        const nlohmann::json neu = Json::lesen(daten).value_or(nlohmann::json::object());
        bool unlesbar = false;
        dateiAendern(ordnerplanUrl(), Schreibweg::Form::json, [&](const std::optional<std::string>& platte) -> std::optional<std::string> {
            if (!platte) return daten;
            const auto gelesen = Json::lesen(*platte, Ordnerplan::maxBytes);
            // Judged again on the settled bytes, because the file may have changed since the first
            // read above. Returning nothing leaves it alone, and the flag carries the refusal out
            // of the callback.
            unlesbar = !gelesen || !Ordnerplan::lesen(*platte);
            if (unlesbar) return std::nullopt;
            return Json::schreibenWie(JsonAenderung::anwenden(*gelesen, alt, neu), *platte);
        });
        if (unlesbar) return std::nullopt;
        return plan;
    } catch (const std::exception&) {
        // Every failure of the set-up is a refusal; the caller words it.
        return std::nullopt;
    }
}

void TilomaOrdner::dateienEinordnen(const Ordnerplan& plan) const {
    struct Datei {
        std::string name;
        bool ordner;
    };
    // The root is listed in full before anything moves: renaming entries while iterating over them
    // leaves open which ones the iterator still shows.
    std::vector<Datei> dateien;
    std::error_code ec;
    for (fs::directory_iterator it(wurzel, ec), ende; !ec && it != ende; it.increment(ec)) {
        std::error_code ec2;
        bool istOrdner = it->is_directory(ec2);
        // An entry whose kind cannot be determined is treated as a file; if it cannot be moved, it
        // stays.
        dateien.push_back({it->path().filename().string(), istOrdner && !ec2});
    }

    auto verschieben = [](const fs::path& von, const fs::path& nach) {
        try {
            Dateikoordinator::verschiebenOhneErsetzen(von, nach);
            return true;
        } catch (const DateiFehler&) {
            // What cannot be moved stays in the root and is still found there.
            return false;
        }
    };

    for (const Datei& d : dateien) {
        // Hidden files and folders stay in the root.
        if (d.name.starts_with('.') || d.ordner) continue;
        auto ordnerName = plan.ordnerName(d.name);
        if (!ordnerName) continue;
        Eintrag zielOrdner = eintragFinden(wurzel, *ordnerName);
        // Both copies stay where they are, and `url` picks the newer one at each read.
        if (eintragFinden(zielOrdner.pfad, d.name).vorhanden) continue;
        if (!verschieben(wurzel / d.name, zielOrdner.pfad / d.name)) continue;
        // The task file's side files live beside it; left behind, every
        // repetition and link of the tasks would be lost.
        if (d.name == "Aufgaben.csv")
            for (std::string_view neben : nebendateien) {
                fs::path von = wurzel / neben;
                std::error_code ec2;
                // Asks the disk and not `dateien`, which dates from before the moves. Each side
                // file is decided by itself, so one that is already at the target does not hold
                // back the other.
                if (vorhanden(von) && !fs::is_directory(von, ec2) && !eintragFinden(zielOrdner.pfad, neben).vorhanden)
                    verschieben(von, zielOrdner.pfad / neben);
            }
    }
}

std::vector<std::string> TilomaOrdner::kopfSpaltenVon(std::string_view tabelle) {
    // The column strings go to the CSV reader unchanged, including "*" and those with a "|".
    static const std::pair<std::string_view, std::vector<std::string>> bekannt[] = {
        {"FixeAusgabenArten", {"Stichwort", "Art"}},
        {"FixeAusgabenWoerter", {"Wort", "Art"}},
        {"EinnahmenArten", {"Stichwort", "Art"}},
        {"BudgetPosten", {"Name", "Betrag"}},
        {"BudgetPlan", {"Id", "Name"}},
        {"EVLadungen", {"car id", "date", "percent"}},
        {"Nebenkosten", {"date|datum"}},
        {"Karten", {"card|karte|name", "number|nummer"}},
        {"BudgetPlanPruefen", {"Id"}},
        // Read by position: its first row is the header, whatever it is called.
        {"Einnahmen", {"*"}},
        {"Kategorien", {"Kategorie", "Farbe"}},
    };
    // The whole name must match, case included: "BudgetPlan" does not catch "BudgetPlanPruefen".
    // An unlisted table such as "Ausgaben" gets an empty list.
    for (const auto& [name, spalten] : bekannt)
        if (name == tabelle) return spalten;
    return {};
}

Tabelle TilomaOrdner::tabelleLesen(std::string_view tabelle, const std::vector<std::string>& kopfSpalten) const {
    return CSV::dateiLesen(csvUrl(tabelle), maxTabellenBytes,
                           kopfSpalten.empty() ? kopfSpaltenVon(tabelle) : kopfSpalten);
}

// Overwrites place, source, form and change in a copy of `vorlage`; its other fields, such as the
// size limit, hold as given. A source set in `vorlage` is lost even when `quelle` is empty.
Schreibweg::Ergebnis TilomaOrdner::dateiAendern(const fs::path& ziel, Schreibweg::Form form,
                                               const Schreibweg::Aenderung& aendern, const Schreibweg::Auftrag& vorlage,
                                               const fs::path& quelle) const {
    Schreibweg::Auftrag a = vorlage;
    a.ziel = ziel;
    a.quelle = quelle;
    a.form = form;
    a.aendern = aendern;
    return Schreibweg::aendern(a);
}

// Reads from where a reader would look and writes to the planned place. An exception from
// `waehlen` passes through, and nothing is written.
Tabelle TilomaOrdner::tabelleBewahrendSchreiben(std::string_view name,
                                                const std::function<Tabelle(const Tabelle* platte)>& waehlen,
                                                const Schreibweg::Auftrag& vorlage, Schreibweg::Ergebnis* ergebnis) const {
    const fs::path ziel = zielUrl(std::string(name) + ".csv");
    Schreibweg::Auftrag a = vorlage;
    a.ziel = ziel;
    // A newer copy in the root is what the program showed, and is merged into the planned place.
    a.quelle = csvUrl(name);
    a.form = Schreibweg::Form::tabelle;
    a.maxBytes = maxTabellenBytes;
    a.kopfSpalten = kopfSpaltenVon(name);
    // Lives outside the callback to carry the choice out. When the file changes before the
    // replace, `waehlen` runs again and the last choice counts, so it must not rely on being
    // called once.
    std::optional<Tabelle> gewaehlt;
    a.aendern = [&](const std::optional<std::string>& platte) -> std::optional<std::string> {
        if (!platte) {
            gewaehlt = waehlen(nullptr);
            return CSV::schreiben(*gewaehlt);
        }
        // Parsed with the same columns that schreibenWie gets below; with others, the rows of
        // `form` would not match the lines of the file.
        const Tabelle form = CSV::lesen(*platte, a.kopfSpalten);
        gewaehlt = waehlen(&form);
        // Lines up to the header, blank lines and rows the change left alone keep their bytes.
        return CSV::schreibenWie(*gewaehlt, *platte, form, a.kopfSpalten);
    };
    Schreibweg::Ergebnis e = Schreibweg::aendern(a);
    if (ergebnis) *ergebnis = std::move(e);
    // Relies on the change having run at least once; when Schreibweg::aendern throws, this line is
    // not reached.
    return std::move(*gewaehlt);
}

// Shorthand for callers that only set the wait: no backup and no folder for the loss guard.
Tabelle TilomaOrdner::tabelleBewahrendSchreiben(std::string_view name,
                                                const std::function<Tabelle(const Tabelle* platte)>& waehlen,
                                                const Ruhelesung::Zeiten& zeiten, const Ruhelesung::Uhr& uhr,
                                                const std::function<void()>& wartet) const {
    Schreibweg::Auftrag vorlage;
    vorlage.zeiten = zeiten;
    vorlage.uhr = uhr;
    vorlage.wartet = wartet;
    return tabelleBewahrendSchreiben(name, waehlen, vorlage);
}

void TilomaOrdner::tabelleSchreiben(const Tabelle& tabelle, std::string_view name,
                                    const Schreibweg::Auftrag& vorlage) const {
    // Ignores the rows on disk, so a row missing from `tabelle` disappears from the file. The
    // table is copied on each run because the change may be repeated.
    tabelleBewahrendSchreiben(name, [&](const Tabelle*) { return tabelle; }, vorlage);
}

std::optional<std::string> TilomaOrdner::tilomaJsonLesen() const {
    try {
        // Does not go through `url`, so the plan has no say in where this file is looked for.
        return Dateikoordinator::lesenFallsVorhanden(wurzel / "Tiloma.json", maxTilomaJsonBytes);
    } catch (const std::exception&) {
        // Unreadable or larger than any real file: as if there were none.
        return std::nullopt;
    }
}

std::optional<std::string> TilomaOrdner::jsonLesen(std::string_view dateiname) const {
    try {
        // `url` is called inside the try, so an invalid name also gives nothing instead of
        // throwing.
        return Dateikoordinator::lesenFallsVorhanden(url(dateiname), Json::standardGrenze);
    } catch (const std::exception&) {
        // The caller keeps its defaults; there is nobody to tell.
        return std::nullopt;
    }
}

std::optional<std::string> TilomaOrdner::jsonAendern(
    std::string_view dateiname,
    const std::function<std::optional<std::string>(const std::optional<std::string>&)>& anwenden,
    const Schreibweg::Auftrag& vorlage) const {
    Schreibweg::Auftrag a = vorlage;
    a.ziel = zielUrl(dateiname);
    a.quelle = url(dateiname);
    a.form = Schreibweg::Form::json;
    a.maxBytes = Json::standardGrenze;
    a.aendern = anwenden;
    return Schreibweg::aendern(a).bytes;
}

// A refusal inside the callback only leaves the file as it is; the two flags tell the reasons
// apart, and the exception follows once the write has returned.
void TilomaOrdner::einstellungenAendern(
    std::string_view dateiname,
    const std::function<std::optional<std::string>(const std::optional<std::string>&)>& anwenden,
    const std::function<bool(std::string_view)>& liestZurueck, const Schreibweg::Auftrag& vorlage) const {
    bool nichtKodierbar = false;
    bool abgelehnt = false;
    jsonAendern(
        dateiname,
        [&](const std::optional<std::string>& alt) -> std::optional<std::string> {
            // Reset on each run: a refusal on the first pass must not lead to an exception when
            // the repeat succeeds.
            nichtKodierbar = abgelehnt = false;
            std::optional<std::string> n = anwenden(alt);
            if (!n) {
                abgelehnt = true;
                return std::nullopt;
            }
            // Checked inside the change and not through the Auftrag's own `liestZurueck`, whose
            // failure would surface as a DateiFehler instead of a JsonFehler.
            nichtKodierbar = !liestZurueck(*n);
            return nichtKodierbar ? std::nullopt : n;
        },
        vorlage);
    if (nichtKodierbar) throw JsonFehler(JsonFehlerFall::nichtKodierbar, "Der Wert kann nicht als JSON geschrieben werden.");
    if (abgelehnt) throw JsonFehler(JsonFehlerFall::nichtKodierbar, std::string(unlesbareEinstellungen));
}

// Merges three states. If the program changed {"a":1,"b":2} to {"a":5,"b":2} while the disk says
// {"a":1,"b":7}, the file ends up with a = 5 and keeps b = 7.
std::optional<std::string> TilomaOrdner::jsonAendern(std::string_view dateiname, const nlohmann::json& alt,
                                                     const nlohmann::json& neu, const JsonAenderung::Optionen& optionen,
                                                     const Schreibweg::Auftrag& vorlage) const {
    bool unlesbar = false;
    const auto bytes = jsonAendern(
        dateiname,
        [&](const std::optional<std::string>& platte) -> std::optional<std::string> {
            unlesbar = false;
            // With no file there is nothing to merge into; `alt` and `optionen` play no part.
            if (!platte) return Json::schreiben(neu);
            const std::optional<nlohmann::json> gelesen = Json::lesen(*platte);
            // A file that does not read is never replaced: whatever it holds is not ours to judge.
            if (!gelesen) {
                unlesbar = true;
                return std::nullopt;
            }
            return Json::schreibenWie(JsonAenderung::anwenden(*gelesen, alt, neu, optionen), *platte);
        },
        vorlage);
    if (unlesbar) throw JsonFehler(JsonFehlerFall::nichtKodierbar, std::string(unlesbareEinstellungen));
    return bytes;
}

std::optional<std::string> TilomaOrdner::wertAendern(std::string_view dateiname, const std::optional<std::string>& vorher,
                               const std::optional<std::string>& nachher, const JsonAenderung::Optionen& optionen,
                               const Schreibweg::Auftrag& vorlage) const {
    const std::optional<nlohmann::json> neu = nachher ? Json::lesen(*nachher) : std::nullopt;
    // A missing or undecodable new value is refused before the file is touched.
    if (!neu) throw JsonFehler(JsonFehlerFall::nichtKodierbar, "Der Wert kann nicht als JSON geschrieben werden.");
    // A missing or undecodable old value becomes an empty object below, so every member of the new
    // value counts as changed and is put over what the disk holds.
    const std::optional<nlohmann::json> alt = vorher ? Json::lesen(*vorher) : std::nullopt;
    return jsonAendern(dateiname, alt.value_or(nlohmann::json::object()), *neu, optionen, vorlage);
}

fs::path TilomaOrdner::aufgabenNebendateiUrl(std::string_view name) const {
    namePruefen(name);
    // Follows `url`, not `zielUrl`: while a newer "Aufgaben.csv" lies in the root, its side files
    // are looked for there too. The name is appended as given, without a search for a decomposed
    // spelling, so the path may not exist.
    return url("Aufgaben.csv").parent_path() / name;
}

std::optional<std::string> TilomaOrdner::nebendateiLesen(std::string_view name) const {
    try {
        auto bytes = Dateikoordinator::lesenFallsVorhanden(aufgabenNebendateiUrl(name), maxTabellenBytes);
        if (!bytes || !Unicode::istGueltigesUtf8(*bytes)) return std::nullopt;
        return bytes;
    } catch (const std::exception&) {
        // Unreadable counts as missing: the tasks keep what the task file says.
        return std::nullopt;
    }
}
