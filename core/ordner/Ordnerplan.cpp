/*
 * Decides in which subfolder of the shared folder a file belongs. The path goes in two steps: a
 * file name leads to a key, through the plan's own entries or a name prefix, and the key leads to
 * a folder name. A plan comes from JSON or from the built-in defaults, and the defaults can also
 * fill the gaps of a loaded one. Folder names are not checked on loading but each time a key is
 * resolved, so a lookup has to go through ordnerFuer rather than read the map.
 */
#include "core/ordner/Ordnerplan.h"

#include <algorithm>

#include "core/basis/Json.h"
#include "core/basis/Unicode.h"

namespace {

std::map<std::string, std::string> alsMap(const Ordnerplan::Zuordnung& z) { return {z.begin(), z.end()}; }

// The pointer leads into z and is valid only as long as z is; null means the key is absent.
const std::string* suchen(const Ordnerplan::Zuordnung& z, std::string_view schluessel) {
    for (const auto& [k, v] : z)
        if (k == schluessel) return &v;
    return nullptr;
}

}  // namespace

// The defaults are never destroyed: a background load may still read them while the program exits.
const Ordnerplan::Zuordnung& Ordnerplan::standardOrdner() {
    static const Zuordnung& z = *new Zuordnung{
        {"ausgaben", "Ausgaben"},         {"nebenkosten", "Nebenkosten"}, {"aufgaben", "Aufgaben"},
        {"gewohnheiten", "Gewohnheiten"}, {"journal", "Journal"},         {"auswertungen", "Auswertungen"},
        {"konten", "Konten"},             {"karten", "Karten"},           {"depots", "Depots"},
        {"urlaub", "Urlaub"},             {"listen", "Listen"},           {"notizen", "Notizen"},
    };
    return z;
}

const Ordnerplan::Zuordnung& Ordnerplan::standardDateien() {
    static const Zuordnung& z = *new Zuordnung{
        {"Ausgaben.csv", "ausgaben"},
        {"AusgabenVorschl\u00e4ge.csv", "ausgaben"},
        {"BudgetPlan.csv", "ausgaben"},
        {"BudgetPlanPruefen.csv", "ausgaben"},
        {"BudgetPlanGiro.csv", "ausgaben"},
        {"Nebenkosten.csv", "nebenkosten"},
        {"EVLadungen.csv", "nebenkosten"},
        {"Zaehler.json", "nebenkosten"},
        {"Aufgaben.csv", "aufgaben"},
        {"Projekte.json", "aufgaben"},
        {"Kategorien.csv", "aufgaben"},
        {"Gewohnheiten.csv", "gewohnheiten"},
        {"GewohnheitenListe.csv", "gewohnheiten"},
        {"EssensVorschl\u00e4ge.csv", "gewohnheiten"},
        {"Journal.csv", "journal"},
        {"Karten.csv", "karten"},
        {"Einnahmen.csv", "auswertungen"},
        {"FixeAusgabenArten.csv", "auswertungen"},
        {"FixeAusgabenWoerter.csv", "auswertungen"},
        {"EinnahmenArten.csv", "auswertungen"},
        {"Plan.json", "auswertungen"},
        {"Personen.csv", "auswertungen"},
        {"PlanGruppen.json", "auswertungen"},
        {"Budget.json", "auswertungen"},
        {"BudgetPosten.csv", "auswertungen"},
        {"BudgetVorschlaegeEinnahmen.csv", "auswertungen"},
        {"BudgetVorschlaegeAusgaben.csv", "auswertungen"},
        {"Zeitstrahl.csv", "auswertungen"},
        {"ZeitstrahlUebersicht.csv", "auswertungen"},
        {"Urlaub.csv", "urlaub"},
        {"UrlaubJahre.csv", "urlaub"},
    };
    return z;
}

const Ordnerplan::Zuordnung& Ordnerplan::praefixe() {
    // Covers files whose names are not known beforehand: "Konto_Giro.csv" gets the key "konten".
    // ordnerName tries these only after the plan's own file entries.
    static const Zuordnung& z = *new Zuordnung{{"Konto_", "konten"}, {"Depot_", "depots"}};
    return z;
}

const Ordnerplan& Ordnerplan::standard() {
    static const Ordnerplan& p = *new Ordnerplan(alsMap(standardOrdner()), alsMap(standardDateien()));
    return p;
}

// Refuses whatever would not name a single visible subfolder. The leading dot rules out "." and
// ".." as well as hidden folders, and an empty name would make pfad return "/" plus the file name,
// an absolute path.
bool Ordnerplan::gueltigerOrdnername(std::string_view name) {
    return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// Returns nothing unless the text is a JSON object with a whole-number format of at least 1 and a
// text table of folders. Folder names are taken as they stand, even unusable ones.
std::optional<Ordnerplan> Ordnerplan::lesen(std::string_view bytes) {
    auto j = Json::lesen(bytes, maxBytes);
    if (!j || !j->is_object()) return std::nullopt;
    const auto* f = Json::feld(*j, "format");
    const auto* o = Json::feld(*j, "ordner");
    if (!f || !o) return std::nullopt;
    auto format = Json::ganzzahl(*f);
    auto ordner = Json::textTabelle(*o);
    if (!format || !ordner || *format < 1) return std::nullopt;
    Ordnerplan plan(std::move(*ordner), {});
    plan.format = *format;
    // The file table may be missing or null and then stays empty, but one of the wrong type
    // rejects the whole plan.
    if (const auto* d = Json::feld(*j, "dateien"); d && !d->is_null()) {
        auto dateien = Json::textTabelle(*d);
        if (!dateien) return std::nullopt;
        plan.dateien = std::move(*dateien);
    }
    return plan;
}

std::string Ordnerplan::jsonDaten() const {
    // The fields go out unchecked, so a folder name that ordnerFuer would replace is still written
    // as it was read.
    nlohmann::json j = {{"format", format}, {"ordner", ordner}, {"dateien", dateien}};
    try {
        return Json::schreiben(j);
    } catch (const JsonFehler&) {
        // Only text that is not UTF-8 gets here; the caller writes nothing then.
        return {};
    }
}

Ordnerplan Ordnerplan::mitVorgaben() const {
    Ordnerplan p = *this;
    p.format = 2;
    // try_emplace leaves existing keys alone: a plan with "konten" set to "Bank" keeps "Bank", and
    // a missing "urlaub" gets "Urlaub".
    for (const auto& [k, v] : standardOrdner()) p.ordner.try_emplace(k, v);
    for (const auto& [k, v] : standardDateien()) p.dateien.try_emplace(k, v);
    return p;
}

std::optional<std::string> Ordnerplan::ordnerFuer(std::string_view schluessel) const {
    auto it = ordner.find(std::string(schluessel));
    // A key the plan lacks gives nothing, even if a default exists for it; only mitVorgaben fills
    // such gaps. The default below is for a key that is present with an unusable name: "konten"
    // set to "../x" gives "Konten".
    if (it == ordner.end()) return std::nullopt;
    if (gueltigerOrdnername(it->second)) return it->second;
    // A synced plan must never send files outside the shared folder.
    if (const auto* standardName = suchen(standardOrdner(), schluessel)) return *standardName;
    return std::nullopt;
}

std::optional<std::string> Ordnerplan::ordnerName(std::string_view datei) const {
    const std::string* schluessel = nullptr;
    if (auto it = dateien.find(std::string(datei)); it != dateien.end()) {
        schluessel = &it->second;
    } else {
        // Names synced from the phone may be decomposed (NFD).
        std::string n = Unicode::nfc(datei);
        // Both sides are normalised, since the plan's own names may be decomposed too. This scan
        // of the whole map runs only when the direct lookup fails.
        for (const auto& [name, k] : dateien)
            if (Unicode::nfc(name) == n) {
                schluessel = &k;
                break;
            }
    }
    // An entry of the plan outranks the prefixes: if "Konto_A.csv" is listed under "karten",
    // "konten" is not considered, even when "karten" leads to no folder.
    if (!schluessel)
        for (const auto& [praefix, k] : praefixe())
            if (datei.starts_with(praefix)) {
                schluessel = &k;
                break;
            }
    if (!schluessel) return std::nullopt;
    return ordnerFuer(*schluessel);
}

// Without a folder the result is the bare file name. The name keeps the spelling passed in, also
// when its entry was found through NFC.
std::string Ordnerplan::pfad(std::string_view datei) const {
    auto o = ordnerName(datei);
    return o ? *o + "/" + std::string(datei) : std::string(datei);
}

std::vector<std::string> Ordnerplan::gueltigeOrdner() const {
    std::vector<std::string> namen;
    // Going through ordnerFuer lists the folders actually used: an unusable name appears as its
    // default or, lacking one, is left out. Two keys sharing a folder yield its name twice.
    for (const auto& [k, v] : ordner)
        if (auto o = ordnerFuer(k)) namen.push_back(*o);
    // Byte order of UTF-8 is code-point order.
    std::sort(namen.begin(), namen.end());
    return namen;
}
