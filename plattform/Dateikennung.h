#pragma once
// What tells one state of a file from another without reading it: device, inode, size
// and the change and modification times. Lets a reader keep what it parsed and read the
// file again only after it changed.
#include <cstdint>
#include <filesystem>
#include <optional>

struct Dateikennung {
    std::uint64_t geraet = 0;
    std::uint64_t inode = 0;
    std::int64_t groesse = 0;
    std::int64_t geaendertNs = 0;  // modification time
    std::int64_t statusNs = 0;     // change time (any write, rename or chmod sets it)

    // The file's state as stat sees it (following links when `folgen`); nothing for a
    // missing or unreadable entry.
    static std::optional<Dateikennung> von(const std::filesystem::path& pfad, bool folgen = true);
    static std::optional<Dateikennung> vonOffener(int fd);

    // Nanoseconds on the wall clock, as the times above.
    static std::int64_t jetztNs();

    // Whether a copy read at `gelesenNs` stays valid for as long as the file keeps this
    // state. File times are coarse (a few milliseconds, two seconds on FAT), so a write in
    // the same tick as the read could leave the state unchanged: a file touched shortly
    // before the read is read again next time.
    bool verlaesslichNach(std::int64_t gelesenNs) const;

    bool operator==(const Dateikennung&) const = default;
};
