#pragma once
// The colours chosen for categories, kept in "Kategorien.csv" together with the
// spelling under which each was last set. A path without a choice takes its
// nearest coloured ancestor's colour, else the derived colour of its top level.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Tabelle.h"
#include "core/ordner/Schreibweg.h"

struct TilomaOrdner;

struct Kategoriefarben {
    static constexpr std::string_view dateiname = "Kategorien.csv";
    static constexpr std::string_view trenner = " \u203A ";
    static const Zeile& kopf();

    // Key to chosen colour (1 … 16) and key to spelling; both always hold the same keys.
    // Keys are stored composed, so canonically equivalent paths share one entry.
    std::map<std::string, std::int64_t> wahl;
    std::map<std::string, std::string> schreibweise;

    Kategoriefarben() = default;
    // The colours of a table; empty without one or without the two columns.
    explicit Kategoriefarben(const std::optional<Tabelle>& tabelle);

    // The colours of "Kategorien.csv" below the shared folder's root; never fails.
    static Kategoriefarben lesen(const std::filesystem::path& wurzel);
    // What differs from `vorher` (the colours the program had) onto the file as it is, the one
    // way: a changed colour sets the row the reader takes for its key, a new one is appended in the
    // file's form, a removed one takes the rows that could give its key a colour; other rows,
    // columns and bytes stay. A missing file is written whole. Gives the colours the file holds
    // then. Throws DateiFehler.
    Kategoriefarben speichern(const TilomaOrdner& ordner, const Kategoriefarben& vorher,
                              const Schreibweg::Auftrag& vorlage = {}) const;
    // Header and one row per entry, sorted by key; ";", byte-order mark, CR LF.
    Tabelle tabelle() const;

    // Parts trimmed (blank ones kept empty), joined with the separator, lower-cased.
    static std::string schluessel(const std::vector<std::string>& pfad);

    bool istLeer() const { return wahl.empty(); }
    // The colour chosen for exactly this path.
    std::optional<std::int64_t> farbe(const std::vector<std::string>& pfad) const;
    // Chosen, inherited or derived; nothing for a path without a non-blank part.
    std::optional<std::int64_t> farbeFuerPfad(const std::vector<std::string>& pfad) const;

    // A colour outside 1 … 16, or none, removes the entry.
    void farbeSetzen(const std::vector<std::string>& pfad, std::optional<std::int64_t> farbe);
    // Carries the entries of the path and of its sub-paths over to the new path.
    void pfadUmbenennen(const std::vector<std::string>& alt, const std::vector<std::string>& neu);
    // Keeps only the entries of the listed paths.
    void bereinigen(const std::vector<std::vector<std::string>>& pfade);

    bool operator==(const Kategoriefarben&) const = default;
};
