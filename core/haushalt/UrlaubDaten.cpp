#include "core/haushalt/UrlaubDaten.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "core/basis/CSV.h"
#include "core/ordner/Dateiablage.h"
#include "core/haushalt/UrlaubRechnung.h"
#include "core/basis/Werte.h"

namespace {

std::string_view roh(const Zeile& zeile, std::optional<std::size_t> index) {
    if (!index || *index >= zeile.size()) return {};
    return zeile[*index];
}

// Day counts come from files: sums saturate instead of overflowing.
std::int64_t plus(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (!__builtin_add_overflow(a, b, &r)) return r;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

std::int64_t minus(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (!__builtin_sub_overflow(a, b, &r)) return r;
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

Tabelle neueTabelle(Zeile kopf) {
    Tabelle t;
    t.kopf = std::move(kopf);
    return t;
}

}  // namespace

UrlaubEintrag::UrlaubEintrag(Tag von_, Tag bis_, std::int64_t tage_, std::optional<std::int64_t> jahr_,
                             std::string name_)
    : von(von_), bis(bis_), tage(tage_), jahr(jahr_.value_or(von_.jahr)), name(std::move(name_)) {}

std::string UrlaubEintrag::id() const {
    char puffer[64];
    std::snprintf(puffer, sizeof puffer, "%04lld-%02lld-%02lld", static_cast<long long>(von.jahr),
                  static_cast<long long>(von.monat), static_cast<long long>(von.tag));
    return puffer;
}

std::string UrlaubEintrag::aufgabenTag() const { return "urlaub-" + id(); }

std::vector<UrlaubEintrag> UrlaubDaten::urlaube(std::int64_t jahr) const {
    std::vector<UrlaubEintrag> liste;
    for (const auto& e : eintraege)
        if (e.von.jahr <= jahr && e.bis.jahr >= jahr) liste.push_back(e);
    std::stable_sort(liste.begin(), liste.end(), [](const auto& a, const auto& b) { return a.von < b.von; });
    return liste;
}

std::optional<std::int64_t> UrlaubDaten::kontingent(std::int64_t jahr) const {
    for (const auto& j : jahre)
        if (j.jahr == jahr) return j.kontingent;
    return std::nullopt;
}

std::int64_t UrlaubDaten::verteilt(std::int64_t jahr) const {
    std::int64_t summe = 0;
    for (const auto& e : eintraege)
        if (e.jahr == jahr) summe = plus(summe, e.tage);
    return summe;
}

std::optional<std::int64_t> UrlaubDaten::frei(std::int64_t jahr) const {
    const auto k = kontingent(jahr);
    if (!k) return std::nullopt;
    return minus(*k, verteilt(jahr));
}

UrlaubDaten UrlaubDaten::tabellenLesen(const std::optional<Tabelle>& urlaub, const std::optional<Tabelle>& jahre) {
    UrlaubDaten daten;
    if (urlaub) {
        const auto von = urlaub->spalteSuchen("Von");
        const auto bis = urlaub->spalteSuchen("Bis");
        if (von && bis) {
            const auto tage = urlaub->spalteSuchen("Tage");
            const auto jahr = urlaub->spalteSuchen("Jahr");
            auto name = urlaub->spalteSuchen("Name");
            if (!name) name = urlaub->spalteSuchen("Notiz");
            const auto feiertag = UrlaubRechnung::eingebauteFeiertage();
            for (const auto& z : urlaub->zeilen) {
                const auto erster = Werte::datumLesen(roh(z, von));
                const auto letzter = Werte::datumLesen(roh(z, bis));
                if (!erster || !letzter || *letzter < *erster) continue;
                auto anzahl = Werte::ganzzahl(roh(z, tage));
                if (!anzahl) anzahl = UrlaubRechnung::arbeitstage(*erster, *letzter, feiertag);
                daten.eintraege.emplace_back(*erster, *letzter, *anzahl, Werte::ganzzahl(roh(z, jahr)),
                                             std::string(roh(z, name)));
            }
            std::stable_sort(daten.eintraege.begin(), daten.eintraege.end(),
                             [](const auto& a, const auto& b) { return a.von < b.von; });
        }
    }
    if (jahre) {
        const auto jahr = jahre->spalteSuchen("Jahr");
        const auto kontingent = jahre->spalteSuchen("Kontingent");
        if (jahr && kontingent) {
            const auto notiz = jahre->spalteSuchen("Notiz");
            for (const auto& z : jahre->zeilen) {
                // Cells beyond a short row's end are empty, so such a row is no whole number.
                const auto j = Werte::ganzzahl(roh(z, jahr));
                const auto k = Werte::ganzzahl(roh(z, kontingent));
                if (!j || !k) continue;
                daten.jahre.push_back(UrlaubJahr{*j, *k, std::string(roh(z, notiz))});
            }
            std::stable_sort(daten.jahre.begin(), daten.jahre.end(),
                             [](const auto& a, const auto& b) { return a.jahr < b.jahr; });
        }
    }
    return daten;
}

Tabelle UrlaubDaten::urlaubTabelle(const std::vector<UrlaubEintrag>& eintraege) {
    auto sortiert = eintraege;
    std::stable_sort(sortiert.begin(), sortiert.end(), [](const auto& a, const auto& b) { return a.von < b.von; });
    Tabelle t = neueTabelle({"Von", "Bis", "Tage", "Jahr", "Name"});
    t.zeilen.reserve(sortiert.size());
    for (const auto& e : sortiert)
        t.zeilen.push_back(Zeile{Werte::datumText(e.von), Werte::datumText(e.bis), std::to_string(e.tage),
                                 std::to_string(e.jahr), e.name});
    return t;
}

Tabelle UrlaubDaten::jahreTabelle(const std::vector<UrlaubJahr>& jahre) {
    auto sortiert = jahre;
    std::stable_sort(sortiert.begin(), sortiert.end(), [](const auto& a, const auto& b) { return a.jahr < b.jahr; });
    Tabelle t = neueTabelle({"Jahr", "Kontingent", "Notiz"});
    t.zeilen.reserve(sortiert.size());
    for (const auto& j : sortiert)
        t.zeilen.push_back(Zeile{std::to_string(j.jahr), std::to_string(j.kontingent), j.notiz});
    return t;
}

UrlaubDaten UrlaubDaten::lesen(const std::filesystem::path& ordner) {
    return tabellenLesen(Dateiablage::tabelleLesen(ordner / urlaubDatei, maxBytes, {"Von", "Bis"}),
                         Dateiablage::tabelleLesen(ordner / jahreDatei, maxBytes, {"Jahr", "Kontingent"}));
}

void UrlaubDaten::schreiben(const std::vector<UrlaubEintrag>& eintraege, const std::vector<UrlaubJahr>& jahre,
                            const std::filesystem::path& ordner) {
    tabelleSchreiben(urlaubTabelle(eintraege), ordner / urlaubDatei);
    tabelleSchreiben(jahreTabelle(jahre), ordner / jahreDatei);
}

void UrlaubDaten::tabelleSchreiben(const Tabelle& tabelle, const std::filesystem::path& datei) {
    Dateiablage::schreiben(datei, CSV::schreiben(tabelle));
}

UrlaubDaten UrlaubDaten::lesen(const TilomaOrdner& ordner) { return lesen(ordner.ordnerUrl("urlaub")); }

void UrlaubDaten::schreiben(const std::vector<UrlaubEintrag>& eintraege, const std::vector<UrlaubJahr>& jahre,
                            const TilomaOrdner& ordner) {
    // The folder is looked up anew for each file, as the plan may change in between.
    tabelleSchreiben(urlaubTabelle(eintraege), ordner.ordnerUrl("urlaub") / urlaubDatei);
    tabelleSchreiben(jahreTabelle(jahre), ordner.ordnerUrl("urlaub") / jahreDatei);
}
