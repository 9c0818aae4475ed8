#pragma once
// One bank export read for import: its table, its bank format and the IBANs of the exported account.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/konten/Bankformat.h"
#include "core/basis/Geteilt.h"
#include "core/basis/Tabelle.h"

struct Export {
    std::string dateiname;  // as the user chose it, with extension
    Geteilt<Tabelle> tabelle;  // shared by the export's copies (an import plan holds one)
    Bankformat format = Bankformat::allgemein;  // never `budget`
    std::set<std::string> ibans;                 // found in at least 60 % of the rows
    // The last row as the file holds it, when the file ends inside it (no final line break and
    // fewer cells than the header and the row before): a sync that stopped half-way. It is
    // not imported.
    std::optional<std::string> abgeschnitten;

    // Larger exports are refused.
    static constexpr std::size_t maxGroesse = 50u * 1024u * 1024u;

    // Throws ImportFehler (unreadable, no rows, a budget export) or DateiFehler (too large).
    static Export lesen(std::string_view dateiname, std::string_view bytes);
    // Reads the file (at most 50 MB) and then as `lesen`.
    static Export ausDatei(const std::filesystem::path& pfad);

    std::optional<std::string> ersteIban() const;
    // What the import tells the user about rows it left out of the file; nothing when none.
    std::optional<std::string> hinweis() const;

    bool operator==(const Export&) const = default;
};
