#pragma once
// An entry of the vault: a view over its "Entry" element that reads and
// changes the element's children in place.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VaultCore/Times.h"
#include "VaultCore/XMLNode.h"

struct VaultEntry {
    XMLNodePtr node;

    // A new, unattached entry element: UUID, icon 0, empty colours, URL
    // override and tags, a time block of the moment given.
    static XMLNodePtr makeNode(std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

    std::string uuid() const;

    // The "Value" of the first "String" whose first "Key" has that text.
    XMLNodePtr valueNode(std::string_view key) const;
    // The same, created when missing: a new "String" stands before the first
    // "AutoType", "History", "Binary" or "CustomData".
    XMLNodePtr ensureValueNode(std::string_view key) const;
    // The value, unsealed when protected; empty when missing or locked.
    std::string fieldValue(std::string_view key) const;
    std::string title() const { return fieldValue("Title"); }
    std::string userName() const { return fieldValue("UserName"); }
    std::string url() const { return fieldValue("URL"); }
    std::string notes() const { return fieldValue("Notes"); }
    std::optional<ProtectedValue> protectedPassword() const;
    // Characters that XML cannot hold are dropped from the text.
    void setFieldValue(std::string_view key, std::string_view text) const;
    void setProtectedValue(std::string_view key, std::string_view text) const;

    // The "Entry" children of the first "History", in document order.
    std::vector<VaultEntry> history() const;

    std::optional<std::string> customData(std::string_view key) const;
    // A key is held once, at the end; removing the last item removes "CustomData".
    void setCustomData(std::string_view key, std::optional<std::string_view> value) const;

    Times times() const { return Times{node}; }
    std::optional<std::chrono::sys_seconds> creationTime() const { return times().creationTime(); }
    std::optional<std::chrono::sys_seconds> lastModificationTime() const { return times().lastModificationTime(); }
    std::optional<std::chrono::sys_seconds> lastAccessTime() const { return times().lastAccessTime(); }
    std::optional<std::chrono::sys_seconds> locationChanged() const { return times().locationChanged(); }
    std::optional<std::chrono::sys_seconds> expiryTime() const { return times().expiryTime(); }
};
