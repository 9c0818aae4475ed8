/*
 * Converts category paths to joined ids and back, and selects the open tasks at or below a path,
 * with beginntMit as the shared test.
 */
#include "core/aufgaben/KategorieKnoten.h"

#include "core/aufgaben/Aufgabe.h"
#include "core/basis/Unicode.h"

std::string KategorieKnoten::id() const {
    std::string s;
    for (std::size_t i = 0; i < pfad.size(); ++i) {
        if (i > 0) s += trenner;
        s += pfad[i];
    }
    return s;
}

// Cuts at each separator and adds what remains, so the result has at least one part: "" gives one
// empty part, not an empty path.
std::vector<std::string> KategorieKnoten::pfadAus(std::string_view id) {
    std::vector<std::string> teile;
    for (;;) {
        const std::size_t p = id.find(trenner);
        if (p == std::string_view::npos) break;
        teile.emplace_back(id.substr(0, p));
        id.remove_prefix(p + trenner.size());
    }
    teile.emplace_back(id);
    return teile;
}

std::string KategorieKnoten::name(const std::vector<std::string>& pfad) { return pfad.empty() ? std::string() : pfad.back(); }

bool KategorieKnoten::beginntMit(const std::vector<std::string>& pfad, const std::vector<std::string>& anfang) {
    // Must come first, as the loop reads pfad up to the length of anfang. Whole parts are
    // compared: "Arbeit" does not match "Arbeiten".
    if (pfad.size() < anfang.size()) return false;
    for (std::size_t i = 0; i < anfang.size(); ++i)
        if (!Unicode::gleich(pfad[i], anfang[i])) return false;
    return true;
}

std::int64_t KategorieKnoten::anzahlOffen(const std::vector<Aufgabe>& aufgaben, const std::vector<std::string>& pfad) {
    std::int64_t n = 0;
    for (const Aufgabe& a : aufgaben)
        if (!a.erledigt && beginntMit(a.kategorien, pfad)) ++n;
    return n;
}

std::vector<Aufgabe> KategorieKnoten::offeneAufgaben(const std::vector<Aufgabe>& aufgaben,
                                                      const std::vector<std::string>& pfad) {
    std::vector<Aufgabe> auswahl;
    // Same condition as in anzahlOffen, so that count equals the length of this list.
    for (const Aufgabe& a : aufgaben)
        if (!a.erledigt && beginntMit(a.kategorien, pfad)) auswahl.push_back(a);
    return auswahl;
}
