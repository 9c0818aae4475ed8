#pragma once
// Byte buffers of the vault.
#include <cstdint>
#include <vector>

using Bytes = std::vector<std::uint8_t>;
