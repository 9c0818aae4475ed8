#pragma once
// A read export: a header and rows of texts, as other password managers write
// them (CSV) or as the XML import turns their files into.
#include <string>
#include <string_view>
#include <vector>

#include "VaultCore/Bytes.h"

struct CSVTable {
    using Row = std::vector<std::string>;

    // Trimmed of spaces and tabs.
    std::vector<std::string> header;
    // As read, untrimmed; a row may be shorter or longer than the header.
    std::vector<Row> rows;
    // ';', '\t' or ','.
    char delimiter = ';';
    // At index i the earlier versions of row i; may be shorter than rows.
    std::vector<std::vector<Row>> history;

    // ';' unless tab or ',' occurs more often outside quotes on the first line.
    static char detectDelimiter(std::string_view text);
    // Never fails; rows of blank cells only are dropped wherever they stand.
    static CSVTable parse(std::string_view text);
    static CSVTable fromData(ByteView bytes);

    // Overwrites every cell and name before the table is emptied: the table
    // holds another program's passwords in clear.
    void wipe();

    bool operator==(const CSVTable&) const = default;
};
