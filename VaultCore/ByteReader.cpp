/*
 * Reads and views share one bounds check, which throws before the position moves. Integers are
 * little-endian: the bytes 01 02 00 00 give 513.
 */
#include "VaultCore/ByteReader.h"

#include "VaultCore/VaultError.h"

const std::uint8_t* ByteReader::take(std::int64_t count) {
    // Comparing with what remains, not with position plus count, cannot overflow for a huge count.
    if (count < 0 || count > remaining()) throw VaultError::damaged();
    const std::uint8_t* start = bytes_.data() + position_;
    position_ += count;
    return start;
}

Bytes ByteReader::read(std::int64_t count) {
    const std::uint8_t* start = take(count);
    return Bytes(start, start + count);
}

ByteView ByteReader::readView(std::int64_t count) {
    const std::uint8_t* start = take(count);
    return ByteView(start, static_cast<std::size_t>(count));
}

std::uint32_t ByteReader::readUInt32() { return ByteTools::readUInt32LE(take(4)); }

std::uint64_t ByteReader::readUInt64() { return ByteTools::readUInt64LE(take(8)); }
