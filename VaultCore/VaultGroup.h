#pragma once
// A group of the vault: a view over its "Group" element.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "VaultCore/Times.h"
#include "VaultCore/VaultEntry.h"
#include "VaultCore/XMLNode.h"

struct VaultGroup {
    XMLNodePtr node;

    // A new, unattached group element: UUID, name, empty notes, icon 48,
    // a time block of the moment given, expanded.
    static XMLNodePtr makeNode(std::string_view name,
                               std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

    std::string uuid() const;
    std::string name() const;
    // Also stamps "Times"/"LastModificationTime" with the moment given.
    void setName(std::string_view name, std::chrono::system_clock::time_point now = std::chrono::system_clock::now()) const;
    // The group's own entries and subgroups, in document order.
    std::vector<VaultEntry> entries() const;
    std::vector<VaultGroup> groups() const;
    Times times() const { return Times{node}; }

    // A new group appended as the parent's last child.
    static XMLNodePtr addGroup(std::string_view name, const XMLNodePtr& parent,
                               std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
};
