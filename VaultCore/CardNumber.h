#pragma once
// Payment card numbers: the Luhn check, display, brand and expiry.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace CardNumber {

// Only the characters that are numbers.
std::string digits(std::string_view text);
bool isValid(std::string_view text);
std::string formatted(std::string_view text);
std::string masked(std::string_view text);
std::optional<std::string> brand(std::string_view text);
// Whether a card valid through the month of `expiry` ("12/25", "1.2026",
// "02-2026") has expired on `today`; nothing when the text is no month.
std::optional<bool> isExpired(std::string_view expiry, std::chrono::year_month_day today);

}  // namespace CardNumber
