/*
 * Converts between points in time and their text in the XML, and makes UUID texts. Encoding shifts
 * the Unix count by epochOffset and packs it as eight little-endian bytes in base64. Decoding
 * tries that form first and hands the text to the ISO 8601 parser otherwise, so callers need not
 * know which form they hold. The parser moves one position through the text with two small
 * helpers, and failure is an empty optional.
 */
#include "VaultCore/KDBXTime.h"

#include <cstdint>
#include <limits>

#include "VaultCore/Bytes.h"
#include "VaultCore/SecureRandom.h"

namespace KDBXTime {

std::string encode(std::chrono::sys_seconds time) {
    const std::int64_t seconds = time.time_since_epoch().count();
    // Beyond the 64-bit count the time is held at its end.
    const std::int64_t count = seconds > std::numeric_limits<std::int64_t>::max() - epochOffset
                                   ? std::numeric_limits<std::int64_t>::max()
                                   : seconds + epochOffset;
    return ByteTools::base64(ByteTools::uint64LE(static_cast<std::uint64_t>(count)));
}

std::optional<std::chrono::sys_seconds> decode(std::string_view text) {
    if (const auto bytes = ByteTools::fromBase64(text); bytes && bytes->size() == 8) {
        const auto count = static_cast<std::int64_t>(ByteTools::readUInt64LE(bytes->data()));
        // Counts this low would overflow in the subtraction below.
        if (count < std::numeric_limits<std::int64_t>::min() + epochOffset) return std::nullopt;
        return std::chrono::sys_seconds(std::chrono::seconds(count - epochOffset));
    }
    return decodeISO8601(text);
}

namespace {

// Reads exactly `digits` decimal digits at pos.
bool number(std::string_view t, std::size_t& pos, int digits, int& out) {
    if (t.size() - pos < static_cast<std::size_t>(digits)) return false;
    out = 0;
    for (int i = 0; i < digits; ++i) {
        const char c = t[pos + static_cast<std::size_t>(i)];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    pos += static_cast<std::size_t>(digits);
    return true;
}

bool literal(std::string_view t, std::size_t& pos, char c) {
    if (pos >= t.size() || t[pos] != c) return false;
    ++pos;
    return true;
}

}  // namespace

std::optional<std::chrono::sys_seconds> decodeISO8601(std::string_view t) {
    using namespace std::chrono;
    std::size_t pos = 0;
    int y, mo, d, h, mi, s;
    if (!(number(t, pos, 4, y) && literal(t, pos, '-') && number(t, pos, 2, mo) && literal(t, pos, '-') &&
          number(t, pos, 2, d) && literal(t, pos, 'T') && number(t, pos, 2, h) && literal(t, pos, ':') &&
          number(t, pos, 2, mi) && literal(t, pos, ':') && number(t, pos, 2, s)))
        return std::nullopt;
    const year_month_day day{year(y), month(static_cast<unsigned>(mo)), std::chrono::day(static_cast<unsigned>(d))};
    // ok() refuses dates such as 30 February. A leap second written as 60 is refused too.
    if (!day.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
    int offsetSeconds = 0;
    if (literal(t, pos, 'Z')) {
    } else if (pos < t.size() && (t[pos] == '+' || t[pos] == '-')) {
        const int sign = t[pos] == '-' ? -1 : 1;
        ++pos;
        int oh, om;
        if (!number(t, pos, 2, oh)) return std::nullopt;
        // The result is ignored on purpose: both "+02:00" and "+0200" are read.
        literal(t, pos, ':');
        if (!number(t, pos, 2, om) || oh > 23 || om > 59) return std::nullopt;
        offsetSeconds = sign * (oh * 3600 + om * 60);
    } else {
        return std::nullopt;
    }
    if (pos != t.size()) return std::nullopt;
    // Local time minus offset gives UTC: 00:30:00+02:00 is 1800 - 7200 seconds, so 22:30 the day
    // before.
    return sys_days(day) + hours(h) + minutes(mi) + seconds(s) - seconds(offsetSeconds);
}

std::string now() { return encode(std::chrono::system_clock::now()); }

}  // namespace KDBXTime

namespace KDBXUUID {

std::string generate() {
    Bytes bytes = SecureRandom::bytes(16);
    // Version 4 goes into the high nibble here (0xA7 becomes 0x47), the variant into the top two
    // bits of byte 8 (0xFF becomes 0xBF).
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    return ByteTools::base64(bytes);
}

const std::string& zero() {
    static const std::string text = ByteTools::base64(Bytes(16, 0));
    return text;
}

}  // namespace KDBXUUID
