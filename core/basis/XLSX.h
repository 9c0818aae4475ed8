#pragma once
// The one reader of Office Open XML workbooks: a minimal zip reader, the cell texts of the
// first worksheet, and the two cell helpers for spreadsheet dates and numbers.
// Workbooks come from outside: every range is checked, entries are inflated only when
// asked for and never past their declared size, and any defect is DepotFehler::keinXLSX.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/basis/DepotFehler.h"
#include "core/basis/Dezimal.h"
#include "core/basis/Tag.h"

namespace XLSX {

// Callers read no larger file.
inline constexpr std::size_t maxDateiGroesse = 100u * 1024 * 1024;
inline constexpr std::uint64_t maxEintragGroesse = 64u * 1024 * 1024;
inline constexpr std::uint64_t maxArchivGroesse = 256u * 1024 * 1024;
inline constexpr std::size_t maxEintraege = 10000;
// Cells of a sheet after filling the gaps of its rows.
inline constexpr std::size_t maxZellen = 10'000'000;
inline constexpr int maxTiefe = 256;
inline constexpr std::size_t maxElemente = 20'000'000;
// Excel's limits of a cell reference: column XFD, row 1,048,576.
inline constexpr std::int64_t maxSpalten = 16384;
inline constexpr std::int64_t maxZeilen = 1048576;

// The directory of a zip archive; the bytes stay the caller's and must outlive it.
class Archiv {
public:
    // Throws keinXLSX for a defect of the directory or of an entry's range.
    explicit Archiv(std::string_view daten);

    // The names of the stored and deflated entries (others are left out), sorted.
    std::vector<std::string> namen() const;
    bool enthaelt(const std::string& name) const { return eintraege_.count(name) > 0; }
    // The uncompressed content; throws keinXLSX for a defect or when a cap is passed.
    std::string inhalt(const std::string& name);
    // The same content handed over piece by piece; the checksum is tested after the last
    // piece, so a caller keeps nothing it was given until the call returned.
    void stroemen(const std::string& name, const std::function<void(std::string_view)>& senke);

private:
    struct Eintrag {
        std::uint16_t methode = 0;
        std::uint32_t crc = 0;
        std::uint64_t beginn = 0;
        std::uint64_t komprimiert = 0;
        std::uint64_t unkomprimiert = 0;
    };
    std::string_view daten_;
    std::map<std::string, Eintrag> eintraege_;
    std::uint64_t entpackt_ = 0;  // bytes inflated so far, against maxArchivGroesse
};

// Every entry's content by name; throws keinXLSX.
std::map<std::string, std::string> zipEintraege(std::string_view daten);

// Rows of cell texts of the first worksheet; throws keinXLSX.
std::vector<std::vector<std::string>> lesen(std::string_view daten);

// Column of a reference from 0 ("AB12" gives 27); characters other than A–Z are skipped.
std::int64_t spaltenIndex(std::string_view referenz);
// A spreadsheet day number strictly between 20000 and 800000 (days after 30 December 1899).
std::optional<Tag> datum(std::string_view text);
// A decimal number at the start of the trimmed text (POSIX notation, exponent allowed).
std::optional<Dezimal> zahl(std::string_view text);

// The handler of "xl/sharedStrings.xml".
struct SharedStringsLeser {
    std::vector<std::string> liste;
    std::string aktuell;
    bool inT = false;
    bool inSI = false;

    void start(std::string_view name);
    void ende(std::string_view name);
    void zeichen(std::string_view text);
};

// The handler of a worksheet.
struct BlattLeser {
    explicit BlattLeser(const std::vector<std::string>& s) : strings(s) {}

    const std::vector<std::string>& strings;
    std::vector<std::vector<std::string>> zeilen;
    // The row being read: column and text in the order the cells came.
    std::vector<std::pair<std::int64_t, std::string>> zeile;
    std::int64_t spalte = 0;
    std::string typ;
    std::string wert;
    bool inV = false;
    bool inT = false;
    // A reference beyond the sheet's limits or too many cells: the sheet is refused.
    bool ungueltig = false;
    std::size_t zellen = 0;

    // attribute: the value of an attribute of the element, or nothing.
    void start(std::string_view name, const char** attribute);
    void ende(std::string_view name);
    void zeichen(std::string_view text);
};

}  // namespace XLSX
