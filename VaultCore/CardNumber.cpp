/*
 * Checks and displays payment card numbers typed with or without separators. The functions for
 * numbers first reduce the input to its number characters, working on Unicode scalars and not on
 * bytes, and then test, group, mask or classify what is left. Expiry is handled apart from that,
 * by splitting the text into a month and a year and comparing them with the given day.
 */
#include "VaultCore/CardNumber.h"

#include <vector>

#include "VaultCore/VaultText.h"

namespace {

std::vector<char32_t> numberScalars(std::string_view s) {
    std::vector<char32_t> out;
    for (const char32_t c : VaultText::scalars(s))
        if (VaultText::isNumber(c)) out.push_back(c);
    return out;
}

std::string text(const std::vector<char32_t>& scalars, std::size_t from = 0) {
    std::string out;
    for (std::size_t i = from; i < scalars.size(); ++i) out += VaultText::fromScalar(scalars[i]);
    return out;
}

}  // namespace

namespace CardNumber {

std::string digits(std::string_view input) { return text(numberScalars(input)); }

bool isValid(std::string_view input) {
    std::vector<int> values;
    for (const char32_t c : numberScalars(input))
        if (const auto v = VaultText::decimalDigitValue(c)) values.push_back(*v);
    // Also turns away empty input, whose sum of 0 would pass the test below.
    if (values.size() < 12 || values.size() > 19) return false;
    int sum = 0;
    bool twice = false;
    // Luhn runs from the right and doubles every second digit. For 4111 1111 1111 1111 the plain
    // digits give 8 and the doubled ones 14 + 8, together 30, so it is valid.
    for (auto it = values.rbegin(); it != values.rend(); ++it, twice = !twice) {
        int v = *it;
        if (twice) {
            v *= 2;
            // Same as adding the two digits: 7 doubles to 14, and 14 - 9 = 5 = 1 + 4.
            if (v > 9) v -= 9;
        }
        sum += v;
    }
    return sum % 10 == 0;
}

std::string formatted(std::string_view input) {
    const std::vector<char32_t> d = numberScalars(input);
    std::string out;
    for (std::size_t i = 0; i < d.size(); ++i) {
        // Testing i first avoids a leading space: "12345" becomes "1234 5".
        if (i && i % 4 == 0) out += ' ';
        out += VaultText::fromScalar(d[i]);
    }
    return out;
}

std::string masked(std::string_view input) {
    const std::vector<char32_t> d = numberScalars(input);
    // Must come first, since size() - 4 would wrap below zero for shorter input.
    if (d.size() <= 3) return "••••";
    return "•••• " + text(d, d.size() - 4);
}

std::optional<std::string> brand(std::string_view input) {
    const std::string d = digits(input);
    // The first n digits as a number; nothing if there are fewer or one is not ASCII.
    auto prefix = [&](std::size_t n) -> std::optional<int> {
        if (d.size() < n) return std::nullopt;
        int v = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (d[i] < '0' || d[i] > '9') return std::nullopt;
            v = v * 10 + (d[i] - '0');
        }
        return v;
    };
    if (d.starts_with("4")) return "Visa";
    if (const auto two = prefix(2); two && *two >= 51 && *two <= 55) return "Mastercard";
    if (const auto four = prefix(4); four && *four >= 2221 && *four <= 2720) return "Mastercard";
    if (d.starts_with("34") || d.starts_with("37")) return "American Express";
    return std::nullopt;
}

std::optional<bool> isExpired(std::string_view expiry, std::chrono::year_month_day today) {
    std::vector<std::int64_t> numbers;
    std::size_t start = 0;
    // Runs one step past the end so that the last piece is closed too; the size test guards the
    // index.
    for (std::size_t i = 0; i <= expiry.size(); ++i) {
        if (i < expiry.size() && expiry[i] != '/' && expiry[i] != '.' && expiry[i] != '-') continue;
        const std::string_view piece = VaultText::trimmedBlanks(expiry.substr(start, i - start));
        start = i + 1;
        if (const auto v = VaultText::integer(piece)) numbers.push_back(*v);
    }
    if (numbers.size() != 2 || numbers[0] < 1 || numbers[0] > 12) return std::nullopt;
    const long long month = numbers[0];
    // Two-digit years mean 20xx: "12/25" is December 2025.
    const long long year = numbers[1] < 100 ? numbers[1] + 2000 : numbers[1];
    const long long nowYear = static_cast<int>(today.year());
    const long long nowMonth = static_cast<unsigned>(today.month());
    // The month itself still counts as valid, so "12/25" expires with January 2026.
    return year < nowYear || (year == nowYear && month < nowMonth);
}

}  // namespace CardNumber
