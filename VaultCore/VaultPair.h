#pragma once
// The two files of a vault folder: the general file "Tresor.tmv" and the
// hidden file "Reserve.tmv". The hidden file starts as a placeholder nobody
// can open; within 14 days a second master password can turn it into the
// hidden part, which holds the general key, so that the second password opens
// both parts. One typed password is tried on both files at once.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "VaultCore/CompositeKey.h"
#include "VaultCore/Vault.h"
#include "VaultCore/VaultStore.h"

class VaultPair {
public:
    using Path = std::filesystem::path;
    using TimePoint = std::chrono::system_clock::time_point;
    using Stamp = VaultStore::Stamp;

    static constexpr std::chrono::seconds reserveWindow{1209600};
    static constexpr std::string_view reserveItem = "Tiloma.Reserve";
    static constexpr std::string_view generalKeyItem = "Tiloma.Allgemein";
    static constexpr std::string_view openUntil = "offen bis ";

    struct Unlocked {
        Vault general;
        CompositeKey generalKey;
        std::optional<Vault> secret;
        std::optional<CompositeKey> secretKey;
        // Stamps taken with the reads that opened the parts; the hidden
        // file's also when only the general part opened.
        Stamp generalStand;
        std::optional<Stamp> secretStand;
    };

    // The stamps of the files a call wrote.
    struct Stamps {
        std::optional<Stamp> general;
        std::optional<Stamp> reserve;
    };

    struct Reserve {
        Vault vault;
        CompositeKey key;
        std::optional<Stamp> stand;
    };

    // The device backup folder of the hidden file is handed in by the caller.
    VaultPair(const Path& vaultFolder, const Path& deviceBackupFolder);

    // alreadyExists when either file exists; writes the placeholder, sets the
    // setup marker and saves the general file. A failing general save takes
    // the placeholder away again.
    Stamps create(Vault& vault, const CompositeKey& key, TimePoint now) const;
    std::optional<Stamp> writeReservePlaceholder() const;
    static bool isReserveWindowOpen(const Vault& general, TimePoint now);
    // Whether the general vault changed; the caller saves it then.
    bool updateReserveWindow(Vault& general, TimePoint now) const;
    // Window check, the hidden vault saved, the marker removed (in memory).
    Reserve setUpReserve(Vault& general, const CompositeKey& generalKey, std::string_view password, TimePoint now) const;
    // The hidden vault made and saved over the placeholder, expecting the
    // stamp; neither checks the window nor touches the general vault.
    Reserve createReserve(const CompositeKey& generalKey, std::string_view password, TimePoint now,
                          const std::optional<Stamp>& expected) const;
    Unlocked unlock(std::string_view password) const;
    // Never throws; a failing step is skipped.
    void moveReserveBackups() const;

    // Meta custom data of a vault.
    static std::optional<std::string> metaCustomData(const Vault& vault, std::string_view key);
    // Sets the setup marker "Tiloma.Reserve" (one item, at the end).
    static void setMetaCustomData(const Vault& vault, std::string_view value);
    static void removeMetaCustomData(const Vault& vault);
    // Moves an entry (with its history and attachments) from the source into
    // the target group (the target's top group when null); returns the copy.
    static XMLNodePtr moveEntryToVault(Vault& source, const XMLNodePtr& entry, Vault& target,
                                       const XMLNodePtr& targetGroup, TimePoint now);

    // "offen bis " and the end of the window in whole UTC seconds.
    static std::string markerText(TimePoint end);

    VaultStore general;
    VaultStore reserve;

private:
    static Vault newPartVault(TimePoint now);
    void decoyWork() const;
};
