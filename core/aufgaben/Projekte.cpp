/*
 * Edits the category tree as plain values: operations take the paths and tasks by const reference
 * and return new lists, so nothing is shared between calls. A flat path list is loaded into a node
 * tree, which merges repeated paths and creates missing parents, and is then listed again with a
 * parent ahead of its children. Adding, renaming, moving and removing rewrite the path list first
 * and let the tree tidy the result, while reordering permutes a node's children directly. Tasks
 * carry their own path, so changes to a category's path rewrite them alongside the list. The last
 * two functions convert between the list and indented text.
 */
#include "core/aufgaben/Projekte.h"

#include <algorithm>
#include <unordered_map>

#include "core/basis/Unicode.h"

namespace Projekte {

namespace {

// The working tree, built anew for every operation. Children are found by
// their composed name, so a name synced in decomposed form is the same
// category; the first spelling met is kept.
class Baum {
public:
    // The root's parent is the root itself, so a climb through the parents must stop at this index
    // or it never ends.
    static constexpr std::size_t wurzel = 0;

    // `kinder` holds the sibling order and `index` the lookup by composed name. Both store
    // positions in `knoten_`, so reordering `kinder` leaves the lookup valid.
    struct Knoten {
        std::string name;
        std::size_t eltern = wurzel;
        std::vector<std::size_t> kinder;
        std::unordered_map<std::string, std::size_t> index;
    };

    Baum() : knoten_(1) {}
    explicit Baum(const Pfade& pfade) : Baum() {
        for (const Pfad& p : pfade) hinzufuegen(p);
    }

    // The node of the path's first four parts, created where missing; the root for an empty path.
    std::size_t hinzufuegen(const Pfad& pfad) {
        std::size_t k = wurzel;
        const std::size_t n = std::min(pfad.size(), maxEbenen);
        for (std::size_t i = 0; i < n; ++i) k = kind(k, pfad[i]);
        return k;
    }

    std::optional<std::size_t> finden(std::size_t eltern, std::string_view name) const {
        const auto& index = knoten_[eltern].index;
        auto it = index.find(Unicode::nfc(name));
        if (it == index.end()) return std::nullopt;
        return it->second;
    }

    // The node reached by all parts, or nothing.
    std::optional<std::size_t> suchen(const Pfad& pfad, std::size_t teile) const {
        // `teile` must not exceed the path's length, since the parts are read unchecked; 0 gives
        // the root.
        std::size_t k = wurzel;
        for (std::size_t i = 0; i < teile; ++i) {
            auto gefunden = finden(k, pfad[i]);
            if (!gefunden) return std::nullopt;
            k = *gefunden;
        }
        return k;
    }

    // For reordering only: adding or dropping an entry here would leave the parent's `index` out
    // of step. The reference does not outlive the next added node.
    std::vector<std::size_t>& kinder(std::size_t k) { return knoten_[k].kinder; }
    const Knoten& knoten(std::size_t k) const { return knoten_[k]; }
    std::size_t groesse() const { return knoten_.size(); }

    // Depth first, without the nameless root: A/B, C, A/D come out as A, A/B, A/D, C.
    Pfade listen() const {
        Pfade aus;
        Pfad pfad;
        listen(wurzel, pfad, aus);
        return aus;
    }

private:
    std::size_t kind(std::size_t eltern, const std::string& name) {
        // The current size is the position a new node will get from the push_back below; for a
        // known name the stored position stays and nothing is added.
        auto [it, neu] = knoten_[eltern].index.try_emplace(Unicode::nfc(name), knoten_.size());
        const std::size_t k = it->second;
        if (neu) {
            // May move the nodes; `it` is not used after this.
            knoten_.push_back(Knoten{name, eltern, {}, {}});
            knoten_[eltern].kinder.push_back(k);
        }
        return k;
    }

    // `pfad` is one buffer for the whole walk: it holds the path of `k` on entry and must be back
    // to that on return.
    void listen(std::size_t k, Pfad& pfad, Pfade& aus) const {
        for (std::size_t kind : knoten_[k].kinder) {
            pfad.push_back(knoten_[kind].name);
            aus.push_back(pfad);
            listen(kind, pfad, aus);
            pfad.pop_back();
        }
    }

    // Nodes are only appended, never removed, so a position stays valid for the tree's lifetime
    // even when the storage moves.
    std::vector<Knoten> knoten_;
};

bool gleichePfade(const Pfad& a, const Pfad& b) { return a.size() == b.size() && KategorieKnoten::beginntMit(a, b); }

std::string trimmen(std::string_view name) { return std::string(Unicode::trimmen(name)); }

Pfad ohneLetztes(const Pfad& p) { return p.empty() ? Pfad{} : Pfad(p.begin(), p.end() - 1); }

// `pfad` must begin with `alt`, which callers check first; otherwise the start of the copied tail
// could lie past the end. A/B/C with A/B replaced by X gives X/C.
Pfad ersetzt(const Pfad& pfad, const Pfad& alt, const Pfad& neu) {
    Pfad r = neu;
    r.insert(r.end(), pfad.begin() + static_cast<std::ptrdiff_t>(alt.size()), pfad.end());
    return r;
}

KategorieKnoten knotenBauen(const Baum& baum, std::size_t k, Pfad& pfad, const std::vector<std::int64_t>& anzahl) {
    KategorieKnoten aus;
    aus.pfad = pfad;
    aus.anzahl = anzahl[k];
    for (std::size_t kind : baum.knoten(k).kinder) {
        pfad.push_back(baum.knoten(kind).name);
        aus.kinder.push_back(knotenBauen(baum, kind, pfad, anzahl));
        pfad.pop_back();
    }
    return aus;
}

}  // namespace

Pfade baumPfade(const Pfade& pfade) { return Baum(pfade).listen(); }

// The project paths go in first, so their order and spelling win; categories known only from tasks
// follow behind their siblings.
Pfade allePfade(const Pfade& projektPfade, const std::vector<Aufgabe>& aufgaben) {
    Baum baum(projektPfade);
    for (const Aufgabe& a : aufgaben) baum.hinzufuegen(a.kategorien);
    return baum.listen();
}

std::vector<KategorieKnoten> kategorieKnoten(const Pfade& projektPfade, const std::vector<Aufgabe>& aufgaben) {
    Baum baum(projektPfade);
    // One pass over the tasks: each open task counts in its own node and every
    // node above it, which is what counting by path prefix gives per node.
    std::vector<std::size_t> blatt(aufgaben.size());
    // All tasks go in before the counters are sized, because each may add nodes. Done tasks are
    // included, so their category shows even with a count of 0.
    for (std::size_t i = 0; i < aufgaben.size(); ++i) blatt[i] = baum.hinzufuegen(aufgaben[i].kategorien);
    std::vector<std::int64_t> anzahl(baum.groesse(), 0);
    for (std::size_t i = 0; i < aufgaben.size(); ++i) {
        if (aufgaben[i].erledigt) continue;
        // One open task in A and one in A/B give A 2 and B 1. A task without categories sits at
        // the root and counts nowhere.
        for (std::size_t k = blatt[i]; k != Baum::wurzel; k = baum.knoten(k).eltern) ++anzahl[k];
    }
    std::vector<KategorieKnoten> aus;
    Pfad pfad;
    for (std::size_t kind : baum.knoten(Baum::wurzel).kinder) {
        pfad.push_back(baum.knoten(kind).name);
        aus.push_back(knotenBauen(baum, kind, pfad, anzahl));
        pfad.pop_back();
    }
    return aus;
}

Pfade pfadeErsetzen(const Pfade& pfade, const Pfad& alt, const Pfad& neu) {
    Pfade aus;
    aus.reserve(pfade.size());
    for (const Pfad& p : pfade) {
        if (!KategorieKnoten::beginntMit(p, alt)) {
            aus.push_back(p);
            continue;
        }
        Pfad r = ersetzt(p, alt, neu);
        // A path that would become too deep is left out here, whereas a task in the same position
        // is kept and its path cut.
        if (r.size() <= maxEbenen) aus.push_back(std::move(r));
    }
    return aus;
}

std::vector<Aufgabe> aufgabenErsetzen(const std::vector<Aufgabe>& aufgaben, const Pfad& alt, const Pfad& neu) {
    std::vector<Aufgabe> aus = aufgaben;
    for (Aufgabe& a : aus) {
        if (!KategorieKnoten::beginntMit(a.kategorien, alt)) continue;
        Pfad r = ersetzt(a.kategorien, alt, neu);
        if (r.size() > maxEbenen) r.resize(maxEbenen);
        a.kategorien = std::move(r);
    }
    return aus;
}

// The new path goes to the end of the list, so it becomes its parent's last child; a name already
// there adds nothing. A blank name or a parent on the deepest level returns the list as it came.
Pfade hinzufuegen(std::string_view name, const Pfad& eltern, const Pfade& pfade) {
    std::string n = trimmen(name);
    if (n.empty() || eltern.size() >= maxEbenen) return pfade;
    Pfade mit = pfade;
    Pfad neu = eltern;
    neu.push_back(std::move(n));
    mit.push_back(std::move(neu));
    return baumPfade(mit);
}

std::pair<Pfade, std::vector<Aufgabe>> umbenennen(const Pfad& pfad, std::string_view name, const Pfade& pfade,
                                                  const std::vector<Aufgabe>& aufgaben) {
    std::string n = trimmen(name);
    if (n.empty() || pfad.empty()) return {pfade, aufgaben};
    Pfad neu = ohneLetztes(pfad);
    neu.push_back(std::move(n));
    // Renaming to a sibling's name merges the two: the rebuilt tree puts the children of both
    // under one node, and the tasks follow.
    return {baumPfade(pfadeErsetzen(pfade, pfad, neu)), aufgabenErsetzen(aufgaben, pfad, neu)};
}

std::optional<std::pair<Pfade, std::vector<Aufgabe>>> verschieben(const Pfad& pfad, const Pfad& neueEltern,
                                                                  const Pfade& pfade,
                                                                  const std::vector<Aufgabe>& aufgaben) {
    if (pfad.empty()) return std::nullopt;
    // Into itself or below itself.
    if (KategorieKnoten::beginntMit(neueEltern, pfad)) return std::nullopt;
    Pfad neu = neueEltern;
    neu.push_back(pfad.back());
    // Deepest level within the moved branch. Moving A/B, which holds A/B/C, below X gives 3 - 2 +
    // 2 = 3 levels; starting at the path's own length keeps the subtraction from wrapping.
    std::size_t tiefe = pfad.size();
    for (const Pfad& p : pfade)
        if (KategorieKnoten::beginntMit(p, pfad)) tiefe = std::max(tiefe, p.size());
    if (tiefe - pfad.size() + neu.size() > maxEbenen || gleichePfade(neu, pfad)) return std::nullopt;
    Pfade mit = pfade;
    // Keeps the target listed even when the moved category is known only from tasks and no path
    // here gets rewritten.
    if (!neueEltern.empty()) mit.push_back(neueEltern);
    return std::pair{baumPfade(pfadeErsetzen(mit, pfad, neu)), aufgabenErsetzen(aufgaben, pfad, neu)};
}

std::pair<Pfade, std::vector<Aufgabe>> entfernen(const Pfad& pfad, const Pfade& pfade,
                                                 const std::vector<Aufgabe>& aufgaben) {
    // The empty path would take every category with it.
    if (pfad.empty()) return {pfade, aufgaben};
    const Pfad eltern = ohneLetztes(pfad);
    Pfade rest;
    for (const Pfad& p : pfade)
        if (!KategorieKnoten::beginntMit(p, pfad)) rest.push_back(p);
    // The parent may have been implied only by the removed paths, and the tasks move up to it, so
    // it is listed explicitly. If it is already there, the repeat changes nothing.
    if (!eltern.empty()) rest.push_back(eltern);
    std::vector<Aufgabe> neu = aufgaben;
    for (Aufgabe& a : neu)
        if (KategorieKnoten::beginntMit(a.kategorien, pfad)) a.kategorien = eltern;
    return {baumPfade(rest), std::move(neu)};
}

Pfade reihenfolgeAendern(const Pfad& pfad, std::int64_t versatz, const Pfade& pfade) {
    if (pfad.empty()) return pfade;
    Baum baum(pfade);
    auto eltern = baum.suchen(pfad, pfad.size() - 1);
    if (!eltern) return pfade;
    auto k = baum.finden(*eltern, pfad.back());
    if (!k) return pfade;
    std::vector<std::size_t>& kinder = baum.kinder(*eltern);
    const auto i = static_cast<std::int64_t>(std::find(kinder.begin(), kinder.end(), *k) - kinder.begin());
    const auto anzahl = static_cast<std::int64_t>(kinder.size());
    // i + versatz without overflow.
    if (versatz < -i || versatz >= anzahl - i) return pfade;
    // Exchanges two siblings rather than shifting those between: A B C D with A moved by 2 becomes
    // C B A D.
    std::swap(kinder[static_cast<std::size_t>(i)], kinder[static_cast<std::size_t>(i + versatz)]);
    return baum.listen();
}

// `ziel` is a gap counted before anything is taken out, so the taken children ahead of it are
// subtracted. In A B C D, positions 0 and 2 with target 3 leave B D and insert at 3 - 2 = 1: B A C
// D. Positions outside the list are ignored, and the taken children keep their relative order.
Pfade kinderBewegen(const Pfad& eltern, const std::set<std::int64_t>& positionen, std::int64_t ziel,
                    const Pfade& pfade) {
    Baum baum(pfade);
    auto k = baum.suchen(eltern, eltern.size());
    if (!k) return pfade;
    std::vector<std::size_t>& kinder = baum.kinder(*k);
    const auto anzahl = static_cast<std::int64_t>(kinder.size());
    std::vector<std::size_t> genommen, rest;
    std::int64_t davor = 0;
    for (std::int64_t i = 0; i < anzahl; ++i) {
        if (positionen.contains(i)) {
            genommen.push_back(kinder[static_cast<std::size_t>(i)]);
            if (i < ziel) ++davor;
        } else {
            rest.push_back(kinder[static_cast<std::size_t>(i)]);
        }
    }
    // ziel - davor cannot overflow: davor is at most ziel when positive.
    const std::int64_t stelle = std::clamp<std::int64_t>(ziel - davor, 0, static_cast<std::int64_t>(rest.size()));
    rest.insert(rest.begin() + stelle, genommen.begin(), genommen.end());
    kinder = std::move(rest);
    return baum.listen();
}

// Only the last name of a path is written, two spaces per level above it, so the list must have
// parents ahead of their children as the tree lists them.
std::string text(const Pfade& pfade) {
    std::string aus;
    bool erste = true;
    for (const Pfad& p : pfade) {
        if (p.empty()) continue;
        if (!erste) aus += '\n';
        erste = false;
        aus.append(2 * (p.size() - 1), ' ');
        aus += p.back();
    }
    return aus;
}

Pfade ausText(std::string_view text) {
    struct Ebene {
        std::string name;
        std::int64_t einzug;
    };
    // The ancestors of the current line, with strictly growing indents from bottom to top.
    std::vector<Ebene> stapel;
    Pfade aus;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t ende = text.find('\n', pos);
        if (ende == std::string_view::npos) ende = text.size();
        std::string zeile;
        for (char c : text.substr(pos, ende - pos))
            if (c != '\r') zeile += c;
        pos = ende + 1;
        if (zeile.empty()) continue;

        std::int64_t einzug = 0;
        std::size_t i = 0;
        // A tab counts as two spaces, the step `text` writes per level.
        for (; i < zeile.size() && (zeile[i] == ' ' || zeile[i] == '\t'); ++i) einzug += zeile[i] == '\t' ? 2 : 1;
        std::string_view rest = std::string_view(zeile).substr(i);
        // Strips a whole run of list marks, such as "##", up to the first other character; the
        // bullet takes three bytes in UTF-8.
        for (;;) {
            if (!rest.empty() && (rest[0] == '-' || rest[0] == '*' || rest[0] == '#'))
                rest.remove_prefix(1);
            else if (rest.starts_with("\u2022"))
                rest.remove_prefix(3);
            else
                break;
        }
        std::string name = trimmen(rest);
        if (name.empty()) continue;

        while (!stapel.empty() && stapel.back().einzug >= einzug) stapel.pop_back();
        // Lines below the deepest level are skipped without entering the stack, so a later,
        // shallower line still finds its proper parent.
        if (stapel.size() >= maxEbenen) continue;
        // Any deeper indent is one level, whatever its width: A at 0, B at 4, C at 2 give A, A/B,
        // A/C, since B is popped before C.
        stapel.push_back({std::move(name), einzug});
        Pfad p;
        for (const Ebene& e : stapel) p.push_back(e.name);
        aus.push_back(std::move(p));
    }
    return baumPfade(aus);
}

}  // namespace Projekte
