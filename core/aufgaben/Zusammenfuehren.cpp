#include "core/aufgaben/Zusammenfuehren.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <string>

#include "core/basis/Unicode.h"

namespace Zusammenfuehren {
namespace {

bool zeileGleich(const Zeile& a, const Zeile& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!Unicode::gleich(a[i], b[i])) return false;
    return true;
}

// Takes one occurrence when there is one left.
bool abziehen(Zaehlung& zaehlung, const Zeile& zeile) {
    auto it = zaehlung.find(zeile);
    if (it == zaehlung.end() || it->second <= 0) return false;
    --it->second;
    return true;
}

}  // namespace

std::size_t ZeilenHash::operator()(const Zeile& zeile) const noexcept {
    std::size_t h = zeile.size();
    for (const auto& zelle : zeile) {
        bool ascii = true;
        for (char c : zelle)
            if (static_cast<unsigned char>(c) >= 0x80) {
                ascii = false;
                break;
            }
        const std::size_t z = ascii ? std::hash<std::string_view>{}(zelle) : std::hash<std::string>{}(Unicode::nfc(zelle));
        h ^= z + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    }
    return h;
}

bool ZeilenGleich::operator()(const Zeile& a, const Zeile& b) const noexcept { return zeileGleich(a, b); }

std::unordered_map<std::string_view, const Aufgabe*> nachId(const std::vector<Aufgabe>& liste) {
    std::unordered_map<std::string_view, const Aufgabe*> karte;
    karte.reserve(liste.size());
    for (const auto& a : liste) karte.emplace(a.id, &a);
    return karte;
}

std::vector<Aufgabe> aufgaben(const std::vector<Aufgabe>& basis, const std::vector<Aufgabe>& neu,
                              const std::vector<Aufgabe>& platte) {
    // One table for the three lookups by id and the ids already placed.
    struct Eintrag {
        const Aufgabe* alt = nullptr;
        const Aufgabe* lokal = nullptr;
        bool platziert = false;
    };
    std::unordered_map<std::string_view, Eintrag> ids;
    ids.reserve(std::max({basis.size(), neu.size(), platte.size()}) + 64);
    for (const auto& a : basis) {
        auto& e = ids[a.id];
        if (!e.alt) e.alt = &a;
    }
    for (const auto& a : neu) {
        auto& e = ids[a.id];
        if (!e.lokal) e.lokal = &a;
    }

    std::vector<Aufgabe> aus;
    aus.reserve(platte.size() + neu.size());
    for (const auto& d : platte) {
        auto& e = ids[d.id];
        if (e.platziert) continue;
        e.platziert = true;
        if (e.alt && e.lokal) {
            aus.push_back(*e.lokal == *e.alt ? d : *e.lokal);
        } else if (e.alt) {
            if (!(d == *e.alt)) aus.push_back(d);  // changed on the phone: the local deletion yields
        } else {
            aus.push_back(e.lokal ? *e.lokal : d);
        }
    }
    for (const auto& t : neu) {
        auto& e = ids[t.id];
        if (e.platziert) continue;
        e.platziert = true;
        if (!e.alt || !(t == *e.alt)) aus.push_back(t);  // deleted on the phone stays deleted unless changed here
    }
    return aus;
}

Zaehlung zaehlen(const std::vector<Zeile>& zeilen) {
    Zaehlung zaehlung;
    zaehlung.reserve(zeilen.size());
    for (const auto& z : zeilen) ++zaehlung[z];
    return zaehlung;
}

std::vector<Zeile> zeilen(const std::vector<Zeile>& basis, const std::vector<Zeile>& neu,
                          const std::vector<Zeile>& platte) {
    Zaehlung entfernt = zaehlen(basis);
    for (const auto& z : neu) abziehen(entfernt, z);

    std::vector<Zeile> aus;
    aus.reserve(platte.size() + neu.size());
    for (const auto& z : platte)
        if (!abziehen(entfernt, z)) aus.push_back(z);

    Zaehlung behalten = zaehlen(aus);
    Zaehlung alt = zaehlen(basis);
    for (const auto& z : neu) {
        if (abziehen(alt, z)) continue;       // there before
        if (abziehen(behalten, z)) continue;  // added on both sides
        aus.push_back(z);
    }
    return aus;
}

namespace {

constexpr std::size_t keine = static_cast<std::size_t>(-1);

// A column as the readers look it up: trimmed, case and composition ignored.
std::string spaltenSchluessel(std::string_view name) { return Unicode::nfc(Unicode::klein(Unicode::trimmen(name))); }

// For each column of `ziel`, the column of `quelle` of the same name (the k-th of a name
// to the k-th), or keine.
std::vector<std::size_t> spaltenZuordnen(const Zeile& ziel, const Zeile& quelle) {
    std::unordered_map<std::string, std::vector<std::size_t>> namen;
    for (std::size_t i = 0; i < quelle.size(); ++i) namen[spaltenSchluessel(quelle[i])].push_back(i);
    std::unordered_map<std::string, std::size_t> genommen;
    std::vector<std::size_t> aus(ziel.size(), keine);
    for (std::size_t i = 0; i < ziel.size(); ++i) {
        const std::string schluessel = spaltenSchluessel(ziel[i]);
        const auto it = namen.find(schluessel);
        std::size_t& k = genommen[schluessel];
        if (it != namen.end() && k < it->second.size()) aus[i] = it->second[k++];
    }
    return aus;
}

std::string_view zelleBei(const Zeile& zeile, std::size_t spalte) {
    return spalte < zeile.size() ? std::string_view(zeile[spalte]) : std::string_view();
}

// The row's cells in the given columns; a missing column or cell is empty.
Zeile auswahl(const Zeile& zeile, const std::vector<std::size_t>& spalten) {
    Zeile aus;
    aus.reserve(spalten.size(), zeile.bytes());
    for (std::size_t s : spalten) aus.push_back(zelleBei(zeile, s));
    return aus;
}

// Occurrences of a row's cells in some columns, each with the rows it stands for in order.
class Vorkommen {
public:
    void hinzu(Zeile schluessel, std::size_t zeile) { karte_[std::move(schluessel)].push_back(zeile); }
    // The first row of that content not yet taken, or keine.
    std::size_t nehmen(const Zeile& schluessel) {
        const auto it = karte_.find(schluessel);
        if (it == karte_.end() || it->second.empty()) return keine;
        const std::size_t aus = it->second.front();
        it->second.pop_front();
        return aus;
    }

private:
    std::unordered_map<Zeile, std::deque<std::size_t>, ZeilenHash, ZeilenGleich> karte_;
};

// Pairs rows added locally with the removed rows they most likely replace: only within the same
// stretch between rows both versions share, and there by most equal cells; a row sharing no
// cell with any is new.
std::vector<std::size_t> ersetztePaaren(const std::vector<std::size_t>& entfernt, const std::vector<std::size_t>& neuIn,
                                        const std::vector<Zeile>& basisZeilen, const std::vector<Zeile>& neuZeilen,
                                        const std::vector<std::size_t>& basisSpalte) {
    std::vector<std::size_t> paar(neuIn.size(), keine);
    // A large stretch (a table rewritten) is paired by the first column both versions have (an
    // id, mostly) rather than in quadratic time.
    if (entfernt.size() * neuIn.size() > 4096) {
        const auto erste = std::find_if(basisSpalte.begin(), basisSpalte.end(), [](std::size_t s) { return s != keine; });
        if (erste == basisSpalte.end()) return paar;
        const std::size_t s = static_cast<std::size_t>(erste - basisSpalte.begin());
        std::unordered_map<std::string, std::deque<std::size_t>> nachZelle;
        for (std::size_t i : entfernt)
            if (const std::string_view z = zelleBei(basisZeilen[i], *erste); !z.empty()) nachZelle[Unicode::nfc(z)].push_back(i);
        for (std::size_t j = 0; j < neuIn.size(); ++j) {
            const std::string_view z = zelleBei(neuZeilen[neuIn[j]], s);
            if (z.empty()) continue;
            const auto it = nachZelle.find(Unicode::nfc(z));
            if (it == nachZelle.end() || it->second.empty()) continue;
            paar[j] = it->second.front();
            it->second.pop_front();
        }
        return paar;
    }
    struct Kandidat {
        std::size_t gleiche, neu, alt;
    };
    std::vector<Kandidat> kandidaten;
    for (std::size_t j = 0; j < neuIn.size(); ++j)
        for (std::size_t i = 0; i < entfernt.size(); ++i) {
            const Zeile& n = neuZeilen[neuIn[j]];
            const Zeile& b = basisZeilen[entfernt[i]];
            std::size_t gleiche = 0;
            for (std::size_t s = 0; s < basisSpalte.size(); ++s) {
                const std::string_view zelle = zelleBei(n, s);
                if (basisSpalte[s] != keine && !zelle.empty() && Unicode::gleich(zelle, zelleBei(b, basisSpalte[s])))
                    ++gleiche;
            }
            if (gleiche > 0) kandidaten.push_back({gleiche, j, i});
        }
    std::stable_sort(kandidaten.begin(), kandidaten.end(),
                     [](const Kandidat& x, const Kandidat& y) { return x.gleiche > y.gleiche; });
    std::vector<bool> vergeben(entfernt.size(), false);
    for (const Kandidat& k : kandidaten) {
        if (paar[k.neu] != keine || vergeben[k.alt]) continue;
        vergeben[k.alt] = true;
        paar[k.neu] = entfernt[k.alt];
    }
    return paar;
}

// The merge when a header differs: columns are matched by name, the disk's header and order stay.
Tabelle nachSpalten(const Tabelle& basis, const Tabelle& neu, const Tabelle& platte) {
    const Zeile& kopf = neu.kopf;
    const std::vector<std::size_t> basisSpalte = spaltenZuordnen(kopf, basis.kopf);
    const std::vector<std::size_t> platteSpalte = spaltenZuordnen(kopf, platte.kopf);
    std::vector<std::size_t> alle(kopf.size());
    for (std::size_t s = 0; s < kopf.size(); ++s) alle[s] = s;
    // The columns both sides have, on which local rows and disk rows are compared.
    std::vector<std::size_t> gemeinsamNeu, gemeinsamBasis, gemeinsamPlatte;
    for (std::size_t s = 0; s < kopf.size(); ++s)
        if (platteSpalte[s] != keine) {
            gemeinsamNeu.push_back(s);
            gemeinsamBasis.push_back(basisSpalte[s]);
            gemeinsamPlatte.push_back(platteSpalte[s]);
        }
    // Without a column in common no row matches another.
    const bool vergleichbar = !gemeinsamNeu.empty();

    // What changed locally: rows compared on the columns the program writes.
    const auto& b = basis.zeilen;
    const auto& n = neu.zeilen;
    std::vector<std::size_t> partnerVonNeu(n.size(), keine);
    std::vector<bool> basisBleibt(b.size(), false);
    {
        Vorkommen alt;
        for (std::size_t i = 0; i < b.size(); ++i) alt.hinzu(auswahl(b[i], basisSpalte), i);
        for (std::size_t j = 0; j < n.size(); ++j) {
            const std::size_t i = alt.nehmen(auswahl(n[j], alle));
            partnerVonNeu[j] = i;
            if (i != keine) basisBleibt[i] = true;
        }
    }
    std::vector<std::size_t> partnerVonBasis(b.size(), keine);
    for (std::size_t j = 0; j < n.size(); ++j)
        if (partnerVonNeu[j] != keine) partnerVonBasis[partnerVonNeu[j]] = j;

    // Removed and added rows by the stretch they lie in: after which shared row (in the new order).
    std::unordered_map<std::size_t, std::pair<std::vector<std::size_t>, std::vector<std::size_t>>> strecken;
    std::size_t zuletzt = keine;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (basisBleibt[i])
            zuletzt = partnerVonBasis[i];
        else
            strecken[zuletzt].first.push_back(i);
    }
    zuletzt = keine;
    for (std::size_t j = 0; j < n.size(); ++j) {
        if (partnerVonNeu[j] != keine)
            zuletzt = j;
        else
            strecken[zuletzt].second.push_back(j);
    }
    std::vector<std::size_t> ersetztVon(n.size(), keine);  // the base row a new row replaces
    for (const auto& [_, s] : strecken) {
        if (s.first.empty() || s.second.empty()) continue;
        const std::vector<std::size_t> paar = ersetztePaaren(s.first, s.second, b, n, basisSpalte);
        for (std::size_t k = 0; k < s.second.size(); ++k) ersetztVon[s.second[k]] = paar[k];
    }

    // The disk's rows less those removed locally, each found by its cells in the shared columns.
    Vorkommen entfernt;
    if (vergleichbar)
        for (std::size_t i = 0; i < b.size(); ++i)
            if (!basisBleibt[i]) entfernt.hinzu(auswahl(b[i], gemeinsamBasis), i);
    std::vector<std::size_t> platteVonBasis(b.size(), keine);  // the disk row a removed row took
    Tabelle aus = platte;
    aus.zeilen.clear();
    aus.zeilen.reserve(platte.zeilen.size() + n.size());
    Zaehlung behalten;
    for (std::size_t k = 0; k < platte.zeilen.size(); ++k) {
        const Zeile& d = platte.zeilen[k];
        if (vergleichbar) {
            Zeile schluessel = auswahl(d, gemeinsamPlatte);
            if (const std::size_t i = entfernt.nehmen(schluessel); i != keine) {
                platteVonBasis[i] = k;
                continue;
            }
            ++behalten[std::move(schluessel)];
        }
        aus.zeilen.push_back(d);
    }

    // Columns added here that neither the base nor the disk has go after the disk's.
    std::vector<std::size_t> nurHier;
    for (std::size_t s = 0; s < kopf.size(); ++s)
        if (basisSpalte[s] == keine && platteSpalte[s] == keine) {
            nurHier.push_back(s);
            aus.kopf.push_back(kopf[s]);
        }
    const std::vector<std::size_t> neuFuerPlatte = spaltenZuordnen(platte.kopf, kopf);

    // The rows added or changed locally, in the disk's columns; cells of columns the program
    // does not write come from the disk row the change replaces.
    for (std::size_t j = 0; j < n.size(); ++j) {
        if (partnerVonNeu[j] != keine) continue;
        if (vergleichbar && abziehen(behalten, auswahl(n[j], gemeinsamNeu))) continue;  // added on both sides
        const Zeile* vorher = nullptr;
        if (const std::size_t i = ersetztVon[j]; i != keine && platteVonBasis[i] != keine)
            vorher = &platte.zeilen[platteVonBasis[i]];
        Zeile z;
        z.reserve(aus.kopf.size(), n[j].bytes() + (vorher ? vorher->bytes() : 0));
        for (std::size_t s = 0; s < platte.kopf.size(); ++s)
            z.push_back(neuFuerPlatte[s] != keine ? zelleBei(n[j], neuFuerPlatte[s])
                                                  : vorher ? zelleBei(*vorher, s) : std::string_view());
        for (std::size_t s : nurHier) z.push_back(zelleBei(n[j], s));
        // Nothing left in the disk's columns: no row of the file.
        if (std::all_of(z.begin(), z.end(), [](std::string_view zelle) { return zelle.empty(); })) continue;
        aus.zeilen.push_back(std::move(z));
    }
    return aus;
}

}  // namespace

Tabelle tabelle(const Tabelle& basis, const Tabelle& neu, const Tabelle& platte) {
    // A file without a header holds no rows to keep and no columns to match.
    if (platte.kopf.empty()) return neu;
    if (!zeileGleich(basis.kopf, neu.kopf) || !zeileGleich(platte.kopf, neu.kopf))
        return nachSpalten(basis, neu, platte);
    Tabelle aus = platte;
    aus.zeilen = zeilen(basis.zeilen, neu.zeilen, platte.zeilen);
    return aus;
}

}  // namespace Zusammenfuehren
