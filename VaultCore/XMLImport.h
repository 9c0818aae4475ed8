#pragma once
// XML exports of other password managers, Password Depot's above all, read
// into the same table a CSV export becomes. No fixed schema: entries are
// recognised by the names of their fields, groups by the elements around
// them, earlier versions by their containers.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "VaultCore/Bytes.h"
#include "VaultCore/CSVTable.h"
#include "VaultCore/ImportField.h"

namespace XMLImport {

class Failure : public std::exception {
public:
    enum class Case { unreadable, noEntries };
    static Failure unreadable(std::string text) { return Failure(Case::unreadable, std::move(text)); }
    static Failure noEntries() { return Failure(Case::noEntries, {}); }

    Case fall() const { return case_; }
    const std::string& text() const { return text_; }
    const char* what() const noexcept override { return message_.c_str(); }
    bool operator==(const Failure& o) const { return case_ == o.case_ && text_ == o.text_; }

private:
    Failure(Case c, std::string text);
    Case case_;
    std::string text_;
    std::string message_;
};

// The document as a tree; nodes live in one list and refer to each other by index.
struct Node {
    std::string name;
    // Ascending by name.
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<std::uint32_t> children;
    std::int64_t parent = -1;
    bool isLeaf() const { return children.empty(); }
};

struct Document {
    std::vector<Node> nodes;  // nodes[0] is the document element
    const Node& root() const { return nodes.front(); }
    const Node& at(std::uint32_t i) const { return nodes[i]; }
    // ImportField::normalize of a name, worked out once per distinct name:
    // exports repeat a few names over thousands of elements.
    const std::string& normalized(const std::string& name) const;

private:
    mutable std::unordered_map<std::string, std::string> normalized_;
};

// Bounds of what a document may hold before it is refused as unreadable.
inline constexpr std::size_t maxDepth = 512;
inline constexpr std::size_t maxElements = 4'000'000;

// Well-formed XML without a document type declaration; never reads anything
// outside the bytes. Throws Failure::unreadable.
Document parse(ByteView data);
std::vector<std::uint32_t> entries(const Document& doc);
std::vector<std::pair<std::string, std::string>> pairs(const Document& doc, const Node& node);
bool isEntry(const Document& doc, const Node& node);
bool isHistory(const Document& doc, const Node& child);
std::vector<std::pair<std::string, std::string>> fields(const Document& doc, const Node& element);
std::string leafValue(const Node& leaf);
// An export's date format ("dd.mm.yyyy hh:nn:ss") as a Unicode date pattern.
std::string dateFormat(std::string_view format);
// The names of the named elements around the entry, outermost first, joined with "/".
std::string groupPath(const Document& doc, std::uint32_t entry);

// Throws Failure.
CSVTable table(ByteView data);
// Element paths with their counts and the number of entries, without any value.
std::string structure(ByteView data);

}  // namespace XMLImport
