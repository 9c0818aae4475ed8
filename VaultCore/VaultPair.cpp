/*
 * Manages the general and the hidden file of a vault folder together, from creation through the
 * setup window to unlocking. The state of the setup lives in one custom data item of the general
 * vault, which holds either an end time or a hash of the hidden file. The hidden vault stores the
 * general key, so unlocking it leads on to the general part. Several calls change a vault only in
 * memory and leave the saving to the caller. Entries can also be moved from one part to the other,
 * together with the attachments they refer to.
 */
#include "VaultCore/VaultPair.h"

#include "VaultCore/KDFProgress.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "VaultCore/Argon2.h"
#include "VaultCore/Digest.h"
#include "VaultCore/KDBXTime.h"
#include "VaultCore/SecureRandom.h"
#include "VaultCore/VaultError.h"

namespace fs = std::filesystem;

namespace {

bool isItemWithKey(const XMLNodePtr& item, std::string_view key) {
    if (item->name != "Item") return false;
    const XMLNodePtr k = item->child("Key");
    return k && k->text == key;
}

// Removes duplicates of the key as well; items with other keys stay.
void removeItems(const XMLNodePtr& customData, std::string_view key) {
    std::erase_if(customData->children, [&](const XMLNodePtr& c) { return isItemWithKey(c, key); });
}

XMLNodePtr makeItem(std::string_view key, std::string_view value) {
    return XMLNode::make("Item", {}, {},
                         {XMLNode::make("Key", {}, std::string(key)), XMLNode::make("Value", {}, std::string(value))});
}

// The prefix tells an end time from the other form of the marker, a hash. Without the prefix, or
// with a date that cannot be decoded, there is no end.
std::optional<VaultPair::TimePoint> markerEnd(std::string_view value) {
    if (!value.starts_with(VaultPair::openUntil)) return std::nullopt;
    if (const auto t = KDBXTime::decodeISO8601(value.substr(VaultPair::openUntil.size()))) return *t;
    return std::nullopt;
}

// Calls f for every attachment reference ("Binary"/"Value" with "Ref") of the
// entries below the node, history versions included.
template <typename F>
void forEachAttachmentRef(const XMLNodePtr& node, F&& f) {
    // The loop runs over the live child list, so f may change attributes but must not add or
    // remove children.
    for (const XMLNodePtr& c : node->children) {
        // Only a "Binary" directly below an "Entry" counts. History versions are entries
        // themselves, so the recursion finds theirs too.
        if (node->name == "Entry" && c->name == "Binary") {
            if (const XMLNodePtr value = c->child("Value"); value && value->attribute("Ref")) f(c, value);
        }
        forEachAttachmentRef(c, f);
    }
}

std::optional<std::size_t> refIndex(const XMLNodePtr& value) {
    const std::string* ref = value->attribute("Ref");
    // At most nine digits, so the largest result is 999,999,999 and the sum below cannot overflow.
    // Empty text, signs and other characters give no index.
    if (!ref || ref->empty() || ref->size() > 9) return std::nullopt;
    std::size_t n = 0;
    for (char c : *ref) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    return n;
}

// Drops the attachments nothing refers to any more and renumbers the rest, so
// that an entry moved into the other part leaves no data behind.
void pruneAttachments(Vault& vault) {
    // First pass: marks each attachment that some reference reaches. References that are malformed
    // or out of range mark nothing and are left unchanged later.
    std::vector<bool> used(vault.binaries.size(), false);
    forEachAttachmentRef(vault.root, [&](const XMLNodePtr&, const XMLNodePtr& value) {
        if (const auto i = refIndex(value); i && *i < used.size()) used[*i] = true;
    });
    // Also the way out for an empty pool, as all_of is true for no elements.
    if (std::all_of(used.begin(), used.end(), [](bool b) { return b; })) return;
    std::vector<std::size_t> newIndex(used.size());
    std::vector<KDBXFile::Binary> kept;
    for (std::size_t i = 0; i < used.size(); ++i) {
        // The new index is the number of attachments kept so far. With attachments 0 and 2 in use,
        // newIndex is 0, 1, 1: a reference to 2 becomes 1. The value for the dropped one is not
        // read, since nothing refers to it.
        newIndex[i] = kept.size();
        if (used[i]) kept.push_back(std::move(vault.binaries[i]));
    }
    forEachAttachmentRef(vault.root, [&](const XMLNodePtr&, const XMLNodePtr& value) {
        if (const auto i = refIndex(value); i && *i < used.size())
            value->setAttribute("Ref", std::to_string(newIndex[*i]));
    });
    vault.binaries = std::move(kept);
}

// Moves a file; across file systems by copy and removal.
void moveFile(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) == 0) return;
    // Only a move across file systems goes on to the copy; after other failures the source stays
    // where it is.
    if (errno != EXDEV) return;
    // The source is removed last, so an exception while reading or writing leaves it in place.
    const VaultStore::ReadResult r = VaultStore::readFile(from);
    VaultStore::writeNewFile(to, r.bytes);
    ::unlink(from.c_str());
}

bool pathExists(const fs::path& p) {
    std::error_code ec;
    // Looks at the link itself, so a symbolic link whose target is gone still counts as taken.
    return fs::exists(fs::symlink_status(p, ec));
}

}  // namespace

VaultPair::VaultPair(const Path& vaultFolder, const Path& deviceBackupFolder)
    : general(vaultFolder, "Tresor"), reserve(vaultFolder, "Reserve", deviceBackupFolder) {}

// Has to stay readable for markerEnd, which expects the same prefix and an ISO 8601 time after it.
std::string VaultPair::markerText(TimePoint end) {
    using namespace std::chrono;
    // Fractions of a second are cut off. The rest after whole days gives the clock time: 25,689
    // seconds are 07:08:09.
    const auto secs = floor<seconds>(end);
    const auto day = floor<days>(secs);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> hms{secs - day};
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()));
    return std::string(openUntil) + buffer;
}

// Both the placeholder and the real hidden part start here, so they share the name, the key
// derivation settings and the protection.
Vault VaultPair::newPartVault(TimePoint now) {
    Vault v = Vault::create("Passwörter", KDF(Argon2Params::standard(3)), now);
    v.setProtection(Vault::Protection::both);
    return v;
}

std::optional<VaultPair::Stamp> VaultPair::writeReservePlaceholder() const {
    Bytes random = SecureRandom::bytes(32);
    // 32 random bytes become a password of 64 hex digits. It is returned to no one, and its buffer
    // is wiped once the key has been made from it.
    std::string password = ByteTools::hexString(random);
    ByteTools::wipe(random);
    const CompositeKey key(password);
    ByteTools::wipeMemory(password.data(), password.size());
    const TimePoint now = std::chrono::system_clock::now();
    return reserve.saveNew(newPartVault(now), key, now);
}

VaultPair::Stamps VaultPair::create(Vault& vault, const CompositeKey& key, TimePoint now) const {
    if (general.exists() || reserve.exists()) throw VaultError::alreadyExists();
    Stamps stamps;
    // The placeholder is written first, and the marker must be in the vault before the general
    // file is saved, or the saved file would not know of the open window.
    stamps.reserve = writeReservePlaceholder();
    setMetaCustomData(vault, markerText(now + reserveWindow));
    try {
        stamps.general = general.saveNew(vault, key, now);
        return stamps;
    } catch (...) {
        // Without the general file the placeholder would block the next try.
        std::error_code ec;
        // The error code overload does not throw, so a failed removal cannot replace the exception
        // being passed on.
        fs::remove(reserve.fileURL(), ec);
        throw;
    }
}

// The window is closed when the marker is missing, holds a hash or cannot be decoded, and also at
// the exact moment of the end.
bool VaultPair::isReserveWindowOpen(const Vault& general, TimePoint now) {
    const std::optional<std::string> value = metaCustomData(general, reserveItem);
    if (!value) return false;
    const std::optional<TimePoint> end = markerEnd(*value);
    return end && now < *end;
}

bool VaultPair::updateReserveWindow(Vault& vault, TimePoint now) const {
    // The destructor moves the backups on each way out, exceptions included, and after the work
    // below. That is possible because moveReserveBackups lets no exception escape.
    struct MoveBackupsAtEnd {
        const VaultPair& pair;
        ~MoveBackupsAtEnd() { pair.moveReserveBackups(); }
    } atEnd{*this};

    // With the hidden file gone, a new placeholder is made and the window starts over, whatever
    // the marker said.
    if (!reserve.exists()) {
        writeReservePlaceholder();
        setMetaCustomData(vault, markerText(now + reserveWindow));
        return true;
    }
    const std::optional<std::string> value = metaCustomData(vault, reserveItem);
    if (!value) return false;
    if (const std::optional<TimePoint> end = markerEnd(*value)) {
        // A running window needs no change. Once it is over the marker goes, and later calls find
        // none and return false.
        if (now < *end) return false;
        removeMetaCustomData(vault);
        return true;
    }
    Bytes bytes;
    try {
        bytes = reserve.read();
    } catch (...) {
        // An unreadable hidden file leaves the marker as it is.
        return false;
    }
    // A marker that is no readable end time is taken as the SHA-256 of the hidden file. If it
    // matches, the file is still the one the marker was written for, and the hash is exchanged for
    // a 14-day window. If not, the file has changed and the marker is dropped.
    if (ByteTools::hexString(Digest::sha256(bytes)) == *value)
        setMetaCustomData(vault, markerText(now + reserveWindow));
    else
        removeMetaCustomData(vault);
    return true;
}

VaultPair::Reserve VaultPair::createReserve(const CompositeKey& generalKey, std::string_view password, TimePoint now,
                                            const std::optional<Stamp>& expected) const {
    CompositeKey key(password);
    // Checked before anything is written. The hidden part needs a password of its own, since
    // unlock tries the one typed on both files.
    if (key == generalKey) throw VaultError::samePassword();
    Vault hidden = newPartVault(now);
    const XMLNodePtr customData = hidden.meta()->ensureChild("CustomData");
    // The link between the parts: unlock reads this item back and opens the general file with it,
    // so item name and encoding must match there.
    customData->children.push_back(makeItem(generalKeyItem, ByteTools::base64(generalKey.bytes)));
    // The expected stamp lets the store notice that the hidden file is no longer the one the
    // caller saw.
    const VaultStore::Saved saved = reserve.save(hidden, key, std::chrono::system_clock::now(), expected);
    return Reserve{std::move(hidden), std::move(key), saved.stamp};
}

VaultPair::Reserve VaultPair::setUpReserve(Vault& vault, const CompositeKey& generalKey, std::string_view password,
                                           TimePoint now) const {
    if (!isReserveWindowOpen(vault, now)) throw VaultError::reserveInUse();
    Reserve r = createReserve(generalKey, password, now, reserve.stamp());
    // Reached only if the hidden vault was saved; an exception before this keeps the marker and so
    // the window. The caller still has to save the general vault.
    removeMetaCustomData(vault);
    return r;
}

// Two Argon2 runs over random bytes and one read of the general file. The results are thrown away;
// only the time spent counts, so this must be kept in step with what unlock does for the hidden
// part.
void VaultPair::decoyWork() const {
    const Argon2Params first = Argon2Params::standard(3);
    SecureBytes random(32);
    SecureRandom::fill(random);
    (void)Argon2::hash(random, first, 32);
    const Argon2Params second = Argon2Params::standard(3);
    (void)Argon2::hash(random, second, 32);
    (void)VaultStore(general.directory, general.name).read();
}

// Tries the password on both files at once. If the hidden file opens, its stored key opens the
// general part and both are returned; otherwise the result of the general attempt decides.
VaultPair::Unlocked VaultPair::unlock(std::string_view password) const {
    const CompositeKey key(password);
    struct Attempt {
        std::optional<VaultStore::OpenResult> opened;
        std::exception_ptr error = std::make_exception_ptr(VaultError::wrongKey());
    };
    Attempt attempts[2];
    std::mutex mutex;
    // Both derivations report to the caller's progress.
    KDFProgress* const progress = KDFProgress::current();
    // Runs once per file, with its own copy of the store. The other variables are captured by
    // reference, so both runs must end before this function goes on.
    auto attempt = [&](int slot, VaultStore store) {
        const KDFProgress::Scope scope(progress);
        Attempt a;
        try {
            a.opened.emplace(store.open(key));
            a.error = nullptr;
        } catch (...) {
            // An exception leaving the thread's function would end the program, so it is kept and,
            // for the general file, rethrown later by the caller's thread.
            a.error = std::current_exception();
        }
        const std::lock_guard lock(mutex);
        attempts[slot] = std::move(a);
    };
    {
        std::thread hiddenAttempt(attempt, 1, reserve);
        attempt(0, general);
        // The attempts may be read only after this join.
        hiddenAttempt.join();
    }
    Attempt& generalAttempt = attempts[0];
    Attempt& hiddenAttempt = attempts[1];

    if (!hiddenAttempt.opened) {
        // If neither file opens, the general file's error is reported; the one from the hidden
        // file is dropped.
        if (!generalAttempt.opened) std::rethrow_exception(generalAttempt.error);
        // As long as opening both parts takes: the time tells nothing.
        decoyWork();
        // The hidden file is still rewritten at every save; it needs its stamp too.
        return Unlocked{std::move(generalAttempt.opened->vault), key, std::nullopt, std::nullopt,
                        generalAttempt.opened->stamp, reserve.stamp()};
    }

    // An opened hidden vault without the general key cannot lead to the general part, so it counts
    // as damaged.
    const std::optional<std::string> item = metaCustomData(hiddenAttempt.opened->vault, generalKeyItem);
    if (!item) throw VaultError::damaged();
    std::optional<Bytes> decoded = ByteTools::fromBase64(*item);
    // The key must be exactly 32 bytes long. Decoded bytes are wiped on this path as well as after
    // use.
    if (!decoded || decoded->size() != 32) {
        if (decoded) ByteTools::wipe(*decoded);
        throw VaultError::damaged();
    }
    // Made without a password, only to have its bytes replaced by the stored key.
    CompositeKey generalKey(std::nullopt);
    generalKey.bytes.assign(decoded->begin(), decoded->end());
    ByteTools::wipe(*decoded);
    // The typed password belongs to the hidden file here, so the general file is opened again with
    // the stored key. A failure goes to the caller, even though the hidden part did open.
    VaultStore::OpenResult generalPart = general.open(generalKey);
    return Unlocked{std::move(generalPart.vault), std::move(generalKey), std::move(hiddenAttempt.opened->vault), key,
                    generalPart.stamp, hiddenAttempt.opened->stamp};
}

void VaultPair::moveReserveBackups() const {
    try {
        const Path source = general.directory / "Sicherungen" / "lokal";
        const Path target = reserve.backupFolder();
        std::error_code ec;
        // If both paths are the same folder, each backup would find its own name taken and be
        // renamed: "Reserve-1.tmv" to "Reserve-1-verschoben.tmv", with a further suffix at the
        // next call.
        if (fs::weakly_canonical(source, ec) == fs::weakly_canonical(target, ec) ||
            source.lexically_normal() == target.lexically_normal())
            return;
        // The names are collected first, because moving files while iterating leaves open what the
        // iterator sees.
        std::vector<Path> found;
        fs::directory_iterator it(source, ec);
        if (ec) return;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) break;
            const std::string n = it->path().filename().string();
            if (n.starts_with("Reserve-") && it->path().extension() == ".tmv") found.push_back(it->path());
        }
        if (found.empty()) return;
        try {
            VaultStore::createFolders(target, 0700);
        } catch (...) {
            // Ignored; the moves below fail on their own then.
        }
        for (const Path& file : found) {
            Path destination = target / file.filename();
            // An existing backup is not overwritten: the file gets a second name, and if that is
            // taken too, it stays in the source.
            if (pathExists(destination)) destination = target / (file.stem().string() + "-verschoben.tmv");
            if (pathExists(destination)) continue;
            try {
                moveFile(file, destination);
            } catch (...) {
                // This file stays where it is; the next call tries again.
            }
        }
    } catch (...) {
        // Moving old backups is housekeeping and never fails the caller.
    }
}

std::optional<std::string> VaultPair::metaCustomData(const Vault& vault, std::string_view key) {
    const XMLNodePtr customData = vault.meta()->child("CustomData");
    if (!customData) return std::nullopt;
    for (const XMLNodePtr& c : customData->children) {
        if (!isItemWithKey(c, key)) continue;
        const XMLNodePtr value = c->child("Value");
        // The first item with the key decides; if it has no value, later duplicates are not looked
        // at.
        if (!value) return std::nullopt;
        return value->text;
    }
    return std::nullopt;
}

void VaultPair::setMetaCustomData(const Vault& vault, std::string_view value) {
    const XMLNodePtr customData = vault.meta()->ensureChild("CustomData");
    // Old markers go first, so exactly one remains. The vault is const, but the change reaches its
    // tree through the node pointers.
    removeItems(customData, reserveItem);
    customData->children.push_back(makeItem(reserveItem, value));
}

void VaultPair::removeMetaCustomData(const Vault& vault) {
    // Without custom data there is nothing to remove, and no empty element is created.
    if (const XMLNodePtr customData = vault.meta()->child("CustomData")) removeItems(customData, reserveItem);
}

// Copies the entry into the target first and deletes it from the source last. Both vaults change
// only in memory, so the caller has to save both.
XMLNodePtr VaultPair::moveEntryToVault(Vault& source, const XMLNodePtr& entry, Vault& target,
                                       const XMLNodePtr& targetGroup, TimePoint now) {
    const XMLNodePtr group = targetGroup ? targetGroup : target.rootGroup();
    // Checked before either vault is changed.
    if (!group || !source.rootGroup()) throw VaultError::badXML("KeePassFile/Root/Group fehlt");
    XMLNodePtr copy = entry->deepCopy();

    // The attachments go along into the target's pool.
    std::map<std::size_t, std::size_t> carried;
    std::vector<XMLNodePtr> dangling;
    forEachAttachmentRef(copy, [&](const XMLNodePtr& binary, const XMLNodePtr& value) {
        const auto i = refIndex(value);
        // A malformed or out-of-range reference is only noted here; removing its node now would
        // disturb the running traversal.
        if (!i || *i >= source.binaries.size()) {
            dangling.push_back(binary);
            return;
        }
        // Maps source index to target index, so an attachment shared by the entry and its history
        // is carried over once. With two attachments in the target, a new one from source index 3
        // gets index 2, and each further reference to 3 becomes 2 as well.
        auto [at, fresh] = carried.try_emplace(*i, 0);
        if (fresh) {
            const KDBXFile::Binary& b = source.binaries[*i];
            // An equal attachment already in the target is used again instead of being stored
            // twice.
            const auto same = std::find(target.binaries.begin(), target.binaries.end(), b);
            if (same != target.binaries.end()) {
                at->second = static_cast<std::size_t>(same - target.binaries.begin());
            } else {
                at->second = target.binaries.size();
                target.binaries.push_back(b);
            }
        }
        value->setAttribute("Ref", std::to_string(at->second));
    });
    // A reference to nothing would point at a stranger's attachment in the target.
    const std::function<void(const XMLNodePtr&)> dropDangling = [&](const XMLNodePtr& n) {
        // Compares node pointers, not contents, so only the very nodes noted above are removed.
        std::erase_if(n->children, [&](const XMLNodePtr& c) {
            return std::find(dangling.begin(), dangling.end(), c) != dangling.end();
        });
        for (const XMLNodePtr& c : n->children) dropDangling(c);
    };
    if (!dangling.empty()) dropDangling(copy);

    auto& children = group->children;
    // Entries go before the first subgroup; without subgroups this is the end of the list.
    const auto at = std::find_if(children.begin(), children.end(), [](const XMLNodePtr& c) { return c->name == "Group"; });
    children.insert(at, copy);
    copy->ensureChild("Times")->ensureChild("LocationChanged")->text = KDBXTime::encode(now);

    // Only an entry that is really in the source is deleted. Pruning has to come after that, as
    // the entry's own references would otherwise keep its attachments in use.
    if (source.parentGroup(entry)) {
        source.deletePermanently(entry, now);
        pruneAttachments(source);
    }
    return copy;
}
