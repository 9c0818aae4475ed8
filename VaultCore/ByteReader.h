#pragma once
// Cursor over bytes that reads front to back and reports truncation as damage.
#include <cstdint>

#include "VaultCore/Bytes.h"

class ByteReader {
public:
    // The bytes are not copied: they must outlive the reader.
    explicit ByteReader(ByteView bytes) : bytes_(bytes) {}

    // The next count bytes; VaultError::damaged when count is negative or
    // fewer remain, and then the position does not move.
    Bytes read(std::int64_t count);
    // The same without copying: a view into the reader's bytes.
    ByteView readView(std::int64_t count);
    std::uint32_t readUInt32();
    std::uint64_t readUInt64();

    std::int64_t position() const { return position_; }
    std::int64_t remaining() const { return static_cast<std::int64_t>(bytes_.size()) - position_; }
    ByteView bytes() const { return bytes_; }

private:
    const std::uint8_t* take(std::int64_t count);

    ByteView bytes_;
    std::int64_t position_ = 0;
};
