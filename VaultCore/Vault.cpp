/*
 * Keeps an open database as one XML tree with its settings and attachments beside it. Opening
 * takes off the envelope if there is one, streams the inner file into a tree and insists on a root
 * group; encoded() goes the other way and reads its own output back against the tree before
 * handing it out. Entries and groups are handles onto tree nodes, so an edit through a handle
 * changes the vault itself. Lookups walk the tree afresh, and moves, deletions and the recycle bin
 * rest on parentGroup to find where a node hangs.
 */
#include "VaultCore/Vault.h"

#include "VaultCore/Envelope.h"
#include "VaultCore/KDBXTime.h"
#include "VaultCore/KDFProgress.h"
#include "VaultCore/MemoryBudget.h"
#include "VaultCore/SecureRandom.h"
#include "VaultCore/VaultError.h"
#include "VaultCore/VaultText.h"
#include "VaultCore/XMLTreeReader.h"

#include <algorithm>
#include <optional>

namespace {

struct ProtectionText {
    Vault::Protection protection;
    std::string_view raw;
    std::string_view title;
};

// One row for each kind of protection; the three lookups below search this table, so a new kind
// needs a row here to get a raw value and a title.
constexpr ProtectionText protectionTexts[] = {
    {Vault::Protection::both, "both", "Beide: ChaCha20 + AES-256"},
    {Vault::Protection::chacha20, "chacha20", "Nur ChaCha20"},
    {Vault::Protection::aes256, "aes256", "Nur AES-256"},
};

// Blanks around the name and ASCII case do not count, so " NULL " is a placeholder. An empty name
// is not.
bool isPlaceholderName(std::string_view name) {
    std::string n(VaultText::trimmedBlanks(name));
    for (char& c : n)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return n == "null" || n == "nil" || n == "(null)";
}

XMLNodePtr deletionRecord(std::string uuid, std::chrono::system_clock::time_point time) {
    return XMLNode::make("DeletedObject", {}, {},
                         {XMLNode::make("UUID", {}, std::move(uuid)),
                          XMLNode::make("DeletionTime", {}, KDBXTime::encode(time))});
}

// Folds the first text only, so the second must be given in lower case: "FALSE" matches "false",
// but "false" would not match "False".
bool lowerEquals(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

}  // namespace

std::string_view Vault::rawValue(Protection p) {
    for (const auto& t : protectionTexts)
        if (t.protection == p) return t.raw;
    return {};
}

std::string_view Vault::title(Protection p) {
    for (const auto& t : protectionTexts)
        if (t.protection == p) return t.title;
    return {};
}

// Compared exactly: "aes256" is found, "AES256" gives nothing.
std::optional<Vault::Protection> Vault::protectionFromRawValue(std::string_view raw) {
    for (const auto& t : protectionTexts)
        if (t.raw == raw) return t.protection;
    return std::nullopt;
}

// The name goes to the database and to its root group alike, and one encoded moment serves the
// time stamps in Meta. The recycle bin is switched on but has the zero UUID, which recycleBinUUID
// reads as "none yet"; moveToRecycleBin makes the group when it is first needed.
Vault Vault::create(std::string_view name, KDF kdf, std::chrono::system_clock::time_point now) {
    Vault v(std::move(kdf));
    const std::string t = KDBXTime::encode(now);
    auto meta = XMLNode::make(
        "Meta", {}, {},
        {XMLNode::make("Generator", {}, "Tiloma"), XMLNode::make("DatabaseName", {}, VaultText::xmlCleaned(name)),
         XMLNode::make("DatabaseNameChanged", {}, t), XMLNode::make("SettingsChanged", {}, t),
         XMLNode::make("MaintenanceHistoryDays", {}, "365"), XMLNode::make("RecycleBinEnabled", {}, "True"),
         XMLNode::make("RecycleBinUUID", {}, KDBXUUID::zero()), XMLNode::make("RecycleBinChanged", {}, t),
         XMLNode::make("HistoryMaxItems", {}, "10"), XMLNode::make("HistoryMaxSize", {}, "6291456")});
    auto rootElement = XMLNode::make("Root", {}, {}, {VaultGroup::makeNode(name, now), XMLNode::make("DeletedObjects")});
    v.root = XMLNode::make("KeePassFile", {}, {}, {std::move(meta), std::move(rootElement)});
    return v;
}

Vault Vault::open(ByteView file, const CompositeKey& key) {
    // One copy, opened where it stands: neither the envelope's content nor
    // the payload is copied again.
    Bytes copy(file.begin(), file.end());
    return openInPlace(copy, key);
}

// The buffer is used up: the inner file is opened inside it and wiped at the end. A file without
// an envelope goes straight to the KDBX reader.
Vault Vault::openInPlace(std::span<std::uint8_t> file, const CompositeKey& key) {
    if (!Envelope::isEnvelope(file)) {
        Vault v = fromKDBXInPlace(file, key);
        // fromFile sets the flag to true, so a plain file has to clear it afterwards, or the next
        // encoded() would wrap it.
        v.envelope = false;
        return v;
    }
    // The key depends on the parameters in the envelope's own header, so that header is read
    // before anything can be opened.
    const SecureBytes envelopeKey = Envelope::deriveKey(key.bytes, Envelope::Header::read(file).params);
    const std::span<std::uint8_t> inner = Envelope::openInPlace(file, envelopeKey);
    // A destructor does the wiping so that it also happens when the check or the KDBX reading
    // below throws. Nothing kept in the vault may point into this span.
    struct Wipe {
        std::span<std::uint8_t> b;
        ~Wipe() { ByteTools::wipe(b); }
    } wipe{inner};
    if (KDFProgress* progress = KDFProgress::current()) progress->check();
    Vault v = fromKDBXInPlace(inner, key);
    v.envelope = true;
    return v;
}

// This and the in-place variant differ in the KDBXFile call alone; the order of budgets, builder
// and checks is shared in treeFrom.
Vault Vault::fromKDBX(ByteView file, const CompositeKey& key) {
    return treeFrom(file.size(), [&](const auto& headRead, const auto& xmlPiece, MemoryBudget& budget) {
        return KDBXFile::readInPieces(file, key.bytes, std::nullopt, headRead, xmlPiece, &budget);
    });
}

Vault Vault::fromKDBXInPlace(std::span<std::uint8_t> file, const CompositeKey& key) {
    return treeFrom(file.size(), [&](const auto& headRead, const auto& xmlPiece, MemoryBudget& budget) {
        return KDBXFile::readInPiecesInPlace(file, key.bytes, headRead, xmlPiece, &budget);
    });
}

Vault Vault::treeFrom(std::size_t fileSize, const Reader& read) {
    // The payload is bounded by the file's size, the tree by the XML read
    // and the file's size.
    // The document goes into the tree piece by piece as it is unpacked: it is
    // never held whole, and the same few pages of memory carry it through.
    MemoryBudget payloadBudget = MemoryBudget::forFile(fileSize);
    // The builder is given this budget's address, so the budget is declared before it and outlives
    // it.
    MemoryBudget treeBudget = MemoryBudget::forTree(fileSize);
    std::optional<XMLTreeReader::Builder> builder;
    // The reader has to call the head function before it delivers the first piece: the builder
    // does not exist until then, because it needs the inner key from the head to read protected
    // values.
    KDBXFile record = read(
        [&](const KDBXFile& head) {
            builder.emplace(head.innerKey, XMLTreeReader::defaultMaxElements, &treeBudget);
        },
        [&](std::span<std::uint8_t> piece) { builder->add(piece); }, payloadBudget);
    // Damage of the file is told first; then what the document's reading found.
    XMLNodePtr tree = builder->finish();
    // Refusing a tree without a root group here lets moveToRecycleBin and addBlankEntry use
    // rootGroup() of an opened vault without testing it.
    const XMLNodePtr rootElement = tree->name == "KeePassFile" ? tree->child("Root") : nullptr;
    if (!rootElement || !rootElement->child("Group")) throw VaultError::badXML("KeePassFile/Root/Group fehlt");
    if (KDFProgress* progress = KDFProgress::current()) progress->check();
    // The attachments move over: each is held once.
    return fromFile(std::move(record), std::move(tree));
}

// Copies just the fields that the moving overload below takes over. A field added there must be
// added here too, or vaults made from a const record lose it.
Vault Vault::fromFile(const KDBXFile& record, XMLNodePtr root) {
    KDBXFile copy;
    copy.kdf = record.kdf;
    copy.cipher = record.cipher;
    copy.compressed = record.compressed;
    copy.publicCustomData = record.publicCustomData;
    copy.binaries = record.binaries;
    return fromFile(std::move(copy), std::move(root));
}

// The envelope flag is no part of a KDBX record and starts as true; openInPlace and snapshot set
// it again afterwards. The record's minor version is not taken over.
Vault Vault::fromFile(KDBXFile&& record, XMLNodePtr root) {
    Vault v(record.kdf);
    v.cipher = record.cipher;
    v.envelope = true;
    v.compressed = record.compressed;
    v.publicCustomData = std::move(record.publicCustomData);
    v.binaries = std::move(record.binaries);
    v.root = std::move(root);
    return v;
}

KDBXFile Vault::settingsRecord() const {
    KDBXFile r;
    // Fixed, whatever version was opened: PreviousParentGroup, which moveNode writes, belongs to
    // KDBX 4.1.
    r.minorVersion = 1;
    r.cipher = cipher;
    r.compressed = compressed;
    r.kdf = kdf;
    r.publicCustomData = publicCustomData;
    return r;
}

// Holds its own copy of the attachments, as snapshot() needs; recordForWriting only points at
// them.
KDBXFile Vault::record() const {
    KDBXFile r = settingsRecord();
    r.binaries = binaries;
    return r;
}

// The record borrows the attachments and shares the tree, so the vault must outlive it and stay
// unchanged until the writing is done.
KDBXFile Vault::recordForWriting() const {
    KDBXFile r = settingsRecord();
    // Written from where they are held, not copied.
    r.binariesToWrite = &binaries;
    // A new random key for each record: it drives a stream cipher, and two documents must not
    // share one key stream.
    r.innerKey.resize(64);
    SecureRandom::fill(r.innerKey);
    // Written into the packer piece by piece: the document is never held whole.
    r.xmlPieces = [tree = root](ByteView innerKey, const XMLNode::Sink& sink) { tree->writeXML(innerKey, sink); };
    return r;
}

// Besides the file, the result carries the keys that were derived for it, so that checkWritten can
// open the file again without deriving them a second time. The iterations count only when wrap is
// set.
Vault::Written Vault::written(const CompositeKey& key, bool wrap, std::uint32_t iterations) const {
    const KDBXFile r = recordForWriting();
    Written w;
    w.wrapped = wrap;
    // Laid out with room for the envelope, which is then sealed in place.
    KDBXFile::Encoded kdbx = r.write(key.bytes, wrap ? Envelope::headerSize : 0, wrap ? Envelope::tagSize : 0);
    w.file.swap(kdbx.file);
    w.transformedKey.swap(kdbx.transformedKey);
    if (wrap) {
        Envelope::Header header;
        // The parameters go into the header before the key is derived from them: openInPlace reads
        // them there and must arrive at the same key.
        header.params = Argon2Params::standard(iterations);
        w.envelopeKey = Envelope::deriveKey(key.bytes, header.params);
        // Drawn anew for each file, as a nonce must not serve twice under one key.
        header.nonce = SecureRandom::bytes(Envelope::nonceSize);
        Envelope::sealInPlace(w.file, w.envelopeKey, header);
    }
    return w;
}

// Overwrites the buffer it is given, so callers pass a copy. Throws when the tree or the
// attachments read back differ from the vault's.
void Vault::checkWritten(std::span<std::uint8_t> file, const CompositeKey& key, const Written& keys) const {
    // Compared with the model while it is unpacked and parsed, in the file's
    // own buffer: no second tree, no copy of the file or the document, and
    // attachments compared, not kept.
    const std::span<std::uint8_t> kdbx = keys.wrapped ? Envelope::openInPlace(file, keys.envelopeKey) : file;
    // Filled by the head function, like the builder in treeFrom. Should the head never come, it
    // stays empty and the file counts as different.
    std::optional<XMLTreeReader::WrittenCheck> check;
    const bool sameBinaries = KDBXFile::checkInPlace(
        kdbx, key.bytes, keys.transformedKey, binaries,
        [&](const KDBXFile& head) { check.emplace(*root, head.innerKey); },
        [&](std::span<std::uint8_t> piece) { check->add(piece); });
    const bool same = check && check->finish();
    if (!same || !sameBinaries) throw VaultError::damaged();
}

// The check unpacks inside its buffer, so it gets the copy and w.file keeps the sealed bytes. When
// it throws, the caller receives no file at all.
Bytes Vault::checked(Written w, const CompositeKey& key) const {
    Bytes back = w.file;
    checkWritten(back, key, w);
    return std::move(w.file);
}

// Follows the vault's own protection setting, while the two methods below and the exports fix the
// outer form themselves.
Bytes Vault::encoded(const CompositeKey& key) const {
    return envelope ? encodedWithEnvelope(key, 3) : encodedKDBX(key);
}

Bytes Vault::encodedWithEnvelope(const CompositeKey& key, std::uint32_t iterations) const {
    return checked(written(key, true, iterations), key);
}

Bytes Vault::encodedKDBX(const CompositeKey& key) const { return checked(written(key, false, 3), key); }

Bytes Vault::exportKDBX(const CompositeKey& key) const {
    KDBXFile r = recordForWriting();
    Bytes file = r.encodeForExport(key.bytes);
    // The record's xml may hold the document in the clear after encoding, so it is cleared before
    // the memory is given back.
    ByteTools::wipe(r.xml);
    return file;
}

Bytes Vault::exportEnvelope(const CompositeKey& key, std::uint32_t iterations) const {
    return Envelope::seal(exportKDBX(key), key.bytes, iterations);
}

// Tree and attachments are copied, so later edits to either vault do not reach the other.
Vault Vault::snapshot() const {
    Vault v = fromFile(record(), root->deepCopy());
    // fromFile has set this to true, which would turn a plain vault's copy into an enveloped one.
    v.envelope = envelope;
    return v;
}

// The envelope outweighs the cipher: a file with an envelope around AES-256 still reports both.
Vault::Protection Vault::protection() const {
    if (envelope) return Protection::both;
    return cipher == KDBXFile::Cipher::aes256 ? Protection::aes256 : Protection::chacha20;
}

// For both, the inner cipher becomes ChaCha20 again, even if the opened file had AES-256 inside
// its envelope.
void Vault::setProtection(Protection p) {
    envelope = p == Protection::both;
    cipher = p == Protection::aes256 ? KDBXFile::Cipher::aes256 : KDBXFile::Cipher::chacha20;
}

// Adds an empty Meta when the tree has none, so even a reading call such as name() can change the
// tree; const covers the pointer, not the nodes.
XMLNodePtr Vault::meta() const { return root->ensureChild("Meta"); }

std::string Vault::name() const { return meta()->childText("DatabaseName"); }

// The root group's name, equal at creation, is left as it is.
void Vault::setName(std::string_view name, std::chrono::system_clock::time_point now) {
    const XMLNodePtr m = meta();
    m->ensureChild("DatabaseName")->text = VaultText::xmlCleaned(name);
    m->ensureChild("DatabaseNameChanged")->text = KDBXTime::encode(now);
}

XMLNodePtr Vault::rootGroup() const {
    const XMLNodePtr r = root->child("Root");
    return r ? r->child("Group") : nullptr;
}

// The bin counts as on unless the switch reads "false" in some letter case; a missing element
// leaves it on. The zero UUID means that no bin group exists yet.
std::optional<std::string> Vault::recycleBinUUID() const {
    const XMLNodePtr m = meta();
    if (const XMLNodePtr enabled = m->child("RecycleBinEnabled"); enabled && lowerEquals(enabled->text, "false"))
        return std::nullopt;
    const XMLNodePtr id = m->child("RecycleBinUUID");
    if (!id || id->text == KDBXUUID::zero()) return std::nullopt;
    return id->text;
}

std::vector<VaultEntry> Vault::entries(bool includeRecycleBin) const {
    std::vector<VaultEntry> out;
    const XMLNodePtr top = rootGroup();
    if (!top) return out;
    std::optional<std::string> skip;
    if (!includeRecycleBin) skip = recycleBinUUID();
    collectEntries(top, skip, out);
    return out;
}

// A skipped group takes its whole subtree with it. A group's own entries come before those of its
// subgroups: children A, group with B, C give A, C, B. Old versions are not listed, as they sit
// under an entry's History and not under a group.
void Vault::collectEntries(const XMLNodePtr& group, const std::optional<std::string>& skip,
                           std::vector<VaultEntry>& out) const {
    if (skip && group->childText("UUID") == *skip) return;
    for (const XMLNodePtr& c : group->children)
        if (c->name == "Entry") out.push_back(VaultEntry{c});
    for (const XMLNodePtr& c : group->children)
        if (c->name == "Group") collectEntries(c, skip, out);
}

// The group must not be null here; addBlankEntry is the one that falls back to the root group.
XMLNodePtr Vault::addEntry(std::string_view title, std::string_view userName, std::string_view password,
                           std::string_view url, std::string_view notes, const XMLNodePtr& group,
                           std::chrono::system_clock::time_point now) {
    const VaultEntry entry{VaultEntry::makeNode(now)};
    entry.setFieldValue("Title", title);
    entry.setFieldValue("UserName", userName);
    entry.setFieldValue("URL", url);
    entry.setFieldValue("Notes", notes);
    entry.setProtectedValue("Password", password);
    auto& children = group->children;
    // Entries are kept ahead of the subgroups. Without a subgroup the search ends at end() and the
    // entry is appended.
    const auto at = std::find_if(children.begin(), children.end(), [](const XMLNodePtr& c) { return c->name == "Group"; });
    children.insert(at, entry.node);
    return entry.node;
}

// ---- Cleanup of imports

int Vault::dissolvePlaceholderGroups(std::chrono::system_clock::time_point deletionTime) {
    // Lifts the entries and subgroups of groups with a placeholder name into the parent and
    // returns how many groups went. The root group itself is never dissolved, having no group
    // above it.
    const XMLNodePtr top = rootGroup();
    if (!top) return 0;
    const std::optional<std::string> bin = recycleBinUUID();
    int count = 0;
    const std::function<void(const XMLNodePtr&)> dissolveBelow = [&](const XMLNodePtr& g) {
        // The deepest level goes first, so when a group is dissolved its children are already in
        // order. With "null" inside "null", an entry climbs one level at a time, and groups lifted
        // into g need no second look.
        for (const XMLNodePtr& child : g->childrenNamed("Group")) dissolveBelow(child);
        for (const XMLNodePtr& p : g->childrenNamed("Group")) {
            // Meta refers to this group by its UUID, so it stays whatever it is called.
            if (bin && p->childText("UUID") == *bin) continue;
            if (!isPlaceholderName(p->childText("Name"))) continue;
            std::vector<XMLNodePtr> entries, groups;
            for (const XMLNodePtr& c : p->children) {
                if (c->name == "Entry") entries.push_back(c);
                if (c->name == "Group") groups.push_back(c);
            }
            // Taken out before the position is searched: erasing moves the list, and an iterator
            // found earlier would no longer hold.
            std::erase(g->children, p);
            auto at = std::find_if(g->children.begin(), g->children.end(), [](const XMLNodePtr& c) { return c->name == "Group"; });
            g->children.insert(at, entries.begin(), entries.end());
            g->children.insert(g->children.end(), groups.begin(), groups.end());
            // DeletedObjects tells programs that merge two copies of the database that the group
            // was removed, so they do not bring it back.
            root->ensureChild("Root")->ensureChild("DeletedObjects")->children.push_back(
                deletionRecord(p->childText("UUID"), deletionTime));
            ++count;
        }
    };
    dissolveBelow(top);
    return count;
}

Vault::Cleanup Vault::cleanupImport(const std::vector<std::string>& prefixes, bool markIncomplete,
                                    std::chrono::system_clock::time_point now) {
    // Placeholder groups go first, then the entries outside the recycle bin lose the fields whose
    // key starts with a prefix. No history version is made of the state before.
    Cleanup result;
    result.placeholderGroups = dissolvePlaceholderGroups(now);
    for (const VaultEntry& entry : entries(false)) {
        // Old versions are cleaned as well, otherwise the removed fields would live on in the
        // history. A field found in the entry and in two versions adds 3 to fieldsRemoved but 1 to
        // entriesCleaned.
        std::vector<XMLNodePtr> versions{entry.node};
        if (const XMLNodePtr h = entry.node->child("History"))
            for (const XMLNodePtr& c : h->children)
                if (c->name == "Entry") versions.push_back(c);
        int removed = 0;
        for (const XMLNodePtr& v : versions) {
            removed += static_cast<int>(std::erase_if(v->children, [&](const XMLNodePtr& c) {
                if (c->name != "String") return false;
                const std::string key = c->childText("Key");
                // Prefixes are matched with their letter case. None may be empty, because each key
                // starts with the empty text and the entry would lose its title and password too.
                return std::any_of(prefixes.begin(), prefixes.end(),
                                   [&](const std::string& p) { return key.starts_with(p); });
            }));
        }
        if (removed > 0) {
            result.fieldsRemoved += removed;
            ++result.entriesCleaned;
        }
        // Judged after the removal, on what is left of the entry. Entries already marked are not
        // counted again.
        if (markIncomplete && entry.isIncomplete() && !entry.isMarkedForReview()) {
            entry.setMarkedForReview(true);
            ++result.markedForReview;
        }
    }
    return result;
}

// ---- Editing with history

std::int64_t Vault::historyMaxItems() {
    // A missing or unreadable number gives 10, the value create() writes. Negative numbers are
    // passed on as they are.
    const XMLNodePtr m = meta();
    const XMLNodePtr items = m->child("HistoryMaxItems");
    if (!items) return 10;
    return VaultText::integer(items->text).value_or(10);
}

void Vault::addHistorySnapshot(const VaultEntry& entry, const std::function<void(const VaultEntry&)>& change,
                               std::chrono::system_clock::time_point now) {
    // The copy is taken before the change and added after it, so the history receives the old
    // state, including its old modification time.
    XMLNodePtr snapshot = entry.node->deepCopy();
    // Without this each version would carry the whole history before it, and the file would grow
    // with every edit many times over.
    std::erase_if(snapshot->children, [](const XMLNodePtr& c) { return c->name == "History"; });
    change(entry);
    const XMLNodePtr history = entry.node->ensureChild("History");
    history->children.push_back(std::move(snapshot));
    const std::int64_t limit = historyMaxItems();
    // Other programs write -1 for "no limit".
    if (limit >= 0) {
        const auto n = static_cast<std::int64_t>(history->children.size());
        // The oldest versions stand in front and go first: 12 with a limit of 10 lose the first 2.
        // A limit of 0 drops even the one just added.
        if (n > limit) history->children.erase(history->children.begin(), history->children.begin() + (n - limit));
    }
    entry.node->ensureChild("Times")->ensureChild("LastModificationTime")->text = KDBXTime::encode(now);
}

// Brings back the fields, attachments, tags, icon and auto-type of a version; UUID, times and
// history stay the entry's own. The state replaced goes into the history like any other edit.
void Vault::restoreHistoryVersion(const VaultEntry& entry, const VaultEntry& version,
                                  std::chrono::system_clock::time_point now) {
    auto restorable = [](const XMLNodePtr& c) {
        return c->name == "String" || c->name == "Binary" || c->name == "Tags" || c->name == "IconID" ||
               c->name == "AutoType";
    };
    // Copied before the entry is touched, and deeply: shared nodes would let a later edit of the
    // entry change the old version too.
    std::vector<XMLNodePtr> copies;
    for (const XMLNodePtr& c : version.node->children)
        if (restorable(c)) copies.push_back(c->deepCopy());
    addHistorySnapshot(
        entry,
        [&](const VaultEntry& e) {
            auto& children = e.node->children;
            std::erase_if(children, restorable);
            const auto at = std::find_if(children.begin(), children.end(), [](const XMLNodePtr& c) { return c->name == "History"; });
            // Placed before History, which addHistorySnapshot has not yet created when the entry
            // had none; then the copies go to the end.
            children.insert(at, copies.begin(), copies.end());
        },
        now);
}

// The usage count only decides who is in: 1 use and 500 uses weigh the same. The order is by last
// access, newest first, and equal times keep their order in the tree.
std::vector<VaultEntry> Vault::frequentlyUsedEntries(std::size_t limit) const {
    std::vector<VaultEntry> used;
    for (const VaultEntry& e : entries(false)) {
        const XMLNodePtr times = e.node->child("Times");
        const XMLNodePtr usage = times ? times->child("UsageCount") : nullptr;
        if (usage && VaultText::integer(usage->text).value_or(0) >= 1) used.push_back(e);
    }
    std::stable_sort(used.begin(), used.end(),
                     [](const VaultEntry& a, const VaultEntry& b) { return a.lastAccessTime() > b.lastAccessTime(); });
    if (used.size() > limit) used.resize(limit);
    return used;
}

// Entries that have already expired are included, as there is no lower bound. The days are
// multiplied in 64 bits: 30000 days are 2,592,000,000 seconds, more than an int of 32 bits holds.
std::vector<VaultEntry> Vault::expiringEntries(std::chrono::system_clock::time_point now, int days) const {
    // In whole seconds: a KDBX time may lie far beyond what the clock's
    // nanoseconds can hold (the year 2262).
    const auto bound = std::chrono::floor<std::chrono::seconds>(now) + std::chrono::seconds(std::int64_t{days} * 86400);
    std::vector<std::pair<std::chrono::sys_seconds, VaultEntry>> found;
    for (const VaultEntry& e : entries(false))
        if (const auto expiry = e.expiryTime(); expiry && *expiry <= bound) found.emplace_back(*expiry, e);
    // Sorted by the time alone, soonest first; entries with the same time keep their order in the
    // tree.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<VaultEntry> out;
    for (auto& [t, e] : found) out.push_back(e);
    return out;
}

VaultEntry Vault::addBlankEntry(const XMLNodePtr& group, std::string_view title, std::chrono::system_clock::time_point now) {
    // A null group means the root group.
    const XMLNodePtr target = group ? group : rootGroup();
    const VaultEntry entry{VaultEntry::makeNode(now)};
    entry.setFieldValue("Title", title);
    entry.setFieldValue("UserName", "");
    entry.setFieldValue("URL", "");
    entry.setFieldValue("Notes", "");
    entry.setProtectedValue("Password", "");
    auto& children = target->children;
    const auto at = std::find_if(children.begin(), children.end(), [](const XMLNodePtr& c) { return c->name == "Group"; });
    children.insert(at, entry.node);
    return entry;
}

// ---- Groups, moves and the recycle bin

std::vector<Vault::EntryWithGroup> Vault::allEntries(bool includeRecycleBin) const {
    // Walks in the same order as entries(), own entries before subgroups, but pairs each entry
    // with the group that holds it.
    std::vector<EntryWithGroup> out;
    const XMLNodePtr top = rootGroup();
    if (!top) return out;
    const std::optional<std::string> bin = includeRecycleBin ? std::nullopt : recycleBinUUID();
    const std::function<void(const XMLNodePtr&)> visit = [&](const XMLNodePtr& g) {
        if (bin && g->childText("UUID") == *bin) return;
        for (const XMLNodePtr& c : g->children)
            if (c->name == "Entry") out.push_back({VaultEntry{c}, VaultGroup{g}});
        for (const XMLNodePtr& c : g->children)
            if (c->name == "Group") visit(c);
    };
    visit(top);
    return out;
}

// Looks in the recycle bin too. The UUID is compared as text, exactly as it stands in the file.
std::optional<VaultEntry> Vault::entryByUUID(std::string_view uuid) const {
    for (const EntryWithGroup& e : allEntries(true))
        if (e.entry.uuid() == uuid) return e.entry;
    return std::nullopt;
}

// Finds the very node, not one with an equal UUID, so a deep copy has no parent here. The root
// group has none either, which is what ends the loops that climb with p = parentGroup(p->node).
// Each step searches from the top again.
std::optional<VaultGroup> Vault::parentGroup(const XMLNodePtr& node) const {
    const std::function<std::optional<VaultGroup>(const XMLNodePtr&)> search =
        [&](const XMLNodePtr& g) -> std::optional<VaultGroup> {
        for (const XMLNodePtr& c : g->children)
            if (c == node) return VaultGroup{g};
        for (const XMLNodePtr& c : g->children)
            if (c->name == "Group")
                if (auto found = search(c)) return found;
        return std::nullopt;
    };
    const XMLNodePtr top = rootGroup();
    if (!top || !node) return std::nullopt;
    return search(top);
}

// The root group can be the answer too; a group is tested before those below it.
std::optional<VaultGroup> Vault::groupByUUID(std::string_view uuid) const {
    const std::function<std::optional<VaultGroup>(const XMLNodePtr&)> search =
        [&](const XMLNodePtr& g) -> std::optional<VaultGroup> {
        if (g->childText("UUID") == uuid) return VaultGroup{g};
        for (const XMLNodePtr& c : g->children)
            if (c->name == "Group")
                if (auto found = search(c)) return found;
        return std::nullopt;
    };
    const XMLNodePtr top = rootGroup();
    if (!top) return std::nullopt;
    return search(top);
}

// A UUID in Meta that no group carries gives nothing, just like a bin that was never made.
std::optional<VaultGroup> Vault::recycleBinGroup() const {
    const std::optional<std::string> bin = recycleBinUUID();
    if (!bin) return std::nullopt;
    return groupByUUID(*bin);
}

// The bin counts as being inside itself. Other nodes climb from parent to parent until the bin or
// the top is reached.
bool Vault::isInRecycleBin(const XMLNodePtr& node) const {
    const std::optional<VaultGroup> bin = recycleBinGroup();
    if (!bin) return false;
    if (node == bin->node) return true;
    const std::string binUUID = bin->uuid();
    for (std::optional<VaultGroup> p = parentGroup(node); p; p = parentGroup(p->node))
        if (p->uuid() == binUUID) return true;
    return false;
}

void Vault::moveToRecycleBin(const XMLNodePtr& node, std::chrono::system_clock::time_point time) {
    std::optional<VaultGroup> bin = recycleBinGroup();
    if (bin && bin->node == node) return;
    // Reached when the bin is unset, switched off or its group is gone. The new group has to be
    // entered in Meta, otherwise the next call would not find it and would make another.
    if (!bin) {
        const XMLNodePtr group = VaultGroup::makeNode("Papierkorb", time);
        group->ensureChild("IconID")->text = "43";
        group->ensureChild("EnableAutoType")->text = "false";
        group->ensureChild("EnableSearching")->text = "false";
        rootGroup()->children.push_back(group);
        const XMLNodePtr m = meta();
        m->ensureChild("RecycleBinEnabled")->text = "True";
        m->ensureChild("RecycleBinUUID")->text = VaultGroup{group}.uuid();
        m->ensureChild("RecycleBinChanged")->text = KDBXTime::encode(time);
        bin = VaultGroup{group};
    }
    // A node lying deeper in the bin is lifted to its top level; one directly in it stays
    // untouched.
    moveNode(node, bin->node, time);
}

// The tests all come before the first change, so a refused move leaves the tree as it was. A node
// without a parent, such as the root group, cannot be moved.
void Vault::moveNode(const XMLNodePtr& node, const XMLNodePtr& target, std::chrono::system_clock::time_point time) {
    const std::optional<VaultGroup> old = parentGroup(node);
    if (!old || !target) return;
    // Staying in the same group is no move, so neither the time stamp nor the previous parent is
    // touched.
    if (old->uuid() == VaultGroup{target}.uuid()) return;
    // Into itself or below itself would cut the group out of the tree.
    if (target == node) return;
    // Climbs from the target to the top: if B lies in A, moving A into B meets A on the way and
    // stops.
    for (std::optional<VaultGroup> p = parentGroup(target); p; p = parentGroup(p->node))
        if (p->node == node) return;
    std::erase(old->node->children, node);
    // restoreFromRecycleBin finds its way back by this UUID.
    node->ensureChild("PreviousParentGroup")->text = old->uuid();
    node->ensureChild("Times")->ensureChild("LocationChanged")->text = KDBXTime::encode(time);
    auto& children = target->children;
    const auto at = std::find_if(children.begin(), children.end(), [](const XMLNodePtr& c) { return c->name == "Group"; });
    children.insert(at, node);
}

void Vault::restoreFromRecycleBin(const XMLNodePtr& node, std::chrono::system_clock::time_point time) {
    // If the group remembered is gone or lies in the bin itself, returning there would restore
    // nothing, so the node goes to the root group instead.
    if (const XMLNodePtr previous = node->child("PreviousParentGroup")) {
        if (const auto group = groupByUUID(previous->text); group && !isInRecycleBin(group->node)) {
            moveNode(node, group->node, time);
            return;
        }
    }
    moveNode(node, rootGroup(), time);
}

// The root group has no parent and is therefore left alone, as is a node that is not in the tree.
// The record in DeletedObjects keeps the node's UUID after the node is gone.
void Vault::deletePermanently(const XMLNodePtr& node, std::chrono::system_clock::time_point time) {
    const std::optional<VaultGroup> parent = parentGroup(node);
    if (!parent) return;
    std::erase(parent->node->children, node);
    root->ensureChild("Root")->ensureChild("DeletedObjects")->children.push_back(
        deletionRecord(node->childText("UUID"), time));
}
