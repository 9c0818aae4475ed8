/*
 * Turns the bytes of an export into a header and rows with a small state machine that knows
 * quotes. fromData decodes the bytes and hands the text to parse, which picks the delimiter from
 * the first line, then gathers characters into fields, fields into records, and takes the first
 * kept record as the header. The caps are checked during reading, so an oversized file stops
 * early. On a refusal or a cancellation the cells read so far are overwritten before the exception
 * leaves, and wipe does the same for a finished table.
 */
#include "VaultCore/CSVTable.h"

#include <algorithm>

#include "VaultCore/CSVImport.h"
#include "VaultCore/VaultText.h"

namespace {

// The bytes go first, because clear() only resets the length and would leave them in the buffer.
void wipeText(std::string& s) {
    ByteTools::wipeMemory(s.data(), s.size());
    s.clear();
}

// An empty line arrives here as one empty field and counts as blank.
bool blankOnly(const CSVTable::Row& record) {
    return std::all_of(record.begin(), record.end(),
                       [](const std::string& f) { return VaultText::trimmedBlanks(f).empty(); });
}

// "2.000.000" for 2000000.
std::string grouped(std::size_t n) {
    std::string digits = std::to_string(n);
    // The index is signed so that it can pass below zero and end the loop: "2000000" gets dots at
    // 4 and 1, then i is -2. Three digits start at 0 and get no leading dot.
    for (auto i = static_cast<std::ptrdiff_t>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), ".");
    return digits;
}

}  // namespace

// Built forward: GCC 12 warns falsely about "text" + std::string in release builds.
CSVTable::TooLarge CSVTable::tooManyRows() {
    std::string text = "Die Datei hat mehr als ";
    text += grouped(maxRows);
    text += " Zeilen und wird nicht importiert.";
    return TooLarge(text);
}

CSVTable::TooLarge CSVTable::tooManyCells() {
    std::string text = "Die Datei hat mehr als ";
    text += grouped(maxCells);
    text += " Zellen und wird nicht gelesen.";
    return TooLarge(text);
}

char CSVTable::detectDelimiter(std::string_view text) {
    std::size_t commas = 0, semicolons = 0, tabs = 0;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') {
            // A doubled quote toggles twice and so leaves the state as it was.
            quoted = !quoted;
            continue;
        }
        if (quoted) continue;
        // Line ends inside quotes were skipped above, so a header name may span lines.
        if (c == '\r' || c == '\n') break;
        if (c == ',') ++commas;
        else if (c == ';') ++semicolons;
        else if (c == '\t') ++tabs;
    }
    char choice = ';';
    std::size_t best = semicolons;
    // Both comparisons are strict, so a tie keeps the earlier choice: one ';' and one ',' give
    // ';'.
    if (tabs > best) {
        choice = '\t';
        best = tabs;
    }
    if (commas > best) choice = ',';
    return choice;
}

CSVTable CSVTable::parse(std::string_view text, ImportProgress* progress) {
    CSVTable table;
    table.delimiter = detectDelimiter(text);
    const char d = table.delimiter;

    std::vector<Row> records;
    Row record;
    std::string field;
    bool quoted = false;
    bool atFieldStart = true;
    // Cells of the kept records; the header's count too.
    std::size_t cells = 0;
    const auto wipeRead = [&] {
        for (Row& r : records)
            for (std::string& f : r) wipeText(f);
        for (std::string& f : record) wipeText(f);
        wipeText(field);
    };
    const auto refuse = [&](TooLarge error) {
        wipeRead();
        throw error;
    };
    const auto endField = [&] {
        // Checked before the push and with the open record included, so one endless line is
        // stopped too. Cell 2,000,000 still passes, the next is refused.
        if (cells + record.size() >= maxCells) refuse(tooManyCells());
        record.push_back(std::move(field));
        // A moved-from string has no guaranteed content, so it is emptied explicitly.
        field.clear();
    };
    const auto endRecord = [&] {
        endField();
        // Blank records go at once, so a file of empty lines never piles up.
        if (blankOnly(record)) {
            for (std::string& f : record) wipeText(f);
            record.clear();
        } else {
            // The header is no row.
            if (records.size() > maxRows) refuse(tooManyRows());
            cells += record.size();
            records.push_back(std::move(record));
            record = Row();
        }
        atFieldStart = true;
    };

    // Delimiters, quotes and line ends are ASCII, so walking bytes of UTF-8
    // text is walking its code points.
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Reports about every 64 KiB. Where i jumps two bytes it can pass over a multiple, which
        // only delays the next report.
        if (progress && (i & 0xFFFF) == 0) {
            try {
                progress->step(i);
            } catch (...) {
                wipeRead();
                throw;
            }
        }
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < n && text[i + 1] == '"') {
                    // Inside quotes "" stands for one quote: "a""b" is read as a"b.
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only as its first character; later ones, as in 5" disk, are
        // kept as text.
        if (c == '"' && atFieldStart) {
            quoted = true;
            atFieldStart = false;
        } else if (c == d) {
            endField();
            atFieldStart = true;
        } else if (c == '\n') {
            endRecord();
        } else if (c == '\r') {
            // CR LF is one line end, a lone CR is one as well.
            if (i + 1 < n && text[i + 1] == '\n') ++i;
            endRecord();
        } else {
            field += c;
            atFieldStart = false;
        }
    }
    // Closes a last line without a line end. After a final line end both are empty and no record
    // is added.
    if (!field.empty() || !record.empty()) endRecord();
    if (progress) progress->done = n;

    if (records.empty()) return table;
    table.header.reserve(records.front().size());
    for (const std::string& name : records.front()) table.header.emplace_back(VaultText::trimmedBlanks(name));
    // The header holds trimmed copies, so the originals are cleared here before the remaining
    // records are moved out.
    for (std::string& f : records.front()) wipeText(f);
    table.rows.assign(std::make_move_iterator(records.begin() + 1), std::make_move_iterator(records.end()));
    return table;
}

CSVTable CSVTable::fromData(ByteView bytes, ImportProgress* progress) {
    std::string text = CSVImport::decodeText(bytes);
    try {
        CSVTable table = parse(text, progress);
        wipeText(text);
        return table;
    } catch (...) {
        // The decoded text is a second copy of the whole file and is cleared on failure as well as
        // on success.
        wipeText(text);
        throw;
    }
}

void CSVTable::wipe() {
    for (std::string& h : header) wipeText(h);
    for (Row& r : rows)
        for (std::string& c : r) wipeText(c);
    for (std::vector<Row>& versions : history)
        for (Row& r : versions)
            for (std::string& c : r) wipeText(c);
    header.clear();
    rows.clear();
    history.clear();
}
