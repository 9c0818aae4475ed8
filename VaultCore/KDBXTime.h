#pragma once
// The time text of KDBX 4 XML: base64 of the signed 64-bit little-endian count
// of whole seconds since 0001-01-01T00:00:00Z. Older files write ISO 8601.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace KDBXTime {

// Seconds between 0001-01-01 and 1970-01-01.
inline constexpr std::int64_t epochOffset = 62135596800;

std::string encode(std::chrono::sys_seconds time);
// Rounded down to the whole second (toward the past, also before 1970).
template <typename Duration>
std::string encode(std::chrono::sys_time<Duration> time) {
    return encode(std::chrono::floor<std::chrono::seconds>(time));
}
// Base64 of exactly 8 bytes, else an ISO 8601 internet date-time ("Z" or an
// offset); nothing when neither reads or the count leaves the range.
std::optional<std::chrono::sys_seconds> decode(std::string_view text);
std::optional<std::chrono::sys_seconds> decodeISO8601(std::string_view text);
std::string now();

}  // namespace KDBXTime

namespace KDBXUUID {

// Base64 of the 16 bytes of a new random (version 4) UUID.
std::string generate();
// Base64 of 16 zero bytes, the empty UUID.
const std::string& zero();

}  // namespace KDBXUUID
