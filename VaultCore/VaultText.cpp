#include "VaultCore/VaultText.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes the code point at pos and advances pos past it; an ill-formed
// sequence gives kInvalid and advances by one byte.
char32_t next(std::string_view t, std::size_t& pos) {
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(t[i]); };
    const std::uint8_t b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    std::size_t length;
    char32_t c;
    char32_t minimum;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2, c = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, c = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, c = b0 & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return kInvalid;
    }
    if (t.size() - pos < length) {
        ++pos;
        return kInvalid;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const std::uint8_t b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return kInvalid;
        }
        c = (c << 6) | (b & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return kInvalid;
    }
    pos += length;
    return c;
}

}  // namespace

namespace VaultText {

bool isValidUTF8(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size())
        if (next(text, pos) == kInvalid) return false;
    return true;
}

bool isWhitespace(char32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
        case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

std::string_view trimmed(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t pos = begin;
        if (!isWhitespace(next(text, pos))) break;
        begin = pos;
    }
    // Walk forward, remembering where the last non-white character ended.
    std::size_t end = begin;
    std::size_t pos = begin;
    while (pos < text.size()) {
        if (!isWhitespace(next(text, pos))) end = pos;
    }
    return text.substr(begin, end - begin);
}

std::string withoutWhitespace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        if (!isWhitespace(next(text, pos))) out.append(text.substr(start, pos - start));
    }
    return out;
}

}  // namespace VaultText
