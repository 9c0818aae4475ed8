#pragma once
// The live price of the employer's share from a public quote endpoint: the core's only
// network request.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/basis/Dezimal.h"

namespace SAPKurs {

// The endpoint's host; tests point the request at a local server instead.
inline constexpr std::string_view standardBasis = "https://query1.finance.yahoo.com";
inline constexpr std::string_view pfad = "/v8/finance/chart/SAP.DE?interval=1d&range=1d";
inline constexpr std::size_t maxBytes = 1024 * 1024;

struct Kurs {
    Dezimal preis;  // euro, rounded to cents
    std::chrono::system_clock::time_point zeit;
    bool operator==(const Kurs&) const = default;
};

std::string adresse(std::string_view basis = standardBasis);

// The price and time of an answer's body; nothing for anything but a euro price above 0.
// `jetzt` stands in for a missing quote time. Never throws.
std::optional<Kurs> auswerten(std::string_view daten, std::chrono::system_clock::time_point jetzt);

// Fetches and reads the quote; nothing on any failure. Blocks for up to 10 seconds: never
// call it on the GUI thread. `caDatei`: a certificate to trust instead of the system's.
std::optional<Kurs> laden(std::chrono::system_clock::time_point jetzt, std::string_view basis = standardBasis,
                          std::string_view caDatei = {});

}  // namespace SAPKurs
