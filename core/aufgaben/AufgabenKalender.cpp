/*
 * Places open tasks on calendar days as seen from today. aufgabenNachTag builds a sorted list for
 * each day, ueberfaellige gathers the late tasks, and eintraege joins both for one cell. The lists
 * hold pointers into the caller's task vector, which must outlive them and must not be changed
 * meanwhile.
 */
#include "core/aufgaben/AufgabenKalender.h"

#include <algorithm>
#include <limits>

#include "core/aufgaben/Kalendertage.h"
#include "core/basis/Unicode.h"

namespace {

// Untimed first; a time that does not read as one sorts after every real time.
std::int64_t zeitSchluessel(const Aufgabe& a) {
    if (a.uhrzeit.empty()) return -1;
    return a.uhrzeitMinuten().value_or(std::numeric_limits<std::int64_t>::max());
}

struct Schluessel {
    std::int64_t zeit;
    std::string titel;
    const Aufgabe* a;
};

// Same order as eintragVor, but with each title lower-cased once instead of at every comparison; a
// change to one order belongs in the other too.
void sortieren(std::vector<const Aufgabe*>& tag) {
    if (tag.size() < 2) return;
    std::vector<Schluessel> s;
    s.reserve(tag.size());
    for (const Aufgabe* a : tag) s.push_back({zeitSchluessel(*a), Unicode::klein(a->titel), a});
    std::stable_sort(s.begin(), s.end(), [](const Schluessel& x, const Schluessel& y) {
        if (x.zeit != y.zeit) return x.zeit < y.zeit;
        return x.titel < y.titel;
    });
    for (std::size_t i = 0; i < s.size(); ++i) tag[i] = s[i].a;
}

}  // namespace

namespace AufgabenKalender {

bool eintragVor(const Aufgabe& x, const Aufgabe& y) {
    const std::int64_t zx = zeitSchluessel(x), zy = zeitSchluessel(y);
    if (zx != zy) return zx < zy;
    return Unicode::klein(x.titel) < Unicode::klein(y.titel);
}

Tageskarte aufgabenNachTag(const std::vector<Aufgabe>& aufgaben, const Tag& heute) {
    Tageskarte karte;
    for (const Aufgabe& a : aufgaben) {
        if (a.erledigt) continue;
        const std::optional<Tag> d = a.wirksamesDatum(heute);
        if (!d || a.terminVorbei(heute)) continue;
        karte[*d].push_back(&a);
    }
    for (auto& [tag, liste] : karte) sortieren(liste);
    return karte;
}

bool istUeberfaellig(const Aufgabe& a, const Tag& heute) {
    if (a.erledigt) return false;
    const std::optional<Tag> d = a.wirksamesDatum(heute);
    return d && *d < heute;
}

std::vector<const Aufgabe*> ueberfaellige(const std::vector<Aufgabe>& aufgaben, const Tag& heute) {
    std::vector<const Aufgabe*> r;
    for (const Aufgabe& a : aufgaben)
        if (istUeberfaellig(a, heute)) r.push_back(&a);
    return r;
}

std::vector<const Aufgabe*> eintraege(const Tageskarte& karte, const std::vector<const Aufgabe*>& ueberfaellig,
                                      const Tag& tag, const Tag& heute) {
    std::vector<const Aufgabe*> r;
    if (auto it = karte.find(tag); it != karte.end()) r = it->second;
    // Late tasks are appended unsorted, behind even the timed entries. In the map they stand under
    // their own earlier day, so today lists none of them twice.
    if (tag == heute) r.insert(r.end(), ueberfaellig.begin(), ueberfaellig.end());
    return r;
}

Tag wochenStart(const Tag& heute) { return Kalendertage::montag(heute); }

// Row 1, column 2 is nine days after the start. Cells may lie before today or after the end;
// imBereich tells them apart.
Tag Monatsraster::zelle(int zeile, int spalte) const { return Kalendertage::verschoben(start, 7 * zeile + spalte); }

Monatsraster monatsraster(const Tag& heute) {
    Monatsraster r;
    r.start = wochenStart(heute);
    r.ende = Kalendertage::verschoben(heute, 30);
    const std::int64_t tage = r.ende.tageszahl() - r.start.tageszahl();
    // Both end days count, and the 6 rounds up to whole weeks: a Wednesday gives (32 + 1 + 6) / 7
    // = 5 rows, a Sunday (36 + 1 + 6) / 7 = 6.
    r.zeilen = static_cast<int>((tage + 1 + 6) / 7);
    return r;
}

std::string mehrText(std::size_t anzahl) {
    // The count is unsigned, so the subtraction below would wrap around without this exit.
    if (anzahl <= maxZellenEintraege) return {};
    return "+ " + std::to_string(anzahl - maxZellenEintraege) + " weitere";
}

}  // namespace AufgabenKalender
