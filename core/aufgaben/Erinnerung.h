#pragma once
// Reminder codes of a task's three slots ("15m", "1d", "1d@09:00", "off", empty).
// Which reminders of a task apply and how defaults are filled in lives with Aufgabe.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Erinnerung {

// n days before at a fixed time of day.
struct TageVorher {
    std::int64_t tage = 0;
    std::int64_t stunde = 0;
    std::int64_t minute = 0;
    bool operator==(const TageVorher&) const = default;
};

// "5m", "15m", "30m", "45m", "1h", "2h", "1d", "2d".
const std::array<std::string_view, 8>& relativCodes();
// "1d", "2d".
const std::array<std::string_view, 2>& ganztagsCodes();

// The parts of a day-before-at-time code ("1d@09:00"), or nothing.
std::optional<TageVorher> lesen(std::string_view code);
// "%dd@%02d:%02d"
std::string tageVorherText(std::int64_t tage, std::int64_t stunde, std::int64_t minute);
// A relative code or a readable day-before-at-time code; "off" and empty are not.
bool istGueltig(std::string_view code);
// Minutes before the task's time for the minute and hour codes.
std::optional<std::int64_t> minuten(std::string_view code);
// Days before for "1d", "2d" and day-before-at-time codes.
std::optional<std::int64_t> tage(std::string_view code);
// Default code of a slot (0 based; clamped to 0 … 2).
std::string_view vorgabe(std::int64_t slot, bool mitUhrzeit);
// The label of a code in the reminder row: "Am Tag um 08:00", "15 Min. vorher",
// "2 Tage vorher", "Keine".
std::string beschriftung(std::string_view code);

}  // namespace Erinnerung
