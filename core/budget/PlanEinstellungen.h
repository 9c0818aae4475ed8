#pragma once
// The settings of the monthly spending plan, "Plan.json", shared with the
// phone application.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ordner/Schreibweg.h"
#include "core/ordner/TilomaOrdner.h"

struct PlanEinstellungen {
    static constexpr std::string_view dateiname = "Plan.json";

    std::string hauptgiro{};  // file name of the main giro account; empty: chosen automatically
    double budget = 2200;     // household money per month, euros
    // Month key to the ids of the plan lines ticked off by hand.
    std::map<std::string, std::vector<std::string>> abgehakt{};

    static PlanEinstellungen standard() { return {}; }

    // All three members required with their types; other keys ignored.
    static std::optional<PlanEinstellungen> ausJSON(std::string_view bytes);
    // Pretty-printed with sorted keys; nothing for a budget that is not finite.
    std::optional<std::string> jsonDaten() const;

    // The file in the shared folder: nothing when missing, unreadable or undecodable.
    static std::optional<PlanEinstellungen> ausOrdner(const TilomaOrdner& ordner);
    // Throws DateiFehler, or JsonFehler for a value that cannot be encoded.
    // What differs from `vorher` (the settings the program had) onto the file as it is; the bytes
    // the file holds afterwards.
    std::optional<std::string> inOrdnerSchreiben(const TilomaOrdner& ordner, const PlanEinstellungen& vorher, const Schreibweg::Auftrag& vorlage = {}) const;

    bool operator==(const PlanEinstellungen&) const = default;
};
