/*
 * Derives a repeatable UUID for table rows whose id cell is empty or absent. fuerTabelle hashes
 * the row's other cells, mixes in how many id-less rows with the same hash came before, and
 * formats the 128 bits as text. Any change to the hashing, the cell order or the counting gives
 * existing rows different ids.
 */
#include "core/vermoegen/ZeitstrahlZeilenId.h"

#include <array>
#include <cstdint>
#include <map>
#include <utility>

namespace {

// Two 64-bit FNV-1a hashes of different start values: 128 bits for the UUID.
struct Streuung {
    std::uint64_t a = 0xcbf29ce484222325ULL;
    std::uint64_t b = 0x84222325cbf29ce4ULL;
    void nehmen(std::string_view bytes) {
        for (const unsigned char c : bytes) {
            a = (a ^ c) * 0x100000001b3ULL;
            b = (b ^ c) * 0x100000001b3ULL;
        }
    }
    // Feeds eight bytes, lowest first, so the result does not depend on the machine's byte order:
    // 258 goes in as 02 01 and six zero bytes.
    void nehmen(std::uint64_t zahl) {
        std::array<char, 8> bytes{};
        for (std::size_t i = 0; i < 8; ++i) bytes[i] = static_cast<char>(zahl >> (8 * i));
        nehmen(std::string_view(bytes.data(), bytes.size()));
    }
};

// The cells other than the id, without empty ones at the end ("a;b" and "a;b;" hold the same).
std::pair<std::uint64_t, std::uint64_t> inhalt(const Zeile& z, std::optional<std::size_t> idSpalte) {
    std::size_t ende = z.size();
    while (ende > 0 && (z[ende - 1].empty() || (idSpalte && *idSpalte == ende - 1))) --ende;
    Streuung s;
    for (std::size_t i = 0; i < ende; ++i) {
        // The id column adds not even a length, so a table without it and one with empty ids give
        // the same hash.
        if (idSpalte && *idSpalte == i) continue;
        // The length keeps cell borders apart: "ab", "c" and "a", "bc" would otherwise feed the
        // same bytes.
        s.nehmen(static_cast<std::uint64_t>(z[i].size()));
        s.nehmen(std::string_view(z[i]));
    }
    return {s.a, s.b};
}

std::string uuid(std::uint64_t a, std::uint64_t b) {
    // Version 8 (made by the program's own rule), variant 10.
    a = (a & ~0xF000ULL) | 0x8000ULL;
    // Fixing the top two bits to 10 makes the fourth group begin with 8, 9, A or B.
    b = (b & ~(0xC000ULL << 48)) | (0x8000ULL << 48);
    static constexpr char ziffern[] = "0123456789ABCDEF";
    std::string t;
    t.reserve(36);
    auto hex = [&](std::uint64_t wert, int stellen) {
        for (int i = stellen - 1; i >= 0; --i) t += ziffern[(wert >> (4 * i)) & 0xF];
    };
    hex(a >> 32, 8);
    t += '-';
    hex((a >> 16) & 0xFFFF, 4);
    t += '-';
    hex(a & 0xFFFF, 4);
    t += '-';
    hex(b >> 48, 4);
    t += '-';
    hex(b & 0xFFFFFFFFFFFFULL, 12);
    return t;
}

}  // namespace

std::vector<std::optional<std::string>> ZeitstrahlZeilenId::fuerTabelle(const Tabelle& tabelle,
                                                                        std::optional<std::size_t> idSpalte) {
    std::vector<std::optional<std::string>> ids(tabelle.zeilen.size());
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint64_t> vorher;
    for (std::size_t n = 0; n < tabelle.zeilen.size(); ++n) {
        const Zeile& z = tabelle.zeilen[n];
        if (idSpalte && *idSpalte < z.size() && !z[*idSpalte].empty()) continue;
        const auto schluessel = inhalt(z, idSpalte);
        Streuung s;
        s.a = schluessel.first;
        s.b = schluessel.second;
        // A new map entry starts at 0, so equal rows get 0, 1, 2 in table order. Rows that have
        // their own id were skipped above and do not count.
        s.nehmen(vorher[schluessel]++);
        ids[n] = uuid(s.a, s.b);
    }
    return ids;
}

// Position 14 is the first digit of the third group, where uuid puts the version.
bool ZeitstrahlZeilenId::gemacht(std::string_view id) {
    return id.size() == 36 && id[8] == '-' && id[13] == '-' && id[14] == '8' && id[18] == '-' && id[23] == '-';
}
