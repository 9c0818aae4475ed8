#pragma once
// A file described by its content, in titled sections of (name, value) rows: text
// statistics, table facts, PDF facts, office document properties, media facts and the
// file manager's tags. Only reads; never throws; any thread.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace DokumentMetadaten {

struct Abschnitt {
    std::string abschnitt;
    std::vector<std::pair<std::string, std::string>> werte;

    bool operator==(const Abschnitt&) const = default;
};

inline constexpr std::uintmax_t maxTextBytes = 5'000'000;
inline constexpr std::uintmax_t maxCsvBytes = 20'000'000;
inline constexpr std::uintmax_t maxBueroBytes = 100'000'000;

std::vector<Abschnitt> abschnitte(const std::filesystem::path& datei);

// The parts, for the details panel and for tests.
std::optional<Abschnitt> textStatistik(std::string_view text, bool markdown);
std::optional<std::string> xmlWert(std::string_view text, std::string_view element);
// "1.234"
std::string anzahl(std::int64_t n);
// "7. März 2025, 14:05" in local time.
std::string datumText(std::chrono::system_clock::time_point zeit);
// "0:59", "1:00:00"
std::string dauerText(double sekunden);

}  // namespace DokumentMetadaten
