/*
 * Turns typed text into a category path, adapts it to the spelling of known paths, and ranks
 * suggestions for it. vorschlaege is where the parts meet: it splits the input with pfadAusText,
 * resolves the spelling, then filters, classes and sorts the known paths. Two kinds of comparison
 * are used: Unicode::gleich decides whether two names are the same, Unicode::falten serves the
 * looser search. The functions keep no state, so a result depends on the arguments alone.
 */
#include "core/aufgaben/Kategoriewahl.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/aufgaben/Aufgabe.h"
#include "core/basis/Unicode.h"

namespace Kategoriewahl {

namespace {

void teilAnhaengen(Pfad& pfad, std::string_view teil) {
    // Only blanks: a line break typed into the field stays part of the name.
    while (!teil.empty() && (teil.front() == ' ' || teil.front() == '\t')) teil.remove_prefix(1);
    while (!teil.empty() && (teil.back() == ' ' || teil.back() == '\t')) teil.remove_suffix(1);
    if (!teil.empty()) pfad.emplace_back(teil);
}

// An empty `anfang` matches every path, which lets the top level be searched without a special
// case.
bool beginntMit(const Pfad& pfad, const Pfad& anfang) {
    if (pfad.size() < anfang.size()) return false;
    for (std::size_t i = 0; i < anfang.size(); ++i)
        if (!Unicode::gleich(pfad[i], anfang[i])) return false;
    return true;
}

bool enthalten(const Pfad& pfad, const std::vector<Pfad>& liste) {
    return std::any_of(liste.begin(), liste.end(), [&](const Pfad& p) { return gleich(p, pfad); });
}

}  // namespace

Pfad pfadAusText(std::string_view text) {
    // Taken by position, so the order of trennzeichen matters: the other two entries are single
    // ASCII bytes and are compared directly below.
    static constexpr std::string_view winkel = trennzeichen[1];
    Pfad pfad;
    std::size_t start = 0;
    std::size_t i = 0;
    // Goes byte by byte, which is sound in UTF-8 because ">" and "/" do not occur inside a longer
    // character. "Arbeit > Projekt/" gives {"Arbeit", "Projekt"}; the empty rest after the slash
    // is dropped.
    while (i < text.size()) {
        std::size_t laenge = 0;
        if (text[i] == '>' || text[i] == '/')
            laenge = 1;
        else if (text.substr(i, winkel.size()) == winkel)
            laenge = winkel.size();
        if (laenge == 0) {
            ++i;
            continue;
        }
        teilAnhaengen(pfad, text.substr(start, i - start));
        i += laenge;
        start = i;
    }
    teilAnhaengen(pfad, text.substr(start));
    return pfad;
}

// pfadAusText gives the same path back as long as no part is empty, contains a separator or has
// blanks at its ends.
std::string text(const Pfad& pfad) {
    std::string s;
    for (std::size_t i = 0; i < pfad.size(); ++i) {
        if (i) s += " \u203A ";
        s += pfad[i];
    }
    return s;
}

Pfad schreibweiseAufloesen(const Pfad& pfad, const std::vector<Pfad>& bekannt) {
    Pfad ergebnis;
    ergebnis.reserve(pfad.size());
    for (std::size_t i = 0; i < pfad.size(); ++i) {
        const std::string gesucht = Unicode::falten(pfad[i]);
        const Pfad* treffer = nullptr;
        for (const Pfad& k : bekannt) {
            // The prefix is checked against the spelling already resolved, not the typed one. With
            // {"Arbeit"} and {"ARBEIT", "Neu"} known, "arbeit/neu" becomes {"Arbeit", "neu"}: the
            // first level settles on "Arbeit", and the second path no longer fits.
            if (k.size() <= i || !beginntMit(k, ergebnis)) continue;
            if (Unicode::falten(k[i]) == gesucht) {
                treffer = &k;
                break;
            }
        }
        ergebnis.push_back(treffer ? (*treffer)[i] : pfad[i]);
    }
    return ergebnis;
}

// With equal lengths the prefix test covers every part.
bool gleich(const Pfad& a, const Pfad& b) { return a.size() == b.size() && beginntMit(a, b); }

bool istNeu(const Pfad& pfad, const std::vector<Pfad>& pfade) { return !pfad.empty() && !enthalten(pfad, pfade); }

std::vector<Pfad> zuletztVerwendet(const std::vector<Aufgabe>& aufgaben, std::size_t n) {
    std::vector<Pfad> ergebnis;
    for (auto it = aufgaben.rbegin(); it != aufgaben.rend() && ergebnis.size() < n; ++it) {
        // Going backwards, a repeated path keeps the place of its last use.
        if (it->kategorien.empty() || enthalten(it->kategorien, ergebnis)) continue;
        ergebnis.push_back(it->kategorien);
    }
    return ergebnis;
}

std::vector<Vorschlag> vorschlaege(std::string_view eingabe, const std::vector<Pfad>& bekannt,
                                   const std::vector<Pfad>& standard, std::size_t n) {
    std::vector<Vorschlag> ergebnis;
    const Pfad getippt = pfadAusText(eingabe);
    if (getippt.empty()) {
        for (std::size_t i = 0; i < standard.size() && i < n; ++i) ergebnis.push_back({standard[i], false});
        return ergebnis;
    }
    // `getippt` is not empty here, so end() - 1 is valid. A trailing separator leaves no part:
    // "Arbeit/" is searched like "Arbeit", not as a parent.
    const Pfad eltern = schreibweiseAufloesen(Pfad(getippt.begin(), getippt.end() - 1), bekannt);
    const Pfad voll = schreibweiseAufloesen(getippt, bekannt);
    const std::string suche = Unicode::falten(getippt.back());

    // Points into `bekannt`, so paths are copied only for the suggestions returned. A lower class
    // sorts first: 0 is the typed path itself, 1 a last level starting with the search text, 2
    // another searched level starting with it, 3 a match further inside a name.
    struct Kandidat {
        const Pfad* pfad;
        int klasse;
        std::size_t rang;
    };
    std::vector<Kandidat> kandidaten;
    const auto beginnt = [&](const std::string& s) { return s.compare(0, suche.size(), suche) == 0; };
    for (const Pfad& b : bekannt) {
        if (b.size() <= eltern.size() || !beginntMit(b, eltern)) continue;
        int klasse = 0;
        if (!gleich(b, voll)) {
            // Without a parent every level is searched, so "pro" finds Arbeit › Projekt. With one,
            // only the level right below it counts: "Arbeit/pro" finds Arbeit › Projekt › Alt, in
            // class 2 because "Alt" does not start with "pro".
            const std::size_t von = eltern.empty() ? 0 : eltern.size();
            const std::size_t bis = eltern.empty() ? b.size() : eltern.size() + 1;
            bool enthaelt = false;
            bool anfang = false;
            for (std::size_t i = von; i < bis; ++i) {
                const std::string f = Unicode::falten(b[i]);
                if (f.find(suche) != std::string::npos) enthaelt = true;
                if (beginnt(f)) anfang = true;
            }
            if (!enthaelt) continue;
            if (beginnt(Unicode::falten(b.back())))
                klasse = 1;
            else
                klasse = anfang ? 2 : 3;
        }
        // Paths outside `standard` get the largest rank and sort behind those in it within their
        // class.
        std::size_t rang = std::numeric_limits<std::size_t>::max();
        for (std::size_t i = 0; i < standard.size(); ++i)
            if (gleich(standard[i], b)) {
                rang = i;
                break;
            }
        kandidaten.push_back({&b, klasse, rang});
    }
    // Stable, so paths equal in class, rank and depth keep their order in `bekannt`.
    std::stable_sort(kandidaten.begin(), kandidaten.end(), [](const Kandidat& a, const Kandidat& b) {
        if (a.klasse != b.klasse) return a.klasse < b.klasse;
        if (a.rang != b.rang) return a.rang < b.rang;
        return a.pfad->size() < b.pfad->size();
    });
    for (std::size_t i = 0; i < kandidaten.size() && i < n; ++i) ergebnis.push_back({*kandidaten[i].pfad, false});
    if (!enthalten(voll, bekannt) && voll.size() <= maxEbenen) {
        // A full list gives up its weakest hit, so the offer to create the typed path stays
        // visible.
        if (ergebnis.size() >= n && !ergebnis.empty()) ergebnis.pop_back();
        ergebnis.push_back({voll, true});
    }
    return ergebnis;
}

}  // namespace Kategoriewahl
