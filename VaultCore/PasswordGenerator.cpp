/*
 * Draws whole passwords from the joined chosen classes and starts again until each class occurs.
 * classes supplies the alphabets for generate and for the size behind entropyBits, so look-alike
 * removal affects both alike.
 */
#include "VaultCore/PasswordGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "VaultCore/Bytes.h"
#include "VaultCore/SecureRandom.h"

const std::array<std::string_view, 4> PasswordGenerator::classTable = {
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", "0123456789", PasswordGenerator::symbolCharacters};

int PasswordGenerator::clampedLength() const { return std::clamp(length, 8, 64); }

std::vector<std::string> PasswordGenerator::classes() const {
    const std::array<bool, 4> chosen = {upper, lower, digits, symbols};
    std::vector<std::string> out;
    for (std::size_t i = 0; i < classTable.size(); ++i) {
        if (!chosen[i]) continue;
        std::string characters;
        for (char c : classTable[i])
            if (!avoidSimilar || lookAlikes.find(c) == std::string_view::npos) characters += c;
        out.push_back(std::move(characters));
    }
    return out;
}

int PasswordGenerator::poolSize() const {
    int size = 0;
    for (const auto& c : classes()) size += static_cast<int>(c.size());
    return size;
}

PasswordGenerator::Entropy PasswordGenerator::entropyBits() const {
    const int pool = poolSize();
    if (pool == 0) return {};
    // With all classes and no removal the pool is 26 + 26 + 10 + 12 = 74, about 6.2 bits each and
    // 124 for 20 characters.
    return {pool, std::log2(static_cast<double>(pool)) * clampedLength()};
}

std::string PasswordGenerator::generate() const {
    const auto chosen = classes();
    std::string pool;
    for (const auto& c : chosen) pool += c;
    if (pool.empty()) return {};
    const auto n = static_cast<std::size_t>(clampedLength());

    std::string draw(n, '\0');
    // Rejected draws and a draw cut short by a failing generator are secrets too.
    auto wipeDraw = [&] { ByteTools::wipeMemory(draw.data(), draw.size()); };
    for (;;) {
        try {
            for (auto& c : draw) c = pool[SecureRandom::uniform(static_cast<std::uint32_t>(pool.size()))];
        } catch (...) {
            wipeDraw();
            throw;
        }
        // Rejecting the whole draw, rather than putting a missing class in, keeps every password
        // that has all classes equally likely. The clamped length of at least 8 leaves room for
        // the four classes, so a fitting draw exists.
        const bool complete = std::all_of(chosen.begin(), chosen.end(), [&](const std::string& cls) {
            return draw.find_first_of(cls) != std::string::npos;
        });
        if (complete) return draw;
        wipeDraw();
    }
}
