#pragma once
// Argon2 parameters and the hash itself, computed by libargon2.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "VaultCore/Bytes.h"

struct Argon2Params {
    // The raw values are libargon2's type codes.
    enum class Variant : std::uint32_t { d = 0, i = 1, id = 2 };
    static std::optional<Variant> variantFromRawValue(std::uint32_t raw);

    Variant variant = Variant::id;
    std::uint32_t version = 0x13;
    Bytes salt;
    std::uint32_t memoryKiB = 0;
    std::uint32_t iterations = 0;
    std::uint32_t parallelism = 0;
    Bytes secret;
    Bytes associated;

    // Parameters of newly written files: Argon2id 1.3, 32 random salt bytes,
    // 32 MiB, two lanes, at least 3 passes.
    static Argon2Params standard(std::uint32_t iterations);

    bool operator==(const Argon2Params&) const = default;
};

namespace Argon2 {

// The raw Argon2 output of outputLength bytes (RFC 9106). Memory beyond
// KDF::maxMemoryKiB, or that cannot be had, is VaultError::kdfTooLarge;
// parameters out of range are VaultError::damaged. Passes are not bounded:
// under a KDFProgress the derivation reports its blocks and stops with
// KDFProgress::Cancelled once cancelled. Lanes are filled side by side; the
// result is the same as one after another.
SecureBytes hash(ByteView password, const Argon2Params& params, std::size_t outputLength);

}  // namespace Argon2
