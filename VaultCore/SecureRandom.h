#pragma once
// Random bytes from OpenSSL's generator; a failure of the generator is
// VaultError::randomUnavailable, never a weaker fallback.
#include <cstddef>
#include <cstdint>
#include <span>

#include "VaultCore/Bytes.h"

namespace SecureRandom {

// Empty for 0 without asking the generator.
Bytes bytes(std::size_t count);
// Fills a buffer the caller owns (for key material in SecureBytes); on failure
// the buffer is zero-filled before the error is thrown.
void fill(std::span<std::uint8_t> target);
// Uniform in 0 ... bound-1 without modulo bias; bound must be above 0.
std::uint32_t uniform(std::uint32_t bound);

}  // namespace SecureRandom
