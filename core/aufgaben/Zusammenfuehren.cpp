#include "core/aufgaben/Zusammenfuehren.h"

#include <algorithm>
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

Tabelle tabelle(const Tabelle& basis, const Tabelle& neu, const Tabelle& platte) {
    if (!zeileGleich(basis.kopf, neu.kopf) || !zeileGleich(platte.kopf, neu.kopf)) return neu;
    Tabelle aus = platte;
    aus.zeilen = zeilen(basis.zeilen, neu.zeilen, platte.zeilen);
    return aus;
}

}  // namespace Zusammenfuehren
