#pragma once
// The name of an XML element, in one word: the names of KeePass files are
// shared constants, any other name is held by its node alone. A vault holds
// millions of names, and most of them are the same few dozen.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

class XMLName {
public:
    XMLName() = default;
    XMLName(std::string_view name);
    XMLName(const char* name) : XMLName(std::string_view(name)) {}
    XMLName(const std::string& name) : XMLName(std::string_view(name)) {}
    XMLName(const XMLName& other);
    XMLName(XMLName&& other) noexcept : bits_(other.bits_) { other.bits_ = 0; }
    XMLName& operator=(const XMLName& other);
    XMLName& operator=(XMLName&& other) noexcept;
    ~XMLName();

    std::string_view view() const;
    operator std::string_view() const { return view(); }
    operator std::string() const { return std::string(view()); }
    bool empty() const { return view().empty(); }
    // Whether the name holds memory of its own (not one of the shared names).
    bool owned() const { return (bits_ & 1u) != 0; }

    friend bool operator==(const XMLName& a, const XMLName& b) { return a.view() == b.view(); }
    friend bool operator==(const XMLName& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const XMLName& a, const std::string& b) { return a.view() == b; }
    friend bool operator==(const XMLName& a, const char* b) { return a.view() == b; }
    friend std::ostream& operator<<(std::ostream& out, const XMLName& n) { return out << n.view(); }

private:
    // A shared name's std::string_view, or (low bit set) an own std::string.
    std::uintptr_t bits_ = 0;
};
