/*
 * Follows, repairs and builds predecessor links between tasks, and shifts dates along them. Links
 * are ids, so functions first index the list by id and then walk: upwards to detect rings and to
 * bridge deleted tasks, downwards level by level to collect successors. The indexes hold views
 * into the id strings of a list, which must outlive them with its ids unchanged. Rings may already
 * exist in the data, so each walk has its own way to end. Results are new lists; the caller's list
 * stays as it was.
 */
#include "core/aufgaben/Kette.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/aufgaben/AufgabenSortierung.h"
#include "core/basis/Unicode.h"
#include "core/aufgaben/Verschieben.h"

namespace Kette {
namespace {

using Stellen = std::unordered_map<std::string_view, std::size_t>;

// Id to the index of its first task.
Stellen ersteStellen(const std::vector<Aufgabe>& liste) {
    // emplace does not replace an existing key, which is what makes the first task of an id count.
    Stellen erste;
    erste.reserve(liste.size());
    for (std::size_t i = 0; i < liste.size(); ++i) erste.emplace(liste[i].id, i);
    return erste;
}

constexpr std::size_t keine = static_cast<std::size_t>(-1);

// Tasks as numbers: each task's id as the index of the first task with that id.
struct Verzeichnis {
    Stellen erste;
    std::vector<std::size_t> kanon;

    explicit Verzeichnis(const std::vector<Aufgabe>& liste) : kanon(liste.size()) {
        erste.reserve(liste.size());
        // For a repeated id emplace returns the entry already there: ids a, b, a give kanon 0, 1,
        // 0.
        for (std::size_t i = 0; i < liste.size(); ++i) kanon[i] = erste.emplace(liste[i].id, i).first->second;
    }
    std::size_t finden(std::string_view id) const {
        auto it = erste.find(id);
        return it == erste.end() ? keine : it->second;
    }
};

// Indices of the successors in their order. Children hang off their predecessor's number,
// so each level costs what it finds, never a pass over the whole list.
std::vector<std::size_t> nachfolgerStellen(const IdMenge& ids, const std::vector<Aufgabe>& liste,
                                           const Verzeichnis& v) {
    const std::size_t n = liste.size();
    std::vector<std::size_t> erstesKind(n, keine), naechstesKind(n, keine);
    std::vector<std::size_t> ohneAufgabe;  // following an id that no task has
    // Each task is put at the head of its predecessor's child list, so running backwards leaves
    // the lists in ascending order: with children 2 and 5, 5 goes in first and 2 ends up before
    // it.
    for (std::size_t i = n; i-- > 0;) {
        if (!liste[i].vorgaenger) continue;
        const std::size_t p = v.finden(*liste[i].vorgaenger);
        if (p == keine) {
            ohneAufgabe.push_back(i);
            continue;
        }
        naechstesKind[i] = erstesKind[p];
        erstesKind[p] = i;
    }

    // Indexed by the canonical number, so marking one task marks its id. Given ids are marked at
    // the start and thus stay out of the result.
    std::vector<bool> bekannt(n, false);
    std::vector<std::size_t> front, ebene, ergebnis;
    for (const auto& id : ids)
        if (std::size_t k = v.finden(id); k != keine) {
            bekannt[k] = true;
            front.push_back(k);
        }
    // Given ids that name no task can still be followed.
    for (auto it = ohneAufgabe.rbegin(); it != ohneAufgabe.rend(); ++it)
        if (!bekannt[v.kanon[*it]] && ids.contains(*liste[*it].vorgaenger)) ebene.push_back(*it);

    while (true) {
        for (std::size_t f : front)
            for (std::size_t k = erstesKind[f]; k != keine; k = naechstesKind[k])
                if (!bekannt[v.kanon[k]]) ebene.push_back(k);
        if (ebene.empty()) break;
        // Children were gathered predecessor by predecessor; sorting the indices restores list
        // order within the level.
        std::sort(ebene.begin(), ebene.end());
        front.clear();
        for (std::size_t k : ebene) {
            ergebnis.push_back(k);
            // Two tasks with one id can both be found on this level, but the id opens the next
            // level only once. As no id enters `front` twice, rings come to an end.
            if (!bekannt[v.kanon[k]]) {
                bekannt[v.kanon[k]] = true;
                front.push_back(v.kanon[k]);
            }
        }
        ebene.clear();
    }
    return ergebnis;
}

bool kreis(std::string_view id, std::string_view vorgaenger, const std::vector<Aufgabe>& liste,
           const Stellen& erste) {
    std::string_view jetzt = vorgaenger;
    // A ring that is already there must not keep the walk going for ever.
    for (std::size_t schritte = 0;; ++schritte) {
        if (jetzt == id) return true;
        // A walk without repetition passes at most liste.size() tasks, so a longer one is caught
        // in a ring that does not contain `id`.
        if (schritte == liste.size() + 1) return false;
        auto it = erste.find(jetzt);
        if (it == erste.end() || !liste[it->second].vorgaenger) return false;
        jetzt = *liste[it->second].vorgaenger;
    }
}

}  // namespace

std::vector<Aufgabe> nachfolger(const IdMenge& ids, const std::vector<Aufgabe>& liste) {
    const auto stellen = nachfolgerStellen(ids, liste, Verzeichnis(liste));
    std::vector<Aufgabe> aus;
    aus.reserve(stellen.size());
    for (std::size_t k : stellen) aus.push_back(liste[k]);
    return aus;
}

bool wuerdeKreisBilden(std::string_view id, std::string_view vorgaenger, const std::vector<Aufgabe>& liste) {
    return kreis(id, vorgaenger, liste, ersteStellen(liste));
}

std::vector<Aufgabe> nachLoeschen(std::vector<Aufgabe> rest, const IdMenge& geloescht,
                                  const std::vector<Aufgabe>& alle) {
    // Built on `alle`, because the deleted tasks and their links need not be in `rest`.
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
        // With B following A, C following B and D following C, deleting B and C walks from C over
        // B to A. D then follows A, and both B and C are remembered as leading to A, so the next
        // task behind either needs one lookup.
        for (std::size_t schritte = 0;; ++schritte) {
            if (!geloescht.contains(jetzt)) {
                neu = jetzt;
                break;
            }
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
            // A deleted id without a task leads nowhere; `neu` stays empty and the link is
            // cleared.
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

std::vector<Aufgabe> verbinden(const IdMenge& ids, const std::vector<Aufgabe>& liste) {
    struct Eintrag {
        std::size_t stelle;
        Tag datum;
        AufgabenSortierung::Uhrzeitrang uhrzeit;
        std::string titel;
    };
    std::vector<Eintrag> auswahl;
    // Tasks without a date sort as 31 December 9999, behind the earlier dates. The folded title is
    // computed once per task, not in each comparison.
    for (std::size_t i = 0; i < liste.size(); ++i)
        if (ids.contains(liste[i].id))
            auswahl.push_back({i, liste[i].datum.value_or(Tag{9999, 12, 31}),
                               AufgabenSortierung::uhrzeitRang(liste[i].uhrzeit),
                               Unicode::nfc(Unicode::klein(liste[i].titel))});
    if (auswahl.size() < 2) return liste;
    std::stable_sort(auswahl.begin(), auswahl.end(), [](const Eintrag& a, const Eintrag& b) {
        if (a.datum != b.datum) return a.datum < b.datum;
        if (a.uhrzeit != b.uhrzeit) return a.uhrzeit < b.uhrzeit;
        return a.titel < b.titel;  // UTF-8 byte order is code point order
    });

    std::vector<Aufgabe> aus = liste;
    // The views point into `aus` itself. The loop changes only predecessors, not ids or the size,
    // so they stay valid.
    const Stellen erste = ersteStellen(aus);
    for (std::size_t k = 1; k < auswahl.size(); ++k) {
        const std::string& vorher = aus[auswahl[k - 1].stelle].id;
        const std::string& danach = aus[auswahl[k].stelle].id;
        // Checked on `aus`, so links set in earlier rounds count. If A sorts before B but already
        // follows B, linking B to A would close a ring; the link is skipped and A keeps its old
        // predecessor. Two selected neighbours with the same id are skipped too.
        if (kreis(danach, vorher, aus, erste)) continue;
        aus[erste.at(danach)].vorgaenger = vorher;
    }
    return aus;
}

std::vector<Aufgabe> loesen(const IdMenge& ids, const std::vector<Aufgabe>& liste) {
    // The selected ids are treated as deleted although their tasks stay in the list: with B
    // following A and C following B, releasing B makes C follow A. The loop below then clears B's
    // own link.
    std::vector<Aufgabe> aus = nachLoeschen(liste, ids, liste);
    for (auto& a : aus)
        if (ids.contains(a.id)) a.vorgaenger.reset();
    return aus;
}

std::vector<Aufgabe> verschiebenMitNachfolgern(const IdMenge& ids, std::int64_t n, Modus modus,
                                               const std::vector<Aufgabe>& liste) {
    std::vector<Aufgabe> aus = Verschieben::umTage(ids, n, liste);
    if (n == 0 || modus == Modus::nurDiesen) return aus;
    const Verzeichnis v(liste);  // the move changes no id, so it serves the moved list too
    const std::vector<std::size_t> folgende = nachfolgerStellen(ids, liste, v);

    if (modus == Modus::alleGleichWeit) {
        // Successors do not include the given ids, so no task is moved twice.
        IdMenge nachfolgeIds;
        for (std::size_t k : folgende) nachfolgeIds.insert(liste[k].id);
        return Verschieben::umTage(nachfolgeIds, n, aus);
    }
    // A move backwards does not make a predecessor end later, so no successor has to give way.
    if (n < 1) return aus;

    // Every task of an id moves together, as a move by id does.
    std::vector<std::size_t> naechsterGleicher(aus.size(), keine), letzter(aus.size(), keine);
    // Chains the tasks of one id by index: for kanon 0, 1, 0 the entry at 0 points to 2. The first
    // task of an id has the lowest index, so letzter[k] is set before it is read.
    for (std::size_t i = 0; i < aus.size(); ++i) {
        const std::size_t k = v.kanon[i];
        if (k != i) naechsterGleicher[letzter[k]] = i;
        letzter[k] = i;
    }
    // Level order matters: a successor is measured against the date its predecessor has after its
    // own shift. The indices come from `liste`, so the moved list must have the same order.
    for (std::size_t k : folgende) {
        if (!aus[k].vorgaenger) continue;
        const std::size_t p = v.finden(*aus[k].vorgaenger);
        if (p == keine) continue;
        const std::optional<Tag> ende = aus[p].letzterTag();
        const std::size_t selbst = v.kanon[k];
        const std::optional<Tag> beginn = aus[selbst].datum;
        if (!ende || !beginn || *ende < *beginn) continue;
        // The new start is the day after the predecessor's end: an end on the 12th and a start on
        // the 10th give 13 - 10 = 3 days. A start on the 13th or later was skipped above.
        const std::int64_t tage = Verschieben::tagVerschieben(*ende, 1).tageszahl() - beginn->tageszahl();
        for (std::size_t i = selbst; i != keine; i = naechsterGleicher[i]) {
            Aufgabe& a = aus[i];
            if (!a.datum) continue;
            a.datum = Verschieben::tagVerschieben(*a.datum, tage);
            // The end moves by the same days as the start, so the task keeps its length.
            if (a.bis) a.bis = Verschieben::tagVerschieben(*a.bis, tage);
        }
    }
    return aus;
}

}  // namespace Kette
