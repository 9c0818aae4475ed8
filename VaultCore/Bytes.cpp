/*
 * Wipes, converts and compares byte buffers. Integers are put together by shifts, so the result
 * does not depend on the byte order of the machine. The hex and base64 decoders return nothing at
 * the first bad character, never a partial result.
 */
#include "VaultCore/Bytes.h"

#include <openssl/crypto.h>

#include "VaultCore/VaultText.h"

namespace ByteTools {

void wipeMemory(void* data, std::size_t size) noexcept {
    if (data && size) OPENSSL_cleanse(data, size);
}

void wipe(std::span<std::uint8_t> bytes) noexcept { wipeMemory(bytes.data(), bytes.size()); }

Bytes uint32LE(std::uint32_t value) {
    Bytes out(4);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return out;
}

Bytes uint64LE(std::uint64_t value) {
    Bytes out(8);
    for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return out;
}

std::uint32_t readUInt32LE(const std::uint8_t* p) {
    std::uint32_t v = 0;
    // From the highest byte down: 01 02 00 00 gives 2, then 2 << 8 | 1 = 513. The caller must have
    // checked that four bytes are there.
    for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

std::uint64_t readUInt64LE(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

std::string hexString(ByteView bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0x0F]);
    }
    return out;
}

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::optional<Bytes> fromHex(std::string_view text) {
    // The text may be a key (key files): the copy is cleared on the way out.
    std::string digits = VaultText::withoutWhitespace(text);
    // Declared after digits and so destroyed before it, on each return and on an exception, while
    // the buffer still exists.
    struct Clear {
        std::string& s;
        ~Clear() { wipeMemory(s.data(), s.size()); }
    } clear{digits};
    if (digits.size() % 2 != 0) return std::nullopt;
    Bytes out;
    // With the full size reserved, push_back never moves the buffer and leaves no decoded bytes
    // behind in a freed one.
    out.reserve(digits.size() / 2);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int hi = hexDigit(digits[i]);
        const int lo = hexDigit(digits[i + 1]);
        if (hi < 0 || lo < 0) {
            // Bytes, unlike SecureBytes, frees its memory as it is, so the part decoded so far is
            // wiped here.
            wipe(out);
            return std::nullopt;
        }
        out.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
    }
    return out;
}

std::optional<Bytes> fromBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') {
        // The length is a multiple of four and not zero here, so the second last character exists.
        // An = further forward is no digit and fails in the loop.
        ++padding;
        if (text[text.size() - 2] == '=') ++padding;
    }
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < text.size() - padding; ++i) {
        const int d = base64Digit(text[i]);
        if (d < 0) return std::nullopt;
        group = group << 6 | static_cast<std::uint32_t>(d);
        if (i % 4 == 3) {
            out.push_back(static_cast<std::uint8_t>(group >> 16));
            out.push_back(static_cast<std::uint8_t>(group >> 8));
            out.push_back(static_cast<std::uint8_t>(group));
            group = 0;
        }
    }
    // The unfinished group holds 12 bits for one byte or 18 bits for two; the spare low 4 or 2
    // bits are dropped. "TQ==" gives 19 << 6 | 16 = 1232, and 1232 >> 4 = 77, the letter M.
    if (padding == 2) {
        out.push_back(static_cast<std::uint8_t>(group >> 4));
    } else if (padding == 1) {
        out.push_back(static_cast<std::uint8_t>(group >> 10));
        out.push_back(static_cast<std::uint8_t>(group >> 2));
    }
    return out;
}

void appendBase64(std::string& out, ByteView bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::size_t start = out.size();
    // Four characters per started group of three: 4 bytes need (4 + 2) / 3 * 4 = 8. The pointer is
    // taken after the resize, which may move the text.
    out.resize(start + (bytes.size() + 2) / 3 * 4);
    char* p = out.data() + start;
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t g = std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
        *p++ = alphabet[g >> 18];
        *p++ = alphabet[(g >> 12) & 63];
        *p++ = alphabet[(g >> 6) & 63];
        *p++ = alphabet[g & 63];
    }
    if (const std::size_t rest = bytes.size() - i) {
        // Missing bytes count as zero bits: the single byte 77 gives 19 and 16, T and Q, then two
        // padding signs.
        std::uint32_t g = std::uint32_t{bytes[i]} << 16;
        if (rest == 2) g |= std::uint32_t{bytes[i + 1]} << 8;
        *p++ = alphabet[g >> 18];
        *p++ = alphabet[(g >> 12) & 63];
        *p++ = rest == 2 ? alphabet[(g >> 6) & 63] : '=';
        *p++ = '=';
    }
}

std::string base64(ByteView bytes) {
    std::string out;
    appendBase64(out, bytes);
    return out;
}

bool constantTimeEquals(ByteView a, ByteView b) {
    if (a.size() != b.size()) return false;
    // Empty views may hold null pointers, which stay out of the library call.
    if (a.empty()) return true;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace ByteTools
