/*
 * Turns element names into tagged addresses and back. An empty name is zero, a name from the fixed
 * list is the even address of its list entry, found by hashing, and any other is the address of a
 * heap string with the low bit set. Construction picks the form, and copying, moving, reading and
 * destruction go by those bits. Only the marked form owns memory, so each object must free its own
 * string.
 */
#include "VaultCore/XMLName.h"

#include <array>

namespace {

// The elements of KDBX 4 documents as KeePass programs write them.
constexpr std::string_view shared[] = {
    "KeePassFile", "Meta", "Generator", "HeaderHash", "SettingsChanged", "DatabaseName", "DatabaseNameChanged",
    "DatabaseDescription", "DatabaseDescriptionChanged", "DefaultUserName", "DefaultUserNameChanged",
    "MaintenanceHistoryDays", "Color", "MasterKeyChanged", "MasterKeyChangeRec", "MasterKeyChangeForce",
    "MasterKeyChangeForceOnce", "MemoryProtection", "ProtectTitle", "ProtectUserName", "ProtectPassword",
    "ProtectURL", "ProtectNotes", "CustomIcons", "Icon", "UUID", "Data", "Name", "LastModificationTime",
    "RecycleBinEnabled", "RecycleBinUUID", "RecycleBinChanged", "EntryTemplatesGroup", "EntryTemplatesGroupChanged",
    "HistoryMaxItems", "HistoryMaxSize", "LastSelectedGroup", "LastTopVisibleGroup", "Binaries", "Binary",
    "CustomData", "Item", "Key", "Value", "Root", "Group", "Notes", "IconID", "CustomIconUUID", "Times",
    "CreationTime", "LastAccessTime", "ExpiryTime", "Expires", "UsageCount", "LocationChanged", "IsExpanded",
    "DefaultAutoTypeSequence", "EnableAutoType", "EnableSearching", "LastTopVisibleEntry", "PreviousParentGroup",
    "Tags", "Entry", "ForegroundColor", "BackgroundColor", "OverrideURL", "QualityCheck", "String", "AutoType",
    "Enabled", "DataTransferObfuscation", "DefaultSequence", "Association", "Window", "KeystrokeSequence", "History",
    "DeletedObjects", "DeletedObject", "DeletionTime"};

// Looked up for every element read: a small open table under a hash of the
// length and three letters, which tells these names apart in one or two
// probes, where a general string hash costs more than the whole lookup.
constexpr std::size_t tableSize = 512;

// The name must not be empty, since its first and last bytes are read. For "Key" the sum is 3 *
// 131 + 75 * 31 + 101 * 7 + 121 = 3546, which modulo 512 gives slot 474.
constexpr std::size_t nameHash(std::string_view name) {
    const auto at = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(name[i])); };
    const std::size_t n = name.size();
    return (n * 131 + at(0) * 31 + at(n / 2) * 7 + at(n - 1)) % tableSize;
}

struct SharedTable {
    std::array<const std::string_view*, tableSize> slots{};
    SharedTable() {
        for (const std::string_view& n : shared) {
            // A taken slot moves the name on to the next, wrapping at the end. Free slots must
            // remain, or a lookup of an unlisted name would never end.
            std::size_t i = nameHash(n);
            while (slots[i]) i = (i + 1) % tableSize;
            // Points into the static array, so the address stays valid and may be kept in a name's
            // bits_.
            slots[i] = &n;
        }
    }
};

const std::string_view* sharedName(std::string_view name) {
    static const SharedTable table;
    if (name.empty()) return nullptr;
    for (std::size_t i = nameHash(name);; i = (i + 1) % tableSize) {
        const std::string_view* slot = table.slots[i];
        // Insertion followed the same probe path, so a free slot proves that the name is not in
        // the list.
        if (!slot) return nullptr;
        if (*slot == name) return slot;
    }
}

std::uintptr_t own(std::string_view name) {
    // A std::string is aligned to more than one byte, which leaves the low bit free for the mark.
    // It has to be cleared before the address is used.
    return reinterpret_cast<std::uintptr_t>(new std::string(name)) | 1u;
}

}  // namespace

XMLName::XMLName(std::string_view name) {
    if (name.empty()) return;
    if (const std::string_view* s = sharedName(name))
        bits_ = reinterpret_cast<std::uintptr_t>(s);
    else
        bits_ = own(name);
}

// A shared address is simply copied; an own string is duplicated, so that no two names delete the
// same one.
XMLName::XMLName(const XMLName& other) : bits_(other.bits_ & 1u ? own(other.view()) : other.bits_) {}

XMLName& XMLName::operator=(const XMLName& other) {
    // The copy is made before anything is released: if its allocation throws, this name is
    // unchanged.
    if (this != &other) *this = XMLName(other);
    return *this;
}

XMLName& XMLName::operator=(XMLName&& other) noexcept {
    if (this != &other) {
        if (bits_ & 1u) delete reinterpret_cast<std::string*>(bits_ & ~std::uintptr_t{1});
        bits_ = other.bits_;
        // Without this the source's destructor would delete the string that now belongs here.
        other.bits_ = 0;
    }
    return *this;
}

XMLName::~XMLName() {
    if (bits_ & 1u) delete reinterpret_cast<std::string*>(bits_ & ~std::uintptr_t{1});
}

// The view of an own name lasts only until that name is assigned to or destroyed.
std::string_view XMLName::view() const {
    if (bits_ == 0) return {};
    if (bits_ & 1u) return *reinterpret_cast<const std::string*>(bits_ & ~std::uintptr_t{1});
    return *reinterpret_cast<const std::string_view*>(bits_);
}
