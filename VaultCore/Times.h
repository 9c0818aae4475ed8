#pragma once
// The time stamps of an entry or group: the children of its "Times" element.
#include <chrono>
#include <optional>
#include <string_view>

#include "VaultCore/XMLNode.h"

struct Times {
    XMLNodePtr owner;

    // The seven-child time block, all times set to the one moment given.
    static XMLNodePtr makeNode(std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

    // The owner's first "Times", its first child of that name, decoded.
    std::optional<std::chrono::sys_seconds> time(std::string_view name) const;
    std::optional<std::chrono::sys_seconds> creationTime() const { return time("CreationTime"); }
    std::optional<std::chrono::sys_seconds> lastModificationTime() const { return time("LastModificationTime"); }
    std::optional<std::chrono::sys_seconds> lastAccessTime() const { return time("LastAccessTime"); }
    std::optional<std::chrono::sys_seconds> locationChanged() const { return time("LocationChanged"); }
    // Only when "Expires" reads "true" in any letter case.
    std::optional<std::chrono::sys_seconds> expiryTime() const;
};
