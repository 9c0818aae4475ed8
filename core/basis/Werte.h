#pragma once
// Reading and writing German dates and amounts.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/basis/Dezimal.h"
#include "core/basis/Tag.h"

namespace Werte {

// Date cell of an account file ("05.03.12024 (Di)", "5.3.2024").
std::optional<Tag> datumLesen(std::string_view text);
// Any common notation.
std::optional<Tag> datumErkennen(std::string_view text);
// datumLesen, else datumErkennen.
std::optional<Tag> datum(std::string_view text);

// A whole number cell: optional sign and ASCII digits only; nothing otherwise or on overflow.
std::optional<std::int64_t> ganzzahl(std::string_view text);

// Normalised amount text; nothing for blank input.
std::optional<std::string> betragNormalisieren(std::string_view text);
std::optional<Dezimal> dezimal(std::string_view normalisiert);
// Throws ImportFehler::betrag with the text as given.
Dezimal betrag(std::string_view text);
Dezimal betragOderNull(std::string_view text);
Dezimal gerundet(const Dezimal& wert);

// "05.03.12024 (Di)"; empty for nothing.
std::string datumText(const std::optional<Tag>& tag);
// "1.234,50 €"
std::string euroText(const Dezimal& betrag);

// Local time as "2026-03-07T14-05-09": the front of every backup name in "Sicherungen",
// which the store and the accounts folder share, so both sort and thin them alike.
std::string zeitstempel(std::chrono::system_clock::time_point moment);

}  // namespace Werte
