#pragma once
// One element of the vault's XML tree. Nodes are shared by reference
// (XMLNodePtr), so a view that holds a node sees every change made to it.
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "VaultCore/Bytes.h"
#include "VaultCore/ChaCha20.h"
#include "VaultCore/ProtectedValue.h"
#include "VaultCore/XMLName.h"

struct XMLNode;
using XMLNodePtr = std::shared_ptr<XMLNode>;

// The attributes of a node in one pointer: most nodes have none. Reads and
// changes like the vector it holds.
class XMLAttributes {
public:
    using value_type = std::pair<std::string, std::string>;
    using iterator = value_type*;
    using const_iterator = const value_type*;

    XMLAttributes() = default;
    XMLAttributes(std::vector<value_type> list)
        : list_(list.empty() ? nullptr : std::make_unique<std::vector<value_type>>(std::move(list))) {}
    XMLAttributes(std::initializer_list<value_type> list) : XMLAttributes(std::vector<value_type>(list)) {}
    XMLAttributes(const XMLAttributes& other) : XMLAttributes(other.list_ ? *other.list_ : std::vector<value_type>{}) {}
    XMLAttributes(XMLAttributes&&) noexcept = default;
    XMLAttributes& operator=(const XMLAttributes& other) {
        if (this != &other) *this = XMLAttributes(other);
        return *this;
    }
    XMLAttributes& operator=(XMLAttributes&&) noexcept = default;

    iterator begin() { return list_ ? list_->data() : nullptr; }
    iterator end() { return list_ ? list_->data() + list_->size() : nullptr; }
    const_iterator begin() const { return list_ ? list_->data() : nullptr; }
    const_iterator end() const { return list_ ? list_->data() + list_->size() : nullptr; }
    std::size_t size() const { return list_ ? list_->size() : 0; }
    bool empty() const { return size() == 0; }
    value_type& operator[](std::size_t i) { return (*list_)[i]; }
    const value_type& operator[](std::size_t i) const { return (*list_)[i]; }

    void reserve(std::size_t n) { vector().reserve(n); }
    template <typename... A>
    value_type& emplace_back(A&&... a) {
        return vector().emplace_back(std::forward<A>(a)...);
    }
    void erase(const_iterator at) {
        list_->erase(list_->begin() + (at - list_->data()));
        if (list_->empty()) list_.reset();
    }

    friend bool operator==(const XMLAttributes& a, const XMLAttributes& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const XMLAttributes& a, const std::vector<value_type>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    std::vector<value_type>& vector() {
        if (!list_) list_ = std::make_unique<std::vector<value_type>>();
        return *list_;
    }
    std::unique_ptr<std::vector<value_type>> list_;
};

// The protected value of a node, in one pointer: most nodes have none. Used
// like a std::optional. A sealed value never changes once made, so copies of
// a node share it, and work away from the tree may hold on to it.
class ProtectedSlot {
public:
    ProtectedSlot() = default;
    ProtectedSlot(std::nullopt_t) {}
    ProtectedSlot(ProtectedValue value) : value_(std::make_shared<const ProtectedValue>(std::move(value))) {}

    bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const ProtectedValue& operator*() const { return *value_; }
    const ProtectedValue* operator->() const { return value_.get(); }
    // The value itself, kept alive for as long as the caller holds it.
    std::shared_ptr<const ProtectedValue> shared() const { return value_; }
    void reset() { value_.reset(); }
    template <typename... A>
    const ProtectedValue& emplace(A&&... a) {
        value_ = std::make_shared<const ProtectedValue>(std::forward<A>(a)...);
        return *value_;
    }
    operator std::optional<ProtectedValue>() const {
        return value_ ? std::optional<ProtectedValue>(*value_) : std::nullopt;
    }

private:
    std::shared_ptr<const ProtectedValue> value_;
};

struct XMLNode {
    using Attribute = std::pair<std::string, std::string>;

    XMLName name;
    // After reading: sorted by name, without the "Protected" of a protected value.
    XMLAttributes attributes;
    // Character data and CDATA, concatenated; empty when protectedValue is set.
    std::string text;
    std::vector<XMLNodePtr> children;
    ProtectedSlot protectedValue;

    static XMLNodePtr make(XMLName name, std::vector<Attribute> attributes = {}, std::string text = {},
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
    // Children are compared for every node, protected ones included.
    bool matchesWritten(const XMLNode& readBack) const;
    // The attributes as a reader gets them back from what write gives:
    // cleaned, sorted by name, without the marker of a protected value.
    static std::vector<Attribute> writtenAttributes(const XMLNode& node);

    // The document with this node as document element. VaultError::locked
    // when a protected value can no longer be opened.
    Bytes xmlData(ByteView innerStreamKey) const;
    // The same document handed to `sink` in pieces of about `pieceSize`
    // bytes, so that it is never held whole; each piece is wiped after the
    // sink returns.
    using Sink = std::function<void(ByteView)>;
    static constexpr std::size_t pieceSize = 256 * 1024;
    void writeXML(ByteView innerStreamKey, const Sink& sink) const;
    // With a sink, `out` is handed over and emptied whenever it reaches pieceSize.
    void write(int depth, std::string& out, ChaCha20& stream, const Sink* sink = nullptr) const;

    // Markup characters as references; characters XML cannot hold dropped.
    static void escape(std::string_view text, bool inAttribute, std::string& out);
};
