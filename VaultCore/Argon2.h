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

// Work beyond any sane setting is refused as damage, so that a crafted file
// cannot keep the program busy for hours or take all memory.
inline constexpr std::uint32_t iterationCap = 10'000;
inline constexpr std::uint64_t memoryCapKiB = 4ull * 1024 * 1024;  // 4 GiB

// The key of a file can only be checked after the derivation, so its work
// is bounded as a whole: memory times passes, in KiB, per lane computed side
// by side (at most four lanes count). 1 GiB and one pass on one lane takes a
// few seconds; the defaults of KeePass programs (64 MiB and a few dozen
// passes at most) stay well below.
inline constexpr std::uint64_t workCap = 1ull << 20;
inline constexpr std::uint32_t lanesCounted = 4;
bool withinWorkCap(std::uint64_t memoryKiB, std::uint64_t iterations, std::uint64_t parallelism);

// The raw Argon2 output of outputLength bytes. A failed allocation and work
// beyond the cap are VaultError::kdfTooLarge, every other failure
// VaultError::damaged.
SecureBytes hash(ByteView password, const Argon2Params& params, std::size_t outputLength);

}  // namespace Argon2
