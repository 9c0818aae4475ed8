/*
 * Follows and rewrites the predecessor links between tasks: it finds successors, tests for rings,
 * closes gaps after deletions and moves dates along a chain. Callers' lists stay unchanged, and
 * the results are new lists. Walks towards a predecessor use the first task of an id, found
 * through ersteStellen, while the search for successors takes in later tasks of the same id too.
 * The lookup maps hold views into the lists' strings, so those strings must stay in place while a
 * map is in use.
 */
#include "core/Kette.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/Unicode.h"
#include "core/Verschieben.h"

namespace Kette {
namespace {

using Stellen = std::unordered_map<std::string_view, std::size_t>;

// Id to the index of its first task.
Stellen ersteStellen(const std::vector<Aufgabe>& liste) {
    Stellen erste;
    erste.reserve(liste.size());
    // emplace leaves an existing entry alone, so of two tasks with one id the lower index stays.
    for (std::size_t i = 0; i < liste.size(); ++i) erste.emplace(liste[i].id, i);
    return erste;
}

// Indices of the successors in their order. Children are looked up per id, so each level
// costs what it finds, not a pass over the whole list.
std::vector<std::size_t> nachfolgerStellen(const IdMenge& ids, const std::vector<Aufgabe>& liste) {
    std::unordered_map<std::string_view, std::vector<std::size_t>> kinder;
    for (std::size_t i = 0; i < liste.size(); ++i)
        if (liste[i].vorgaenger) kinder[*liste[i].vorgaenger].push_back(i);

    // The starting ids count as known, so a ring leading back to them does not list them as their
    // own successors.
    std::unordered_set<std::string_view> bekannt(ids.begin(), ids.end());
    std::vector<std::string_view> front(ids.begin(), ids.end()), naechste;
    std::vector<std::size_t> ergebnis, ebene;
    while (!front.empty()) {
        ebene.clear();
        for (std::string_view f : front) {
            auto it = kinder.find(f);
            if (it == kinder.end()) continue;
            for (std::size_t k : it->second)
                if (!bekannt.contains(liste[k].id)) ebene.push_back(k);
        }
        // Children were gathered parent by parent; sorting restores list order within the level.
        // If the first parent's child is at 5 and the second's at 2, the level becomes 2, 5.
        std::sort(ebene.begin(), ebene.end());
        naechste.clear();
        for (std::size_t k : ebene) {
            ergebnis.push_back(k);
            // Two tasks sharing an id can both be in this level, but the id enters the next front
            // once, so its children are not collected twice.
            if (bekannt.insert(liste[k].id).second) naechste.push_back(liste[k].id);
        }
        front.swap(naechste);
    }
    return ergebnis;
}

// Tells whether linking id to vorgaenger would close a ring, by walking up from vorgaenger until
// id turns up or the chain ends. Equal ids give true at once.
bool kreis(std::string_view id, std::string_view vorgaenger, const std::vector<Aufgabe>& liste,
           const Stellen& erste) {
    std::string_view jetzt = vorgaenger;
    // A ring that is already there must not keep the walk going for ever.
    for (std::size_t schritte = 0;; ++schritte) {
        if (jetzt == id) return true;
        if (schritte == liste.size() + 1) return false;
        auto it = erste.find(jetzt);
        if (it == erste.end() || !liste[it->second].vorgaenger) return false;
        jetzt = *liste[it->second].vorgaenger;
    }
}

}  // namespace

std::vector<Aufgabe> nachfolger(const IdMenge& ids, const std::vector<Aufgabe>& liste) {
    std::vector<Aufgabe> aus;
    for (std::size_t k : nachfolgerStellen(ids, liste)) aus.push_back(liste[k]);
    return aus;
}

bool wuerdeKreisBilden(std::string_view id, std::string_view vorgaenger, const std::vector<Aufgabe>& liste) {
    return kreis(id, vorgaenger, liste, ersteStellen(liste));
}

// Links each remaining task whose predecessor was deleted to the nearest ancestor that was not.
// With C after B after A, deleting B puts C after A; deleting A and B leaves C without a
// predecessor. alle must still contain the deleted tasks, because the walk reads their links
// there.
std::vector<Aufgabe> nachLoeschen(std::vector<Aufgabe> rest, const IdMenge& geloescht,
                                  const std::vector<Aufgabe>& alle) {
    const Stellen erste = ersteStellen(alle);
    // What a walk from a deleted id ended at, for every id it passed.
    std::unordered_map<std::string_view, std::optional<std::string_view>> ziel;
    std::vector<std::string_view> weg;
    for (auto& a : rest) {
        if (!a.vorgaenger || !geloescht.contains(*a.vorgaenger)) continue;
        std::string_view jetzt = *a.vorgaenger;
        std::optional<std::string_view> neu;
        bool gemerkt = true;
        weg.clear();
        for (std::size_t schritte = 0;; ++schritte) {
            if (!geloescht.contains(jetzt)) {
                neu = jetzt;
                break;
            }
            // Tasks below the same deleted chain share one walk. An empty stored value is a result
            // too: that chain ended without a survivor.
            if (auto z = ziel.find(jetzt); z != ziel.end()) {
                neu = z->second;
                break;
            }
            if (schritte == alle.size() + 1) {
                // A ring of deleted tasks: the link names a deleted task and is not written.
                neu = jetzt;
                gemerkt = false;
                break;
            }
            auto it = erste.find(jetzt);
            // A deleted id that alle does not contain ends the walk with neu empty, so the link is
            // removed.
            if (it == erste.end()) break;
            weg.push_back(alle[it->second].id);  // a view that outlives this task's own text
            if (!alle[it->second].vorgaenger) break;
            jetzt = *alle[it->second].vorgaenger;
        }
        if (gemerkt)
            for (std::string_view w : weg) ziel.emplace(w, neu);
        if (neu) a.vorgaenger = std::string(*neu);
        else a.vorgaenger.reset();
    }
    return rest;
}

// Chains the selected tasks in order of date, time and title, each after the one before it.
// Undated tasks sort last through the substitute date 9999-12-31, and full ties keep their list
// order.
std::vector<Aufgabe> verbinden(const IdMenge& ids, const std::vector<Aufgabe>& liste) {
    struct Eintrag {
        std::size_t stelle;
        Tag datum;
        std::string_view uhrzeit;
        std::string titel;
    };
    std::vector<Eintrag> auswahl;
    for (std::size_t i = 0; i < liste.size(); ++i)
        if (ids.contains(liste[i].id))
            auswahl.push_back({i, liste[i].datum.value_or(Tag{9999, 12, 31}), liste[i].uhrzeit,
                               Unicode::nfc(Unicode::klein(liste[i].titel))});
    if (auswahl.size() < 2) return liste;
    std::stable_sort(auswahl.begin(), auswahl.end(), [](const Eintrag& a, const Eintrag& b) {
        if (a.datum != b.datum) return a.datum < b.datum;
        if (a.uhrzeit != b.uhrzeit) return a.uhrzeit < b.uhrzeit;
        return a.titel < b.titel;  // UTF-8 byte order is code point order
    });

    std::vector<Aufgabe> aus = liste;
    const Stellen erste = ersteStellen(aus);
    for (std::size_t k = 1; k < auswahl.size(); ++k) {
        const std::string& vorher = aus[auswahl[k - 1].stelle].id;
        const std::string& danach = aus[auswahl[k].stelle].id;
        // The test runs on aus, so it sees links set earlier in this loop. If A already follows B
        // and the order is A, B, linking B to A would close a ring, and B keeps the link it had.
        if (kreis(danach, vorher, aus, erste)) continue;
        aus[erste.at(danach)].vorgaenger = vorher;
    }
    return aus;
}

std::vector<Aufgabe> loesen(const IdMenge& ids, const std::vector<Aufgabe>& liste) {
    // The whole list serves as the rest, so followers of a loosened task are bridged past it
    // before its own link is cleared. Loosening B in A, B, C leaves C after A.
    std::vector<Aufgabe> aus = nachLoeschen(liste, ids, liste);
    for (auto& a : aus)
        if (ids.contains(a.id)) a.vorgaenger.reset();
    return aus;
}

std::vector<Aufgabe> verschiebenMitNachfolgern(const IdMenge& ids, std::int64_t n, Modus modus,
                                               const std::vector<Aufgabe>& liste) {
    std::vector<Aufgabe> aus = Verschieben::umTage(ids, n, liste);
    if (n == 0 || modus == Modus::nurDiesen) return aus;
    const std::vector<std::size_t> folgende = nachfolgerStellen(ids, liste);

    if (modus == Modus::alleGleichWeit) {
        IdMenge nachfolgeIds;
        for (std::size_t k : folgende) nachfolgeIds.insert(liste[k].id);
        // The successors never include the starting ids, so no task is moved by both calls.
        return Verschieben::umTage(nachfolgeIds, n, aus);
    }
    if (n < 1) return aus;

    // Every task of an id moves together, as a move by id does.
    std::unordered_map<std::string_view, std::vector<std::size_t>> gruppen;
    for (std::size_t i = 0; i < aus.size(); ++i) gruppen[aus[i].id].push_back(i);
    // Successors come level by level, so a predecessor has its new date before the tasks behind it
    // are compared with it.
    for (std::size_t k : folgende) {
        const auto& vorgaengerId = aus[k].vorgaenger;
        if (!vorgaengerId) continue;
        auto vg = gruppen.find(*vorgaengerId);
        if (vg == gruppen.end()) continue;
        const std::optional<Tag> ende = aus[vg->second.front()].letzterTag();
        if (!ende) continue;
        const auto& eigene = gruppen.at(aus[k].id);
        const std::optional<Tag> beginn = aus[eigene.front()].datum;
        if (!beginn || *ende < *beginn) continue;
        // Moves the start to the day after the predecessor's end: with an end on the 10th and a
        // start on the 9th, tage is 11 - 9 = 2. Shifting bis by the same amount keeps the task's
        // length.
        const std::int64_t tage = Verschieben::tagVerschieben(*ende, 1).tageszahl() - beginn->tageszahl();
        for (std::size_t i : eigene) {
            Aufgabe& a = aus[i];
            if (!a.datum) continue;
            a.datum = Verschieben::tagVerschieben(*a.datum, tage);
            if (a.bis) a.bis = Verschieben::tagVerschieben(*a.bis, tage);
        }
    }
    return aus;
}

}  // namespace Kette
