/*
 * Works out what the calendar shows and what dragging tasks onto a day does. The views expand each
 * task into its days or test its span against a range, and the results point into the caller's
 * task list, so they hold only while that list is neither changed nor destroyed. A drag writes ids
 * into a prefixed text, reads them back and turns them into a shift in days, which the caller
 * still has to apply. Undoing a move compares the lists before and after it and restores only the
 * days that differ.
 */
#include "core/aufgaben/Terminkalender.h"

#include <algorithm>
#include <limits>

#include "core/aufgaben/Kalendertage.h"
#include "core/aufgaben/Kette.h"
#include "core/aufgaben/Verschieben.h"

namespace {

// Untimed tasks get -1 and sort before midnight (0); a time text that yields no minutes sorts
// last.
std::int64_t zeitSchluessel(const Aufgabe& a) {
    if (a.uhrzeit.empty()) return -1;
    return a.uhrzeitMinuten().value_or(std::numeric_limits<std::int64_t>::max());
}

// Needs a start day, which callers check first. An end day before the start is ignored.
Tag letzterTag(const Aufgabe& a) { return (a.bis && *a.bis > *a.datum) ? *a.bis : *a.datum; }

}  // namespace

namespace Terminkalender {

std::vector<Tag> tageVon(const Aufgabe& a) {
    std::vector<Tag> r;
    if (!a.datum) return r;
    const Tag ende = letzterTag(a);
    Tag t = *a.datum;
    r.push_back(t);
    while (r.size() < maxTage && t < ende) {
        const Tag n = t.folgetag();
        // A following day equal to the current one means the calendar can go no further; without
        // this stop the same day would fill the list up to the limit.
        if (n == t) break;
        t = n;
        r.push_back(t);
    }
    return r;
}

Eintraege eintraegeNachTag(const std::vector<Aufgabe>& aufgaben, std::int64_t jahr) {
    Eintraege e;
    for (const Aufgabe& a : aufgaben) {
        // A task starting after the year cannot reach into it, whereas one starting earlier may
        // still run into it.
        if (!a.datum || a.datum->jahr > jahr) continue;
        // Most tasks cover one day: skip the day list for those outside the year.
        if (!a.bis && a.datum->jahr != jahr) continue;
        for (const Tag& t : tageVon(a))
            if (t.jahr == jahr) e[t].push_back(&a);
    }
    return e;
}

Tage markierteTage(const std::vector<Aufgabe>& aufgaben, const IdMenge& auswahl) {
    Tage r;
    if (auswahl.empty()) return r;
    for (const Aufgabe& a : aufgaben)
        if (a.datum && auswahl.contains(a.id))
            for (const Tag& t : tageVon(a)) r.insert(t);
    return r;
}

std::vector<const Aufgabe*> termineImBereich(const std::vector<Aufgabe>& aufgaben, const Tag& von, const Tag& bis) {
    struct S {
        Tag datum;
        std::int64_t zeit;
        const Aufgabe* a;
    };
    std::vector<S> s;
    for (const Aufgabe& a : aufgaben) {
        if (a.erledigt || !a.datum) continue;
        // Two spans meet unless one ends before the other begins: a task from 3 to 5 February is
        // listed for a range starting on the 5th.
        if (*a.datum > bis || letzterTag(a) < von) continue;
        s.push_back({*a.datum, zeitSchluessel(a), &a});
    }
    // Tasks equal in day, time and title keep their list order.
    std::stable_sort(s.begin(), s.end(), [](const S& x, const S& y) {
        if (x.datum != y.datum) return x.datum < y.datum;
        if (x.zeit != y.zeit) return x.zeit < y.zeit;
        // UTF-8 bytes compare in code point order.
        return x.a->titel < y.a->titel;
    });
    std::vector<const Aufgabe*> r;
    r.reserve(s.size());
    for (const S& x : s) r.push_back(x.a);
    return r;
}

std::string datumText(const Aufgabe& a) {
    if (!a.datum) return {};
    std::string s = Kalendertage::wochentagTagMonatKurz(*a.datum);
    // A differing end day takes the place of the time, so a task over several days shows no time.
    if (a.bis && *a.bis != *a.datum)
        s += " – " + Kalendertage::wochentagTagMonatKurz(*a.bis);
    else if (!a.uhrzeit.empty())
        s += ", " + a.uhrzeit;
    return s;
}

Tag neuerTag(const KalenderBereich& bereich, std::int64_t jahr, const Tag& heute) {
    // Today is used only when the whole year is shown and it is the current one; otherwise the
    // range's first day is taken.
    if (bereich.art == KalenderBereich::Art::jahr && jahr == heute.jahr) return heute;
    return bereich.spanne(jahr).first;
}

std::vector<Woche> wochen(std::int64_t jahr, std::int64_t monat) {
    const std::int64_t n = Tag::tageImMonat(jahr, monat);
    // Weekdays count from Monday as 0, so this is also the number of blanks before the 1st. A
    // 30-day month starting on a Thursday gives 3 + 30 cells, padded to 35, which makes five rows.
    const int leer = Tag::wochentag(jahr, monat, 1);
    std::vector<int> zellen(static_cast<std::size_t>(leer), 0);
    for (int d = 1; d <= n; ++d) zellen.push_back(d);
    while (zellen.size() % 7) zellen.push_back(0);
    std::vector<Woche> r;
    for (std::size_t i = 0; i < zellen.size(); i += 7) {
        Woche w;
        for (std::size_t c = 0; c < 7; ++c) w.tage[c] = zellen[i + c];
        // At most six blanks stand at either end, so every row holds a day and the search finds
        // one.
        const int erster = *std::find_if(w.tage.begin(), w.tage.end(), [](int d) { return d > 0; });
        w.kw = Kalendertage::isoWoche(Tag{jahr, monat, erster});
        r.push_back(w);
    }
    return r;
}

Tag wochenMontag(std::int64_t jahr, std::int64_t monat, const Woche& w) {
    // The column is the distance from Monday: with the 1st in column 3, the row's Monday lies
    // three days earlier.
    for (int c = 0; c < 7; ++c)
        if (w.tage[static_cast<std::size_t>(c)] > 0)
            return Verschieben::tagVerschieben(Tag{jahr, monat, w.tage[static_cast<std::size_t>(c)]}, -c);
    return Tag{jahr, monat, 1};
}

std::string tagHilfe(const std::optional<std::string>& feiertag, const std::optional<std::string>& ferien,
                     const std::vector<const Aufgabe*>& aufgaben) {
    std::string s;
    if (feiertag) s = *feiertag;
    if (ferien) s += (s.empty() ? "" : " · ") + *ferien;
    if (!aufgaben.empty()) {
        s += "\n";
        for (std::size_t i = 0; i < aufgaben.size(); ++i) s += (i ? "\n" : "") + aufgaben[i]->titel;
    }
    return s;
}

std::optional<IdMenge> idsAusZiehdaten(const std::vector<std::string>& texte) {
    for (const std::string& t : texte) {
        if (!t.starts_with(ziehPraefix)) continue;
        // The first text with the prefix decides alone; if it is too long, later ones are not
        // tried.
        if (t.size() > maxZiehdaten) return std::nullopt;
        IdMenge ids;
        std::string_view rest = std::string_view(t).substr(ziehPraefix.size());
        while (true) {
            const std::size_t k = rest.find(',');
            const std::string_view teil = rest.substr(0, k);
            // Empty parts are skipped and the set drops repeats, so "a,,b,a" gives a and b.
            if (!teil.empty()) ids.emplace(teil);
            if (k == std::string_view::npos) break;
            rest.remove_prefix(k + 1);
        }
        if (ids.empty()) return std::nullopt;
        return ids;
    }
    return std::nullopt;
}

// The ids must not contain a comma, because `idsAusZiehdaten` splits there.
std::string ziehdaten(const std::vector<std::string>& ids) {
    std::string s(ziehPraefix);
    for (std::size_t i = 0; i < ids.size(); ++i) s += (i ? "," : "") + ids[i];
    return s;
}

std::optional<Verschiebung> ablegen(const IdMenge& ids, const Tag& ziel, const IdMenge& auswahl,
                                    const std::vector<Aufgabe>& aufgaben) {
    IdMenge bekannt;
    for (const Aufgabe& a : aufgaben) bekannt.insert(a.id);
    Verschiebung v;
    bool gewaehlt = false;
    for (const std::string& id : ids) {
        if (!bekannt.contains(id)) continue;
        v.ids.insert(id);
        // One dragged task from the selection is enough to take the whole selection along.
        gewaehlt = gewaehlt || auswahl.contains(id);
    }
    if (v.ids.empty()) return std::nullopt;
    if (gewaehlt)
        for (const std::string& id : auswahl)
            if (bekannt.contains(id)) v.ids.insert(id);
    // Measured from the earliest date of the final set, so the selection must be added before.
    // With tasks on the 10th and 12th dropped on the 15th, the shift is 5 and they land on the
    // 15th and 17th.
    const std::optional<std::int64_t> tage = Verschieben::tageBis(v.ids, ziel, aufgaben);
    if (!tage || *tage == 0) return std::nullopt;
    v.tage = *tage;
    for (const Aufgabe& f : Kette::nachfolger(v.ids, aufgaben))
        if (!v.ids.contains(f.id)) {
            v.frage = true;
            break;
        }
    return v;
}

std::vector<Aufgabe> verschiebungZurueck(const std::vector<Aufgabe>& vorher, const std::vector<Aufgabe>& nachher,
                                         std::vector<Aufgabe> jetzt) {
    struct Tage {
        std::optional<Tag> datum, bis;
    };
    std::unordered_map<std::string_view, Tage> alt;
    for (const Aufgabe& a : vorher) alt.try_emplace(a.id, Tage{a.datum, a.bis});
    std::unordered_map<std::string_view, Tage> zurueck;
    for (const Aufgabe& a : nachher) {
        auto it = alt.find(a.id);
        // Tasks that did not exist before the move have no days to go back to.
        if (it == alt.end()) continue;
        if (it->second.datum != a.datum || it->second.bis != a.bis) zurueck.try_emplace(a.id, it->second);
    }
    // Goes by the current list, so a task deleted since the move is not brought back.
    for (Aufgabe& a : jetzt)
        if (auto it = zurueck.find(a.id); it != zurueck.end()) {
            a.datum = it->second.datum;
            a.bis = it->second.bis;
        }
    return jetzt;
}

}  // namespace Terminkalender
