#pragma once
// The kind of a vault entry (stored in its custom data under "Tiloma.Typ"):
// which fields it offers and which checks apply.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class EntryKind {
public:
    enum Case { password, wlan, card, key, passkey, info, banking, identity, device };

    // One field of a kind's form; the value is stored under `key`.
    struct Field {
        std::string key;
        std::string label;
        bool isProtected = false;
        std::vector<std::string> choices;
        bool operator==(const Field&) const = default;
    };

    static constexpr std::array<Case, 9> allCases{password, wlan, card, key, passkey, info, banking, identity, device};
    static constexpr std::string_view customDataKey = "Tiloma.Typ";

    constexpr EntryKind(Case c = password) : case_(c) {}
    constexpr operator Case() const { return case_; }

    // Exact, case-sensitive.
    static std::optional<EntryKind> fromRawValue(std::string_view raw);
    std::string_view rawValue() const;
    std::string_view id() const { return rawValue(); }
    std::string_view title() const;
    std::string_view symbol() const;
    bool hasPassword() const;
    bool hasUserName() const;
    bool checksStrength() const;
    const std::vector<Field>& fields() const;

    static const std::vector<std::string>& wifiSecurityChoices();

private:
    Case case_;
};
