#pragma once
// One vault file in a folder and every file operation on it: reading with the
// file's stamp, saving with a check against changes made on another device,
// backups of the previous file and their thinning, restoring a backup, and
// moving the vault to the Trash. Keeps no state beyond its three fields.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VaultCore/Bytes.h"
#include "VaultCore/CompositeKey.h"
#include "VaultCore/Vault.h"

class VaultStore {
public:
    using Path = std::filesystem::path;
    using TimePoint = std::chrono::system_clock::time_point;

    // What a save compares: modification time to the nanosecond, size and
    // inode, so that a replacement keeping time and size is noticed too.
    struct Stamp {
        std::optional<TimePoint> modified;
        std::optional<std::int64_t> size;
        std::optional<std::uint64_t> inode;
        bool operator==(const Stamp&) const = default;
    };

    // Expected stamp of a save: nullopt = no check; an empty inner value =
    // there must be no file; else the file must have exactly that stamp.
    using ExpectedStamp = std::optional<std::optional<Stamp>>;

    struct ReadResult {
        Bytes bytes;
        Stamp stamp;
    };
    struct OpenResult {
        Vault vault;
        Stamp stamp;
    };
    struct Saved {
        // The written file's stamp, taken before anyone else could replace it.
        std::optional<Stamp> stamp;
    };

    // Files beyond this are refused unread as damaged.
    static constexpr std::uintmax_t maxFileSize = std::uintmax_t{1} << 30;

    VaultStore(Path directory, std::string name, std::optional<Path> backupOverride = std::nullopt);

    Path fileURL() const;
    bool fileExists() const;
    // Cloud placeholders do not occur here, so this is fileExists.
    bool exists() const;
    Path backupFolder() const;

    std::optional<Stamp> stamp() const;
    // Under the coordinator's lock; the stamp belongs to the bytes read.
    Bytes read() const;
    ReadResult readWithStamp() const;
    // Envelope or plain KDBX 4; the vault's envelope flag tells which.
    OpenResult open(const CompositeKey& key) const;

    // Checks the stamp, encodes, keeps a backup of the previous file, writes a
    // temporary file, reads it back, replaces the file and thins the backups.
    Saved save(const Vault& vault, const CompositeKey& key, TimePoint now, const ExpectedStamp& expected) const;
    // alreadyExists when there is a file; else a save without a check. The
    // result is the written file's stamp.
    std::optional<Stamp> saveNew(const Vault& vault, const CompositeKey& key,
                                 TimePoint now = std::chrono::system_clock::now()) const;
    // Rewrites the unchanged file with its own bytes (a new modification
    // time); false for every failure and when the stamp does not match.
    bool write(const std::optional<Stamp>& expected) const;

    // This store's backups, newest first.
    std::vector<Path> backups() const;
    void pruneBackups(TimePoint now) const;
    // The backups to delete, in input order; reads no file.
    static std::vector<Path> thinBackups(const std::vector<Path>& backups, TimePoint now);
    // "yyyy-MM-dd'T'HHmmss.SSS'Z'" in UTC.
    static std::string stampText(TimePoint time);
    static std::optional<TimePoint> parseStampText(std::string_view text);

    // The backup must open with the key; the current file is kept as a
    // "-vor-Wiederherstellung" copy, then the backup's bytes replace it.
    // Gives the vault that opened (opened once) with the stamp of the
    // replaced file. Under a KDFProgress the opening can be cancelled; once
    // anything is written (its commit) the restore runs to its end.
    OpenResult restore(const Path& backup, const CompositeKey& key, TimePoint now) const;

    // Moves one item to the Trash and answers where it went there.
    using TrashAction = std::function<Path(const Path&)>;
    // The vault file, the hidden file and the folder "Sicherungen", those
    // that exist; the first failure is thrown at once.
    std::vector<Path> moveToTrash(const TrashAction& trash) const;

    // File helpers shared with the pair.
    // The whole file with the stamp of the very file read; damaged beyond the cap.
    static ReadResult readFile(const Path& path);
    // A new file that never replaces one, 0600, synced.
    static void writeNewFile(const Path& path, ByteView bytes);
    // The same with the bytes of another file, copied in pieces.
    static void copyToNewFile(const Path& from, const Path& to);
    // The same with the bytes `fill` writes into the open descriptor (it
    // throws an errno value on failure).
    static void writeNewFile(const Path& path, const std::function<void(int)>& fill);
    // Every missing folder of the path, each made with the mode.
    static void createFolders(const Path& folder, unsigned mode);

    Path directory;
    std::string name;
    std::optional<Path> backupOverride;

private:
    bool stampMatches(const std::optional<Stamp>& expected) const;
    Path temporaryPath() const;
    // The vault's own folder, 0700.
    void createVaultFolder() const;
    void createBackupFolder() const;
};
