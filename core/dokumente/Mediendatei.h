#pragma once
// Duration, tracks and common tags of an audio or video file, from its headers only
// (libavformat). Never throws.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct Mediendatei {
    struct Spur {
        bool video = false;
        // Video tracks: the coded picture size.
        std::optional<std::pair<long, long>> groesse;
        // The four-character code of the track's format ("avc1", "mp4a"), trimmed of blanks.
        std::string codec;
    };

    std::optional<double> dauer;  // seconds
    std::vector<Spur> spuren;
    // "title", "artist", "album", "composer" as the container names them.
    std::map<std::string, std::string> angaben;

    static std::optional<Mediendatei> lesen(const std::filesystem::path& pfad);
};
