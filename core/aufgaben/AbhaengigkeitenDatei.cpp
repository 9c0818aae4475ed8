#include "core/aufgaben/AbhaengigkeitenDatei.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "core/aufgaben/Nebendatei.h"
#include "core/basis/Unicode.h"

namespace AbhaengigkeitenDatei {
namespace {

using Verweis = std::pair<std::string_view, std::string_view>;  // task id, predecessor id

using Nebendatei::liestSichZurueck;

// A line's task and predecessor as the reader takes them; nothing for a line it skips.
std::optional<Verweis> verweisLesen(std::string_view zeile) {
    const auto trenner = zeile.find(';');
    if (trenner == std::string_view::npos) return std::nullopt;
    std::string_view id = Unicode::trimmen(zeile.substr(0, trenner));
    std::string_view rest = zeile.substr(trenner + 1);
    std::string_view vorgaenger = Unicode::trimmen(rest.substr(0, rest.find(';')));
    if (id.empty() || vorgaenger.empty() || id == vorgaenger) return std::nullopt;
    return Verweis{id, vorgaenger};
}

// Each task's link as `schreiben` writes it (the first task of an id counts); none for a task
// without one that would read back.
Nebendatei::Werte verweiseVon(const std::vector<Aufgabe>& aufgaben) {
    std::unordered_map<std::string_view, bool> ids;
    for (const auto& a : aufgaben) ids.emplace(a.id, true);
    Nebendatei::Werte aus;
    for (const auto& a : aufgaben) {
        if (aus.contains(a.id)) continue;
        std::optional<std::string> v;
        if (a.vorgaenger && *a.vorgaenger != a.id && ids.contains(*a.vorgaenger) && liestSichZurueck(a.id) &&
            liestSichZurueck(*a.vorgaenger))
            v = a.vorgaenger;
        aus.emplace(a.id, std::move(v));
    }
    return aus;
}

// The links (each id once) with every ring cut at its last link in the given order. Each
// id has one predecessor, so rings never share a link and one walk per id finds them all.
std::vector<Verweis> ringeSchneiden(std::vector<Verweis> verweise) {
    const std::size_t n = verweise.size();
    std::unordered_map<std::string_view, std::size_t> stelle;
    stelle.reserve(n);
    for (std::size_t i = 0; i < n; ++i) stelle.emplace(verweise[i].first, i);
    constexpr std::size_t keiner = SIZE_MAX;
    std::vector<std::size_t> weiter(n, keiner);
    for (std::size_t i = 0; i < n; ++i)
        if (auto it = stelle.find(verweise[i].second); it != stelle.end()) weiter[i] = it->second;

    enum : std::uint8_t { neu, aufDemWeg, fertig };
    std::vector<std::uint8_t> zustand(n, neu);
    std::vector<bool> weg(n, false);
    std::vector<std::size_t> pfad;
    for (std::size_t i = 0; i < n; ++i) {
        if (zustand[i] != neu) continue;
        pfad.clear();
        std::size_t k = i;
        while (k != keiner && zustand[k] == neu) {
            zustand[k] = aufDemWeg;
            pfad.push_back(k);
            k = weiter[k];
        }
        if (k != keiner && zustand[k] == aufDemWeg) {
            // The ring runs from k to the end of the path; its latest link goes.
            auto anfang = std::find(pfad.begin(), pfad.end(), k);
            weg[*std::max_element(anfang, pfad.end())] = true;
        }
        for (std::size_t p : pfad) zustand[p] = fertig;
    }
    std::vector<Verweis> aus;
    aus.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        if (!weg[i]) aus.push_back(verweise[i]);
    return aus;
}

}  // namespace

std::string_view dateiname() { return "Abhaengigkeiten.csv"; }

Vorgaengerkarte lesen(std::string_view text) {
    const auto alle = Unicode::zeilen(text);
    std::vector<Verweis> verweise;
    for (std::size_t z = 1; z < alle.size(); ++z)  // the first line is the header
        if (auto v = verweisLesen(alle[z])) verweise.push_back(*v);
    // The last line of an id counts, and it counts at its own place in the order.
    std::vector<Verweis> letzte;
    std::unordered_map<std::string_view, bool> gesehen;
    for (auto it = verweise.rbegin(); it != verweise.rend(); ++it)
        if (gesehen.emplace(it->first, true).second) letzte.push_back(*it);
    std::reverse(letzte.begin(), letzte.end());

    Vorgaengerkarte karte;
    for (const auto& [id, vorgaenger] : ringeSchneiden(std::move(letzte))) karte.emplace(id, vorgaenger);
    return karte;
}

std::string schreiben(const std::vector<Aufgabe>& aufgaben) {
    std::unordered_map<std::string_view, bool> ids;
    ids.reserve(aufgaben.size());
    for (const auto& a : aufgaben) ids.emplace(a.id, true);

    std::vector<Verweis> verweise;
    std::unordered_map<std::string_view, bool> geschrieben;
    for (const auto& a : aufgaben) {
        // In memory the first task of an id counts; the reader would let a later line win.
        if (!geschrieben.emplace(a.id, true).second) continue;
        if (!a.vorgaenger || *a.vorgaenger == a.id || !ids.contains(*a.vorgaenger)) continue;
        if (!liestSichZurueck(a.id) || !liestSichZurueck(*a.vorgaenger)) continue;
        verweise.emplace_back(a.id, *a.vorgaenger);
    }
    std::string text = "ID;Vorgaenger\n";
    for (const auto& [id, vorgaenger] : ringeSchneiden(std::move(verweise))) {
        text += id;
        text += ';';
        text += vorgaenger;
        text += '\n';
    }
    return text;
}

Aufgabe vorgaengerSetzen(const Vorgaengerkarte& karte, Aufgabe aufgabe) {
    if (auto it = karte.find(aufgabe.id); it != karte.end()) aufgabe.vorgaenger = it->second;
    else aufgabe.vorgaenger.reset();
    return aufgabe;
}

Vorgaengerkarte ausOrdner(const TilomaOrdner& ordner) {
    auto text = ordner.nebendateiLesen(dateiname());
    return text ? lesen(*text) : Vorgaengerkarte{};
}

void inOrdnerSchreiben(const TilomaOrdner& ordner, const std::vector<Aufgabe>& aufgaben) {
    bool keinVorgaenger = true;
    for (const Aufgabe& a : aufgaben)
        if (a.vorgaenger) {
            keinVorgaenger = false;
            break;
        }
    const std::string text = schreiben(aufgaben);
    Schreibweg::Auftrag vorlage;
    vorlage.ordnerAnlegen = false;  // the folder is the task file's
    ordner.dateiAendern(ordner.aufgabenNebendateiUrl(dateiname()), Schreibweg::Form::zeilen,
                        [&](const std::optional<std::string>& platte) -> std::optional<std::string> {
                            if (!platte && keinVorgaenger) return std::nullopt;
                            return text;
                        },
                        vorlage);
}

std::optional<std::string> aendern(const std::optional<std::string>& platte, const std::vector<Aufgabe>& vorher,
                                   const std::vector<Aufgabe>& nachher) {
    std::vector<Nebendatei::Aenderung> aenderungen =
        Nebendatei::aenderungen(nachher, verweiseVon(vorher), verweiseVon(nachher),
                                [](const std::string& id, const std::string& vorgaenger) { return id + ";" + vorgaenger; });
    if (aenderungen.empty()) return std::nullopt;

    // The links the file gives after the change, as the reader takes them before it cuts rings:
    // a new link that would close one stays out, as it would in a file written whole.
    std::unordered_map<std::string, std::string> karte;
    if (platte) {
        const auto alle = Unicode::zeilen(*platte);
        for (std::size_t z = 1; z < alle.size(); ++z)
            if (auto v = verweisLesen(alle[z])) karte.insert_or_assign(std::string(v->first), std::string(v->second));
    }
    for (const auto& a : aenderungen) {
        if (a.zeile) karte.insert_or_assign(a.id, a.zeile->substr(a.id.size() + 1));
        else karte.erase(a.id);
    }
    for (auto& a : aenderungen) {
        if (!a.zeile) continue;
        std::string k = a.zeile->substr(a.id.size() + 1);
        for (std::size_t schritt = 0; schritt <= karte.size(); ++schritt) {
            if (k == a.id) {
                karte.erase(a.id);
                a.zeile.reset();
                break;
            }
            const auto weiter = karte.find(k);
            if (weiter == karte.end()) break;
            k = weiter->second;
        }
    }

    const Nebendatei::Leser leser = [](std::string_view zeile) -> std::optional<Nebendatei::Bedeutung> {
        auto v = verweisLesen(zeile);
        if (!v) return std::nullopt;
        return Nebendatei::Bedeutung{std::string(v->first), std::string(v->second)};
    };
    return Nebendatei::aendern(platte, "ID;Vorgaenger", 2, leser, aenderungen);
}

void aenderungSchreiben(const TilomaOrdner& ordner, const std::vector<Aufgabe>& vorher,
                        const std::vector<Aufgabe>& nachher, const Schreibweg::Auftrag& vorlage) {
    Schreibweg::Auftrag a = vorlage;
    a.ordnerAnlegen = false;  // the folder is the task file's
    ordner.dateiAendern(ordner.aufgabenNebendateiUrl(dateiname()), Schreibweg::Form::zeilen,
                        [&](const std::optional<std::string>& platte) { return aendern(platte, vorher, nachher); }, a);
}

}  // namespace AbhaengigkeitenDatei
