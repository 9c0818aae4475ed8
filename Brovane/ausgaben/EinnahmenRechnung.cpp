/*
 * Pure functions that turn income rows into what the views show, holding no state between calls.
 * Three paths run through them: the stored exclusion text becomes a set of row keys that filters
 * the table; rows with a year are summed by year key and then compared year with year; month
 * labels become a sorted list from which the selection functions pick. That list must come from
 * monatsEintraege, because jahre, aktueller and jahrWaehlen rely on its newest-first order.
 */
#include "Brovane/ausgaben/EinnahmenRechnung.h"

#include <algorithm>

#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"
#include "Brovane/ansicht/BereichAnsicht.h"

namespace {

// The first n code points (the whole text when shorter).
std::string_view anfang(std::string_view text, std::size_t n) {
    // pos moves by whole code points, so the cut can't split a UTF-8 sequence.
    std::size_t pos = 0;
    for (std::size_t i = 0; i < n && pos < text.size(); ++i) Unicode::naechster(text, pos);
    return text.substr(0, pos);
}

bool vierZiffern(std::string_view s) {
    if (s.size() < 4) return false;
    for (std::size_t i = 0; i < 4; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

}  // namespace

namespace EinnahmenRechnung {

// Uses at(), so a row under three cells throws; callers check the size first. Rows with the same
// three cells share a key and are excluded together.
std::string zeilenSchluessel(const Zeile& z) { return z.at(0) + "|" + z.at(1) + "|" + z.at(2); }

std::set<std::string> ausgeschlossene(std::string_view roh) {
    std::set<std::string> s;
    std::size_t start = 0;
    // The last line needs no line feed: find then gives npos, min turns it into the size, and
    // start passes the end. Empty text runs once and adds nothing.
    while (start <= roh.size()) {
        const std::size_t ende = std::min(roh.find('\n', start), roh.size());
        if (ende > start) s.emplace(roh.substr(start, ende - start));
        start = ende + 1;
    }
    return s;
}

std::string ausgeschlossenText(const std::set<std::string>& schluessel) {
    std::string t;
    for (const auto& k : schluessel) {
        if (!t.empty()) t += '\n';
        t += k;
    }
    return t;
}

std::string umschalten(std::string_view roh, const Zeile& zeile) {
    auto s = ausgeschlossene(roh);
    const std::string k = zeilenSchluessel(zeile);
    // erase returns the number removed, so zero means the key was absent and has to be added.
    if (!s.erase(k)) s.insert(k);
    return ausgeschlossenText(s);
}

Tabelle ohneAusgeschlossene(const Tabelle& tabelle, const std::set<std::string>& aus) {
    if (aus.empty()) return tabelle;
    // Copying the table first keeps everything besides the rows; short rows have no key and always
    // stay.
    Tabelle t = tabelle;
    t.zeilen.clear();
    for (const auto& z : tabelle.zeilen)
        if (z.size() < 3 || !aus.contains(zeilenSchluessel(z))) t.zeilen.push_back(z);
    return t;
}

bool istJahrZeile(const Zeile& z) { return z.size() >= 3 && vierZiffern(z[0]); }

// Normalising before the cut makes a composed letter count as one character. "12026 Jan" gives
// "12026".
std::string jahrSchluessel(std::string_view ersteZelle) { return Unicode::nfc(anfang(Unicode::nfc(ersteZelle), 5)); }

// Does not filter: each row passed in needs a first cell, as z[0] is unchecked.
std::map<std::string, std::vector<Zeile>> nachJahrGruppieren(const std::vector<Zeile>& zeilen) {
    std::map<std::string, std::vector<Zeile>> g;
    for (const auto& z : zeilen) g[jahrSchluessel(z[0])].push_back(z);
    return g;
}

std::vector<std::pair<std::string, Dezimal>> jahresSummen(const Tabelle& tabelle) {
    // std::map orders UTF-8 bytes, which is the order of code points.
    std::map<std::string, Dezimal> summen;
    for (const auto& z : tabelle.zeilen)
        if (istJahrZeile(z)) summen[jahrSchluessel(z[0])] += Werte::betragOderNull(z[2]);
    return {summen.begin(), summen.end()};
}

std::vector<EinnahmenJahrZeile> jahrZeilen(const std::vector<std::pair<std::string, Dezimal>>& summen,
                                           const std::optional<Einnahmenprognose>& prognose) {
    std::vector<EinnahmenJahrZeile> r;
    for (std::size_t i = 0; i < summen.size(); ++i) {
        EinnahmenJahrZeile z;
        z.jahr = summen[i].first;
        z.summe = summen[i].second;
        // Only the last year can carry a forecast: what has come in plus what is still expected.
        if (i + 1 == summen.size() && prognose) z.prognose = prognose->bisher + prognose->erwartungOffen;
        if (i > 0) {
            const Dezimal& vorher = summen[i - 1].second;
            // The forecast stands in for the sum when there is one. With 1000 last year and a
            // forecast of 500 + 700, the change is 200 and prozent 0.2.
            z.aenderung = z.prognose.value_or(z.summe) - vorher;
            // Dividing by the absolute value keeps the sign of the change: from -100 to 50 is
            // +1.5. After a zero year prozent stays empty though aenderung is set.
            if (vorher != Dezimal())
                z.prozent = (*z.aenderung / (vorher < Dezimal() ? -vorher : vorher)).alsDouble();
        }
        r.push_back(std::move(z));
    }
    return r;
}

std::vector<EinnahmenMonatEintrag> monatsEintraege(const Tabelle& tabelle) {
    std::vector<EinnahmenMonatEintrag> e;
    std::set<std::string> gesehen;
    for (const auto& z : tabelle.zeilen) {
        // Labels are compared as written, so two spellings of one month remain two entries.
        if (z.size() < 3 || !gesehen.insert(z[0]).second) continue;
        if (auto jm = BereichAnsicht::jahrMonatAusText(z[0])) e.push_back({z[0], jm->first, jm->second});
    }
    std::stable_sort(e.begin(), e.end(), [](const auto& a, const auto& b) {
        return a.jahr != b.jahr ? a.jahr > b.jahr : a.monat > b.monat;
    });
    return e;
}

// Comparing with the last year alone removes duplicates only because equal years stand next to
// each other.
std::vector<std::int64_t> jahre(const std::vector<EinnahmenMonatEintrag>& eintraege) {
    std::vector<std::int64_t> j;
    for (const auto& e : eintraege)
        if (j.empty() || j.back() != e.jahr) j.push_back(e.jahr);
    return j;
}

std::optional<EinnahmenMonatEintrag> aktueller(const std::vector<EinnahmenMonatEintrag>& eintraege,
                                               const std::string& monat) {
    for (const auto& e : eintraege)
        if (e.key == monat) return e;
    if (eintraege.empty()) return std::nullopt;
    return eintraege.front();
}

std::vector<EinnahmenMonatEintrag> monateDesJahres(const std::vector<EinnahmenMonatEintrag>& eintraege,
                                                   std::int64_t jahr) {
    std::vector<EinnahmenMonatEintrag> m;
    for (const auto& e : eintraege)
        if (e.jahr == jahr) m.push_back(e);
    std::stable_sort(m.begin(), m.end(), [](const auto& a, const auto& b) { return a.monat < b.monat; });
    return m;
}

// Going from month 3 of one year to another picks month 3 there; if that is missing, erster holds
// the first match, which is that year's newest entry.
std::string jahrWaehlen(const std::vector<EinnahmenMonatEintrag>& eintraege, const std::string& monat,
                        std::int64_t jahr) {
    const auto jetzt = aktueller(eintraege, monat);
    const EinnahmenMonatEintrag* erster = nullptr;
    for (const auto& e : eintraege) {
        if (e.jahr != jahr) continue;
        if (jetzt && e.monat == jetzt->monat) return e.key;
        if (!erster) erster = &e;
    }
    return erster ? erster->key : monat;
}

std::string art(const Zeile& z) {
    const std::string a = Unicode::nfc(Unicode::trimmen(z.size() > 1 ? std::string_view(z[1]) : std::string_view()));
    return a.empty() ? "Ohne Art" : a;
}

EinnahmenArtRaster nachArt(const Tabelle& tabelle) {
    EinnahmenArtRaster r;
    std::vector<const Zeile*> zeilen;
    for (const auto& z : tabelle.zeilen)
        if (istJahrZeile(z)) zeilen.push_back(&z);
    std::set<std::string> jahre;
    for (const Zeile* z : zeilen) jahre.insert(jahrSchluessel((*z)[0]));
    r.jahre.assign(jahre.rbegin(), jahre.rend());
    // Only these years, at most six, decide which kinds get a column; summen still covers every
    // year.
    const std::set<std::string> neueste(r.jahre.begin(), r.jahre.begin() + std::min<std::size_t>(6, r.jahre.size()));

    // Kinds in first-met order with their totals over the newest years.
    std::vector<std::pair<std::string, Dezimal>> rang;
    std::map<std::string, std::size_t> platz;
    for (const Zeile* z : zeilen) {
        const std::string jahr = jahrSchluessel((*z)[0]);
        const std::string a = art(*z);
        const Dezimal betrag = Werte::betragOderNull((*z)[2]);
        r.summen[jahr][a] += betrag;
        if (!neueste.contains(jahr)) continue;
        // platz maps a kind to its index in rang; the index for a new kind is the current size, so
        // the entry must be appended at once.
        auto [it, neu] = platz.emplace(a, rang.size());
        if (neu) rang.emplace_back(a, Dezimal());
        rang[it->second].second += betrag;
    }
    // Ties keep first-met order. Sorting makes the indexes in platz stale; afterwards it only
    // tells whether a kind occurred.
    std::stable_sort(rang.begin(), rang.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [a, summe] : rang)
        if (summe > Dezimal() && r.arten.size() < 8) r.arten.push_back(a);
    // Both are appended past the limit of eight, even with a zero or negative total, so there can
    // be ten columns.
    for (const char* immer : {"Steuern", "Miete"})
        if (platz.contains(immer) && std::find(r.arten.begin(), r.arten.end(), immer) == r.arten.end())
            r.arten.emplace_back(immer);
    return r;
}

}  // namespace EinnahmenRechnung
