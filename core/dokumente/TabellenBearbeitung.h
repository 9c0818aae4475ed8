#pragma once
// Editing operations of the table editor over a CSV table: search, cells, rows,
// columns, and the tab-separated text of the clipboard. Only `kopf` and `zeilen`
// change; separator, byte-order mark, line ending and header row are kept.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Tabelle.h"

namespace TabellenBearbeitung {

// Rows whose cell (of the column, or any cell) contains the trimmed search text,
// ignoring case and accents; every row for an empty search. Ascending.
std::vector<std::size_t> filtern(const Tabelle& tabelle, std::optional<std::size_t> spalte, std::string_view suche);
Tabelle zelleAendern(const Tabelle& tabelle, std::size_t zeile, std::size_t spalte, std::string_view text);
// Negative: at the start; nothing or beyond the end: appended.
Tabelle leereZeile(const Tabelle& tabelle, std::optional<std::int64_t> position);
Tabelle zeilenLoeschen(const Tabelle& tabelle, const std::set<std::size_t>& zeilen);
std::string kopierText(const Tabelle& tabelle, const std::set<std::size_t>& zeilen);
Tabelle einfuegen(const Tabelle& tabelle, std::string_view text, std::optional<std::int64_t> position);
// The last column is never deleted.
Tabelle spalteLoeschen(const Tabelle& tabelle, std::size_t spalte);
std::optional<std::string> spalteText(const Tabelle& tabelle, std::size_t spalte);
// Inserted after the given column (nothing: after the last one).
Tabelle spalteEinfuegen(const Tabelle& tabelle, std::string_view text, std::optional<std::int64_t> spalte);

// Cells joined by tabs, rows by LF; cells with tab, LF, CR or '"' quoted.
std::string textAusZeilen(const std::vector<Zeile>& zeilen);
std::vector<Zeile> zeilenAusText(std::string_view text);

}  // namespace TabellenBearbeitung
