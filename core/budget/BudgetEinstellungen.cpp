#include "core/budget/BudgetEinstellungen.h"

#include "core/basis/Json.h"

using nlohmann::json;

namespace {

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

std::optional<std::vector<EigeneEinnahme>> eigeneEinnahmenLesen(const json* wert) {
    if (!wert || !wert->is_array()) return std::nullopt;
    std::vector<EigeneEinnahme> liste;
    for (const json& e : *wert) {
        const json* name = Json::feld(e, "name");
        const json* betrag = Json::feld(e, "betrag");
        const json* aktiv = Json::feld(e, "aktiv");
        auto n = name ? Json::text(*name) : std::nullopt;
        auto b = betrag ? Json::zahl(*betrag) : std::nullopt;
        auto a = aktiv ? Json::wahrheitswert(*aktiv) : std::nullopt;
        // One broken element empties the whole list.
        if (!n || !b || !a) return std::nullopt;
        liste.push_back({std::move(*n), *b, *a});
    }
    return liste;
}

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
    if (auto l = eigeneEinnahmenLesen(Json::feld(*j, "eigeneEinnahmen"))) e.eigeneEinnahmen = std::move(*l);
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

void BudgetEinstellungen::inOrdnerSchreiben(const TilomaOrdner& ordner) const { ordner.jsonSchreiben(dateiname, jsonDaten()); }

BudgetEinstellungen BudgetEinstellungen::kontoUmbenannt(std::string_view alt, std::string_view neu) const {
    BudgetEinstellungen e = *this;
    if (e.konten)
        for (auto& k : *e.konten)
            if (k == alt) k = std::string(neu);
    return e;
}
