/*
 * Decodes UTF-8 and builds on that the text operations of the vault: splitting, trimming,
 * classifying, repairing and reading numbers. Two decoders work side by side. `next` steps over
 * one byte at an error and serves the scalar functions, while `sequenceLength` measures whole
 * broken pieces for the repairing and XML functions. Both accept the same well-formed sequences.
 * Functions returning string_view point into the caller's text, which must outlive them.
 */
#include "VaultCore/VaultText.h"

#include <charconv>

#include <utf8proc.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Lies above 0x10FFFF, the highest code point, so no decoded character can equal it.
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
    // Written as a subtraction so that a sequence cut off by the end of the text is caught before
    // its missing bytes are read.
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
    // `minimum` rejects overlong forms: C0 80 would decode to 0, which needs only one byte.
    // Surrogates and values above 0x10FFFF are no characters in UTF-8 either.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return kInvalid;
    }
    pos += length;
    return c;
}

// The scalar at pos, with U+FFFD for an ill-formed byte.
char32_t nextScalar(std::string_view t, std::size_t& pos) {
    const char32_t c = next(t, pos);
    return c == kInvalid ? 0xFFFD : c;
}

utf8proc_category_t category(char32_t c) { return utf8proc_category(static_cast<utf8proc_int32_t>(c)); }

// Length of the well-formed sequence at pos, or the negative length of its
// maximal ill-formed subpart.
int sequenceLength(std::string_view t, std::size_t pos) {
    const auto b0 = static_cast<std::uint8_t>(t[pos]);
    if (b0 < 0x80) return 1;
    int length;
    // The narrower limits apply to the second byte only: E0 and F0 exclude overlong forms, ED
    // excludes surrogates, F4 values above U+10FFFF. The loop then returns to 80..BF.
    std::uint8_t low = 0x80, high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) low = 0xA0;
        if (b0 == 0xED) high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;
    } else {
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        // The count covers the bytes that fitted so far. E2 82 followed by "A" gives -2, so the
        // repair puts one U+FFFD for both bytes and goes on at "A".
        if (pos + i >= t.size()) return -i;
        const auto b = static_cast<std::uint8_t>(t[pos + i]);
        if (b < low || b > high) return -i;
        low = 0x80, high = 0xBF;
    }
    return length;
}

// Expects a length that sequenceLength found well-formed. Surrogates need no test here because
// they are rejected there.
bool xmlAllowed(std::string_view t, std::size_t pos, int length) {
    const auto b0 = static_cast<std::uint8_t>(t[pos]);
    if (length == 1) return b0 >= 0x20 || b0 == 0x09 || b0 == 0x0A || b0 == 0x0D;
    // U+FFFE and U+FFFF are EF BF BE and EF BF BF.
    if (length == 3 && b0 == 0xEF && static_cast<std::uint8_t>(t[pos + 1]) == 0xBF)
        return static_cast<std::uint8_t>(t[pos + 2]) < 0xBE;
    return true;
}

}  // namespace

namespace VaultText {

std::vector<char32_t> scalars(std::string_view text) {
    std::vector<char32_t> out;
    // An upper bound, since each scalar takes at least one byte.
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) out.push_back(nextScalar(text, pos));
    return out;
}

std::vector<std::string_view> graphemes(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    std::size_t pos = 0;
    utf8proc_int32_t state = 0;
    char32_t previous = 0;
    while (pos < text.size()) {
        const std::size_t here = pos;
        const char32_t c = nextScalar(text, pos);
        // A break needs a scalar before it, hence the test for the first one. `state` must last
        // through the whole loop, because some breaks, such as those between flag letters, depend
        // on more than two neighbours.
        if (here > start &&
            utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(previous), static_cast<utf8proc_int32_t>(c),
                                             &state)) {
            out.push_back(text.substr(start, here - start));
            start = here;
        }
        previous = c;
    }
    if (pos > start) out.push_back(text.substr(start, pos - start));
    return out;
}

char32_t readScalar(std::string_view text, std::size_t& pos) { return nextScalar(text, pos); }

char32_t firstScalar(std::string_view text) {
    std::size_t pos = 0;
    // Empty text gives 0, the same as text that begins with a NUL character.
    return text.empty() ? 0 : nextScalar(text, pos);
}

std::string fromScalar(char32_t c) {
    // Four bytes are the longest UTF-8 encoding of a character.
    utf8proc_uint8_t buffer[4];
    const auto length = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), buffer);
    return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

// Covers spaces within a line, including the no-break space; line breaks are not blanks here,
// unlike in isWhitespace.
bool isBlank(char32_t c) { return c == U'\t' || category(c) == UTF8PROC_CATEGORY_ZS; }

std::string_view trimmedBlanks(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t pos = begin;
        if (!isBlank(nextScalar(text, pos))) break;
        begin = pos;
    }
    // UTF-8 is read forward only, so `end` moves up after each non-blank. In "  a b " it becomes 3
    // and then 5, which gives "a b".
    std::size_t end = begin;
    std::size_t pos = begin;
    while (pos < text.size())
        if (!isBlank(nextScalar(text, pos))) end = pos;
    return text.substr(begin, end - begin);
}

bool isLetter(char32_t c) {
    switch (category(c)) {
        case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT: case UTF8PROC_CATEGORY_LM:
        // NL holds letter-like numbers such as the Roman numeral U+2160, which therefore count as
        // letter and as number.
        case UTF8PROC_CATEGORY_LO: case UTF8PROC_CATEGORY_NL:
            return true;
        default:
            return false;
    }
}

bool isNumber(char32_t c) {
    const auto k = category(c);
    return k == UTF8PROC_CATEGORY_ND || k == UTF8PROC_CATEGORY_NL || k == UTF8PROC_CATEGORY_NO;
}

std::optional<int> decimalDigitValue(char32_t c) {
    if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
    if (category(c) != UTF8PROC_CATEGORY_ND) return std::nullopt;
    // Decimal digits come in runs of ten from 0 to 9, and runs may follow one
    // another (the mathematical digits), so count from the start of the run.
    char32_t start = c;
    while (start > 0 && category(start - 1) == UTF8PROC_CATEGORY_ND) --start;
    // U+1D7D9 lies 11 places after the start of its run at U+1D7CE, so 11 % 10 gives the digit 1.
    return static_cast<int>((c - start) % 10);
}

bool isLowercase(char32_t c) { return category(c) == UTF8PROC_CATEGORY_LL; }

bool isUppercase(char32_t c) {
    const auto k = category(c);
    // Titlecase letters, such as the single character U+01C5, count as uppercase too.
    return k == UTF8PROC_CATEGORY_LU || k == UTF8PROC_CATEGORY_LT;
}

// Maps one scalar to one scalar, so mappings to several characters are not made. Ill-formed bytes
// come out as U+FFFD.
std::string lowercased(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size())
        out += fromScalar(static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(nextScalar(text, pos)))));
    return out;
}

std::string nfc(std::string_view text) {
    utf8proc_uint8_t* mapped = nullptr;
    const auto length = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                     static_cast<utf8proc_ssize_t>(text.size()), &mapped,
                                     static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    // utf8proc reports errors, ill-formed UTF-8 among them, as a negative length; the text is then
    // returned as it came.
    if (length < 0) return std::string(text);
    std::string out(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(length));
    // utf8proc_map allocates the result with malloc and leaves freeing it to the caller.
    std::free(mapped);
    return out;
}

std::string repaired(std::string_view text) {
    if (isValidUTF8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const int n = sequenceLength(text, pos);
        if (n > 0) {
            out.append(text.substr(pos, static_cast<std::size_t>(n)));
            pos += static_cast<std::size_t>(n);
        } else {
            out.append("\xEF\xBF\xBD");
            // A negative length is at least one byte, so the loop always moves on.
            pos += static_cast<std::size_t>(-n);
        }
    }
    return out;
}

bool isXMLClean(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const int n = sequenceLength(text, pos);
        if (n < 0 || !xmlAllowed(text, pos, n)) return false;
        pos += static_cast<std::size_t>(n);
    }
    return true;
}

// Treats two kinds of trouble differently: ill-formed bytes become U+FFFD, whereas well-formed
// characters that XML forbids, such as U+0001, are dropped.
std::string xmlCleaned(std::string_view text) {
    if (isXMLClean(text)) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const int n = sequenceLength(text, pos);
        if (n < 0) {
            out.append("\xEF\xBF\xBD");
            pos += static_cast<std::size_t>(-n);
            continue;
        }
        if (xmlAllowed(text, pos, n)) out.append(text.substr(pos, static_cast<std::size_t>(n)));
        pos += static_cast<std::size_t>(n);
    }
    return out;
}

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
            // An ill-formed byte arrives here as kInvalid and is no white space, so trimming keeps
            // it.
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
        // Copies the original bytes instead of encoding the scalar anew, so ill-formed ones stay
        // unchanged.
        if (!isWhitespace(next(text, pos))) out.append(text.substr(start, pos - start));
    }
    return out;
}

std::optional<std::int64_t> integer(std::string_view text) {
    std::string_view digits;
    if (text.starts_with('+')) {
        // from_chars accepts a minus but no plus, so the plus is removed. "+-5" still fails,
        // because `digits` then begins with the minus.
        text.remove_prefix(1);
        digits = text;
    } else {
        digits = text.starts_with('-') ? text.substr(1) : text;
    }
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Reached with digits only, so this catches values outside the 64-bit range.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Stops after `most` digits even if more follow: at most 2, "2024" gives 20 and moves pos by 2.
// With fewer than `least` digits pos and value stay unchanged, so the caller can try something
// else. `most` must not exceed 9, or the int may overflow.
bool readDigits(std::string_view text, std::size_t& pos, std::size_t least, std::size_t most, int& value) {
    std::size_t n = 0;
    int v = 0;
    while (pos + n < text.size() && n < most && text[pos + n] >= '0' && text[pos + n] <= '9') {
        v = v * 10 + (text[pos + n] - '0');
        ++n;
    }
    if (n < least) return false;
    value = v;
    pos += n;
    return true;
}

}  // namespace VaultText
