#pragma once
// Byte buffers of the vault and the small helpers over them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

namespace ByteTools {
// Overwrites memory in a way the compiler cannot drop.
void wipeMemory(void* data, std::size_t size) noexcept;
}  // namespace ByteTools

// Allocator that overwrites every block with zeros before giving it back, so
// that key material does not linger in freed memory (also after a vector grew).
template <typename T>
struct WipingAllocator {
    using value_type = T;
    WipingAllocator() noexcept = default;
    template <typename U>
    WipingAllocator(const WipingAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, std::size_t n) noexcept {
        ByteTools::wipeMemory(p, n * sizeof(T));
        std::allocator<T>().deallocate(p, n);
    }
    template <typename U>
    bool operator==(const WipingAllocator<U>&) const noexcept {
        return true;
    }
};

// Buffer for key material: passwords, composite, derived and transformed keys.
using SecureBytes = std::vector<std::uint8_t, WipingAllocator<std::uint8_t>>;

namespace ByteTools {

Bytes uint32LE(std::uint32_t value);
Bytes uint64LE(std::uint64_t value);
std::uint32_t readUInt32LE(const std::uint8_t* p);
std::uint64_t readUInt64LE(const std::uint8_t* p);

// Two lower-case digits per byte, no separator.
std::string hexString(ByteView bytes);
// White space anywhere is ignored; nothing for an odd count or a non-digit.
std::optional<Bytes> fromHex(std::string_view text);
// Standard alphabet with padding, no line breaks or blanks.
std::optional<Bytes> fromBase64(std::string_view text);
// Standard alphabet with padding, no line breaks.
std::string base64(ByteView bytes);
void appendBase64(std::string& out, ByteView bytes);

// Never stops early on a difference; different lengths are unequal.
bool constantTimeEquals(ByteView a, ByteView b);
void wipe(std::span<std::uint8_t> bytes) noexcept;

inline ByteView view(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
inline std::string_view text(ByteView bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace ByteTools
