/*
 * Supplies the sidebar's default lists, titles and symbols, and works out which keys are shown.
 * sichtbar lets Reihenfolge::ordnen merge the stored order with a default list and then removes
 * the keys that kommaMenge reads from the hidden text; ausblenden produces the next hidden text.
 * Keys are plain strings matched against Funktion and AufgabenBand, with "konten", "wiederkehrend"
 * and "kategorien" handled here by name. Category paths have their own strict order in pfadVor.
 */
#include "core/programm/Seitenleiste.h"

#include <algorithm>

#include "core/aufgaben/AufgabenBand.h"
#include "core/basis/Unicode.h"
#include "core/programm/Funktion.h"
#include "core/programm/Gruppe.h"
#include "core/programm/Reihenfolge.h"

namespace Seitenleiste {

const std::vector<std::string>& gruppenStandard() {
    // Built on the first call and kept, so the returned reference stays valid; the other static
    // lists work the same way.
    static const std::vector<std::string> liste = [] {
        std::vector<std::string> v;
        for (Gruppe g : Gruppe::allCases()) v.emplace_back(g.rawValue());
        return v;
    }();
    return liste;
}

const std::vector<std::string>& tilomaStandard() {
    static const std::vector<std::string> liste = [] {
        std::vector<std::string> v;
        // Takes the areas from ausgaben to passwoerter by position. Inserting or moving a case
        // among the first seven of Funktion::Fall changes this list.
        for (std::size_t i = 0; i < 7; ++i) v.emplace_back(Funktion::allCases()[i].rawValue());
        v.emplace_back("konten");
        return v;
    }();
    return liste;
}

const std::vector<std::string>& auswertungenStandard() {
    // These texts must equal the keys in Funktion's table; a key unknown there would be shown as
    // its own title with the symbol "circle".
    static const std::vector<std::string> liste = {"einnahmen", "budget", "fixeAusgaben", "ausgabenPlan", "vermoegen"};
    return liste;
}

const std::vector<std::string>& einstellungenStandard() {
    static const std::vector<std::string> liste = {"essensVorschlaege",   "ausgabenVorschlaege", "einnahmenArten",
                                                   "fixeAusgabenZuordnen", "fixeAusgabenArten",   "fixeAusgabenWoerter",
                                                   "budgetPosten"};
    return liste;
}

// Built and sorted on each call and returned by value, unlike the static lists.
std::vector<std::string> applikationenStandard() {
    std::vector<std::string> v = {"konten",  "einnahmen", "nebenkosten", "gewohnheiten", "journal",
                                  "einstellungenBereich", "vermoegen", "urlaub", "aufgaben", "ausgaben",
                                  "budget", "karten", "passwoerter"};
    // Sorts by the shown title, not the key: "einstellungenBereich" is placed as "Einstellungen".
    // Titles that compare equal keep the order written above.
    std::stable_sort(v.begin(), v.end(), [](const std::string& a, const std::string& b) {
        return Unicode::natuerlichVergleichen(applikationTitel(a), applikationTitel(b)) < 0;
    });
    return v;
}

const std::vector<std::string>& aufgabenEintraegeStandard() {
    static const std::vector<std::string> liste = {"heute", "woche", "tage30", "wichtig", "wiederkehrend", "kategorien"};
    return liste;
}

std::set<std::string> kommaMenge(std::string_view text) {
    std::set<std::string> menge;
    std::size_t anfang = 0;
    while (anfang <= text.size()) {
        std::size_t ende = text.find(',', anfang);
        if (ende == std::string_view::npos) ende = text.size();
        // Drops empty pieces but keeps blanks: ",a,,b" gives a and b, while "a, b" gives "a" and "
        // b".
        if (ende > anfang) menge.emplace(text.substr(anfang, ende - anfang));
        anfang = ende + 1;
    }
    return menge;
}

std::string kommaText(const std::set<std::string>& menge) {
    return Reihenfolge::text(std::vector<std::string>(menge.begin(), menge.end()));
}

// Goes through a set, so the text comes back sorted and without repeats even when the key changes
// nothing: "b,a" with c hidden gives "a,b,c", and with c shown gives "a,b".
std::string ausblenden(std::string_view versteckt, std::string_view schluessel, bool aus) {
    std::set<std::string> menge = kommaMenge(versteckt);
    if (aus)
        menge.emplace(schluessel);
    else
        menge.erase(std::string(schluessel));
    return kommaText(menge);
}

std::vector<std::string> sichtbar(std::string_view gespeichert, const std::vector<std::string>& standard,
                                  std::string_view versteckt) {
    const std::set<std::string> aus = kommaMenge(versteckt);
    std::vector<std::string> v = Reihenfolge::ordnen(gespeichert, standard);
    // This test is exact, while ordnen matches under canonical equivalence. It works on the
    // spelling of the default list, which ordnen returns whatever the stored order used. With the
    // default a, b, c, the stored order "c,a" and b hidden, c, a remain.
    std::erase_if(v, [&](const std::string& s) { return aus.contains(s); });
    return v;
}

std::string funktionTitel(std::string_view schluessel) {
    if (auto f = Funktion::init(schluessel)) return std::string(f->titel());
    return std::string(schluessel);
}

std::string funktionSymbol(std::string_view schluessel) {
    if (auto f = Funktion::init(schluessel)) return std::string(f->symbol());
    return "circle";
}

std::string applikationTitel(std::string_view schluessel) {
    // "konten" is no key of Funktion, so it must be caught before funktionTitel, which would give
    // the key back unchanged.
    return schluessel == "konten" ? "Konten" : funktionTitel(schluessel);
}

std::string applikationSymbol(std::string_view schluessel) {
    return schluessel == "konten" ? "creditcard" : funktionSymbol(schluessel);
}

std::string aufgabenEintragTitel(std::string_view schluessel) {
    // These two are answered before the band lookup, so their titles do not depend on
    // AufgabenBand.
    if (schluessel == "wiederkehrend") return "Wiederkehrend";
    if (schluessel == "kategorien") return "Kategorien";
    if (auto b = AufgabenBand::init(schluessel)) return std::string(b->titel());
    return std::string(schluessel);
}

// The first level that differs decides and deeper levels are not looked at, which keeps a parent
// and its descendants together. Equal paths give false, as std::stable_sort requires of its
// comparison.
bool pfadVor(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] == b[i]) continue;
        const int v = Unicode::natuerlichVergleichen(a[i], b[i]);
        if (v != 0) return v < 0;
        // Equal to the collation but not as text: code points decide, so that the
        // order stays strict and weak and a subtree is never split.
        return a[i] < b[i];
    }
    // All shared levels are equal here, so the shorter path is the parent: "Haus" comes before
    // "Haus", "Garten".
    return a.size() < b.size();
}

void pfadeSortieren(std::vector<std::vector<std::string>>& pfade) { std::stable_sort(pfade.begin(), pfade.end(), pfadVor); }

std::optional<std::size_t> spaltenIndex(const Tabelle& tabelle, std::string_view name) {
    return tabelle.spaltenIndex(name);
}

}  // namespace Seitenleiste
