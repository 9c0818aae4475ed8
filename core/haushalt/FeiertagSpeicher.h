#pragma once
// Public and school holidays of one region as fetched from the holiday web
// service, and their cache file "Feiertage.json".
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FeiertagRegion {
    // Country code, e.g. "DE".
    std::string land;
    // Subdivision code, e.g. "DE-BW"; absent asks for the whole country.
    std::optional<std::string> region;
    std::optional<std::string> name;

    bool operator==(const FeiertagRegion&) const = default;

    // "DE", "DE-BW", "Baden-Württemberg".
    static FeiertagRegion standard();
};

// One public holiday or one school-holiday period; the days are kept as the
// service wrote them ("2025-12-22"), the end inclusive.
struct FeiertagSpanne {
    std::string start;
    std::string ende;
    std::string name;

    bool operator==(const FeiertagSpanne&) const = default;
};

struct FeiertagSpeicher {
    static constexpr std::string_view dateiname = "Feiertage.json";

    FeiertagRegion ort;
    // Ascending, each once.
    std::vector<std::int64_t> jahre;
    // Both ascending by start.
    std::vector<FeiertagSpanne> feiertage;
    std::vector<FeiertagSpanne> ferien;

    bool operator==(const FeiertagSpeicher&) const = default;

    static FeiertagSpeicher leer(const FeiertagRegion& ort);

    // Merges one fetched year: periods not yet known are added, nothing is
    // ever removed; merging the same answers again changes nothing.
    void jahrEinfuegen(std::int64_t jahr, const std::vector<FeiertagSpanne>& neueFeiertage,
                       const std::vector<FeiertagSpanne>& neueFerien);

    // Compact JSON, keys in the order ort, jahre, feiertage, ferien.
    std::string json() const;
    // Nothing when a required key is missing or a value has another type.
    static std::optional<FeiertagSpeicher> ausJson(std::string_view bytes);

    // The cache file in `ordner`; nothing when it is missing, unreadable or
    // does not decode.
    static std::optional<FeiertagSpeicher> laden(const std::filesystem::path& ordner);
    // Atomic write of the cache file into `ordner`; throws DateiFehler.
    void speichern(const std::filesystem::path& ordner) const;
};
