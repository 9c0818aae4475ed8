#pragma once
// The version file of the update check: what is the newest version, where to
// download it, and the comparison of version texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Aktualisierung {
    std::string version;
    // Absolute download address.
    std::string datei;
    std::string hinweis;

    bool operator==(const Aktualisierung&) const = default;

    // The version file read from `adresse`; nothing when it is no valid
    // version file. A relative download address is resolved against `adresse`.
    static std::optional<Aktualisierung> lesen(std::string_view bytes, std::string_view adresse);
    // True when version a is newer than version b.
    static bool istNeuer(std::string_view a, std::string_view b);
    // "v2.10.1" gives 2, 10, 1; every part the number of its leading digits.
    static std::vector<std::int64_t> versionsTeile(std::string_view text);
};
