/*
 * Reads the budget settings from JSON, writes them out whole, and merges a change into file bytes
 * that may hold more than the program knows. ausJSON fills the members through small readers that
 * give nothing for a value of the wrong type; jsonDaten goes the opposite way. For a change,
 * aufDateiAnwenden compares the settings before and after and edits in the parsed file just what
 * differs, so a caller has to keep the state it started from. imOrdnerAendern runs this merge
 * inside a callback of the folder object, and a second callback reads the result back.
 */
#include "core/budget/BudgetEinstellungen.h"

#include <set>

#include "core/basis/Json.h"
#include "core/basis/Unicode.h"
#include "plattform/Dateikoordinator.h"

using nlohmann::json;

namespace {

// All or nothing: one element that is no text drops the whole list, so a partly read choice cannot
// pass for a complete one. An empty array gives an empty list, which stays distinct from nothing.
std::optional<std::vector<std::string>> textListe(const json* wert) {
    if (!wert || !wert->is_array()) return std::nullopt;
    std::vector<std::string> liste;
    for (const json& e : *wert) {
        auto t = Json::text(e);
        if (!t) return std::nullopt;
        liste.push_back(std::move(*t));
    }
    return liste;
}

std::optional<std::map<std::string, double>> zahlTabelle(const json* wert) {
    if (!wert || !wert->is_object()) return std::nullopt;
    std::map<std::string, double> m;
    for (const auto& [k, v] : wert->items()) {
        auto z = Json::zahl(v);
        if (!z) return std::nullopt;
        m.emplace(k, *z);
    }
    return m;
}

// All three members must read. eigeneAnwenden uses the same test to number the elements of the
// file, so a looser or stricter rule here also shifts which element a change lands on.
std::optional<EigeneEinnahme> einnahmeLesen(const json& e) {
    const json* name = Json::feld(e, "name");
    const json* betrag = Json::feld(e, "betrag");
    const json* aktiv = Json::feld(e, "aktiv");
    auto n = name ? Json::text(*name) : std::nullopt;
    auto b = betrag ? Json::zahl(*betrag) : std::nullopt;
    auto a = aktiv ? Json::wahrheitswert(*aktiv) : std::nullopt;
    if (!n || !b || !a) return std::nullopt;
    return EigeneEinnahme{std::move(*n), *b, *a};
}

// How step 3 names an element it cannot read.
std::string unlesbarName(const json& e) {
    if (const json* name = Json::feld(e, "name"))
        if (auto n = Json::text(*name); n && !Unicode::trimmen(*n).empty()) return *n;
    // The replace handler substitutes bytes that are not UTF-8; the default one would throw, and a
    // single bad element would abort the reading.
    const std::string text = e.dump(-1, ' ', false, json::error_handler_t::replace);
    // A text of 60 characters stays whole; one of 61 becomes its first 59 plus the ellipsis, 60
    // again.
    return Unicode::graphemAnzahl(text) > 60 ? Unicode::graphemPraefix(text, 59) + "…" : text;
}

// An entry that is no object drops the whole table, while a group or category text that init does
// not know merely leaves that field empty and keeps the rest of the entry.
std::optional<std::map<std::string, BudgetZuordnung>> zuordnungen(const json* wert) {
    if (!wert || !wert->is_object()) return std::nullopt;
    std::map<std::string, BudgetZuordnung> m;
    for (const auto& [k, v] : wert->items()) {
        if (!v.is_object()) return std::nullopt;
        BudgetZuordnung z;
        if (const json* kat = Json::feld(v, "kategorie"))
            if (auto t = Json::text(*kat)) z.kategorie = BudgetKategorie::init(*t);
        if (const json* gr = Json::feld(v, "gruppe"))
            if (auto t = Json::text(*gr)) z.gruppe = BudgetGruppe::init(*t);
        if (const json* aus = Json::feld(v, "aus")) z.aus = Json::wahrheitswert(*aus).value_or(false);
        m.emplace(k, z);
    }
    return m;
}

}  // namespace

std::optional<BudgetEinstellungen> BudgetEinstellungen::ausJSON(std::string_view bytes) {
    std::optional<json> j = Json::lesen(bytes);
    if (!j || !j->is_object()) return std::nullopt;
    BudgetEinstellungen e;
    e.konten = textListe(Json::feld(*j, "konten"));
    e.einnahmen = textListe(Json::feld(*j, "einnahmen"));
    if (const json* m = Json::feld(*j, "monate"))
        if (auto n = Json::ganzzahl(*m)) e.monate = *n;
    if (auto b = zahlTabelle(Json::feld(*j, "einnahmenBetrag"))) e.einnahmenBetrag = std::move(*b);
    // Element by element: one the program cannot read stays in the file, named, and does not count.
    if (const json* l = Json::feld(*j, "eigeneEinnahmen"); l && l->is_array())
        for (const json& element : *l) {
            if (auto x = einnahmeLesen(element))
                e.eigeneEinnahmen.push_back(std::move(*x));
            else
                e.unlesbareEinnahmen.push_back(unlesbarName(element));
        }
    if (const json* s = Json::feld(*j, "summe")) e.summe = Json::zahl(*s);
    if (auto z = zuordnungen(Json::feld(*j, "zuordnung"))) e.zuordnung = std::move(*z);
    return e;
}

std::string BudgetEinstellungen::jsonDaten() const {
    json eigene = json::array();
    for (const EigeneEinnahme& e : eigeneEinnahmen)
        eigene.push_back(json{{"aktiv", e.aktiv}, {"betrag", e.betrag}, {"name", e.name}});
    json zu = json::object();
    for (const auto& [name, z] : zuordnung) {
        json o = {{"aus", z.aus}};
        // The texts are those the two init functions accept, the key "needs" for a group and the
        // title "Wohnen" for a category, so reading gives the same choice back.
        if (z.gruppe) o["gruppe"] = std::string(z.gruppe->rawValue());
        if (z.kategorie) o["kategorie"] = std::string(z.kategorie->titel());
        zu[name] = std::move(o);
    }
    json betraege = json::object();
    for (const auto& [k, v] : einnahmenBetrag) betraege[k] = v;

    json j = {{"eigeneEinnahmen", std::move(eigene)},
              {"einnahmenBetrag", std::move(betraege)},
              {"monate", monate},
              {"zuordnung", std::move(zu)}};
    if (konten) j["konten"] = *konten;
    if (einnahmen) j["einnahmen"] = *einnahmen;
    if (summe) j["summe"] = *summe;
    // The object has at least four members, so an empty text cannot be a real result;
    // aufDateiAnwenden takes it as the sign of failure.
    try {
        return Json::schreiben(j);
    } catch (const JsonFehler&) {
        // A number that is not finite or text that is not UTF-8: the file stays as it is.
        return {};
    }
}

std::optional<BudgetEinstellungen> BudgetEinstellungen::ausOrdner(const TilomaOrdner& ordner) {
    auto bytes = ordner.jsonLesen(dateiname);
    return bytes ? ausJSON(*bytes) : std::nullopt;
}

std::optional<std::string> BudgetEinstellungen::inOrdnerSchreiben(const TilomaOrdner& ordner,
                                                                  const BudgetEinstellungen& vorher,
                                                                  const Schreibweg::Auftrag& vorlage) const {
    return ordner.wertAendern(dateiname, vorher.jsonDaten(), jsonDaten(), {}, vorlage);
}

BudgetEinstellungen BudgetEinstellungen::kontoUmbenannt(std::string_view alt, std::string_view neu) const {
    BudgetEinstellungen e = *this;
    if (e.konten)
        for (auto& k : *e.konten)
            if (k == alt) k = std::string(neu);
    return e;
}

namespace {

// Nothing is stored as a missing key, as in jsonDaten; an empty list stays an empty array.
void listeSetzen(json& j, const char* schluessel, const std::optional<std::vector<std::string>>& wert) {
    if (wert)
        j[schluessel] = *wert;
    else
        j.erase(schluessel);
}

// The member as an object; a value of another type the program never read is replaced.
json& objekt(json& j, const char* schluessel) {
    json& o = j[schluessel];
    if (!o.is_object()) o = json::object();
    return o;
}

// Sets or erases just its three keys, so further keys of the entry survive. A choice taken back
// must be erased, or the old text would be read again.
void zuordnungSetzen(json& ziel, const BudgetZuordnung& z) {
    if (!ziel.is_object()) ziel = json::object();
    ziel["aus"] = z.aus;
    if (z.gruppe)
        ziel["gruppe"] = std::string(z.gruppe->rawValue());
    else
        ziel.erase("gruppe");
    if (z.kategorie)
        ziel["kategorie"] = std::string(z.kategorie->titel());
    else
        ziel.erase("kategorie");
}

// Own incomes are known by name; of equal names, the n-th in the settings is the n-th
// readable element of that name in the file.
void eigeneAnwenden(json& j, const std::vector<EigeneEinnahme>& vorher, const std::vector<EigeneEinnahme>& nachher) {
    json& liste = j["eigeneEinnahmen"];
    if (!liste.is_array()) liste = json::array();
    // Positions in the file by name, readable elements alone: a file of A, an unreadable element
    // and A gives A the positions 0 and 2. Unreadable ones are thus neither changed nor removed.
    std::map<std::string, std::vector<std::size_t>> platte;
    for (std::size_t i = 0; i < liste.size(); ++i)
        if (auto e = einnahmeLesen(liste[i])) platte[e->name].push_back(i);
    // The pointers lead into the caller's vector, not a copy; the address test at the end depends
    // on that.
    const auto nachName = [](const std::vector<EigeneEinnahme>& l) {
        std::map<std::string, std::vector<const EigeneEinnahme*>> m;
        for (const auto& e : l) m[e.name].push_back(&e);
        return m;
    };
    const auto alt = nachName(vorher), neu = nachName(nachher);
    // Removals are collected first, because erasing at once would shift the positions held in
    // platte.
    std::set<std::size_t> weg;
    std::set<const EigeneEinnahme*> dazu;
    for (const auto& [name, a] : alt) {
        const auto n = neu.find(name);
        const std::size_t bleiben = n == neu.end() ? 0 : n->second.size();
        const auto d = platte.find(name);
        const std::size_t aufPlatte = d == platte.end() ? 0 : d->second.size();
        // With A at 100 and 200 before and A at 250 after, bleiben is 1: the first A on file gets
        // 250, the second goes. An entry the file no longer holds is passed over and not put back.
        for (std::size_t i = 0; i < a.size() && i < aufPlatte; ++i) {
            json& element = liste[d->second[i]];
            if (i >= bleiben) {
                weg.insert(d->second[i]);
            } else if (!(*a[i] == *n->second[i])) {
                element["betrag"] = n->second[i]->betrag;
                element["aktiv"] = n->second[i]->aktiv;
            }
        }
    }
    for (const auto& [name, n] : neu) {
        const auto a = alt.find(name);
        // Entries beyond the old count of their name are new: one A before and three after adds
        // those at 1 and 2.
        for (std::size_t i = a == alt.end() ? 0 : a->second.size(); i < n.size(); ++i) dazu.insert(n[i]);
    }
    // From the highest position down, so that the lower ones still fit: with 1 and 3, erasing 1
    // first would move 3 to 2.
    for (auto it = weg.rbegin(); it != weg.rend(); ++it) liste.erase(*it);
    // Walks nachher instead of dazu, which is ordered by address, so new entries are appended in
    // the order of the settings.
    for (const auto& e : nachher)
        if (dazu.count(&e)) liste.push_back(json{{"aktiv", e.aktiv}, {"betrag", e.betrag}, {"name", e.name}});
}

}  // namespace

std::optional<std::string> BudgetEinstellungen::aufDateiAnwenden(const std::optional<std::string>& datei,
                                                                 const BudgetEinstellungen& vorher,
                                                                 const BudgetEinstellungen& nachher) {
    if (!datei) {
        std::string bytes = nachher.jsonDaten();
        if (bytes.empty())
            throw JsonFehler(JsonFehlerFall::nichtKodierbar, "Der Wert kann nicht als JSON geschrieben werden.");
        return bytes;
    }
    // Only a file this program reads is changed; anything else is the phone's to mend.
    std::optional<json> j = Json::lesen(*datei);
    if (!j || !j->is_object()) return std::nullopt;
    // The tests compare the two states, not the file: with monate 12 in both, a 6 on disk stays,
    // while a change from 12 to 24 overwrites it.
    if (vorher.konten != nachher.konten) listeSetzen(*j, "konten", nachher.konten);
    if (vorher.einnahmen != nachher.einnahmen) listeSetzen(*j, "einnahmen", nachher.einnahmen);
    if (vorher.monate != nachher.monate) (*j)["monate"] = nachher.monate;
    if (vorher.summe != nachher.summe) {
        if (nachher.summe)
            (*j)["summe"] = *nachher.summe;
        else
            j->erase("summe");
    }
    if (vorher.einnahmenBetrag != nachher.einnahmenBetrag) {
        json& o = objekt(*j, "einnahmenBetrag");
        // Keys on disk that neither state has are left alone; only those dropped between the two
        // states are erased.
        for (const auto& [art, betrag] : vorher.einnahmenBetrag)
            if (!nachher.einnahmenBetrag.count(art)) o.erase(art);
        for (const auto& [art, betrag] : nachher.einnahmenBetrag) {
            const auto it = vorher.einnahmenBetrag.find(art);
            if (it == vorher.einnahmenBetrag.end() || it->second != betrag) o[art] = betrag;
        }
    }
    if (vorher.zuordnung != nachher.zuordnung) {
        json& o = objekt(*j, "zuordnung");
        for (const auto& [name, z] : vorher.zuordnung)
            if (!nachher.zuordnung.count(name)) o.erase(name);
        for (const auto& [name, z] : nachher.zuordnung) {
            const auto it = vorher.zuordnung.find(name);
            if (it == vorher.zuordnung.end() || !(it->second == z)) zuordnungSetzen(o[name], z);
        }
    }
    if (vorher.eigeneEinnahmen != nachher.eigeneEinnahmen) eigeneAnwenden(*j, vorher.eigeneEinnahmen, nachher.eigeneEinnahmen);
    // Numbers and keys the change leaves alone keep their text.
    return Json::schreibenWie(*j, *datei);
}

BudgetEinstellungen BudgetEinstellungen::imOrdnerAendern(const TilomaOrdner& ordner, const BudgetEinstellungen& vorher,
                                                         const BudgetEinstellungen& nachher,
                                                         const Schreibweg::Auftrag& vorlage) {
    std::optional<BudgetEinstellungen> gelesen;
    ordner.einstellungenAendern(
        dateiname, [&](const std::optional<std::string>& alt) { return aufDateiAnwenden(alt, vorher, nachher); },
        [&](std::string_view neu) { return (gelesen = ausJSON(neu)).has_value(); }, vorlage);
    // Relies on einstellungenAendern returning only after its check callback has filled gelesen;
    // an empty one must not be dereferenced.
    return *gelesen;
}
