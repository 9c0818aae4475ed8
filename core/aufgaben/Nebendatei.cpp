#include "core/aufgaben/Nebendatei.h"

#include <array>
#include <unordered_map>
#include <utility>

#include "core/basis/Unicode.h"

namespace Nebendatei {
namespace {

struct Linie {
    std::string text;
    std::string ende;  // empty for a last line without line break
};

// Every line with its line break, blank ones included, split where the readers split.
std::vector<Linie> linien(std::string_view bytes) {
    std::vector<Linie> aus;
    std::size_t start = 0, p = 0;
    while (p < bytes.size()) {
        if (const std::size_t laenge = Unicode::zeilenumbruchLaenge(bytes, p)) {
            aus.push_back({std::string(bytes.substr(start, p - start)), std::string(bytes.substr(p, laenge))});
            p += laenge;
            start = p;
        } else {
            ++p;
        }
    }
    if (start < bytes.size()) aus.push_back({std::string(bytes.substr(start)), {}});
    return aus;
}

// The line break most lines end with; LF when there is none to go by.
std::string haeufigstesEnde(const std::vector<Linie>& alle) {
    const std::array<std::string_view, 3> enden{"\n", "\r\n", "\r"};
    std::array<std::size_t, 3> zahl{};
    for (const Linie& l : alle)
        for (std::size_t i = 0; i < enden.size(); ++i)
            if (l.ende == enden[i]) ++zahl[i];
    std::size_t beste = 0;
    for (std::size_t i = 1; i < enden.size(); ++i)
        if (zahl[i] > zahl[beste]) beste = i;
    return std::string(enden[beste]);
}

// What follows the first `zellen` cells of the line, from the separator on.
std::string_view rest(std::string_view text, std::size_t zellen) {
    std::size_t p = std::string_view::npos;
    for (std::size_t i = 0; i < zellen; ++i) {
        p = text.find(';', p == std::string_view::npos ? 0 : p + 1);
        if (p == std::string_view::npos) return {};
    }
    return text.substr(p);
}

}  // namespace

bool liestSichZurueck(std::string_view id) {
    if (id.empty() || Unicode::trimmen(id) != id) return false;
    for (std::size_t p = 0; p < id.size(); ++p)
        if (id[p] == ';' || Unicode::zeilenumbruchLaenge(id, p) > 0) return false;
    return true;
}

std::optional<std::string> aendern(const std::optional<std::string>& platte, std::string_view kopf,
                                   std::size_t zellen, const Leser& leser, const std::vector<Aenderung>& aenderungen) {
    // The last change of an id counts; new lines go in the order of the changes.
    std::unordered_map<std::string, std::optional<std::string>> neu;
    std::vector<std::string> reihenfolge;
    for (const Aenderung& a : aenderungen)
        if (neu.insert_or_assign(a.id, a.zeile).second) reihenfolge.push_back(a.id);
    if (neu.empty()) return std::nullopt;

    std::vector<Linie> alt = platte ? linien(*platte) : std::vector<Linie>{};
    const std::string ende = haeufigstesEnde(alt);
    const bool offenesEnde = !alt.empty() && alt.back().ende.empty();

    std::size_t kopfLinie = 0;
    while (kopfLinie < alt.size() && alt[kopfLinie].text.empty()) ++kopfLinie;
    const bool mitKopf = kopfLinie < alt.size();

    // What each line says, and the line the reader takes for each changed id.
    std::vector<std::optional<Bedeutung>> bedeutung(alt.size());
    std::unordered_map<std::string, std::size_t> gilt;
    for (std::size_t i = kopfLinie + 1; i < alt.size(); ++i) {
        bedeutung[i] = leser(alt[i].text);
        if (bedeutung[i] && neu.contains(bedeutung[i]->id)) gilt[bedeutung[i]->id] = i;
    }

    bool geaendert = false;
    std::vector<Linie> aus;
    aus.reserve(alt.size() + neu.size() + 1);
    if (!mitKopf) aus.push_back({std::string(kopf), {}});
    for (std::size_t i = 0; i < alt.size(); ++i) {
        const auto& b = bedeutung[i];
        const auto it = b ? neu.find(b->id) : neu.end();
        if (it == neu.end()) {
            aus.push_back(alt[i]);
            continue;
        }
        if (!it->second) {
            geaendert = true;  // taken out
            continue;
        }
        if (gilt.at(b->id) != i) {
            aus.push_back(alt[i]);  // an earlier line the reader passes over
            continue;
        }
        const auto jetzt = leser(*it->second);
        if (jetzt && jetzt->wert == b->wert) {
            aus.push_back(alt[i]);
            continue;
        }
        aus.push_back({*it->second + std::string(rest(alt[i].text, zellen)), alt[i].ende});
        geaendert = true;
    }

    // Tasks without a line: after the last line with text.
    std::vector<Linie> dazu;
    for (const std::string& id : reihenfolge)
        if (const auto& zeile = neu.at(id); zeile && !gilt.contains(id)) dazu.push_back({*zeile, {}});
    if (!dazu.empty()) {
        geaendert = true;
        std::size_t nach = aus.size();
        while (nach > 0 && aus[nach - 1].text.empty()) --nach;
        aus.insert(aus.begin() + static_cast<std::ptrdiff_t>(nach), dazu.begin(), dazu.end());
    }

    if (!geaendert) return std::nullopt;
    std::string text;
    for (std::size_t i = 0; i < aus.size(); ++i) {
        const bool letzte = i + 1 == aus.size();
        // Only a line without a break gets one: the old last line once a line follows it, and new lines.
        if (aus[i].ende.empty() && !(letzte && offenesEnde)) aus[i].ende = ende;
        text += aus[i].text;
        text += aus[i].ende;
    }
    if (platte && text == *platte) return std::nullopt;
    return text;
}

std::vector<Aenderung> aenderungen(const std::vector<Aufgabe>& nachher, const Werte& alt, const Werte& neu,
                                   const std::function<std::string(const std::string& id, const std::string& wert)>& zeile) {
    std::vector<Aenderung> aus;
    std::unordered_map<std::string_view, bool> gesehen;
    for (const Aufgabe& a : nachher) {
        if (!gesehen.emplace(a.id, true).second) continue;
        const auto& jetzt = neu.at(a.id);
        const auto it = alt.find(a.id);
        const bool warGleich = it != alt.end() ? it->second == jetzt : !jetzt;
        if (warGleich || !liestSichZurueck(a.id)) continue;
        aus.push_back({a.id, jetzt ? std::optional(zeile(a.id, *jetzt)) : std::nullopt});
    }
    for (const auto& [id, wert] : alt)
        if (!neu.contains(id) && liestSichZurueck(id)) aus.push_back({id, std::nullopt});
    return aus;
}

}  // namespace Nebendatei
