#include "VaultCore/Argon2.h"

#include <argon2.h>

#include <algorithm>
#include <thread>

#include "VaultCore/SecureRandom.h"
#include "VaultCore/VaultError.h"

std::optional<Argon2Params::Variant> Argon2Params::variantFromRawValue(std::uint32_t raw) {
    if (raw > 2) return std::nullopt;
    return static_cast<Variant>(raw);
}

Argon2Params Argon2Params::standard(std::uint32_t iterations) {
    Argon2Params p;
    p.variant = Variant::id;
    p.version = 0x13;
    p.salt = SecureRandom::bytes(32);
    p.memoryKiB = 32768;
    p.iterations = iterations >= 4 ? iterations : 3;
    p.parallelism = 2;
    return p;
}

namespace Argon2 {

bool withinWorkCap(std::uint64_t memoryKiB, std::uint64_t iterations, std::uint64_t parallelism) {
    const std::uint64_t lanes = std::clamp<std::uint64_t>(parallelism, 1, lanesCounted);
    // Both factors are checked first, so the product cannot overflow.
    if (memoryKiB > memoryCapKiB || iterations > iterationCap) return false;
    return memoryKiB * iterations <= workCap * lanes;
}

SecureBytes hash(ByteView password, const Argon2Params& params, std::size_t outputLength) {
    constexpr std::size_t limit = 0xFFFFFFFFu;
    if (params.iterations > iterationCap || params.memoryKiB > memoryCapKiB) throw VaultError::damaged();
    if (!withinWorkCap(params.memoryKiB, params.iterations, params.parallelism))
        throw VaultError::kdfTooLarge(params.memoryKiB, params.iterations);
    if (outputLength > limit || password.size() > limit || params.salt.size() > limit ||
        params.secret.size() > limit || params.associated.size() > limit)
        throw VaultError::damaged();

    SecureBytes out(outputLength, 0);
    // libargon2 may clear what it is given; it gets copies, which are wiped here.
    SecureBytes passwordCopy(password.begin(), password.end());
    SecureBytes secretCopy(params.secret.begin(), params.secret.end());

    argon2_context ctx{};
    ctx.out = out.data();
    ctx.outlen = static_cast<std::uint32_t>(outputLength);
    ctx.pwd = passwordCopy.data();
    ctx.pwdlen = static_cast<std::uint32_t>(passwordCopy.size());
    ctx.salt = const_cast<std::uint8_t*>(params.salt.data());
    ctx.saltlen = static_cast<std::uint32_t>(params.salt.size());
    ctx.secret = secretCopy.data();
    ctx.secretlen = static_cast<std::uint32_t>(secretCopy.size());
    ctx.ad = const_cast<std::uint8_t*>(params.associated.data());
    ctx.adlen = static_cast<std::uint32_t>(params.associated.size());
    ctx.t_cost = params.iterations;
    ctx.m_cost = params.memoryKiB;
    ctx.lanes = params.parallelism;
    // Lanes may be filled side by side; the result is the same as one after
    // another, and unlocking takes half the time with the usual two lanes.
    ctx.threads = std::max(1u, std::min(params.parallelism, std::thread::hardware_concurrency()));
    ctx.version = params.version;
    ctx.allocate_cbk = nullptr;
    ctx.free_cbk = nullptr;
    ctx.flags = ARGON2_DEFAULT_FLAGS;

    const int result = argon2_ctx(&ctx, static_cast<argon2_type>(params.variant));
    ByteTools::wipe(passwordCopy);
    ByteTools::wipe(secretCopy);
    if (result == ARGON2_OK) return out;
    if (result == ARGON2_MEMORY_ALLOCATION_ERROR) throw VaultError::kdfTooLarge(params.memoryKiB);
    throw VaultError::damaged();
}

}  // namespace Argon2
