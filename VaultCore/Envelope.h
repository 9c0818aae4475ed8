#pragma once
// The outer envelope around a KDBX 4 file: Argon2id over the composite key,
// HKDF-SHA256 to an AES-256 key, AES-256-GCM with the 64-byte header as
// associated data. Layout: magic "TMV1", version (UInt16 1), Argon2 type (2),
// memory KiB, passes, lanes (UInt32 each), salt length (32), salt, nonce (12),
// ciphertext, tag (16); all integers little-endian.
#include <cstdint>
#include <span>
#include <string_view>

#include "VaultCore/Argon2.h"
#include "VaultCore/Bytes.h"

namespace Envelope {

inline constexpr std::string_view magic = "TMV1";
// Given to HKDF; never changes for version 1.
inline constexpr std::string_view infoLabel = "TMV1 envelope key, version 1";
inline constexpr std::size_t headerSize = 64;
inline constexpr std::size_t tagSize = 16;
inline constexpr std::size_t nonceSize = 12;

struct Header {
    Argon2Params params;
    Bytes nonce;

    // notAVault without the magic; damaged when shorter than 80 bytes or a
    // field is wrong or outside its limits (memory 8 MiB up to
    // KDF::maxMemoryKiB, 1 to 100 passes, 1 to 16 lanes).
    static Header read(ByteView file);
    // 64 bytes with a 32-byte salt; version, secret and associated data are
    // not written.
    Bytes encoded() const;

    bool operator==(const Header&) const = default;
};

bool isEnvelope(ByteView bytes);
// HKDF-SHA256 with an empty salt.
SecureBytes hkdf(ByteView keyMaterial, std::string_view info, std::size_t length);
SecureBytes deriveKey(ByteView compositeKey, const Argon2Params& params);

// Argon2Params::standard with the count, a fresh nonce.
Bytes seal(ByteView payload, ByteView compositeKey, std::uint32_t iterations);
// The sealing itself, with a key already derived for the header's parameters.
Bytes sealWithKey(ByteView payload, ByteView envelopeKey, const Header& header);
// The same around a payload already laid out in `file`: headerSize bytes of
// room before it, and capacity for the tag after it. Sealed where it stands.
void sealInPlace(Bytes& file, ByteView envelopeKey, const Header& header);
Bytes open(ByteView file, ByteView compositeKey);
// Opened where it stands: the payload inside `file`, decrypted.
std::span<std::uint8_t> openInPlace(std::span<std::uint8_t> file, ByteView envelopeKey);
// Any failure of the cipher is wrongKeyOrDamaged.
Bytes openWithKey(ByteView file, ByteView envelopeKey);

}  // namespace Envelope
