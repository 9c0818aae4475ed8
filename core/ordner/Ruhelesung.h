#pragma once
// The settled read of a shared file. The phone and sync services write the folder's files without
// our lock, many in place and piece by piece, and may stall for seconds between pieces: bytes read
// once are only a state to merge with when they can no longer be part of such a rewrite. Also the
// loss guard's memory: the last settled state of each file, which a write must not shrink unnoticed.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Tabelle.h"

struct Ruhelesung {
    using Zeitpunkt = std::chrono::system_clock::time_point;

    struct Zeiten {
        // How long bytes, size and modification time must stay the same before they count as settled.
        // Longer than the stalls of a sync service between two pieces (up to 3 s seen).
        std::chrono::milliseconds ruhe{4000};
        // How long a write waits for a settled file before it gives up; well above `ruhe`.
        std::chrono::milliseconds frist{10000};
        // Between two reads while waiting.
        std::chrono::milliseconds pause{250};
        // How far a file system may round its times down (two seconds on FAT and exFAT): a file is
        // old enough only when its times are older than `ruhe` by this much.
        std::chrono::milliseconds unschaerfe{2000};
    };

    // The wall clock the modification times are compared with, and the pause between reads: the
    // system clock and a real sleep when empty. `warten` may return false to stop waiting (the user
    // cancels, the program quits). Status-change times are set by the system from its own clock and
    // no writer can set them back: they are always compared with the system clock.
    struct Uhr {
        std::function<Zeitpunkt()> jetzt;
        std::function<bool(std::chrono::milliseconds)> warten;
    };

    // One state of the file as read: nothing when it does not exist.
    struct Stand {
        std::optional<std::string> bytes;
        std::int64_t groesse = 0;
        std::int64_t geaendertNs = 0;
        std::int64_t statusNs = 0;
        bool operator==(const Stand&) const = default;
    };

    Stand stand;
    // Settled: not held open for writing by another process (where the system can tell), and old
    // enough, our own last write, or unchanged over the quiet interval.
    bool ruhig = false;
    // Another process held the file open for writing at the last read.
    bool schreibend = false;
    // The wait was stopped (`Uhr::warten` said no) before the file settled.
    bool abgebrochen = false;

    // Reads `datei` (without the program's lock: the caller holds it or needs none) until it has
    // settled or `frist` is up. `wartet` runs once when the first read is not settled. Throws
    // DateiFehler for a file that exists but cannot be read.
    static Ruhelesung lesen(const std::filesystem::path& datei, std::size_t maxBytes, const Zeiten& zeiten,
                            const Uhr& uhr = {}, const std::function<void()>& wartet = {});
    // One read, settled only when it counts as settled at once (old enough or our own last write).
    static Ruhelesung einmalLesen(const std::filesystem::path& datei, std::size_t maxBytes, const Zeiten& zeiten,
                                  const Uhr& uhr = {});

    // One plain read with the size and times the file had; a file that changed while it was read
    // gets a modification time in the future, which never counts as settled.
    static Stand standLesen(const std::filesystem::path& datei, std::size_t maxBytes);

    // Whether the bytes end where the table reader ends a row: at a line break outside quotes (a
    // line feed inside a quoted multi-line cell ends no row), or empty.
    static bool amZeilenende(std::string_view bytes);
    // The rows the reader would split the bytes into, counting a last one without line break.
    static std::size_t zeilenZahl(std::string_view bytes);

    // After the program wrote `bytes` to `datei`: a read finding its size, modification time and
    // row count counts as settled at once, and these bytes are the file's last settled state.
    static void eigeneSchreibung(const std::filesystem::path& datei, std::string_view bytes);
    // The bytes of the file's last settled state the program knows (a settled read or its own
    // write), if any.
    static std::optional<std::string> letzterRuhigerStand(const std::filesystem::path& datei);
    static void ruhigerStand(const std::filesystem::path& datei, std::string_view bytes);
    // Forgets what is known of the file (a test's folder that is gone).
    static void vergessen(const std::filesystem::path& datei);

    // The loss guard's thresholds: at least ten missing, and at least a quarter of the previous ones.
    static bool verlust(std::size_t fehlend, std::size_t vorher);
    // The keys of `vorher` that `nachher` lacks, counted as multisets, less those in `ausgenommen`
    // (each key there excuses one missing occurrence).
    static std::size_t fehlend(const std::vector<std::string>& vorher, const std::vector<std::string>& nachher,
                               const std::vector<std::string>& ausgenommen = {});
    // The rows of `vorher` that `nachher` lacks, compared on the columns both headers name, less
    // the rows the user removed from `basis` to make `neu`. Rows without content do not count.
    static std::size_t fehlendeZeilen(const Tabelle& vorher, const Tabelle& nachher, const Tabelle& basis,
                                      const Tabelle& neu);
    // The rows with content among them.
    static std::size_t zeilenMitInhalt(const Tabelle& tabelle);
};
