#pragma once
// The folder plan "Ordner.json": which folder of the shared folder holds which
// data file, shared with the phone application.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct Ordnerplan {
    using Zuordnung = std::vector<std::pair<std::string, std::string>>;

    std::int64_t format = 2;
    // Folder key to folder name (one component below the root).
    std::map<std::string, std::string> ordner;
    // Data file name to folder key.
    std::map<std::string, std::string> dateien;

    Ordnerplan() = default;
    Ordnerplan(std::map<std::string, std::string> ordner, std::map<std::string, std::string> dateien)
        : ordner(std::move(ordner)), dateien(std::move(dateien)) {}

    static constexpr std::string_view dateiname = "Ordner.json";
    // A larger plan file is not read at all.
    static constexpr std::size_t maxBytes = 1024 * 1024;

    static const Zuordnung& standardOrdner();
    static const Zuordnung& standardDateien();
    // File-name prefix to folder key, for files that "dateien" does not list.
    static const Zuordnung& praefixe();
    static const Ordnerplan& standard();

    // Not empty, no "/", no NUL, no leading "." (so neither "." nor "..").
    static bool gueltigerOrdnername(std::string_view name);

    // Nothing for bytes that are not a plan: no JSON object, "format" or
    // "ordner" missing or of the wrong type, "format" below 1, too large.
    static std::optional<Ordnerplan> lesen(std::string_view bytes);
    // The file content; empty when it cannot be encoded.
    std::string jsonDaten() const;
    // Missing default folders and placements added, nothing removed, format 2.
    Ordnerplan mitVorgaben() const;

    // The folder a key stands for. A name that would leave the root is
    // replaced by the key's default folder; without one, nothing (the root).
    std::optional<std::string> ordnerFuer(std::string_view schluessel) const;
    // Folder of a data file, or nothing when it belongs in the root.
    std::optional<std::string> ordnerName(std::string_view datei) const;
    // "Ordner/Datei" or the bare file name.
    std::string pfad(std::string_view datei) const;
    // The folders of all keys, sorted by code points (shared names twice).
    std::vector<std::string> gueltigeOrdner() const;

    bool operator==(const Ordnerplan&) const = default;
};
