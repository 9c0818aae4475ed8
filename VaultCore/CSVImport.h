#pragma once
// Other password managers' exports into the vault: text decoding of CSV
// files, and the rows of a read table (CSV or XML) as entries below one new
// import group. Nothing here throws; odd cells are counted and kept as text.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VaultCore/Bytes.h"
#include "VaultCore/CSVTable.h"
#include "VaultCore/ImportField.h"
#include "VaultCore/XMLNode.h"

class Vault;

struct ImportReport {
    int entries = 0;
    int groups = 0;
    int withoutPassword = 0;
    int withoutUser = 0;
    int unreadableDates = 0;
    int unevenRows = 0;
    int historyVersions = 0;
    std::string groupName;

    bool operator==(const ImportReport&) const = default;
};

namespace CSVImport {

using Moment = std::chrono::system_clock::time_point;

// By byte-order mark, else strict UTF-8, else Windows-1252, else UTF-8 with
// replacement characters. Never fails.
std::string decodeText(ByteView bytes);

// Adds one group "Import <source> <day>" at the end of the root group and
// one entry per row below it (rows' group paths as subgroups).
ImportReport importRows(const CSVTable& table, const std::vector<ImportField>& mapping, Vault& vault,
                        std::string_view source, Moment date);
// The same group built apart from any vault, so that it can be made on a
// worker while the vault stays in use; the caller appends it to the root
// group. Counts rows in `progress` and throws ImportProgress::Cancelled.
XMLNodePtr importGroup(const CSVTable& table, const std::vector<ImportField>& mapping, std::string_view source,
                       Moment date, ImportReport& report, ImportProgress* progress = nullptr);

void makeEntry(const XMLNodePtr& entry, const CSVTable::Row& row, bool main, const std::vector<ImportField>& mapping,
               ImportReport& report, const std::vector<std::string>& header, Moment date);
XMLNodePtr groupForPath(std::string_view path, const XMLNodePtr& importGroup,
                        std::map<std::string, XMLNodePtr>& cache, ImportReport& report, Moment date);
std::vector<std::string> splitGroupPath(std::string_view text);
std::vector<std::string> splitTags(std::string_view text);
// Spreadsheet day numbers, the German, ISO and US patterns, then ISO 8601
// with a zone. Two-digit years fall within 80 years before and 20 after `now`.
std::optional<std::chrono::sys_seconds> parseDate(std::string_view text, Moment now);
std::string uniqueFieldKey(const XMLNodePtr& entry, std::string_view name);
// "yyyy-MM-dd" in local time.
std::string dayText(Moment date);
// Whether a's last modification is earlier than b's (none counts as the distant past).
bool versionOrder(const XMLNodePtr& a, const XMLNodePtr& b);
// The host of an address with scheme and authority, else nothing.
std::optional<std::string> urlHost(std::string_view url);

}  // namespace CSVImport
