#include "core/budget/PlanGiro.h"

#include <cmath>

#include <utf8proc.h>

#include "core/basis/Unicode.h"
#include "core/budget/BudgetPlanDatei.h"
#include "core/budget/Rechnen.h"

namespace PlanGiro {

std::string normalisiert(std::string_view text) {
    const std::string klein = Unicode::klein(text);
    std::string r;
    r.reserve(klein.size());
    for (std::size_t p = 0; p < klein.size();) {
        const std::size_t start = p;
        const char32_t c = Unicode::naechster(klein, p);
        const auto k = utf8proc_category(static_cast<utf8proc_int32_t>(c));
        const bool leer = c == '\t' || Unicode::istZeilenumbruch(c) || k == UTF8PROC_CATEGORY_ZS ||
                          k == UTF8PROC_CATEGORY_ZL || k == UTF8PROC_CATEGORY_ZP;
        if (!leer) r.append(klein, start, p - start);
    }
    return r;
}

namespace {

// A booking of an open giro account up to the day, with its searched text normalised once.
struct Kandidat {
    const Buchung* buchung;
    std::string text;
};

std::vector<Kandidat> kandidaten(const std::vector<Konto>& konten, const Tag& tag) {
    std::vector<Kandidat> v;
    for (const auto& k : konten) {
        if (k.geschlossen || Unicode::klein(k.dateiname).find("giro") == std::string::npos) continue;
        for (const auto& b : k.buchungen) {
            if (!b.datum || tag < *b.datum || b.betrag.vorzeichen() == 0) continue;
            std::string text;
            for (std::size_t i : {4u, 7u, 8u})
                if (b.zellen.size() > i) text += b.zellen[i];
            v.push_back({&b, normalisiert(text)});
        }
    }
    return v;
}

std::optional<std::pair<std::int64_t, Tag>> letzte(std::string_view stichwort, bool einnahme,
                                                  const std::vector<Kandidat>& alle) {
    const std::string w = normalisiert(stichwort);
    if (w.empty()) return std::nullopt;
    const Buchung* beste = nullptr;
    for (const auto& [b, text] : alle) {
        if (einnahme ? b->betrag.vorzeichen() <= 0 : b->betrag.vorzeichen() >= 0) continue;
        if (beste && !(*beste->datum < *b->datum)) continue;
        if (text.find(w) == std::string::npos) continue;
        beste = b;
    }
    if (!beste) return std::nullopt;
    const auto hundertfach = Rechnen::mal(beste->betrag.betragswert(), Dezimal(100));
    if (!hundertfach) return std::nullopt;
    const double cents = std::round(hundertfach->alsDouble());
    // An amount beyond 64 bits of cents changes nothing.
    if (!std::isfinite(cents) || cents >= 9223372036854775808.0) return std::nullopt;
    return std::pair{static_cast<std::int64_t>(cents), *beste->datum};
}

}  // namespace

std::optional<std::pair<std::int64_t, Tag>> letzteBuchung(std::string_view stichwort, bool einnahme,
                                                         const std::vector<Konto>& konten, const Tag& tag) {
    if (normalisiert(stichwort).empty() || konten.empty()) return std::nullopt;
    return letzte(stichwort, einnahme, kandidaten(konten, tag));
}

std::vector<std::string> betraegeAktualisieren(Tabelle& tabelle, const std::map<std::string, std::string>& stichwoerter,
                                               const std::vector<Konto>& konten, const Tag& tag) {
    std::vector<std::string> geaendert;
    if (stichwoerter.empty() || konten.empty()) return geaendert;
    // Every booking's text is normalised once for all keywords.
    const std::vector<Kandidat> alle = kandidaten(konten, tag);
    for (auto eintrag : BudgetPlanDatei::eintraege(tabelle)) {
        const auto wort = stichwoerter.find(eintrag.id);
        if (wort == stichwoerter.end()) continue;
        const auto buchung = letzte(wort->second, eintrag.einnahme, alle);
        if (!buchung || buchung->first <= 0 || buchung->first == eintrag.cent) continue;
        eintrag.cent = buchung->first;
        BudgetPlanDatei::eintragSchreiben(tabelle, eintrag);
        geaendert.push_back(eintrag.name);
    }
    return geaendert;
}

}  // namespace PlanGiro
