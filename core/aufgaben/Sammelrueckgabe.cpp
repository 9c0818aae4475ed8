#include "core/aufgaben/Sammelrueckgabe.h"

#include <string_view>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace Sammelrueckgabe {

std::vector<Aufgabe> anwenden(const std::vector<Aufgabe>& vorher, const std::vector<Aufgabe>& nachher,
                              const std::vector<Aufgabe>& jetzt) {
    std::unordered_map<std::string_view, const Aufgabe*> danach;
    for (const Aufgabe& a : nachher) danach.emplace(a.id, &a);
    std::unordered_map<std::string_view, const Aufgabe*> davor;
    for (const Aufgabe& a : vorher) davor.emplace(a.id, &a);

    // Records the action touched: changed or removed ones come back as they were.
    std::unordered_map<std::string_view, const Aufgabe*> zurueck;
    for (const Aufgabe& a : vorher) {
        auto it = danach.find(a.id);
        if (it == danach.end() || !(*it->second == a)) zurueck.emplace(a.id, &a);
    }

    std::vector<Aufgabe> ergebnis;
    ergebnis.reserve(jetzt.size() + zurueck.size());
    // Own copies of the ids: inserting into `ergebnis` below moves its records.
    std::unordered_set<std::string> vorhanden;
    for (const Aufgabe& a : jetzt) {
        // Added by the action: goes again.
        if (!davor.contains(a.id) && danach.contains(a.id)) continue;
        auto z = zurueck.find(a.id);
        ergebnis.push_back(z != zurueck.end() ? *z->second : a);
    }
    for (const Aufgabe& a : ergebnis) vorhanden.insert(a.id);

    // Removed ones go back after their former neighbour, or first when it is gone too.
    std::string_view nachbar;
    for (const Aufgabe& a : vorher) {
        if (zurueck.contains(a.id) && !vorhanden.contains(a.id)) {
            std::size_t pos = 0;
            if (!nachbar.empty())
                for (std::size_t i = 0; i < ergebnis.size(); ++i)
                    if (ergebnis[i].id == nachbar) {
                        pos = i + 1;
                        break;
                    }
            ergebnis.insert(ergebnis.begin() + static_cast<std::ptrdiff_t>(pos), a);
            vorhanden.insert(a.id);
        }
        if (vorhanden.contains(a.id)) nachbar = a.id;
    }
    return ergebnis;
}

}  // namespace Sammelrueckgabe
