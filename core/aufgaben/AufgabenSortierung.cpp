/*
 * Orders tasks by a key of effective date, time rank and title. vorher and sortieren both compare
 * through schluessel, so they agree.
 */
#include "core/aufgaben/AufgabenSortierung.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>

#include "core/aufgaben/Aufgabe.h"
#include "core/basis/Unicode.h"

namespace AufgabenSortierung {

Uhrzeitrang uhrzeitRang(std::string_view uhrzeit) {
    if (uhrzeit.empty()) return {};
    if (auto minuten = Aufgabe::minutenDesTages(uhrzeit)) return {*minuten, {}};
    // The text itself breaks ties between unreadable times, which all share the largest minute
    // value.
    return {std::numeric_limits<std::int64_t>::max(), std::string(uhrzeit)};
}

Schluessel schluessel(const Aufgabe& aufgabe, const Tag& heute) {
    return {aufgabe.wirksamesDatum(heute).value_or(ohneDatum), uhrzeitRang(aufgabe.uhrzeit),
            Unicode::nfc(Unicode::klein(aufgabe.titel))};
}

bool vorher(const Aufgabe& a, const Aufgabe& b, const Tag& heute) { return schluessel(a, heute) < schluessel(b, heute); }

void sortieren(std::vector<Aufgabe>& liste, const Tag& heute) {
    std::vector<std::pair<Schluessel, std::size_t>> folge;
    folge.reserve(liste.size());
    for (std::size_t i = 0; i < liste.size(); ++i) folge.emplace_back(schluessel(liste[i], heute), i);
    std::stable_sort(folge.begin(), folge.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<Aufgabe> sortiert;
    sortiert.reserve(liste.size());
    // Each index occurs once, so no task is read after it was moved out. The keys own their
    // strings and are not touched by the moves.
    for (const auto& [s, i] : folge) sortiert.push_back(std::move(liste[i]));
    liste = std::move(sortiert);
}

}  // namespace AufgabenSortierung
