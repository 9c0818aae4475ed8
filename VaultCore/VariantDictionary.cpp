/*
 * Turns the typed name-value list into bytes and back. Parsing checks the version, then reads type
 * byte, sized name and sized value in turn until a zero type byte; encoding writes the same layout
 * from the items in their order. typeByte and decode hold the same table from both sides, so a new
 * type needs a line in each, in valueBytes where its C++ type is new, and a place at the same
 * index in the variant and in Case.
 */
#include "VaultCore/VariantDictionary.h"

#include <algorithm>

#include "VaultCore/ByteReader.h"
#include "VaultCore/VaultError.h"
#include "VaultCore/VaultText.h"

namespace {

using Case = VariantDictionary::Value::Case;

constexpr std::uint8_t typeByte(Case c) {
    switch (c) {
        case Case::u32: return 0x04;
        case Case::u64: return 0x05;
        case Case::boolean: return 0x08;
        case Case::i32: return 0x0C;
        case Case::i64: return 0x0D;
        case Case::string: return 0x18;
        case Case::bytes: return 0x42;
    }
    // Zero is the list's terminator, so a type that used it would end the list early on reading.
    return 0;
}

// The format's lengths are signed 32-bit numbers. One with the top bit set would be negative and
// is refused before the reader is asked for that many bytes.
std::uint32_t length(ByteReader& reader) {
    const std::uint32_t n = reader.readUInt32();
    if (n & 0x80000000u) throw VaultError::damaged();
    return n;
}

VariantDictionary::Value decode(std::uint8_t type, Bytes raw) {
    using Value = VariantDictionary::Value;
    // The number readers get a bare pointer and cannot see where the value ends, so the size must
    // match exactly first: a u32 of 3 or 5 bytes is damage.
    auto need = [&](std::size_t n) {
        if (raw.size() != n) throw VaultError::damaged();
    };
    switch (type) {
        case 0x04: need(4); return Value::u32(ByteTools::readUInt32LE(raw.data()));
        case 0x05: need(8); return Value::u64(ByteTools::readUInt64LE(raw.data()));
        // Any non-zero byte reads as true; valueBytes writes true as 1.
        case 0x08: need(1); return Value::boolean(raw[0] != 0);
        case 0x0C: need(4); return Value::i32(static_cast<std::int32_t>(ByteTools::readUInt32LE(raw.data())));
        case 0x0D: need(8); return Value::i64(static_cast<std::int64_t>(ByteTools::readUInt64LE(raw.data())));
        case 0x18: {
            std::string text(ByteTools::text(raw));
            if (!VaultText::isValidUTF8(text)) throw VaultError::damaged();
            return Value::string(std::move(text));
        }
        case 0x42: return Value::bytes(std::move(raw));
        default: throw VaultError::damaged();
    }
}

Bytes valueBytes(const VariantDictionary::Value& value) {
    return std::visit(
        [](const auto& v) -> Bytes {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
                return Bytes{static_cast<std::uint8_t>(v ? 1 : 0)};
            } else if constexpr (std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::int32_t>) {
                // Signed numbers pass through the unsigned type bit for bit, so -1 is written as
                // FF FF FF FF and decode's cast brings it back.
                return ByteTools::uint32LE(static_cast<std::uint32_t>(v));
            } else if constexpr (std::is_same_v<T, std::uint64_t> || std::is_same_v<T, std::int64_t>) {
                return ByteTools::uint64LE(static_cast<std::uint64_t>(v));
            } else if constexpr (std::is_same_v<T, std::string>) {
                const ByteView b = ByteTools::view(v);
                return Bytes(b.begin(), b.end());
            } else {
                return v;
            }
        },
        value.payload);
}

void appendSized(Bytes& out, ByteView part) {
    // The same bound that length() sets on reading, so nothing is written that parse would refuse
    // for its length.
    if (part.size() > 0x7FFFFFFFu) throw VaultError::damaged();
    const Bytes size = ByteTools::uint32LE(static_cast<std::uint32_t>(part.size()));
    out.insert(out.end(), size.begin(), size.end());
    out.insert(out.end(), part.begin(), part.end());
}

}  // namespace

VariantDictionary VariantDictionary::parse(ByteView bytes) {
    ByteReader reader(bytes);
    // The version is two bytes, low byte first, and the high one alone decides: 00 01 and 05 01
    // are read, 00 02 is not.
    if (reader.read(2)[1] != 0x01) throw VaultError::damaged();
    VariantDictionary result;
    for (;;) {
        const std::uint8_t type = reader.read(1)[0];
        if (type == 0x00) break;
        const Bytes name = reader.read(length(reader));
        std::string key(ByteTools::text(name));
        if (!VaultText::isValidUTF8(key)) throw VaultError::damaged();
        Bytes raw = reader.read(length(reader));
        result.items.emplace_back(std::move(key), decode(type, std::move(raw)));
    }
    return result;
}

Bytes VariantDictionary::encoded() const {
    Bytes out{0x00, 0x01};
    for (const auto& [name, value] : items) {
        out.push_back(typeByte(value.kind()));
        appendSized(out, ByteTools::view(name));
        appendSized(out, valueBytes(value));
    }
    out.push_back(0x00);
    return out;
}

// The pointer leads into items, so a later set() that adds or removes an item can leave it
// dangling.
const VariantDictionary::Value* VariantDictionary::value(std::string_view name) const {
    auto it = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.first == name; });
    return it == items.end() ? nullptr : &it->second;
}

void VariantDictionary::set(std::string_view name, std::optional<Value> value) {
    auto it = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.first == name; });
    if (it == items.end()) {
        if (value) items.emplace_back(std::string(name), std::move(*value));
    } else if (value) {
        it->second = std::move(*value);
    } else {
        // Later items of the same name stay, and the next of them is then what value() finds.
        items.erase(it);
    }
}
