#pragma once
// A read export: a header and rows of texts, as other password managers write
// them (CSV) or as the XML import turns their files into.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "VaultCore/Bytes.h"
#include "VaultCore/ImportProgress.h"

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

    // What an export may hold. A cell costs many times its byte in the file
    // and a row becomes an entry of the vault, so a file beyond these is
    // refused while it is read, before it takes gigabytes: a vault of this
    // program stays within a hundred thousand entries.
    static constexpr std::size_t maxRows = 100'000;
    static constexpr std::size_t maxCells = 2'000'000;
    // The refusal, with the German text the import sheet shows.
    struct TooLarge : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    static TooLarge tooManyRows();
    static TooLarge tooManyCells();

    // ';' unless tab or ',' occurs more often outside quotes on the first line.
    static char detectDelimiter(std::string_view text);
    // Rows of blank cells only are dropped wherever they stand. More rows or
    // cells than the caps are TooLarge; what was read by then is wiped, also
    // when `progress` (bytes read) is cancelled.
    static CSVTable parse(std::string_view text, ImportProgress* progress = nullptr);
    static CSVTable fromData(ByteView bytes, ImportProgress* progress = nullptr);

    // Overwrites every cell and name before the table is emptied: the table
    // holds another program's passwords in clear.
    void wipe();

    bool operator==(const CSVTable&) const = default;
};
