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

struct Eintrag {
    fs::path pfad;
    bool vorhanden = false;
};

bool nurAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool vorhanden(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// The entry `name` of a folder. Names synced from the phone may arrive
// decomposed (NFD), so a missing name is looked for among the entries by its
// composed form; a pure ASCII name has no other canonical spelling.
Eintrag eintragFinden(const fs::path& ordner, std::string_view name) {
    fs::path p = ordner / name;
    if (vorhanden(p)) return {p, true};
    if (nurAscii(name)) return {p, false};
    std::string gesucht = Unicode::nfc(name);
    std::error_code ec;
    for (fs::directory_iterator it(ordner, ec), ende; !ec && it != ende; it.increment(ec))
        if (Unicode::nfc(it->path().filename().string()) == gesucht) return {it->path(), true};
    return {p, false};
}

// A path of the plan ("Datei" or "Ordner/Datei") below the root.
Eintrag aufloesen(const fs::path& wurzel, std::string_view relativ) {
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

constexpr std::string_view nebendateien[] = {"Wiederholung.csv", "Abhaengigkeiten.csv"};

void ordnerAnlegen(const fs::path& ziel) {
    std::error_code ec;
    fs::create_directories(ziel.parent_path(), ec);
    if (ec)
        throw DateiFehler(DateiFehlerFall::nichtSchreibbar, ziel.filename().string(), "geschrieben",
                          "Der Ordner „" + ziel.parent_path().filename().string() + "“ konnte nicht angelegt werden (" +
                              DateiFehler::grundText(ec.value()) + ")");
}

}  // namespace

namespace {

// The plans read last, by file, with the state of the file they came from: every lookup
// looks at the plan, so a change made by the phone application counts at once, but the
// file is read and parsed again only after it changed.
struct GelesenerPlan {
    Dateikennung kennung;
    Ordnerplan plan;
};

std::mutex planSperre;
std::map<std::string, GelesenerPlan>& gelesenePlaene() {
    static std::map<std::string, GelesenerPlan> plaene;
    return plaene;
}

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
    const std::int64_t beginn = Dateikennung::jetztNs();
    const std::optional<Dateikennung> kennung = Dateikennung::von(datei);
    if (!kennung) return Ordnerplan::standard();
    {
        std::lock_guard sperre(planSperre);
        auto& plaene = gelesenePlaene();
        if (auto it = plaene.find(datei.string()); it != plaene.end() && it->second.kennung == *kennung)
            return it->second.plan;
    }
    Ordnerplan plan = planLesen(datei);
    if (kennung->verlaesslichNach(beginn)) {
        std::lock_guard sperre(planSperre);
        auto& plaene = gelesenePlaene();
        // A handful of folders in a program's life; tests make many.
        if (plaene.size() >= 32) plaene.clear();
        plaene.insert_or_assign(datei.string(), GelesenerPlan{*kennung, plan});
    }
    return plan;
}

fs::path TilomaOrdner::url(std::string_view dateiname) const {
    namePruefen(dateiname);
    Ordnerplan plan = ordnerplan();
    std::string relativ = plan.pfad(dateiname);
    Eintrag geplant = aufloesen(wurzel, relativ);
    if (relativ == dateiname) return geplant.pfad;
    Eintrag inWurzel = eintragFinden(wurzel, dateiname);
    if (!inWurzel.vorhanden) return geplant.pfad;
    if (!geplant.vorhanden) return inWurzel.pfad;
    return aenderungsdatum(inWurzel.pfad) > aenderungsdatum(geplant.pfad) ? inWurzel.pfad : geplant.pfad;
}

fs::path TilomaOrdner::zielUrl(std::string_view dateiname) const {
    namePruefen(dateiname);
    return aufloesen(wurzel, ordnerplan().pfad(dateiname)).pfad;
}

fs::path TilomaOrdner::csvUrl(std::string_view tabelle) const { return url(std::string(tabelle) + ".csv"); }

fs::path TilomaOrdner::ordnerplanUrl() const { return wurzel / Ordnerplan::dateiname; }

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
    if (::stat(datei.c_str(), &st) != 0) return std::chrono::system_clock::time_point::min();
    auto seit1970 = std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(seit1970));
}

bool TilomaOrdner::enthaeltDaten() const {
    if (vorhanden(wurzel / "Tiloma.json")) return true;
    for (std::string_view t : tabellenNamen)
        if (vorhanden(csvUrl(t))) return true;
    return false;
}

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
        Ordnerplan plan = (vorher ? *vorher : Ordnerplan({}, {})).mitVorgaben();

        for (const std::string& name : plan.gueltigeOrdner()) {
            std::error_code ec;
            fs::create_directories(eintragFinden(wurzel, name).pfad, ec);
            if (ec) return std::nullopt;
        }
        dateienEinordnen(plan);
        if (vorher && *vorher == plan) return plan;

        std::string daten = plan.jsonDaten();
        if (daten.empty()) return std::nullopt;
        Dateikoordinator::schreiben(ordnerplanUrl(), daten);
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
    std::vector<Datei> dateien;
    std::error_code ec;
    for (fs::directory_iterator it(wurzel, ec), ende; !ec && it != ende; it.increment(ec)) {
        std::error_code ec2;
        bool istOrdner = it->is_directory(ec2);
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
        if (d.name.starts_with('.') || d.ordner) continue;
        auto ordnerName = plan.ordnerName(d.name);
        if (!ordnerName) continue;
        Eintrag zielOrdner = eintragFinden(wurzel, *ordnerName);
        if (eintragFinden(zielOrdner.pfad, d.name).vorhanden) continue;
        if (!verschieben(wurzel / d.name, zielOrdner.pfad / d.name)) continue;
        // The task file's side files live beside it; left behind, every
        // repetition and link of the tasks would be lost.
        if (d.name == "Aufgaben.csv")
            for (std::string_view neben : nebendateien) {
                fs::path von = wurzel / neben;
                std::error_code ec2;
                if (vorhanden(von) && !fs::is_directory(von, ec2) && !eintragFinden(zielOrdner.pfad, neben).vorhanden)
                    verschieben(von, zielOrdner.pfad / neben);
            }
    }
}

std::vector<std::string> TilomaOrdner::kopfSpaltenVon(std::string_view tabelle) {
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
    };
    for (const auto& [name, spalten] : bekannt)
        if (name == tabelle) return spalten;
    return {};
}

Tabelle TilomaOrdner::tabelleLesen(std::string_view tabelle, const std::vector<std::string>& kopfSpalten) const {
    return CSV::dateiLesen(csvUrl(tabelle), maxTabellenBytes,
                           kopfSpalten.empty() ? kopfSpaltenVon(tabelle) : kopfSpalten);
}

namespace {

// The file as it is, when there is one. The phone's file is never replaced by a table it
// cannot be merged with: one that exists but does not read (not UTF-8, too large, no access)
// makes the write fail before anything changed, with what keeps it from being read.
// `quelle` is the copy read: the locked one, or a newer copy elsewhere, read under its own lock.
std::optional<std::pair<std::string, Tabelle>> lesbarOderNichts(const Dateikoordinator::Sperre& sperre,
                                                                const fs::path& quelle,
                                                                const std::vector<std::string>& kopfSpalten) {
    const std::string name = quelle.filename().string();
    try {
        std::optional<std::string> alt = quelle == sperre.pfad()
                                             ? sperre.lesenFallsVorhanden(TilomaOrdner::maxTabellenBytes)
                                             : Dateikoordinator::lesenFallsVorhanden(quelle, TilomaOrdner::maxTabellenBytes);
        if (!alt) return std::nullopt;
        Tabelle platte = CSV::lesen(*alt, kopfSpalten);
        return std::pair{std::move(*alt), std::move(platte)};
    } catch (const DateiFehler& f) {
        throw DateiFehler(DateiFehlerFall::nichtSchreibbar, name, "geschrieben", f.grund());
    } catch (const ImportFehler& f) {
        throw DateiFehler(DateiFehlerFall::nichtSchreibbar, name, "geschrieben", f.what());
    }
}

// lesbarOderNichts once the file has settled: a table another program is still laying down in place
// (maybe stalled right after a row, or inside a quoted cell) is no state to merge with.
// `quelle` is the copy a read takes now; the lock is the planned copy's.
std::optional<std::pair<std::string, Tabelle>> ruhigOderNichts(const Dateikoordinator::Sperre& sperre,
                                                               const fs::path& quelle,
                                                               const std::vector<std::string>& kopfSpalten,
                                                               const Ruhelesung::Zeiten& zeiten,
                                                               const Ruhelesung::Uhr& uhr,
                                                               const std::function<void()>& wartet) {
    const std::string name = quelle.filename().string();
    try {
        Ruhelesung l = Ruhelesung::lesen(quelle, TilomaOrdner::maxTabellenBytes, zeiten, uhr, wartet);
        if (!l.ruhig)
            throw DateiFehler(DateiFehlerFall::nichtSchreibbar, name, "geschrieben",
                              "Die Datei ist unvollst\u00e4ndig, ein anderes Programm schreibt sie wohl gerade. Die "
                              "\u00c4nderung ist nicht gespeichert.");
        if (!l.stand.bytes) return std::nullopt;
        Tabelle platte = CSV::lesen(*l.stand.bytes, kopfSpalten);
        return std::pair{std::move(*l.stand.bytes), std::move(platte)};
    } catch (const DateiFehler& f) {
        if (f.fall() == DateiFehlerFall::nichtSchreibbar) throw;
        throw DateiFehler(DateiFehlerFall::nichtSchreibbar, name, "geschrieben", f.grund());
    } catch (const ImportFehler& f) {
        throw DateiFehler(DateiFehlerFall::nichtSchreibbar, name, "geschrieben", f.what());
    }
}

}  // namespace

void TilomaOrdner::tabelleSchreiben(const Tabelle& tabelle, std::string_view name) const {
    fs::path ziel = zielUrl(std::string(name) + ".csv");
    ordnerAnlegen(ziel);
    Dateikoordinator::Sperre sperre(ziel);
    lesbarOderNichts(sperre, ziel, kopfSpaltenVon(name));  // throws for a file that does not read
    sperre.schreiben(CSV::schreiben(tabelle));
}

Tabelle TilomaOrdner::tabelleBewahrendSchreiben(std::string_view name,
                                                const std::function<Tabelle(const Tabelle* platte)>& waehlen,
                                                const Ruhelesung::Zeiten& zeiten, const Ruhelesung::Uhr& uhr,
                                                const std::function<void()>& wartet) const {
    fs::path ziel = zielUrl(std::string(name) + ".csv");
    ordnerAnlegen(ziel);
    Dateikoordinator::Sperre sperre(ziel);
    const std::vector<std::string> kopfSpalten = kopfSpaltenVon(name);
    // One settled reading serves the caller's choice and the byte-keeping write. It is of the copy a
    // read takes now: a newer copy in the root is what the program showed, and is merged into the
    // planned place.
    const auto alt = ruhigOderNichts(sperre, csvUrl(name), kopfSpalten, zeiten, uhr, wartet);
    Tabelle tabelle = waehlen(alt ? &alt->second : nullptr);
    const std::string bytes =
        alt ? CSV::schreibenWie(tabelle, alt->first, alt->second, kopfSpalten) : CSV::schreiben(tabelle);
    sperre.schreiben(bytes);
    Ruhelesung::eigeneSchreibung(ziel, bytes);
    return tabelle;
}

std::optional<std::string> TilomaOrdner::tilomaJsonLesen() const {
    try {
        return Dateikoordinator::lesenFallsVorhanden(wurzel / "Tiloma.json", maxTilomaJsonBytes);
    } catch (const std::exception&) {
        // Unreadable or larger than any real file: as if there were none.
        return std::nullopt;
    }
}

std::optional<std::string> TilomaOrdner::jsonLesen(std::string_view dateiname) const {
    try {
        return Dateikoordinator::lesenFallsVorhanden(url(dateiname), Json::standardGrenze);
    } catch (const std::exception&) {
        // The caller keeps its defaults; there is nobody to tell.
        return std::nullopt;
    }
}

std::optional<std::string> TilomaOrdner::jsonAendern(
    std::string_view dateiname,
    const std::function<std::optional<std::string>(const std::optional<std::string>&)>& anwenden) const {
    const std::filesystem::path ziel = zielUrl(dateiname);
    const std::filesystem::path quelle = url(dateiname);
    std::error_code ec;
    // A folder that cannot be made shows as the write's own error below.
    std::filesystem::create_directories(ziel.parent_path(), ec);
    Dateikoordinator::Sperre sperre(ziel);
    const std::optional<std::string> alt = quelle == ziel ? sperre.lesenFallsVorhanden(Json::standardGrenze)
                                                          : Dateikoordinator::lesenFallsVorhanden(quelle, Json::standardGrenze);
    std::optional<std::string> neu = anwenden(alt);
    if (neu && (quelle != ziel || neu != alt)) sperre.schreiben(*neu);
    return neu;
}

void TilomaOrdner::einstellungenAendern(
    std::string_view dateiname,
    const std::function<std::optional<std::string>(const std::optional<std::string>&)>& anwenden,
    const std::function<bool(std::string_view)>& liestZurueck) const {
    bool nichtKodierbar = false;
    const std::optional<std::string> neu =
        jsonAendern(dateiname, [&](const std::optional<std::string>& alt) -> std::optional<std::string> {
            std::optional<std::string> n = anwenden(alt);
            if (!n) return std::nullopt;
            nichtKodierbar = !liestZurueck(*n);
            return nichtKodierbar ? std::nullopt : n;
        });
    if (nichtKodierbar) throw JsonFehler(JsonFehlerFall::nichtKodierbar, "Der Wert kann nicht als JSON geschrieben werden.");
    if (!neu)
        throw JsonFehler(JsonFehlerFall::nichtKodierbar,
                         "Die Datei enthält Einstellungen, die dieses Programm nicht lesen kann; sie bleibt, wie sie ist.");
}

void TilomaOrdner::jsonSchreiben(std::string_view dateiname, const std::optional<std::string>& bytes) const {
    // Encoding comes first, so that a value that cannot be written leaves the
    // file as it was instead of replacing it with nothing.
    if (!bytes || bytes->empty())
        throw JsonFehler(JsonFehlerFall::nichtKodierbar, "Der Wert kann nicht als JSON geschrieben werden.");
    fs::path ziel = zielUrl(dateiname);
    ordnerAnlegen(ziel);
    Dateikoordinator::schreiben(ziel, *bytes);
}

fs::path TilomaOrdner::aufgabenNebendateiUrl(std::string_view name) const {
    namePruefen(name);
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

void TilomaOrdner::nebendateiSchreiben(const fs::path& ziel, const std::string& text, bool nichtsZuVermerken) {
    if (nichtsZuVermerken && !vorhanden(ziel)) return;
    // An unchanged side file keeps its modification date, so the store does
    // not reload for nothing.
    try {
        if (Dateikoordinator::rohLesen(ziel, text.size() + 1) == text) return;
    } catch (const DateiFehler&) {
        // Unreadable or of another size: written anew below.
    }
    Dateikoordinator::schreiben(ziel, text);
}
