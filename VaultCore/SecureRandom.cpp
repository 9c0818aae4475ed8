/*
 * Draws random bytes through OpenSSL's RAND_bytes; bytes and uniform both go through fill, so a
 * generator failure reaches their callers as the same exception.
 */
#include "VaultCore/SecureRandom.h"

#include <openssl/rand.h>

#include <algorithm>
#include <climits>

#include "VaultCore/VaultError.h"

namespace SecureRandom {

void fill(std::span<std::uint8_t> target) {
    std::size_t done = 0;
    while (done < target.size()) {
        // RAND_bytes takes an int length, so a larger buffer is filled in chunks.
        const std::size_t chunk = std::min<std::size_t>(target.size() - done, INT_MAX);
        if (RAND_bytes(target.data() + done, static_cast<int>(chunk)) != 1) {
            ByteTools::wipe(target);
            throw VaultError::randomUnavailable();
        }
        done += chunk;
    }
}

Bytes bytes(std::size_t count) {
    Bytes out(count);
    fill(out);
    return out;
}

std::uint32_t uniform(std::uint32_t bound) {
    // The largest multiple of bound that fits; draws at or above it are redrawn.
    const std::uint32_t limit = 0xFFFFFFFFu - (0xFFFFFFFFu % bound);
    for (;;) {
        std::uint8_t raw[4];
        fill(raw);
        const std::uint32_t value = ByteTools::readUInt32LE(raw);
        // With bound 10 the limit is 4294967290, so each remainder has equally many draws below
        // it.
        if (value < limit) return value % bound;
    }
}

}  // namespace SecureRandom
