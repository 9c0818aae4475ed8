/*
 * Reads and changes groups directly in the vault's XML tree. A VaultGroup holds only a node
 * pointer, so copies of it refer to the same element, and even its const methods can change the
 * tree. Nothing is cached: entries and subgroups are collected anew from the children at each
 * call.
 */
#include "VaultCore/VaultGroup.h"

#include "VaultCore/KDBXTime.h"
#include "VaultCore/VaultText.h"

XMLNodePtr VaultGroup::makeNode(std::string_view name, std::chrono::system_clock::time_point now) {
    return XMLNode::make("Group", {}, {},
                         {XMLNode::make("UUID", {}, KDBXUUID::generate()),
                          XMLNode::make("Name", {}, VaultText::xmlCleaned(name)), XMLNode::make("Notes"),
                          XMLNode::make("IconID", {}, "48"), Times::makeNode(now),
                          XMLNode::make("IsExpanded", {}, "True")});
}

std::string VaultGroup::uuid() const { return node->childText("UUID"); }
std::string VaultGroup::name() const { return node->childText("Name"); }

// The name goes through the same cleaning as in makeNode.
void VaultGroup::setName(std::string_view name, std::chrono::system_clock::time_point now) const {
    node->ensureChild("Name")->text = VaultText::xmlCleaned(name);
    node->ensureChild("Times")->ensureChild("LastModificationTime")->text = KDBXTime::encode(now);
}

// Looks at direct children only; a caller that wants the whole tree has to descend through
// groups().
std::vector<VaultEntry> VaultGroup::entries() const {
    std::vector<VaultEntry> out;
    for (const XMLNodePtr& c : node->children)
        if (c->name == "Entry") out.push_back(VaultEntry{c});
    return out;
}

std::vector<VaultGroup> VaultGroup::groups() const {
    std::vector<VaultGroup> out;
    for (const XMLNodePtr& c : node->children)
        if (c->name == "Group") out.push_back(VaultGroup{c});
    return out;
}

// The parent must not be null. The returned pointer is the node now in the tree, so later changes
// to it change the vault; the parent's own times are not touched.
XMLNodePtr VaultGroup::addGroup(std::string_view name, const XMLNodePtr& parent,
                                std::chrono::system_clock::time_point now) {
    XMLNodePtr group = makeNode(name, now);
    parent->children.push_back(group);
    return group;
}
