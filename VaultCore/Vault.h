#pragma once
// The open password database: the whole XML tree of a KDBX 4 file plus the
// settings needed to write it again. Entries and groups are views over the
// tree (VaultEntry, VaultGroup); editing changes the tree in place.
#include <array>
#include <chrono>
#include <functional>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "VaultCore/CompositeKey.h"
#include "VaultCore/KDBXFile.h"
#include "VaultCore/KDF.h"
#include "VaultCore/VariantDictionary.h"
#include "VaultCore/VaultEntry.h"
#include "VaultCore/VaultGroup.h"
#include "VaultCore/XMLNode.h"

class Vault {
public:
    enum class Protection { both, chacha20, aes256 };
    static constexpr std::array<Protection, 3> allProtections{Protection::both, Protection::chacha20,
                                                              Protection::aes256};
    static std::string_view rawValue(Protection p);
    static std::optional<Protection> protectionFromRawValue(std::string_view raw);
    // The German label where the user chooses the protection.
    static std::string_view title(Protection p);

    // A new vault: ChaCha20 in the envelope, compressed, with Meta and one
    // root group of that name.
    static Vault create(std::string_view name, KDF kdf,
                        std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
    // Envelope or plain KDBX 4; envelope tells which it was.
    static Vault open(ByteView file, const CompositeKey& key);
    // Always with envelope on; only open sets it from the file.
    static Vault fromKDBX(ByteView file, const CompositeKey& key);
    // The same as open in the file's own buffer, whose bytes are spent: the
    // file is not copied on the way.
    static Vault openInPlace(std::span<std::uint8_t> file, const CompositeKey& key);
    static Vault fromFile(const KDBXFile& record, XMLNodePtr root);
    // The same, taking over the record's attachments instead of copying them.
    static Vault fromFile(KDBXFile&& record, XMLNodePtr root);

    Vault(Vault&&) = default;
    Vault& operator=(Vault&&) = default;
    Vault(const Vault&) = delete;
    Vault& operator=(const Vault&) = delete;

    // Every encoding for saving reads its output back and compares it with
    // the tree and attachments before it hands out bytes (VaultError::damaged
    // on a difference). The exports skip that check.
    Bytes encoded(const CompositeKey& key) const;
    Bytes encodedWithEnvelope(const CompositeKey& key, std::uint32_t iterations) const;
    Bytes encodedKDBX(const CompositeKey& key) const;
    Bytes exportKDBX(const CompositeKey& key) const;

    // A file as a save writes it, with the keys derived for it, so that its
    // read-back derives none again.
    struct Written {
        Bytes file;
        SecureBytes transformedKey;
        SecureBytes envelopeKey;
        bool wrapped = false;
    };
    // In the envelope (Argon2 with the given passes) when `wrap`.
    Written written(const CompositeKey& key, bool wrap, std::uint32_t iterations = 3) const;
    // Reads back `file` (the bytes of `keys` as found where they were
    // written) in its own buffer, spending its bytes, and compares it with
    // the tree and attachments: VaultError::damaged on a difference.
    void checkWritten(std::span<std::uint8_t> file, const CompositeKey& key, const Written& keys) const;
    Bytes exportEnvelope(const CompositeKey& key, std::uint32_t iterations) const;

    // An independent copy for saving in the background.
    Vault snapshot() const;

    Protection protection() const;
    void setProtection(Protection p);

    XMLNodePtr meta() const;
    std::string name() const;
    void setName(std::string_view name, std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
    XMLNodePtr rootGroup() const;
    std::optional<std::string> recycleBinUUID() const;
    // Depth first from the root group: a group's own entries, then its
    // subgroups in document order. History versions are never listed.
    std::vector<VaultEntry> entries(bool includeRecycleBin) const;

    // A new entry in the group, ahead of the group's subgroups.
    XMLNodePtr addEntry(std::string_view title, std::string_view userName, std::string_view password,
                        std::string_view url, std::string_view notes, const XMLNodePtr& group,
                        std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

    // ---- Cleanup of imports
    struct Cleanup {
        int fieldsRemoved = 0;
        int entriesCleaned = 0;
        int markedForReview = 0;
        int placeholderGroups = 0;
        bool operator==(const Cleanup&) const = default;
    };
    // Removes fields whose keys begin with a prefix (history included),
    // dissolves placeholder groups and, when asked, tags incomplete entries.
    Cleanup cleanupImport(const std::vector<std::string>& prefixes, bool markIncomplete,
                          std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
    // Groups named "null", "nil" or "(null)" handed over to their parents.
    int dissolvePlaceholderGroups(std::chrono::system_clock::time_point deletionTime);

    // ---- Editing with history
    // "HistoryMaxItems", 10 when missing or unreadable; below 0 means no limit.
    std::int64_t historyMaxItems();
    // The entry as it was goes into its history; the history keeps at most
    // historyMaxItems versions, oldest dropped first.
    void addHistorySnapshot(const VaultEntry& entry, const std::function<void(const VaultEntry&)>& change,
                            std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
    void restoreHistoryVersion(const VaultEntry& entry, const VaultEntry& version,
                               std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
    // Used entries, last used first.
    std::vector<VaultEntry> frequentlyUsedEntries(std::size_t limit) const;
    // Entries expiring within the days (expired ones included), earliest first.
    std::vector<VaultEntry> expiringEntries(std::chrono::system_clock::time_point now, int days) const;
    // Into the group (the root group when null), ahead of its subgroups.
    VaultEntry addBlankEntry(const XMLNodePtr& group, std::string_view title,
                             std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

    // ---- Groups, moves and the recycle bin
    struct EntryWithGroup {
        VaultEntry entry;
        VaultGroup group;
    };
    std::vector<EntryWithGroup> allEntries(bool includeRecycleBin) const;
    std::optional<VaultEntry> entryByUUID(std::string_view uuid) const;
    // The group that holds the node itself (by identity).
    std::optional<VaultGroup> parentGroup(const XMLNodePtr& node) const;
    std::optional<VaultGroup> groupByUUID(std::string_view uuid) const;
    std::optional<VaultGroup> recycleBinGroup() const;
    bool isInRecycleBin(const XMLNodePtr& node) const;
    // Creates "Papierkorb" on first use.
    void moveToRecycleBin(const XMLNodePtr& node, std::chrono::system_clock::time_point time);
    // Ahead of the target's subgroups. A group never moves into itself or
    // below itself: such a move is refused and nothing changes.
    void moveNode(const XMLNodePtr& node, const XMLNodePtr& target, std::chrono::system_clock::time_point time);
    // Back into the group it came from, else into the root group.
    void restoreFromRecycleBin(const XMLNodePtr& node, std::chrono::system_clock::time_point time);
    // Out of the tree, with a record under "DeletedObjects".
    void deletePermanently(const XMLNodePtr& node, std::chrono::system_clock::time_point time);

    KDBXFile::Cipher cipher = KDBXFile::Cipher::chacha20;
    bool envelope = true;
    KDF kdf;
    bool compressed = true;
    std::optional<VariantDictionary> publicCustomData;
    std::vector<KDBXFile::Binary> binaries;
    XMLNodePtr root;

private:
    explicit Vault(KDF k) : kdf(std::move(k)) {}
    // The file's settings, without attachments or content.
    KDBXFile settingsRecord() const;
    KDBXFile record() const;
    static Vault fromKDBXInPlace(std::span<std::uint8_t> file, const CompositeKey& key);
    // The tree read by `read` (header handler, piece handler, payload budget).
    using Reader = std::function<KDBXFile(const std::function<void(const KDBXFile&)>&,
                                          const std::function<void(std::span<std::uint8_t>)>&, MemoryBudget&)>;
    static Vault treeFrom(std::size_t fileSize, const Reader& read);
    // Steps shared by the encodings: the record with a fresh inner key that
    // writes the XML of the tree as it is packed.
    KDBXFile recordForWriting() const;
    // The file, once a copy of it read back equal.
    Bytes checked(Written w, const CompositeKey& key) const;
    void collectEntries(const XMLNodePtr& group, const std::optional<std::string>& skip,
                        std::vector<VaultEntry>& out) const;
};
