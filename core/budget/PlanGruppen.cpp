/*
 * Sorts the plan's expenses into groups, which are the plan categories plus further ones added by
 * name, and keeps them in a JSON file. An assignment lives in two maps under the entry's id: the
 * chosen group and the category recorded with it. gruppeFuer follows the first only while the
 * second still matches the entry, so a category changed elsewhere wins. Loading runs through
 * ausJSON and normalisiert, while schreiben also needs the earlier state to work out what changed.
 */
#include "core/budget/PlanGruppen.h"

#include <algorithm>

#include "core/basis/Json.h"
#include "core/basis/JsonAenderung.h"
#include "core/basis/Unicode.h"
#include "plattform/Uuid.h"

// A group with a "g-" id matches no category, so its entries carry household when variable and
// utilities when fixed. Several groups can share one of these, and only zuordnung tells them
// apart.
PlanKategorie PlanGruppe::kategorie() const {
    if (auto k = PlanKategorie::init(id)) return *k;
    return variabel ? PlanKategorie::household : PlanKategorie::utilities;
}

PlanGruppen PlanGruppen::standard() {
    PlanGruppen g;
    for (const auto k : PlanKategorie::allCases())
        g.gruppen.push_back({std::string(k.rawValue()), std::string(k.titel()), k.istVariabel()});
    return g;
}

std::optional<PlanGruppen> PlanGruppen::ausJSON(std::string_view daten) {
    const auto wurzel = Json::lesen(daten);
    if (!wurzel || !wurzel->is_object()) return std::nullopt;
    const auto* gruppen = Json::feld(*wurzel, "gruppen");
    const auto* zuordnung = Json::feld(*wurzel, "zuordnung");
    const auto* stand = Json::feld(*wurzel, "stand");
    if (!gruppen || !gruppen->is_array() || !zuordnung || !stand) return std::nullopt;
    PlanGruppen g;
    for (const auto& e : *gruppen) {
        const auto* id = Json::feld(e, "id");
        const auto* name = Json::feld(e, "name");
        const auto* variabel = Json::feld(e, "variabel");
        // One malformed group rejects the whole file instead of being dropped.
        if (!id || !name || !variabel || !id->is_string() || !name->is_string() || !variabel->is_boolean())
            return std::nullopt;
        g.gruppen.push_back({id->get<std::string>(), name->get<std::string>(), variabel->get<bool>()});
    }
    auto z = Json::textTabelle(*zuordnung);
    auto s = Json::textTabelle(*stand);
    if (!z || !s) return std::nullopt;
    g.zuordnung = std::move(*z);
    g.stand = std::move(*s);
    return g.normalisiert();
}

std::string PlanGruppen::jsonDaten() const {
    nlohmann::json liste = nlohmann::json::array();
    for (const auto& g : gruppen) liste.push_back({{"id", g.id}, {"name", g.name}, {"variabel", g.variabel}});
    nlohmann::json wurzel = {{"gruppen", liste}, {"zuordnung", zuordnung}, {"stand", stand}};
    try {
        return Json::schreiben(wurzel);
    } catch (const std::exception&) {
        // The writer refuses the empty result, so the file stays as it was.
        return {};
    }
}

std::optional<PlanGruppen> PlanGruppen::lesen(const TilomaOrdner& ordner) {
    try {
        const auto daten = ordner.jsonLesen(dateiname);
        if (!daten) return std::nullopt;
        return ausJSON(*daten);
    } catch (const std::exception&) {
        // An unusable file counts as missing; the caller starts from the defaults.
        return std::nullopt;
    }
}

void PlanGruppen::schreiben(const TilomaOrdner& ordner, const PlanGruppen& vorher) const {
    const std::string daten = jsonDaten();
    const std::optional<nlohmann::json> neu = Json::lesen(daten);
    // Checked before the file is touched, as jsonDaten reports a failure only by empty text.
    if (daten.empty() || !neu) throw JsonFehler(JsonFehlerFall::nichtKodierbar, "Der Wert kann nicht als JSON geschrieben werden.");
    const nlohmann::json alt = Json::lesen(vorher.jsonDaten()).value_or(nlohmann::json::object());
    ordner.jsonAendern(dateiname, [&](const std::optional<std::string>& platte) -> std::optional<std::string> {
        const std::optional<nlohmann::json> gelesen = platte ? Json::lesen(*platte) : std::nullopt;
        // A file that does not decode was kept in the backups by the caller and is replaced.
        if (!gelesen || !ausJSON(*platte)) return daten;
        // Only the difference between alt and neu goes onto the content on disk, so what changed
        // there in the meantime is not replaced wholesale.
        return Json::schreibenWie(JsonAenderung::anwenden(*gelesen, alt, *neu), *platte);
    });
}

// Afterwards every category has a group, category groups come first in enum order and the others
// keep their order behind them. A deleted category group therefore returns with the next load.
PlanGruppen PlanGruppen::normalisiert() const {
    PlanGruppen g = *this;
    const auto spass = std::find_if(g.gruppen.begin(), g.gruppen.end(), [](const PlanGruppe& x) { return x.id == "fun"; });
    if (spass != g.gruppen.end()) {
        // Name and kind of "fun" are set anew on each load; this group also takes in what was
        // "dining".
        spass->name = std::string(PlanKategorie(PlanKategorie::fun).titel());
        spass->variabel = true;
    }
    std::erase_if(g.gruppen, [](const PlanGruppe& x) { return x.id == "dining"; });
    for (const auto k : PlanKategorie::allCases())
        if (!g.gruppeMitId(k.rawValue()))
            g.gruppen.push_back({std::string(k.rawValue()), std::string(k.titel()), k.istVariabel()});
    std::stable_sort(g.gruppen.begin(), g.gruppen.end(), [](const PlanGruppe& a, const PlanGruppe& b) {
        const auto ka = PlanKategorie::init(a.id), kb = PlanKategorie::init(b.id);
        if (ka && kb) return ka->fall < kb->fall;
        return ka.has_value() && !kb.has_value();
    });
    // Both maps need the change: an old group id would find no group, and an old category would
    // not match an entry that now carries "fun".
    for (auto* karte : {&g.zuordnung, &g.stand})
        for (auto& [id, wert] : *karte)
            if (wert == "dining") wert = "fun";
    return g;
}

std::optional<PlanGruppe> PlanGruppen::gruppeMitId(std::string_view id) const {
    for (const auto& g : gruppen)
        if (g.id == id) return g;
    return std::nullopt;
}

// If stand says "household" and the entry now carries "loans", the group "loans" is returned,
// whatever zuordnung holds. A valid assignment to an id without a group gives nothing and does not
// fall back to the category.
std::optional<PlanGruppe> PlanGruppen::gruppeFuer(const PlanEintrag& e) const {
    if (e.einnahme) return std::nullopt;
    const auto z = zuordnung.find(e.id);
    const auto s = stand.find(e.id);
    if (z != zuordnung.end() && s != stand.end() && s->second == e.kategorie.rawValue()) {
        if (z->second == ohneGruppe) return std::nullopt;
        return gruppeMitId(z->second);
    }
    return gruppeMitId(e.kategorie.rawValue());
}

bool PlanGruppen::istVariabel(const PlanEintrag& e) const {
    if (const auto g = gruppeFuer(e)) return g->variabel;
    return e.kategorie.istVariabel();
}

// The caller must put the returned category into the entry: stand records it, and gruppeFuer
// ignores the assignment once the two differ. Without a group, the entry keeps its category if the
// kind already fits: "loans" becomes household for variabel = true and stays "loans" for false.
PlanKategorie PlanGruppen::zuordnen(const PlanEintrag& e, const std::optional<PlanGruppe>& gruppe,
                                    std::optional<bool> variabel) {
    PlanKategorie k;
    if (gruppe) {
        zuordnung[e.id] = gruppe->id;
        k = gruppe->kategorie();
    } else {
        zuordnung[e.id] = std::string(ohneGruppe);
        const bool v = variabel.value_or(e.kategorie.istVariabel());
        if (e.kategorie.istVariabel() == v)
            k = e.kategorie;
        else
            k = v ? PlanKategorie::household : PlanKategorie::utilities;
    }
    stand[e.id] = std::string(k.rawValue());
    return k;
}

// Names clash only within one kind and regardless of case, so "Auto" can exist once as fixed and
// once as variable.
std::optional<PlanGruppe> PlanGruppen::gruppeAnlegen(std::string_view name, bool variabel) {
    const std::string getrimmt(Unicode::trimmen(name));
    if (getrimmt.empty()) return std::nullopt;
    const std::string klein = Unicode::klein(getrimmt);
    for (const auto& g : gruppen)
        if (g.variabel == variabel && Unicode::klein(g.name) == klein) return std::nullopt;
    // The prefix keeps the id from equalling a category's raw value, so kategorie goes by
    // variabel.
    PlanGruppe neu{"g-" + Uuid::neu(), getrimmt, variabel};
    gruppen.push_back(neu);
    return neu;
}

bool PlanGruppen::umbenennen(std::string_view id, std::string_view name) {
    const std::string getrimmt(Unicode::trimmen(name));
    if (getrimmt.empty()) return false;
    for (auto& g : gruppen) {
        if (g.id != id) continue;
        g.name = getrimmt;
        return true;
    }
    return false;
}

// Entries are set to "-" before the group is erased, since gruppeFuer finds them only while it
// exists. Writing their current category to stand makes the "-" count; otherwise they would fall
// back into a category group once normalisiert adds it again.
void PlanGruppen::gruppeLoeschen(std::string_view id, const std::vector<PlanEintrag>& eintraege) {
    if (!gruppeMitId(id)) return;
    for (const auto& e : eintraege) {
        if (e.einnahme) continue;
        const auto g = gruppeFuer(e);
        if (!g || g->id != id) continue;
        zuordnung[e.id] = std::string(ohneGruppe);
        stand[e.id] = std::string(e.kategorie.rawValue());
    }
    std::erase_if(gruppen, [&](const PlanGruppe& g) { return g.id == id; });
}
