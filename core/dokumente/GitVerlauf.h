#pragma once
// The exchange with the backup tool Saldrin through files in a repository's ".git"
// folder: the history it keeps per document, and the requests Brovane leaves it.
// Brovane never runs git itself. Synchronous; reports failure only as nothing or false.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace GitVerlauf {

using Zeitpunkt = std::chrono::system_clock::time_point;

struct Eintrag {
    std::string id;
    Zeitpunkt datum;
    std::string nachricht;

    bool operator==(const Eintrag&) const = default;
};

struct Ergebnis {
    Zeitpunkt stand;
    std::vector<Eintrag> eintraege;
};

struct Antwort {
    bool ok = false;
    std::string text;
    // Whether the answer said "ok" at all; an answer without it counts as done.
    bool okAngegeben = false;

    bool operator==(const Antwort& a) const { return ok == a.ok && text == a.text; }
};

inline constexpr std::size_t maxVerlaufBytes = 16u * 1024 * 1024;
inline constexpr std::size_t maxAntwortBytes = 64u * 1024;

// The nearest of the document's folder and at most 11 above it that holds
// ".git/brovane-verlauf.json".
std::optional<std::filesystem::path> wurzel(const std::filesystem::path& datei);
// The document's path below the root, "/" between folders.
std::string relativerPfad(const std::filesystem::path& datei, const std::filesystem::path& wurzel);

std::optional<Ergebnis> laden(const std::filesystem::path& datei, Zeitpunkt jetzt = std::chrono::system_clock::now());
// One commit object; nothing without a string "id" and an internet date-time "datum".
std::optional<Eintrag> eintrag(const nlohmann::json& objekt);
// "2025-03-07T13:05:09Z", "2025-03-07T14:05:09+01:00".
std::optional<Zeitpunkt> internetDatum(std::string_view text);
// "yyyy-MM-dd'T'HH:mm:ss" in the local time zone.
std::optional<Zeitpunkt> lokalesDatum(std::string_view text);

// Writes a commit request; true when it was written.
bool festhalten(const std::filesystem::path& datei, std::string_view nachricht,
                Zeitpunkt jetzt = std::chrono::system_clock::now());
// Writes a restore request and gives its id (milliseconds since 1970).
std::optional<std::string> wiederherstellen(const std::filesystem::path& datei, std::string_view version,
                                            Zeitpunkt jetzt = std::chrono::system_clock::now());
// The tool's answer to the request, nothing while there is no readable one.
std::optional<Antwort> antwort(const std::filesystem::path& datei, std::string_view anfrage);

}  // namespace GitVerlauf
