#include "VaultCore/TOTP.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>

#include <utf8proc.h>

#include "VaultCore/VaultText.h"

namespace {

// A character's position is its 5-bit value: A is 0, Z is 25, 2 is 26 and 7 is 31.
constexpr std::string_view base32Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

// Only ASCII letters change, whatever the locale, so the bytes of multi-byte UTF-8 characters pass
// through untouched.
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string asciiLowercased(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), asciiLower);
    return out;
}

// Returns -1 for a character that is no hex digit; isWellFormedURI relies on that to refuse broken
// escapes.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Characters a URI may hold outside percent escapes (RFC 3986); anything
// else, such as blanks, quotes or non-ASCII, makes the whole URI unusable.
bool isURICharacter(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("-._~:/?#@!$&'()*+,;=%").find(c) != std::string_view::npos;
}

bool isWellFormedURI(std::string_view uri) {
    for (std::size_t i = 0; i < uri.size(); ++i) {
        if (!isURICharacter(uri[i])) return false;
        if (uri[i] == '%' && (i + 2 >= uri.size() || hexValue(uri[i + 1]) < 0 || hexValue(uri[i + 2]) < 0))
            return false;
    }
    // One fragment at most.
    const auto hash = uri.find('#');
    return hash == std::string_view::npos || uri.find('#', hash + 1) == std::string_view::npos;
}

// Only called on well-formed text, so every "%" has its two digits.
std::string percentDecoded(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%') {
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// A decimal integer as people write it: an optional sign, then digits only.
std::optional<long long> decimal(std::string_view s) {
    const bool negative = !s.empty() && s.front() == '-';
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc()) return std::nullopt;
    return negative ? -value : value;
}

// The caller must have matched the ten-character scheme prefix already, since it is cut off here
// unchecked. One unusable part rejects the whole URI instead of falling back to a default.
std::optional<TOTP> fromURI(std::string_view uri) {
    if (!isWellFormedURI(uri)) return std::nullopt;
    std::string_view rest = uri.substr(std::string_view("otpauth://").size());
    rest = rest.substr(0, rest.find('#'));

    // The authority ends at the first slash or question mark. From
    // "user@totp:443/label?secret=..." the next steps remove "user@" and ":443", leaving "totp";
    // the label is not evaluated.
    std::string_view authority = rest.substr(0, rest.find_first_of("/?"));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
        const std::string_view port = authority.substr(colon + 1);
        // An empty port, as in "totp:", passes because all_of is true for an empty range.
        if (!std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
        authority = authority.substr(0, colon);
    }
    if (asciiLowercased(percentDecoded(authority)) != "totp") return std::nullopt;

    std::map<std::string, std::string> items;
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        std::string_view query = rest.substr(question + 1);
        for (;;) {
            // Splitting comes before decoding, so an escaped "%26" or "%3D" stays part of its
            // value instead of acting as a separator.
            const auto amp = query.find('&');
            const std::string_view item = query.substr(0, amp);
            const auto equals = item.find('=');
            const std::string name = asciiLowercased(percentDecoded(item.substr(0, equals)));
            // An item without "=" gets an empty value; a bare "digits" therefore fails in decimal
            // and rejects the URI.
            const std::string value = equals == std::string_view::npos ? "" : percentDecoded(item.substr(equals + 1));
            items.emplace(name, value);  // the first occurrence wins
            if (amp == std::string_view::npos) break;
            query.remove_prefix(amp + 1);
        }
    }

    TOTP totp;
    const auto secret = items.find("secret");
    if (secret == items.end()) return std::nullopt;
    auto bytes = TOTP::base32Decode(secret->second);
    if (!bytes || bytes->empty()) return std::nullopt;
    totp.secret = std::move(*bytes);

    // These three parameters are optional: when absent, the TOTP keeps its default for the field.
    if (const auto d = items.find("digits"); d != items.end()) {
        const auto v = decimal(d->second);
        if (!v || *v < 6 || *v > 8) return std::nullopt;
        totp.digits = static_cast<int>(*v);
    }
    if (const auto p = items.find("period"); p != items.end()) {
        const auto v = decimal(p->second);
        if (!v || *v < 1 || *v > 300) return std::nullopt;
        totp.period = static_cast<int>(*v);
    }
    if (const auto a = items.find("algorithm"); a != items.end()) {
        std::string upper = a->second;
        // algorithmFromRawValue compares exactly, so upper-casing first lets "sha256" match
        // "SHA256".
        std::transform(upper.begin(), upper.end(), upper.begin(), asciiUpper);
        const auto algorithm = TOTP::algorithmFromRawValue(upper);
        if (!algorithm) return std::nullopt;
        totp.algorithm = *algorithm;
    }
    return totp;
}

// Seconds since 1970; negative and undefined moments count as 0, and the far
// future stops short of what a 64-bit counter holds.
double secondsSince1970(TOTP::Moment moment) {
    const double s = moment.time_since_epoch().count();
    // Written as a negation because every comparison with NaN is false; "s <= 0" would let NaN
    // through.
    if (!(s > 0)) return 0;
    // 1.8e19 lies just below 2^64, about 1.845e19; converting a larger double to std::uint64_t
    // would be undefined behaviour.
    return std::min(s, 1.8e19);
}

}  // namespace

std::optional<TOTP::Algorithm> TOTP::algorithmFromRawValue(std::string_view raw) {
    for (auto a : {Algorithm::sha1, Algorithm::sha256, Algorithm::sha512})
        if (raw == rawValue(a)) return a;
    return std::nullopt;
}

std::string_view TOTP::rawValue(Algorithm algorithm) {
    switch (algorithm) {
        case Algorithm::sha1: return "SHA1";
        case Algorithm::sha256: return "SHA256";
        case Algorithm::sha512: return "SHA512";
    }
    return "SHA1";
}

std::optional<TOTP> TOTP::parse(std::string_view text) {
    const std::string_view trimmed = VaultText::trimmed(text);
    // Text with this prefix never falls back to Base32, even when the URI is refused.
    if (asciiLowercased(trimmed.substr(0, 10)) == "otpauth://") return fromURI(trimmed);
    auto bytes = base32Decode(trimmed);
    if (!bytes || bytes->empty()) return std::nullopt;
    TOTP totp;
    totp.secret = std::move(*bytes);
    return totp;
}

// Gathers 5 bits per character and emits a byte once 8 are there. For "MZ", 12 * 32 + 25 = 409
// holds 10 bits: 409 >> 2 gives byte 102, and the low 2 bits wait for the next character. Padding,
// hyphens and blanks are skipped wherever they stand; fewer than 8 bits left at the end are
// dropped, so a single "A" gives an empty result.
std::optional<SecureBytes> TOTP::base32Decode(std::string_view text) {
    SecureBytes out;
    // Each character takes at least one byte of text, so this is enough room and the secret is not
    // moved by a reallocation.
    out.reserve(text.size() * 5 / 8);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (char32_t c : VaultText::scalars(text)) {
        if (c == U'=' || c == U'-' || VaultText::isBlank(c)) continue;
        // Upper-casing maps a few letters of other scripts into the alphabet (ı to I, ſ to S).
        const auto upper = static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c)));
        if (upper > 0x7F) return std::nullopt;
        const auto index = base32Alphabet.find(static_cast<char>(upper));
        if (index == std::string_view::npos) return std::nullopt;
        buffer = (buffer << 5) | static_cast<std::uint32_t>(index);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(buffer >> bits));
            buffer &= (1u << bits) - 1;
        }
    }
    ByteTools::wipeMemory(&buffer, sizeof buffer);
    return out;
}

std::string TOTP::code(Moment moment) const {
    // The number of whole periods since 1970. A period of 0 or below counts as 1, which avoids a
    // division by zero.
    const auto counter = static_cast<std::uint64_t>(std::floor(secondsSince1970(moment) / std::max(period, 1)));
    std::uint8_t message[8];
    // The counter goes into the MAC as eight bytes, most significant first.
    for (int i = 0; i < 8; ++i) message[i] = static_cast<std::uint8_t>(counter >> (56 - 8 * i));

    const SecureBytes mac = Digest::hmac(algorithm, secret, {ByteView(message)});
    // The low four bits of the last byte select where to read. The offset is at most 15, so the
    // last byte read is at index 18, inside even the 20 bytes of SHA-1.
    const std::size_t offset = mac.back() & 0x0F;
    // Masking with 0x7F clears the top bit, keeping the value below 2^31.
    const std::uint32_t value = (static_cast<std::uint32_t>(mac[offset] & 0x7F) << 24) |
                                (static_cast<std::uint32_t>(mac[offset + 1]) << 16) |
                                (static_cast<std::uint32_t>(mac[offset + 2]) << 8) | mac[offset + 3];

    // Nine digits is the ceiling because 10^9 still fits in 32 bits and 10^10 does not.
    const int n = std::clamp(digits, 1, 9);
    std::uint32_t modulus = 1;
    for (int i = 0; i < n; ++i) modulus *= 10;
    std::string text = std::to_string(value % modulus);
    // Restores leading zeros: with 6 digits, 1000042 leaves 42 and becomes "000042". The remainder
    // never has more than n digits, so the subtraction cannot wrap.
    return std::string(static_cast<std::size_t>(n) - text.size(), '0') + text;
}

// Ranges from 1 to the period, never 0: with period 30, second 59 gives 1 and second 60 gives 30.
int TOTP::secondsRemaining(Moment moment) const {
    const auto whole = static_cast<std::uint64_t>(secondsSince1970(moment));
    const auto p = static_cast<std::uint64_t>(std::max(period, 1));
    return static_cast<int>(p - whole % p);
}
