#pragma once
// The 32-byte key condensed from the master password and an optional key file,
// as KeePass and KeePassXC build it.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "VaultCore/Bytes.h"

struct CompositeKey {
    // SHA-256 of the password part (SHA-256 of its UTF-8 bytes, also for the
    // empty password) followed by the key-file part. A key file that cannot
    // be read as a key is VaultError::badKeyFile.
    CompositeKey(std::optional<std::string_view> password, std::optional<ByteView> keyFile = std::nullopt);

    // The key of a key file: XML (1.0 or 2.0), 64 hexadecimal digits, 32 raw
    // bytes, or the SHA-256 of any other file.
    static SecureBytes keyFileKey(ByteView file);
    static SecureBytes xmlKeyFileKey(std::string_view text);
    // First element of that name found by plain text search: its attribute
    // text and its content; nothing when a piece is missing.
    static std::optional<std::pair<std::string, std::string>> xmlElement(std::string_view name, std::string_view text);

    bool operator==(const CompositeKey& other) const;

    // Always 32 bytes.
    SecureBytes bytes;
};
