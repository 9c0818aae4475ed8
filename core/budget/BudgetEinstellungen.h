#pragma once
// The settings of the budget analysis, "Budget.json", shared with the phone
// application.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/budget/BudgetKategorie.h"

#include "core/ordner/Schreibweg.h"
#include "core/ordner/TilomaOrdner.h"

// The user's choice for one analysed item.
struct BudgetZuordnung {
    std::optional<BudgetKategorie> kategorie{};
    std::optional<BudgetGruppe> gruppe{};
    bool aus = false;
    bool operator==(const BudgetZuordnung&) const = default;
};

// An income added by hand.
struct EigeneEinnahme {
    std::string name{};
    double betrag = 0;  // euros per month
    bool aktiv = false;
    bool operator==(const EigeneEinnahme&) const = default;
};

struct BudgetEinstellungen {
    static constexpr std::string_view dateiname = "Budget.json";

    std::optional<std::vector<std::string>> konten{};
    std::int64_t monate = 12;
    std::optional<std::vector<std::string>> einnahmen{};
    std::map<std::string, double> einnahmenBetrag{};
    std::vector<EigeneEinnahme> eigeneEinnahmen{};
    std::optional<double> summe{};
    std::map<std::string, BudgetZuordnung> zuordnung{};
    // Own incomes in the file that do not read, by their name (or their JSON when
    // they have none). They stay in the file and do not count; never written.
    std::vector<std::string> unlesbareEinnahmen{};

    static BudgetEinstellungen standard() { return {}; }

    // Key by key: a missing or ill-typed member keeps its default. Nothing only
    // for bytes that are no JSON object.
    static std::optional<BudgetEinstellungen> ausJSON(std::string_view bytes);
    // Pretty-printed with sorted keys; empty when a number is not finite or a
    // text cannot be encoded.
    std::string jsonDaten() const;

    // The settings with every chosen account of the old file name renamed.
    BudgetEinstellungen kontoUmbenannt(std::string_view alt, std::string_view neu) const;

    // The file in the shared folder: nothing when missing, unreadable or undecodable.
    static std::optional<BudgetEinstellungen> ausOrdner(const TilomaOrdner& ordner);
    // Throws DateiFehler, or JsonFehler for a value that cannot be encoded.
    // What differs from `vorher` (the settings the program had) onto the file as it is; the bytes
    // the file holds afterwards.
    std::optional<std::string> inOrdnerSchreiben(const TilomaOrdner& ordner, const BudgetEinstellungen& vorher, const Schreibweg::Auftrag& vorlage = {}) const;

    // What changed from `vorher` to `nachher`, applied to the file's bytes: only the
    // members and elements that differ, so that keys and elements the program does
    // not know survive. Without a file, `nachher` whole. Nothing when the bytes on
    // disk are no settings (they are not overwritten then); throws JsonFehler for a
    // value that cannot be encoded.
    static std::optional<std::string> aufDateiAnwenden(const std::optional<std::string>& datei,
                                                       const BudgetEinstellungen& vorher,
                                                       const BudgetEinstellungen& nachher);
    // Reads "Budget.json" under its lock, applies the change and writes it back; gives
    // the settings as written. Throws DateiFehler, or JsonFehler when the file on disk
    // is not accepted or a value cannot be encoded.
    static BudgetEinstellungen imOrdnerAendern(const TilomaOrdner& ordner, const BudgetEinstellungen& vorher,
                                               const BudgetEinstellungen& nachher,
                                               const Schreibweg::Auftrag& vorlage = {});

    bool operator==(const BudgetEinstellungen&) const = default;
};
