#pragma once
// The kinds of account and the payout forms of pension and insurance accounts.
#include <array>
#include <optional>
#include <string_view>

enum class Kontoart { giro, kreditkarte, sparen, rente, depot, kredit };
enum class Auszahlungsart { rente, einmalig };

inline constexpr std::array<Kontoart, 6> alleKontoarten = {Kontoart::giro,  Kontoart::kreditkarte,
                                                           Kontoart::sparen, Kontoart::rente,
                                                           Kontoart::depot, Kontoart::kredit};
inline constexpr std::array<Auszahlungsart, 2> alleAuszahlungsarten = {Auszahlungsart::rente,
                                                                       Auszahlungsart::einmalig};

// The raw value, stored in "Konten.csv", is also the label.
std::string_view rohwert(Kontoart art);
std::string_view titel(Kontoart art);
std::string_view gruppenTitel(Kontoart art);
std::string_view symbol(Kontoart art);
std::string_view rohwert(Auszahlungsart art);
std::string_view titel(Auszahlungsart art);

// Exactly the raw values; nothing otherwise.
std::optional<Kontoart> kontoartAusRohwert(std::string_view text);
std::optional<Auszahlungsart> auszahlungsartAusRohwert(std::string_view text);
// Guess from words in the file name ("depot", "rente", "visa", "tages", "kredit", ...).
Kontoart kontoartAusDateiname(std::string_view dateiname);
// A raw value, "Darlehen" for a loan, else the guess from the file name.
Kontoart kontoartAusTyp(std::string_view typ, std::string_view dateiname);
