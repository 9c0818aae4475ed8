#include "core/konten/Importhinweise.h"

#include <algorithm>

#include "core/basis/Unicode.h"
#include "plattform/Uuid.h"

namespace {

struct ArtText {
    Importhinweis::Art art;
    std::string_view roh, platzhalter;
};

constexpr ArtText arten[] = {
    {Importhinweis::Art::dateiname, "Dateiname", "Text im Namen der Exportdatei"},
    {Importhinweis::Art::iban, "IBAN", "Teil der IBAN, zum Beispiel die letzten Ziffern"},
    {Importhinweis::Art::karte, "Karte", "Kartenendziffern oder ein Text in den Buchungen"},
    {Importhinweis::Art::kopf, "Kopf", "Text in der Kopfzeile der Exportdatei"},
};

}  // namespace

std::string_view Importhinweis::rohwert(Art art) { return arten[static_cast<int>(art)].roh; }
std::string_view Importhinweis::titel(Art art) { return rohwert(art); }
std::string_view Importhinweis::platzhalter(Art art) { return arten[static_cast<int>(art)].platzhalter; }

bool Importhinweis::passt(const Export& e) const {
    const std::string m = Unicode::klein(Unicode::trimmen(muster));
    if (m.empty()) return false;
    auto enthaelt = [&m](std::string_view text) { return Unicode::klein(text).find(m) != std::string::npos; };
    switch (art) {
        case Art::dateiname:
            return enthaelt(e.dateiname);
        case Art::iban: {
            auto ohneBlanks = [](std::string t) {
                t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
                return t;
            };
            const std::string teil = ohneBlanks(m);
            return std::any_of(e.ibans.begin(), e.ibans.end(), [&](const std::string& iban) {
                return Unicode::klein(ohneBlanks(iban)).find(teil) != std::string::npos;
            });
        }
        case Art::karte: {
            // Only the first 50 rows: card numbers show up at once, and long exports stay cheap.
            const std::size_t n = std::min<std::size_t>(e.tabelle->zeilen.size(), 50);
            for (std::size_t i = 0; i < n; ++i)
                for (const auto& zelle : e.tabelle->zeilen[i])
                    if (enthaelt(zelle)) return true;
            return false;
        }
        case Art::kopf: {
            std::string kopf;
            for (std::size_t i = 0; i < e.tabelle->kopf.size(); ++i) {
                if (i) kopf += ';';
                kopf += e.tabelle->kopf[i];
            }
            return enthaelt(kopf);
        }
    }
    return false;
}

Importhinweise Importhinweise::lesen(const Tabelle& tabelle) {
    Importhinweise r;
    const auto art = tabelle.spaltenIndex("Art");
    const auto muster = tabelle.spaltenIndex("Muster");
    const auto konto = tabelle.spaltenIndex("Konto");
    if (!art || !muster || !konto) return r;
    const std::size_t groesste = std::max({*art, *muster, *konto});
    for (const auto& zeile : tabelle.zeilen) {
        if (zeile.size() <= groesste) continue;
        const auto* gefunden = std::find_if(std::begin(arten), std::end(arten),
                                            [&](const ArtText& a) { return a.roh == zeile[*art]; });
        if (gefunden == std::end(arten) || zeile[*muster].empty() || zeile[*konto].empty()) continue;
        r.liste.push_back(Importhinweis{Uuid::neu(), gefunden->art, zeile[*muster], zeile[*konto]});
    }
    return r;
}

Tabelle Importhinweise::schreiben() const {
    Tabelle t;
    t.kopf.assign(kopf.begin(), kopf.end());
    for (const auto& h : liste)
        if (!h.muster.empty() && !h.konto.empty())
            t.zeilen.push_back({std::string(Importhinweis::rohwert(h.art)), h.muster, h.konto});
    return t;
}

void Importhinweise::kontoUmbenennen(std::string_view alt, std::string_view neu) {
    for (auto& h : liste)
        if (h.konto == alt) h.konto = std::string(neu);
}

const Konto* Importhinweise::ziel(const Export& exportDatei, const std::vector<Konto>& konten) const {
    for (const auto& h : liste) {
        if (!h.passt(exportDatei)) continue;
        for (const auto& k : konten)
            if (k.dateiname == h.konto && !k.geschlossen) return &k;
    }
    return nullptr;
}
