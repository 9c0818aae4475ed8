#pragma once
// One element of the vault's XML tree. Nodes are shared by reference
// (XMLNodePtr), so a view that holds a node sees every change made to it.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "VaultCore/Bytes.h"
#include "VaultCore/ChaCha20.h"
#include "VaultCore/ProtectedValue.h"

struct XMLNode;
using XMLNodePtr = std::shared_ptr<XMLNode>;

struct XMLNode {
    using Attribute = std::pair<std::string, std::string>;

    std::string name;
    // After reading: sorted by name, without the "Protected" of a protected value.
    std::vector<Attribute> attributes;
    // Character data and CDATA, concatenated; empty when protectedValue is set.
    std::string text;
    std::vector<XMLNodePtr> children;
    std::optional<ProtectedValue> protectedValue;

    static XMLNodePtr make(std::string name, std::vector<Attribute> attributes = {}, std::string text = {},
                           std::vector<XMLNodePtr> children = {});

    // The first child of that name, appended empty when there is none.
    XMLNodePtr ensureChild(std::string_view childName);
    XMLNodePtr child(std::string_view childName) const;
    std::vector<XMLNodePtr> childrenNamed(std::string_view childName) const;
    // The first child of that name's text; empty when there is none.
    std::string childText(std::string_view childName) const;

    const std::string* attribute(std::string_view attributeName) const;
    // Replaces the first attribute of that name in place, or removes it for
    // nothing; a new name is appended.
    void setAttribute(std::string_view attributeName, std::optional<std::string> value);

    // A tree of new nodes; sealed values are copied as sealed boxes.
    XMLNodePtr deepCopy() const;
    // Names, texts, protected values by content, attributes in order and
    // children in order, recursively.
    bool matches(const XMLNode& other) const;
    // Whether `readBack`, parsed from what xmlData writes for this node, holds
    // the same content: the writer keeps only XML characters, leaves out
    // texts of nodes with children, and the reader sorts attributes.
    bool matchesWritten(const XMLNode& readBack) const;

    // The document with this node as document element. VaultError::locked
    // when a protected value can no longer be opened.
    Bytes xmlData(ByteView innerStreamKey) const;
    void write(int depth, std::string& out, ChaCha20& stream) const;

    // Markup characters as references; characters XML cannot hold dropped.
    static void escape(std::string_view text, bool inAttribute, std::string& out);
};
