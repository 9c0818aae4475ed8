#pragma once
// The timeline's settings, kept in "Zeitstrahl.json".
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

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
    // Creates the folder when needed and replaces the file; throws DateiFehler
    // (JsonFehler for a number that is not finite).
    void schreiben(const std::filesystem::path& datei) const;

    // The same for the file in the shared folder's evaluations folder (never the root).
    static std::filesystem::path pfad(const TilomaOrdner& ordner);
    static ZeitstrahlEinstellungen lesen(const TilomaOrdner& ordner);
    void schreiben(const TilomaOrdner& ordner) const;
};
