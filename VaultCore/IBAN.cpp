/*
 * Cleans, checks, groups and masks IBANs. The public functions first pass their input through
 * normalizedScalars, so blanks, hyphens and letter case make no difference. They then work on code
 * points, so no cut splits a UTF-8 character. Grouping and masking do not check validity.
 */
#include "VaultCore/IBAN.h"

#include <utf8proc.h>

#include <cstdint>
#include <vector>

#include "VaultCore/VaultText.h"

namespace {

// The normalised IBAN, one code point each.
std::vector<char32_t> normalizedScalars(std::string_view text) {
    std::vector<char32_t> out;
    for (const char32_t c : VaultText::scalars(text)) {
        const auto u = static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c)));
        if (VaultText::isLetter(u) || VaultText::isNumber(u)) out.push_back(u);
    }
    return out;
}

bool isAsciiLetter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }

std::string text(const std::vector<char32_t>& scalars, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    std::string out;
    for (std::size_t i = from; i < scalars.size() && i < to; ++i) out += VaultText::fromScalar(scalars[i]);
    return out;
}

}  // namespace

namespace IBAN {

std::string normalized(std::string_view input) { return text(normalizedScalars(input)); }

bool isValid(std::string_view input) {
    const std::vector<char32_t> n = normalizedScalars(input);
    if (n.size() < 15 || n.size() > 34) return false;
    using VaultText::isLetter, VaultText::isNumber;
    if (!isLetter(n[0]) || !isLetter(n[1]) || !isNumber(n[2]) || !isNumber(n[3])) return false;
    // The check wants the first four characters last and letters as two digits: a leading "DE89"
    // moves to the end and counts as 13 14 89, D being 68 - 55 = 13.
    std::vector<char32_t> rearranged(n.begin() + 4, n.end());
    rearranged.insert(rearranged.end(), n.begin(), n.begin() + 4);
    int r = 0;
    for (const char32_t c : rearranged) {
        // Digits of every script count with their value; letters only in ASCII.
        if (const auto v = VaultText::decimalDigitValue(c))
            r = r * 10 + *v;
        else if (isAsciiLetter(c))
            r = r * 100 + static_cast<int>(c) - 55;
        else
            return false;
        // Reducing at each step keeps r below 97, so the next step reaches at most 96 * 100 + 35 =
        // 9635 and no length overflows.
        r %= 97;
    }
    return r == 1;
}

std::string formatted(std::string_view input) {
    const std::vector<char32_t> n = normalizedScalars(input);
    std::string out;
    for (std::size_t i = 0; i < n.size(); ++i) {
        if (i && i % 4 == 0) out += ' ';
        out += VaultText::fromScalar(n[i]);
    }
    return out;
}

std::string masked(std::string_view input) {
    const std::vector<char32_t> n = normalizedScalars(input);
    // This also keeps n.size() - 4 below from wrapping for fewer than four characters.
    if (n.size() <= 5) return "••••";
    return text(n, 0, 2) + "•• •••• " + text(n, n.size() - 4);
}

}  // namespace IBAN
