#pragma once
// One change applied to many selected tasks at once, with the name of its undo step.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/aufgaben/Aufgabe.h"
#include "core/basis/IdMenge.h"
#include "core/basis/Tag.h"

struct Sammelaktion {
    enum class Fall {
        erledigt,             // wert: done or open again
        wichtig,              // wert: importance on or off
        dringlich,            // wert: urgency on or off
        datum,                // tag: date set (a multi-day task keeps its length) or removed
        kategorie,            // kategorien: the category path
        wichtigUmschalten,    // on for all, off when all are important
        dringlichUmschalten,  // likewise for urgency
        farbeAuto,            // own colour removed
        loeschen,             // deleted, chains repaired
        verbinden,            // linked into one chain
        kettenLoesen,         // taken out of their chains
    };

    // The level written for importance and urgency.
    static constexpr std::int64_t stufe = 3;

    Fall fall = Fall::farbeAuto;
    bool wert = false;
    std::optional<Tag> tag{};
    std::vector<std::string> kategorien{};

    static Sammelaktion erledigt(bool ja) { return {Fall::erledigt, ja, {}, {}}; }
    static Sammelaktion wichtig(bool ja) { return {Fall::wichtig, ja, {}, {}}; }
    static Sammelaktion dringlich(bool ja) { return {Fall::dringlich, ja, {}, {}}; }
    static Sammelaktion datum(std::optional<Tag> t) { return {Fall::datum, false, t, {}}; }
    static Sammelaktion kategorie(std::vector<std::string> pfad) { return {Fall::kategorie, false, {}, std::move(pfad)}; }
    static Sammelaktion ohneWert(Fall f) { return {f, false, {}, {}}; }

    // The new list; unchanged when no task of the list is selected.
    std::vector<Aufgabe> anwenden(const IdMenge& ids, const std::vector<Aufgabe>& liste, const Tag& heute) const;
    // "Aufgabe gelöscht", "3 Aufgaben: Erledigt"
    std::string beschreibung(std::int64_t anzahl) const;

    // Case and the payload that case carries.
    bool operator==(const Sammelaktion& b) const;
};
