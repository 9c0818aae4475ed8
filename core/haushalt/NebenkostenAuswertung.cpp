/*
 * Turns a table of dated meter readings into consumption per period, month and year. ausTabelle
 * makes a meter of each column besides date and time and sorts the readings by moment; reihe picks
 * one meter's points from them, and verbrauchsReihe joins the counts across replaced meters. The
 * Zaehlerreihe functions then spread each count evenly over the time between two readings and
 * report how much time was covered, which the averages use as weight. For the electricity meter
 * the car's charges, taken from `ev`, are split off as well; ausTabelle does not fill `ev`. All of
 * this relies on the readings staying sorted by moment.
 */
#include "core/haushalt/NebenkostenAuswertung.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"
#include "core/haushalt/Zahltext.h"

namespace {

double sekundenZwischen(Zeitpunkt a, Zeitpunkt b) { return static_cast<double>((b - a).count()); }

// Characters after the first "." or "," of the untrimmed cell, at most 3.
std::int64_t nachkommastellen(const std::string& zelle) {
    auto trenner = zelle.find_first_of(".,");
    if (trenner == std::string::npos) return 0;
    auto n = Unicode::graphemAnzahl(std::string_view(zelle).substr(trenner + 1));
    return static_cast<std::int64_t>(std::min<std::size_t>(n, 3));
}

}  // namespace

namespace Zaehlerreihe {

// Marks each point that is the first reading of a new meter; the first point is never marked. In
// 5000, 12, 40 the 12 is marked: it is below half of 5000, and the 40 after it is below 5000 too.
std::vector<bool> wechsel(const std::vector<Reihenpunkt>& reihe) {
    std::vector<bool> w(reihe.size(), false);
    for (std::size_t i = 1; i < reihe.size(); ++i) {
        const double vorher = reihe[i - 1].wert;
        if (!(reihe[i].wert < vorher)) continue;
        // A new meter starts near zero: a drop to more than half of the reading before is a slip,
        // wherever it stands (1175 typed for 1125, then 1135; or 1135, then 1045 last).
        if (reihe[i].wert * 2 > vorher) continue;
        // A drop that lands between the two readings before it means the higher one was typed
        // too high.
        if (i >= 2 && !(reihe[i].wert < reihe[i - 2].wert)) continue;
        // The next reading must stay below the old count as well: in 5000, 50, 5010 the 50 is a
        // slip and not a new meter. A drop at the very end has nothing after it to contradict it
        // and counts as a change.
        w[i] = i + 1 == reihe.size() || reihe[i + 1].wert < vorher;
    }
    return w;
}

// Lifts the readings after each change so that the series goes on from the old meter's last count:
// 5000, 12, 40 becomes 5000, 5012, 5040. The new meter is taken to have started at 0, so its first
// reading counts as consumption.
std::vector<Reihenpunkt> durchgehend(const std::vector<Reihenpunkt>& reihe) {
    const std::vector<bool> w = wechsel(reihe);
    std::vector<Reihenpunkt> r = reihe;
    double versatz = 0;
    for (std::size_t i = 1; i < r.size(); ++i) {
        // Takes the already lifted value from r, not the one read, so that several changes add up:
        // if 3 follows the 5040 above as another new meter, it becomes 5043.
        if (w[i]) versatz = r[i - 1].wert;
        // Without a change the values stay exactly as read.
        if (versatz != 0) r[i].wert = reihe[i].wert + versatz;
    }
    return r;
}

// Adds up each pair's count in proportion to how much of the pair lies in the range: 100 counted
// over 10 days, of which 3 are in the range, gives 30. `sekunden` is the time really covered, so a
// caller can tell a small consumption from missing readings. Expects the points sorted by moment
// and already joined across meter changes.
Verbrauch verbrauch(const std::vector<Reihenpunkt>& reihe, Zeitpunkt von, Zeitpunkt bis) {
    Verbrauch v;
    if (reihe.size() < 2 || !(von < bis)) return v;
    // The first pair that can overlap ends after `von`.
    auto erstes = std::upper_bound(reihe.begin(), reihe.end(), von,
                                   [](Zeitpunkt t, const Reihenpunkt& p) { return t < p.zeitpunkt; });
    // One step back from the first point after `von` gives the pair that spans `von`. If no point
    // lies at or before `von`, the walk starts with the first pair.
    std::size_t i = erstes == reihe.begin() ? 0 : static_cast<std::size_t>(erstes - reihe.begin()) - 1;
    for (; i + 1 < reihe.size(); ++i) {
        const Reihenpunkt& a = reihe[i];
        const Reihenpunkt& b = reihe[i + 1];
        // The points are sorted, so no later pair can reach into the range either.
        if (!(a.zeitpunkt < bis)) break;
        double dauer = sekundenZwischen(a.zeitpunkt, b.zeitpunkt);
        // Two readings of one moment have no duration to spread their count over, and the division
        // below would be by zero.
        if (!(dauer > 0)) continue;
        double ueberlappung = sekundenZwischen(std::max(a.zeitpunkt, von), std::min(b.zeitpunkt, bis));
        if (!(ueberlappung > 0)) continue;
        v.wert += (b.wert - a.wert) * ueberlappung / dauer;
        v.sekunden += ueberlappung;
    }
    return v;
}

// Consumption of one calendar month with the share of it that readings cover. The length comes
// from the two month starts, so months of different length need no special case: readings covering
// 15 of 30 days give 0.5.
MonatsVerbrauch monat(const std::vector<Reihenpunkt>& reihe, const Kalender& kalender, Kalender::JahrMonat monat) {
    auto anfang = kalender.monatsAnfang(monat);
    auto ende = kalender.monatsAnfang(monat.plusMonate(1));
    if (!anfang || !ende || !(*anfang < *ende)) return {};
    Verbrauch v = verbrauch(reihe, *anfang, *ende);
    return {v.wert, v.sekunden / sekundenZwischen(*anfang, *ende)};
}

// Builds running totals so that `zwischen` needs two searches instead of a walk over the charges.
// `summen` has one entry more than `zeiten`, and entry k is the energy of the first k charges: 10,
// 20, 5 gives 0, 10, 30, 35. The charges must come sorted by time, because `zwischen` searches
// `zeiten` by halving.
Ladesummen Ladesummen::aus(const EVLadungen& ev) {
    Ladesummen s;
    s.zeiten.reserve(ev.ladungen.size());
    s.summen.reserve(ev.ladungen.size() + 1);
    s.summen.push_back(0);
    for (const EVLadung& l : ev.ladungen) {
        s.zeiten.push_back(l.zeit);
        s.summen.push_back(s.summen.back() + l.energie(ev.autos));
    }
    return s;
}

// Counts charges after `von` up to and including `bis`. One that falls exactly on a reading thus
// belongs to the interval ending there, and neighbouring intervals do not count it twice.
double Ladesummen::zwischen(Zeitpunkt von, Zeitpunkt bis) const {
    auto a = std::upper_bound(zeiten.begin(), zeiten.end(), von) - zeiten.begin();
    auto b = std::upper_bound(zeiten.begin(), zeiten.end(), bis) - zeiten.begin();
    if (b <= a) return 0;
    return summen[static_cast<std::size_t>(b)] - summen[static_cast<std::size_t>(a)];
}

// Walks the pairs as `verbrauch` does and also works out the car's part. With 100 counted and 40
// charged in an interval that lies half in the range, it adds 50 to `gesamt` and 20 to `ev`.
StromAufteilung aufteilung(const std::vector<Reihenpunkt>& strom, const Ladesummen& ladungen, Zeitpunkt von,
                           Zeitpunkt bis) {
    StromAufteilung s;
    if (strom.size() < 2 || !(von < bis)) return s;
    auto erstes = std::upper_bound(strom.begin(), strom.end(), von,
                                   [](Zeitpunkt t, const Reihenpunkt& p) { return t < p.zeitpunkt; });
    std::size_t i = erstes == strom.begin() ? 0 : static_cast<std::size_t>(erstes - strom.begin()) - 1;
    for (; i + 1 < strom.size(); ++i) {
        const Reihenpunkt& a = strom[i];
        const Reihenpunkt& b = strom[i + 1];
        if (!(a.zeitpunkt < bis)) break;
        double dauer = sekundenZwischen(a.zeitpunkt, b.zeitpunkt);
        if (!(dauer > 0)) continue;
        double ueberlappung = sekundenZwischen(std::max(a.zeitpunkt, von), std::min(b.zeitpunkt, bis));
        if (!(ueberlappung > 0)) continue;
        double delta = b.wert - a.wert;
        // The whole interval's charges, spread over it like the meter's count.
        double geladen = ladungen.zwischen(a.zeitpunkt, b.zeitpunkt);
        // The car cannot have drawn more than the meter counted: 30 counted and 40 charged gives
        // 30. A falling count is taken as 0 here, though it still lowers `gesamt`.
        double autoTeil = std::min(std::max(delta, 0.0), geladen);
        s.gesamt += delta * ueberlappung / dauer;
        s.ev += autoTeil * ueberlappung / dauer;
        s.sekunden += ueberlappung;
    }
    return s;
}

// `anteil` is the covered share of the month, as in `monat`, and the averages weight with it.
MonatsAufteilung monatsAufteilung(const std::vector<Reihenpunkt>& strom, const Ladesummen& ladungen,
                                  const Kalender& kalender, Kalender::JahrMonat monat) {
    auto anfang = kalender.monatsAnfang(monat);
    auto ende = kalender.monatsAnfang(monat.plusMonate(1));
    if (!anfang || !ende || !(*anfang < *ende)) return {};
    StromAufteilung s = aufteilung(strom, ladungen, *anfang, *ende);
    return {s, s.sekunden / sekundenZwischen(*anfang, *ende)};
}

}  // namespace Zaehlerreihe

// Reads the table into meters and readings; without a date column there is no result. Rows whose
// date cannot be read are left out, and cells that are not numbers leave that meter without a
// value in the reading, which is different from a value of 0.
std::optional<NebenkostenAuswertung> NebenkostenAuswertung::ausTabelle(const Tabelle& tabelle,
                                                                       const Kalender& kalender,
                                                                       std::chrono::system_clock::time_point jetzt) {
    auto spalteDatum = tabelle.spaltenIndex("date");
    if (!spalteDatum) spalteDatum = tabelle.spaltenIndex("datum");
    if (!spalteDatum) return std::nullopt;
    auto spalteZeit = tabelle.spaltenIndex("time");
    if (!spalteZeit) spalteZeit = tabelle.spaltenIndex("uhrzeit");

    NebenkostenAuswertung a;
    a.kalender = kalender;
    a.jetzt = Kalender::sekunden(jetzt);
    for (std::size_t i = 0; i < tabelle.kopf.size(); ++i) {
        if (i == *spalteDatum || (spalteZeit && i == *spalteZeit)) continue;
        auto kopf = Messpunkt::kopfLesen(tabelle.kopf[i]);
        Messpunkt p;
        // The column index is also the key in each reading's `werte`, so it must stay the index in
        // the whole header, with the date and time columns counted.
        p.spalte = static_cast<std::int64_t>(i);
        p.name = std::move(kopf.name);
        p.einheit = std::move(kopf.einheit);
        for (const Zeile& zeile : tabelle.zeilen)
            if (i < zeile.size()) p.stellen = std::max(p.stellen, nachkommastellen(zeile[i]));
        a.punkte.push_back(std::move(p));
    }

    for (std::size_t index = 0; index < tabelle.zeilen.size(); ++index) {
        const Zeile& zeile = tabelle.zeilen[index];
        if (*spalteDatum >= zeile.size()) continue;
        auto tag = Werte::datumLesen(zeile[*spalteDatum]);
        if (!tag) tag = Werte::datumErkennen(zeile[*spalteDatum]);
        if (!tag) continue;
        // Noon stands in when there is no time column or the cell holds fewer than two numbers.
        // "18:30:15" gives 18:30, while a bare "7" stays at 12:00.
        std::int64_t stunde = 12, minute = 0;
        if (spalteZeit && *spalteZeit < zeile.size()) {
            std::vector<std::int64_t> zahlen;
            for (std::string_view teil : Unicode::teilen(zeile[*spalteZeit], ':'))
                if (auto z = Werte::ganzzahl(teil)) zahlen.push_back(*z);
            if (zahlen.size() >= 2) {
                stunde = zahlen[0];
                minute = zahlen[1];
            }
        }
        auto zeitpunkt = kalender.datum(tag->jahr, tag->monat, tag->tag, stunde, minute);
        if (!zeitpunkt) continue;
        Ablesung ablesung;
        // The row's index in the table, not its place in the sorted list. Skipped rows leave gaps,
        // and `position` later finds a reading by this id.
        ablesung.id = static_cast<std::int64_t>(index);
        ablesung.zeitpunkt = *zeitpunkt;
        for (const Messpunkt& p : a.punkte) {
            auto spalte = static_cast<std::size_t>(p.spalte);
            if (spalte >= zeile.size()) continue;
            std::string text(Unicode::trimmen(zeile[spalte]));
            // Cells may use a decimal comma: "12,5" is read as 12.5.
            std::replace(text.begin(), text.end(), ',', '.');
            if (auto wert = Zahltext::lesen(text)) ablesung.werte.emplace(p.spalte, *wert);
        }
        a.ablesungen.push_back(std::move(ablesung));
    }
    // Stable, so readings of one moment keep their row order. `position` searches this order by
    // halving and the series functions walk it, so anything that changes the readings must keep
    // them sorted.
    std::stable_sort(a.ablesungen.begin(), a.ablesungen.end(),
                     [](const Ablesung& x, const Ablesung& y) { return x.zeitpunkt < y.zeitpunkt; });
    return a;
}

// Returns a copy of the table with one more empty column and leaves the given one unchanged.
// Refused are an empty name and a title already present, ignoring case: "gas (m³)" blocks "Gas
// (m³)", but a plain "Gas" does not.
std::optional<Tabelle> NebenkostenAuswertung::zaehlerSpalteAnlegen(const Tabelle& tabelle, std::string_view name,
                                                                   std::string_view einheit) {
    std::string_view n = Unicode::trimmen(name);
    std::string_view e = Unicode::trimmen(einheit);
    if (n.empty()) return std::nullopt;
    std::string titel(n);
    if (!e.empty()) titel += " (" + std::string(e) + ")";
    const std::string gesucht = Unicode::klein(titel);
    for (const std::string& kopf : tabelle.kopf)
        if (Unicode::klein(Unicode::trimmen(kopf)) == gesucht) return std::nullopt;

    Tabelle neu = tabelle;
    const std::size_t breite = neu.kopf.size();
    neu.kopf.push_back(titel);
    for (Zeile& zeile : neu.zeilen) {
        // Short rows are filled up to the old header width first, so that the new cell lands
        // exactly under its title.
        if (zeile.size() < breite) zeile.resize(breite);
        // A longer row keeps its extra cells behind the new column, so none slides under it.
        zeile.insert(zeile.begin() + static_cast<std::ptrdiff_t>(breite), std::string());
    }
    return neu;
}

namespace {

// A point of a meter's series with the row it came from.
struct Messwert {
    std::int64_t id = 0;
    Reihenpunkt punkt{};
};

// Readings of one moment go nearest to the point before them first, so that on a day the meter
// was replaced the old meter's last reading comes before the new one's first, whatever their
// order in the file. Without a point before them they keep their order.
void gleicheMomenteOrdnen(std::vector<Messwert>& r) {
    // Each round takes one group i to j of equal moments. Groups are handled in time order because
    // each is sorted by the last value of the one before: after 4990, the readings 5 and 5000 of
    // one moment become 5000, 5, being 4985 and 10 away.
    for (std::size_t i = 0; i < r.size();) {
        std::size_t j = i + 1;
        while (j < r.size() && r[j].punkt.zeitpunkt == r[i].punkt.zeitpunkt) ++j;
        if (i > 0 && j - i > 1) {
            const double vorher = r[i - 1].punkt.wert;
            std::stable_sort(r.begin() + static_cast<std::ptrdiff_t>(i), r.begin() + static_cast<std::ptrdiff_t>(j),
                             [vorher](const Messwert& a, const Messwert& b) {
                                 return std::fabs(a.punkt.wert - vorher) < std::fabs(b.punkt.wert - vorher);
                             });
        }
        i = j;
    }
}

std::vector<Reihenpunkt> ohneZeilen(const std::vector<Messwert>& r) {
    std::vector<Reihenpunkt> p;
    p.reserve(r.size());
    for (const Messwert& m : r) p.push_back(m.punkt);
    return p;
}

// The reading's place among the readings (sorted by moment), found by its row.
std::optional<std::size_t> position(const std::vector<Ablesung>& ablesungen, const Ablesung& ablesung) {
    // Moment and row id must both match, so a copy whose time was edited is not found. The search
    // jumps to the first reading of the moment and compares ids only within it.
    auto it = std::lower_bound(ablesungen.begin(), ablesungen.end(), ablesung.zeitpunkt,
                               [](const Ablesung& a, Zeitpunkt t) { return a.zeitpunkt < t; });
    for (; it != ablesungen.end() && !(ablesung.zeitpunkt < it->zeitpunkt); ++it)
        if (it->id == ablesung.id) return static_cast<std::size_t>(it - ablesungen.begin());
    return std::nullopt;
}

// The meter's points around one reading, in the order of the whole series.
struct Ausschnitt {
    std::vector<Reihenpunkt> punkte;
    // The reading's own point.
    std::size_t eigen = 0;
    // The last point at an earlier moment.
    std::optional<std::size_t> vorher;
};

// From a point alone at its moment, at least two points before the reading's moment (or from the
// first point), to the end of the next moment after it: each moment orders and each replaced
// meter shows there as in the whole series, and the readings view stays linear.
Ausschnitt ausschnitt(const std::vector<Ablesung>& ablesungen, std::size_t pos, std::int64_t spalte) {
    // The bounds follow from what `wechsel` looks at: two points before, the point itself and the
    // one after. The start must also be alone at its moment, because the first group of a cut has
    // no earlier point to be ordered by and could come out differently than in the whole series.
    const std::size_t n = ablesungen.size();
    auto hat = [&](std::size_t i) { return ablesungen[i].werte.count(spalte) > 0; };
    auto gleich = [&](std::size_t i, std::size_t k) { return ablesungen[i].zeitpunkt == ablesungen[k].zeitpunkt; };
    // Whether no other reading of the same moment has a value for this meter; readings without one
    // do not matter.
    auto allein = [&](std::size_t i) {
        for (std::size_t k = i; k-- > 0 && gleich(k, i);)
            if (hat(k)) return false;
        for (std::size_t k = i + 1; k < n && gleich(k, i); ++k)
            if (hat(k)) return false;
        return true;
    };
    // Back to the first reading of the own moment, since all readings of a moment are ordered
    // together.
    std::size_t anfang = pos;
    while (anfang > 0 && gleich(anfang - 1, pos)) --anfang;
    std::size_t davor = 0;
    // With points on days 7, 8, 8 and 9 before the reading, the walk passes 9 and both 8s, which
    // share a moment, and stops at 7. If no such point exists, it ends at the meter's first one.
    for (std::size_t i = anfang; i-- > 0;) {
        if (!hat(i)) continue;
        anfang = i;
        if (++davor >= 2 && allein(i)) break;
    }
    std::size_t ende = pos;
    while (ende + 1 < n && gleich(ende + 1, pos)) ++ende;
    // The next moment with a value is taken whole, because ordering decides which of its readings
    // comes first, and that one confirms or refutes a change.
    std::size_t naechster = ende + 1;
    while (naechster < n && !hat(naechster)) ++naechster;
    if (naechster < n) {
        ende = naechster;
        while (ende + 1 < n && gleich(ende + 1, naechster)) ++ende;
    }

    std::vector<Messwert> r;
    for (std::size_t i = anfang; i <= ende; ++i)
        if (auto w = ablesungen[i].werte.find(spalte); w != ablesungen[i].werte.end())
            r.push_back({ablesungen[i].id, {ablesungen[i].zeitpunkt, w->second}});
    gleicheMomenteOrdnen(r);
    Ausschnitt a;
    for (std::size_t i = 0; i < r.size(); ++i) {
        // Overwritten by each earlier point, so it ends on the last one. It stays empty when the
        // reading belongs to the meter's first moment.
        if (r[i].punkt.zeitpunkt < ablesungen[pos].zeitpunkt) a.vorher = i;
        if (r[i].id == ablesungen[pos].id && r[i].punkt.zeitpunkt == ablesungen[pos].zeitpunkt) a.eigen = i;
    }
    a.punkte = ohneZeilen(r);
    return a;
}

}  // namespace

// The meter's values as read, in time order; readings without a value for it are left out.
std::vector<Reihenpunkt> NebenkostenAuswertung::reihe(std::int64_t spalte) const {
    std::vector<Messwert> r;
    r.reserve(ablesungen.size());
    for (const Ablesung& a : ablesungen)
        if (auto it = a.werte.find(spalte); it != a.werte.end()) r.push_back({a.id, {a.zeitpunkt, it->second}});
    gleicheMomenteOrdnen(r);
    return ohneZeilen(r);
}

// Uses the plain series, so the result is what the meter shows and not the count joined across
// changes.
std::optional<Reihenpunkt> NebenkostenAuswertung::letzterWert(std::int64_t spalte) const {
    auto r = reihe(spalte);
    if (r.empty()) return std::nullopt;
    return r.back();
}

// The basis of all consumption figures. After a meter change its values are no longer those on the
// meter and serve only for differences.
std::vector<Reihenpunkt> NebenkostenAuswertung::verbrauchsReihe(std::int64_t spalte) const {
    return Zaehlerreihe::durchgehend(reihe(spalte));
}

// Judges only the cut around the reading, so asking for each reading in turn does not rebuild the
// whole series each time. A reading without a value for this meter, or one not among the readings,
// gives false.
bool NebenkostenAuswertung::zaehlerwechsel(const Ablesung& ablesung, std::int64_t spalte) const {
    if (!ablesung.werte.count(spalte)) return false;
    const auto pos = position(ablesungen, ablesung);
    if (!pos) return false;
    const Ausschnitt a = ausschnitt(ablesungen, *pos, spalte);
    return Zaehlerreihe::wechsel(a.punkte)[a.eigen];
}

// The count since the meter's last reading at an earlier moment, not since another of the same
// moment. Empty when the reading has no value for the meter or nothing comes before it.
std::optional<double> NebenkostenAuswertung::differenz(const Ablesung& ablesung, std::int64_t spalte) const {
    auto eigen = ablesung.werte.find(spalte);
    if (eigen == ablesung.werte.end()) return std::nullopt;
    const auto pos = position(ablesungen, ablesung);
    if (!pos) {
        // A reading from elsewhere is compared as read with the meter's previous reading.
        for (std::size_t i = ablesungen.size(); i-- > 0;)
            if (ablesungen[i].zeitpunkt < ablesung.zeitpunkt)
                if (auto w = ablesungen[i].werte.find(spalte); w != ablesungen[i].werte.end())
                    return eigen->second - w->second;
        return std::nullopt;
    }
    const Ausschnitt a = ausschnitt(ablesungen, *pos, spalte);
    if (!a.vorher) return std::nullopt;
    // A new meter's first reading is what it counted since it was put in.
    if (Zaehlerreihe::wechsel(a.punkte)[a.eigen]) return a.punkte[a.eigen].wert;
    // Changes before the cut do not matter: they would lift both points by the same amount, and
    // only the difference is returned.
    const auto r = Zaehlerreihe::durchgehend(a.punkte);
    return r[a.eigen].wert - r[*a.vorher].wert;
}

Verbrauch NebenkostenAuswertung::verbrauchImZeitraum(std::int64_t spalte, Zeitpunkt von, Zeitpunkt bis) const {
    return Zaehlerreihe::verbrauch(verbrauchsReihe(spalte), von, bis);
}

MonatsVerbrauch NebenkostenAuswertung::monatsVerbrauch(std::int64_t spalte, std::int64_t jahr,
                                                       std::int64_t monat) const {
    if (monat < 1 || monat > 12) return {};
    return Zaehlerreihe::monat(verbrauchsReihe(spalte), kalender, {jahr, monat});
}

// The running month, the same month a year earlier and the month before, in that order. The series
// is built once for all three. The running month is covered only up to the latest reading.
MonatsVergleich NebenkostenAuswertung::monatsVergleich(std::int64_t spalte) const {
    auto r = verbrauchsReihe(spalte);
    Kalender::JahrMonat jetzt = kalender.jahrMonat(this->jetzt);
    return {Zaehlerreihe::monat(r, kalender, jetzt), Zaehlerreihe::monat(r, kalender, {jetzt.jahr - 1, jetzt.monat}),
            Zaehlerreihe::monat(r, kalender, jetzt.plusMonate(-1))};
}

// Average over the twelve months before the running one, weighted by coverage: three full months
// and a half one with 350 in total give 350 / 3.5 = 100. Months without readings add nothing to
// either sum and so do not pull the average down.
std::optional<double> NebenkostenAuswertung::monatsDurchschnitt(std::int64_t spalte) const {
    Kalender::JahrMonat aktuell = kalender.jahrMonat(jetzt);
    if (!kalender.monatsAnfang(aktuell)) return std::nullopt;
    auto r = verbrauchsReihe(spalte);
    double werte = 0, anteile = 0;
    for (std::int64_t k = 1; k <= 12; ++k) {
        MonatsVerbrauch m = Zaehlerreihe::monat(r, kalender, aktuell.plusMonate(-k));
        werte += m.wert;
        anteile += m.abgedeckt;
    }
    // With half a month or less covered in total, a few days would be blown up to a whole month;
    // there is no average then.
    if (anteile > 0.5) return werte / anteile;
    return std::nullopt;
}

// The first column whose name begins with "strom", so "Stromzähler" qualifies and "Netzstrom" does
// not. With several such meters the column order decides.
std::optional<Messpunkt> NebenkostenAuswertung::strompunkt() const {
    for (const Messpunkt& p : punkte)
        if (Unicode::klein(Unicode::falten(p.name)).starts_with("strom")) return p;
    return std::nullopt;
}

StromAufteilung NebenkostenAuswertung::evImZeitraum(Zeitpunkt von, Zeitpunkt bis) const {
    auto strom = strompunkt();
    if (!strom) return {};
    return Zaehlerreihe::aufteilung(verbrauchsReihe(strom->spalte), Zaehlerreihe::Ladesummen::aus(ev), von, bis);
}

MonatsAufteilung NebenkostenAuswertung::stromAufteilung(std::int64_t jahr, std::int64_t monat) const {
    auto strom = strompunkt();
    if (!strom || monat < 1 || monat > 12) return {};
    return Zaehlerreihe::monatsAufteilung(verbrauchsReihe(strom->spalte), Zaehlerreihe::Ladesummen::aus(ev), kalender,
                                          {jahr, monat});
}

// The same weighting as in `monatsDurchschnitt`, giving the total, the car's part and the rest,
// which add up. Series and charge totals are built once, before the twelve rounds.
std::optional<StromDurchschnitt> NebenkostenAuswertung::evMonatsDurchschnitt() const {
    Kalender::JahrMonat aktuell = kalender.jahrMonat(jetzt);
    if (!kalender.monatsAnfang(aktuell)) return std::nullopt;
    auto strom = strompunkt();
    if (!strom) return std::nullopt;
    auto r = verbrauchsReihe(strom->spalte);
    auto ladungen = Zaehlerreihe::Ladesummen::aus(ev);
    double g = 0, e = 0, anteile = 0;
    for (std::int64_t k = 1; k <= 12; ++k) {
        MonatsAufteilung m = Zaehlerreihe::monatsAufteilung(r, ladungen, kalender, aktuell.plusMonate(-k));
        g += m.aufteilung.gesamt;
        e += m.aufteilung.ev;
        anteile += m.anteil;
    }
    if (!(anteile > 0.5)) return std::nullopt;
    return StromDurchschnitt{g / anteile, e / anteile, (g - e) / anteile};
}

// Keeps a mistyped date from stretching the yearly table: it builds a column for each year from
// the first to the last, so one reading in the year 202 would add many hundreds.
bool NebenkostenAuswertung::jahrImRahmen(std::int64_t jahr) const {
    return jahr >= 1900 && jahr <= kalender.jahrMonat(jetzt).jahr + 1;
}

// Builds a grid with one row for each month and one column for each year. Without a reading in a
// plausible year the twelve rows are there but empty, and `jahre` and `summe` are empty too.
Jahresuebersicht NebenkostenAuswertung::jahresuebersicht(const Messpunkt& punkt) const {
    Jahresuebersicht j;
    j.werte.assign(12, {});
    j.durchschnitt.assign(12, std::nullopt);
    auto r = verbrauchsReihe(punkt.spalte);
    std::optional<std::int64_t> erstes, letztes;
    for (auto it = r.begin(); it != r.end() && !erstes; ++it)
        if (std::int64_t jahr = kalender.jahrMonat(it->zeitpunkt).jahr; jahrImRahmen(jahr)) erstes = jahr;
    for (auto it = r.rbegin(); it != r.rend() && !letztes; ++it)
        if (std::int64_t jahr = kalender.jahrMonat(it->zeitpunkt).jahr; jahrImRahmen(jahr)) letztes = jahr;
    if (!erstes || !letztes) return j;
    // The columns reach at least to the current year, even when the last reading is older.
    std::int64_t bis = std::max(*letztes, kalender.jahrMonat(jetzt).jahr);
    for (std::int64_t jahr = *erstes; jahr <= bis; ++jahr) j.jahre.push_back(jahr);
    j.summe.assign(j.jahre.size(), 0.0);

    for (std::int64_t m = 1; m <= 12; ++m) {
        auto& zeile = j.werte[static_cast<std::size_t>(m - 1)];
        double summe = 0;
        std::size_t anzahl = 0;
        for (std::size_t y = 0; y < j.jahre.size(); ++y) {
            MonatsVerbrauch v = Zaehlerreihe::monat(r, kalender, {j.jahre[y], m});
            std::optional<Jahresuebersicht::Zelle> zelle;
            // The small tolerance, about 43 minutes in a month of 30 days, lets a month count as
            // complete when readings miss its edge slightly. Below that, a share above 0.2 is
            // projected to the whole month, so 30 over half a month shows as 60, marked
            // incomplete. A smaller share leaves the cell empty.
            if (v.abgedeckt >= 0.999)
                zelle = Jahresuebersicht::Zelle{v.wert, true};
            else if (v.abgedeckt > 0.2)
                zelle = Jahresuebersicht::Zelle{v.wert / v.abgedeckt, false};
            // Projected values are shown but enter neither the month's average nor the year's sum.
            // A year's sum therefore covers only its complete months.
            if (zelle && zelle->vollstaendig) {
                summe += zelle->wert;
                ++anzahl;
                j.summe[y] += zelle->wert;
            }
            // Empty cells are added too, so that position y in the row stays the year `jahre[y]`.
            zeile.push_back(zelle);
        }
        if (anzahl > 0) j.durchschnitt[static_cast<std::size_t>(m - 1)] = summe / static_cast<double>(anzahl);
    }
    return j;
}
