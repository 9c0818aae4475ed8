#pragma once
// Key derivation of a KDBX 4 file: AES-KDF or Argon2 (d or id), with its
// parameters read from and written to the header's variant dictionary.
#include <cstdint>
#include <utility>
#include <variant>

#include "VaultCore/Argon2.h"
#include "VaultCore/Bytes.h"
#include "VaultCore/VariantDictionary.h"

struct KDF {
    struct AES {
        Bytes seed;  // 32 bytes
        std::uint64_t rounds = 0;
        bool operator==(const AES&) const = default;
    };

    KDF(AES aes) : parameters(std::move(aes)) {}
    KDF(Argon2Params argon2) : parameters(std::move(argon2)) {}
    // Reads the KDF field of a header: VaultError unsupportedKdf, damaged or
    // kdfTooLarge.
    explicit KDF(const VariantDictionary& dictionary);

    // The parameters of the case, or null for the other case.
    const AES* aes() const { return std::get_if<AES>(&parameters); }
    const Argon2Params* argon2() const { return std::get_if<Argon2Params>(&parameters); }

    VariantDictionary dictionary() const;
    // The composite key stretched into the transformed key (32 bytes). Rounds
    // and passes are not bounded: under a KDFProgress the work is reported
    // and stops with KDFProgress::Cancelled once cancelled.
    SecureBytes transform(ByteView compositeKey) const;

    // Argon2id with Argon2Params::standard.
    static KDF standard(std::uint32_t iterations);
    // rounds times AES-256-ECB of the 32-byte key under the 32-byte seed, then SHA-256.
    static SecureBytes aesTransform(ByteView key, ByteView seed, std::uint64_t rounds);

    static const Bytes& aesKdfUUID();
    static const Bytes& argon2dUUID();
    static const Bytes& argon2idUUID();

    // Files that ask more Argon2 memory than this (in KiB) are refused with
    // kdfTooLarge; 1 GiB unless set otherwise.
    static std::uint64_t maxMemoryKiB();
    static void setMaxMemoryKiB(std::uint64_t kiB);

    bool operator==(const KDF&) const = default;

    std::variant<AES, Argon2Params> parameters;

private:
    static std::variant<AES, Argon2Params> read(const VariantDictionary& dictionary);
};
