#pragma once
// The shared folder "Tiloma": where its data files live, its set-up, and its
// tables read and written under file coordination. Keeps no state but the
// root: the phone application may change the folder between any two calls.
#include <array>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/Ordnerplan.h"
#include "core/Tabelle.h"

struct TilomaOrdner {
    std::filesystem::path wurzel;

    explicit TilomaOrdner(std::filesystem::path wurzel) : wurzel(std::move(wurzel)) {}

    // The tables the phone application keeps, without ".csv".
    static constexpr std::array<std::string_view, 17> tabellenNamen = {
        "FixeAusgabenArten", "FixeAusgabenWoerter", "EinnahmenArten",     "BudgetPosten",
        "Aufgaben",          "Gewohnheiten",        "GewohnheitenListe",  "Ausgaben",
        "AusgabenVorschl\u00e4ge", "BudgetPlan",    "BudgetPlanPruefen",  "Einnahmen",
        "EssensVorschl\u00e4ge",   "Journal",       "Karten",             "Nebenkosten",
        "EVLadungen",
    };
    static constexpr std::size_t maxTabellenBytes = 64u * 1024 * 1024;

    // File names are single path components; any other name (empty, ".", "..",
    // with "/" or NUL) throws DateiFehler from every operation taking one.

    // Where to read a file: its planned place, or a copy in the root while the
    // planned copy is missing or older.
    std::filesystem::path url(std::string_view dateiname) const;
    // Where to write a file: always its planned place.
    std::filesystem::path zielUrl(std::string_view dateiname) const;
    std::filesystem::path csvUrl(std::string_view tabelle) const;
    std::filesystem::path ordnerplanUrl() const;
    // "Ordner.json" read plainly and completed, or the defaults.
    Ordnerplan ordnerplan() const;
    std::filesystem::path ordnerUrl(std::string_view schluessel) const;
    // Content modification time; time_point::min() when it cannot be read.
    static std::chrono::system_clock::time_point aenderungsdatum(const std::filesystem::path& datei);

    // "Tiloma.json" in the root, or one of the tables in its place or the root.
    bool enthaeltDaten() const;
    // Completes and writes the plan, creates its folders and sorts loose root
    // files into them. Nothing when the plan file does not decode (it is left
    // as it is) or a folder or the plan cannot be written.
    std::optional<Ordnerplan> einrichten() const;
    // Moves root files into their planned folders; never replaces a file.
    void dateienEinordnen(const Ordnerplan& plan) const;

    // Throws DateiFehler (nichtGefunden for a missing file) or ImportFehler.
    Tabelle tabelleLesen(std::string_view tabelle) const;
    // Creates the planned folder when missing; throws DateiFehler.
    void tabelleSchreiben(const Tabelle& tabelle, std::string_view name) const;
};
