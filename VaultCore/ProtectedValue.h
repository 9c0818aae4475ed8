#pragma once
// A secret value of the vault tree, never held in plain text: sealed with
// ChaCha20-Poly1305 under one process-wide session key. Renewing that key
// (when the vault locks) makes every value sealed before unreadable at once.
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "VaultCore/Bytes.h"

struct ProtectedValue {
    // Seals the UTF-8 bytes of the text, or the bytes, under the current
    // session key with a fresh random nonce.
    explicit ProtectedValue(std::string_view text);
    explicit ProtectedValue(ByteView bytes);

    // The plain bytes; empty when the box cannot be opened.
    SecureBytes bytes() const;
    // The plain bytes; VaultError::locked when the box cannot be opened.
    SecureBytes requireBytes() const;
    // The plain bytes handed to `take` in pieces of `pieceSize` (the last may
    // be shorter), each wiped afterwards, so that a long value is never held
    // open whole. The box is verified at the end: VaultError::locked then, as
    // with requireBytes, when it cannot be opened.
    void requireInPieces(std::size_t pieceSize, const std::function<void(std::span<std::uint8_t>)>& take) const;
    // The plain bytes as UTF-8, ill-formed sequences replaced by U+FFFD.
    std::string string() const;
    // The number of plain bytes, read from the box's length without opening it.
    std::size_t size() const { return box.size() > 28 ? box.size() - 28 : 0; }
    // Both open to equal bytes (a box that cannot be opened counts as empty).
    bool sameBytes(const ProtectedValue& other) const;
    bool operator==(const ProtectedValue& other) const { return sameBytes(other); }

    struct SessionKey {
        // Replaces the key with a fresh random 256-bit key.
        static void renew();
    };

    // Nonce (12 bytes), ciphertext, tag (16 bytes).
    Bytes box;
};
