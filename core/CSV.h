#pragma once
// Reader and writer of CSV files.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Tabelle.h"

namespace CSV {

// Throws ImportFehler::unbekannteKodierung for bytes that are not UTF-8.
Tabelle lesen(std::string_view bytes);
std::string schreiben(const Tabelle& tabelle);

std::vector<std::string> zeilenTeilen(std::string_view text);
std::vector<Zeile> zeileLesen(std::string_view text, char trenner);
void zeileSchreiben(const Zeile& zeile, std::string& aus, const Tabelle& tabelle);
std::int64_t kopfWertung(const Zeile& zeile);
std::int64_t kopfZeileFinden(const std::vector<Zeile>& zeilen);

}  // namespace CSV
