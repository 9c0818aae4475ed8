#pragma once
// The typed name-value list of KDBX 4 headers, read and written byte for byte.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "VaultCore/Bytes.h"

struct VariantDictionary {
    struct Value {
        // Alternatives in this order; the index is the case.
        enum class Case { u32, u64, boolean, i32, i64, string, bytes };
        std::variant<std::uint32_t, std::uint64_t, bool, std::int32_t, std::int64_t, std::string, Bytes> payload;

        static Value u32(std::uint32_t v) { return {v}; }
        static Value u64(std::uint64_t v) { return {v}; }
        static Value boolean(bool v) { return {v}; }
        static Value i32(std::int32_t v) { return {v}; }
        static Value i64(std::int64_t v) { return {v}; }
        static Value string(std::string v) { return {std::move(v)}; }
        static Value bytes(Bytes v) { return {std::move(v)}; }

        Case kind() const { return static_cast<Case>(payload.index()); }
        // The payload when the value is of that type, else null.
        template <typename T>
        const T* get() const {
            return std::get_if<T>(&payload);
        }
        // A u32 never equals an i32 of the same number.
        bool operator==(const Value&) const = default;
    };

    // In file order, or in the order names were first set; names may repeat.
    std::vector<std::pair<std::string, Value>> items;

    // Any fault is VaultError::damaged; bytes after the terminator are ignored.
    static VariantDictionary parse(ByteView bytes);
    // Names and values of 2^31 bytes or more are refused with VaultError::damaged.
    Bytes encoded() const;

    // The value of the first item with that name.
    const Value* value(std::string_view name) const;
    // Replaces the first item with that name (or removes it for nothing);
    // a new name is appended.
    void set(std::string_view name, std::optional<Value> value);

    bool operator==(const VariantDictionary&) const = default;
};
