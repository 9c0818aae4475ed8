#pragma once
// Random passwords drawn uniformly from the chosen character classes, with
// every chosen class guaranteed to occur.
#include <array>
#include <string>
#include <string_view>
#include <vector>

struct PasswordGenerator {
    int length = 20;  // used clamped to 8 to 64
    bool upper = true;
    bool lower = true;
    bool digits = true;
    bool symbols = true;
    bool avoidSimilar = false;

    // Capitals, small letters, digits, symbols: the order of the pool.
    static const std::array<std::string_view, 4> classTable;
    static constexpr std::string_view symbolCharacters = "!#$%&*+-.?@_";
    static constexpr std::string_view lookAlikes = "0Oo1lI|";

    struct Entropy {
        int poolSize = 0;
        double bits = 0;
        bool operator==(const Entropy&) const = default;
    };

    // Empty when no class is chosen; throws VaultError::randomUnavailable.
    std::string generate() const;
    // The chosen classes after look-alike removal, in class order.
    std::vector<std::string> classes() const;
    int poolSize() const;
    Entropy entropyBits() const;
    int clampedLength() const;

    bool operator==(const PasswordGenerator&) const = default;
};
