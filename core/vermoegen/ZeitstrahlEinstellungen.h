#pragma once
// The timeline's settings, kept in "Zeitstrahl.json".
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/ordner/Schreibweg.h"
#include "core/ordner/TilomaOrdner.h"

struct ZeitstrahlEinstellungen {
    static constexpr std::string_view dateiname = "Zeitstrahl.json";
    static constexpr std::size_t maxBytes = 1024 * 1024;

    double ownStart = 5400.0;      // starting stock of the Own plan, taken over once
    double ownMonatlich = 1000.0;  // monthly saving into the Own plan, taken over once
    bool ownUebernommen = false;
    bool ownMonatlichUebernommen = false;
    std::int64_t horizont = 2052;  // last year of the plan
    std::int64_t startJahr = 2025;
    double inflation = 0.02;
    double steuersatz = 0.25;

    bool operator==(const ZeitstrahlEinstellungen&) const = default;

    // Missing keys take their defaults; anything that is no object of this shape gives
    // the defaults. Never throws.
    static ZeitstrahlEinstellungen ausJson(std::string_view bytes);
    // The object with all eight keys.
    nlohmann::json json() const;
    // Pretty-printed with sorted keys.
    std::string jsonDaten() const;

    // The defaults when the file is missing, too large or unreadable. Never throws.
    static ZeitstrahlEinstellungen lesen(const std::filesystem::path& datei);
    // What differs from `vorher` (the settings the caller showed) applied the one way (Schreibweg)
    // to the file as it is once it has settled; members, keys and bytes nothing changed stay. A
    // missing file is written whole. Creates the folder when needed. Returns the settings the file
    // holds afterwards. Throws DateiFehler, and JsonFehler for a number that is not finite or a
    // file that does not read (TilomaOrdner::unlesbareEinstellungen; it is never replaced).
    ZeitstrahlEinstellungen aendern(const std::filesystem::path& datei, const ZeitstrahlEinstellungen& vorher,
                                    const Schreibweg::Auftrag& vorlage = {}) const;

    // The same for the file in the shared folder's evaluations folder (never the root).
    static std::filesystem::path pfad(const TilomaOrdner& ordner);
    static ZeitstrahlEinstellungen lesen(const TilomaOrdner& ordner);
    ZeitstrahlEinstellungen aendern(const TilomaOrdner& ordner, const ZeitstrahlEinstellungen& vorher,
                                    const Schreibweg::Auftrag& vorlage = {}) const;
};
