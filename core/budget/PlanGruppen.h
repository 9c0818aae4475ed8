#pragma once
// The groups of the budget plan's expenses and the entries' assignments to them,
// "PlanGruppen.json".
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/budget/PlanEintrag.h"
#include "core/budget/PlanKategorie.h"
#include "core/ordner/Schreibweg.h"
#include "core/ordner/TilomaOrdner.h"

struct PlanGruppe {
    std::string id;  // a plan category's raw value, or "g-" and a UUID
    std::string name;
    bool variabel = false;

    PlanKategorie kategorie() const;
    bool operator==(const PlanGruppe&) const = default;
};

struct PlanGruppen {
    static constexpr std::string_view dateiname = "PlanGruppen.json";
    static constexpr std::string_view ohneGruppe = "-";

    std::vector<PlanGruppe> gruppen;
    std::map<std::string, std::string> zuordnung;  // entry id → group id or "-"
    std::map<std::string, std::string> stand;      // entry id → category at the assignment

    static PlanGruppen standard();
    // Nothing when the file is missing, unreadable or does not decode.
    static std::optional<PlanGruppen> lesen(const TilomaOrdner& ordner);
    // Throws the error of creating the folder or of writing; the file then stays as it was.
    // What differs from `vorher` onto the file as it is.
    void schreiben(const TilomaOrdner& ordner, const PlanGruppen& vorher) const;
    static std::optional<PlanGruppen> ausJSON(std::string_view daten);
    // Pretty-printed with sorted keys; empty when it cannot be encoded.
    std::string jsonDaten() const;
    PlanGruppen normalisiert() const;

    std::optional<PlanGruppe> gruppeMitId(std::string_view id) const;
    std::optional<PlanGruppe> gruppeFuer(const PlanEintrag& eintrag) const;
    bool istVariabel(const PlanEintrag& eintrag) const;
    // Records the assignment; the category the entry is to carry.
    PlanKategorie zuordnen(const PlanEintrag& eintrag, const std::optional<PlanGruppe>& gruppe,
                           std::optional<bool> variabel);
    std::optional<PlanGruppe> gruppeAnlegen(std::string_view name, bool variabel);
    bool umbenennen(std::string_view id, std::string_view name);
    void gruppeLoeschen(std::string_view id, const std::vector<PlanEintrag>& eintraege);

    bool operator==(const PlanGruppen&) const = default;
};
