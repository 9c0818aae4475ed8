/*
 * Turns a parsed CSV table into a tree of vault groups and entries. importRows hangs the tree from
 * importGroup under the vault's root. For each row importGroup finds the group through
 * groupForPath, places a new entry there and fills it with makeEntry, which also fills the older
 * versions kept as the entry's history. The column mapping runs parallel to the cells of a row and
 * says which field a column feeds. Custom columns, surplus cells and unreadable dates are kept as
 * extra fields, and one ImportReport collects the counts. decodeText stands apart: it makes UTF-8
 * of raw bytes.
 */
#include "VaultCore/CSVImport.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <ctime>
#include <unordered_map>
#include <unordered_set>

#include "VaultCore/KDBXTime.h"
#include "VaultCore/Vault.h"
#include "VaultCore/VaultEntry.h"
#include "VaultCore/VaultGroup.h"
#include "VaultCore/VaultText.h"

namespace {

using namespace std::chrono;

// Windows-1252 from 0x80 to 0x9F; 0 marks the five bytes the code page leaves undefined.
constexpr std::array<char32_t, 32> cp1252High{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Outside 0x80 to 0x9F the byte value is already the code point; inside, the table gives it, so
// 0x80 becomes 0x20AC, the euro sign. A single undefined byte rejects the whole text, which lets
// decodeText fall back to repairing it.
std::optional<std::string> fromWindows1252(ByteView bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (std::uint8_t b : bytes) {
        char32_t c = b;
        if (b >= 0x80 && b <= 0x9F) {
            c = cp1252High[b - 0x80];
            if (c == 0) return std::nullopt;
        }
        out += VaultText::fromScalar(c);
    }
    return out;
}

// Strict: an odd byte count or a surrogate without its partner rejects the whole text. A byte
// order mark is not skipped but decoded like any other character; decodeText removes it.
std::optional<std::string> fromUTF16(ByteView bytes, bool littleEndian) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::string out;
    out.reserve(bytes.size());
    const auto unit = [&](std::size_t i) -> char32_t {
        return littleEndian ? char32_t(bytes[i] | (bytes[i + 1] << 8)) : char32_t((bytes[i] << 8) | bytes[i + 1]);
    };
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 3 >= bytes.size()) return std::nullopt;
            const char32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            // Each surrogate carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra step of i passes over the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return std::nullopt;
        }
        out += VaultText::fromScalar(c);
    }
    return out;
}

// The first column mapped to the field counts. An unmapped field, a row that is too short and an
// empty cell all give an empty view, so callers cannot tell them apart. The view points into the
// row and must not outlive it.
std::string_view cell(const CSVTable::Row& row, const std::vector<ImportField>& mapping, ImportField field) {
    const auto at = std::find(mapping.begin(), mapping.end(), field);
    if (at == mapping.end()) return {};
    const auto k = static_cast<std::size_t>(at - mapping.begin());
    return k < row.size() ? std::string_view(row[k]) : std::string_view();
}

std::optional<std::size_t> columnOf(const std::vector<ImportField>& mapping, ImportField field) {
    const auto at = std::find(mapping.begin(), mapping.end(), field);
    if (at == mapping.end()) return std::nullopt;
    return static_cast<std::size_t>(at - mapping.begin());
}

// Keys that makeEntry fills itself; an imported column of the same name must not end up under
// them.
bool isReserved(std::string_view key) {
    return key == "Title" || key == "UserName" || key == "Password" || key == "URL" || key == "Notes" || key == "otp";
}

// ---- Dates

struct Fields {
    // The defaults stand for what a pattern leaves out: a date without a time means midnight.
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    // Unset means local time; parseDate then goes through fromLocal.
    std::optional<int> offsetSeconds;
    bool twoDigitYear = false;
};

// The patterns as token lists: the letters stand for their fields, other characters for themselves.
bool matchPattern(std::string_view t, std::string_view pattern, Fields& f) {
    // pos walks the text and p the pattern, one run of equal letters at a time. A year takes
    // exactly as many digits as the pattern has y, which keeps "yy" and "yyyy" apart; month, day
    // and time take one or two, so "dd.MM.yyyy" also matches 1.2.2024. Ranges of these fields are
    // left to parseDate.
    std::size_t pos = 0, p = 0;
    while (p < pattern.size()) {
        const char c = pattern[p];
        std::size_t run = 1;
        while (p + run < pattern.size() && pattern[p + run] == c) ++run;
        bool ok = true;
        if (c == 'y') {
            ok = VaultText::readDigits(t, pos, run, run, f.year);
            f.twoDigitYear = run == 2;
        } else if (c == 'M') {
            ok = VaultText::readDigits(t, pos, 1, 2, f.month);
        } else if (c == 'd') {
            ok = VaultText::readDigits(t, pos, 1, 2, f.day);
        } else if (c == 'H') {
            ok = VaultText::readDigits(t, pos, 1, 2, f.hour);
        } else if (c == 'm') {
            ok = VaultText::readDigits(t, pos, 1, 2, f.minute);
        } else if (c == 's') {
            ok = VaultText::readDigits(t, pos, 1, 2, f.second);
        } else if (c == 'X') {
            // The whole run of X is one token: either Z or a sign with hh:mm. "-05:30" gives -(5 *
            // 3600 + 30 * 60) = -19800 seconds.
            if (pos < t.size() && t[pos] == 'Z') {
                f.offsetSeconds = 0;
                ++pos;
            } else if (pos < t.size() && (t[pos] == '+' || t[pos] == '-')) {
                const int sign = t[pos] == '-' ? -1 : 1;
                ++pos;
                int h = 0, m = 0;
                ok = VaultText::readDigits(t, pos, 2, 2, h) && pos < t.size() && t[pos++] == ':' &&
                     VaultText::readDigits(t, pos, 2, 2, m) && h <= 23 && m <= 59;
                f.offsetSeconds = sign * (h * 3600 + m * 60);
            } else {
                ok = false;
            }
        } else {
            for (std::size_t i = 0; i < run && ok; ++i) ok = pos < t.size() && t[pos++] == c;
        }
        if (!ok) return false;
        p += run;
    }
    // Text left over is a mismatch, so a date with a time does not pass for a plain date and
    // reaches the pattern that reads both.
    return pos == t.size();
}

// The early check keeps zero and negative values away from the unsigned casts; ok() knows the
// month lengths and leap years, so 29 February passes for 2024 but not for 2023.
bool validDay(int y, int m, int d) {
    if (m < 1 || m > 12 || d < 1) return false;
    return year_month_day(year(y), month(static_cast<unsigned>(m)), day(static_cast<unsigned>(d))).ok();
}

std::optional<sys_seconds> fromLocal(const Fields& f) {
    std::tm tm{};
    tm.tm_year = f.year - 1900;
    tm.tm_mon = f.month - 1;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.minute;
    tm.tm_sec = f.second;
    // A negative value lets mktime find out itself whether summer time applied at that moment.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1) && !(tm.tm_year == 69 && tm.tm_mon == 11 && tm.tm_mday == 31)) return std::nullopt;
    return sys_seconds(seconds(t));
}

int localYear(CSVImport::Moment now) {
    const std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm.tm_year + 1900;
}

// The field keys of one entry being filled, so that many columns of one
// name find their free keys in linear time: "Name", "Name 2", "Name 3", ...
// as uniqueFieldKey gives them one after another.
class FieldKeys {
public:
    // The keys are collected once. From then on the entry may gain String fields only through this
    // object, or unique() could hand out a key that is already taken.
    explicit FieldKeys(const XMLNodePtr& entry) : entry_(entry) {
        for (const XMLNodePtr& c : entry->children)
            if (c->name == "String") used_.insert(c->childText("Key"));
    }

    // The numbering continues from the bare name, not from the "(Import)" form: with both columns
    // called URL, the first becomes "URL (Import)" and the second "URL 2".
    std::string unique(std::string_view name) {
        std::string base = VaultText::xmlCleaned(VaultText::trimmedBlanks(name));
        // A name that is blank, or has nothing left after cleaning, falls back to "Feld".
        if (VaultText::trimmedBlanks(base).empty()) base = "Feld";
        std::string first = isReserved(base) ? base + " (Import)" : base;
        if (!used_.contains(first)) return take(std::move(first));
        // Keys only ever get added, so the search goes on where it stopped.
        int& n = next_.try_emplace(base, 2).first->second;
        for (;; ++n) {
            std::string candidate = base + " " + std::to_string(n);
            if (!used_.contains(candidate)) return take(std::move(candidate));
        }
    }

    // A new field under a key from unique(): it is known to be free, so the
    // entry's fields are not searched again.
    void addProtected(const std::string& key, std::string_view text) {
        // The text goes into protectedValue without the xmlCleaned that addText applies.
        auto value = XMLNode::make("Value");
        value->protectedValue.emplace(text);
        insert(XMLNode::make("String", {}, {}, {XMLNode::make("Key", {}, key), std::move(value)}));
    }
    void addText(const std::string& key, std::string_view text) {
        insert(XMLNode::make("String", {}, {}, {XMLNode::make("Key", {}, key),
                                                XMLNode::make("Value", {}, VaultText::xmlCleaned(text))}));
    }

private:
    // The key counts as used as soon as it is handed out, even before its field is added.
    std::string take(std::string key) {
        used_.insert(key);
        return key;
    }
    // Ahead of the entry's trailing elements, as VaultEntry places fields.
    void insert(XMLNodePtr field) {
        auto& children = entry_->children;
        // Searched for only once; afterwards the place moves on with each field, so fields stay in
        // the order they were added. It is kept as an index because inserting into the vector
        // invalidates iterators. Without a trailing element it is the end.
        if (!at_) {
            const auto found = std::find_if(children.begin(), children.end(), [](const XMLNodePtr& c) {
                return c->name == "AutoType" || c->name == "History" || c->name == "Binary" || c->name == "CustomData";
            });
            at_ = static_cast<std::size_t>(found - children.begin());
        }
        children.insert(children.begin() + static_cast<std::ptrdiff_t>(*at_), std::move(field));
        ++*at_;
    }

    XMLNodePtr entry_;
    std::unordered_set<std::string> used_;
    std::unordered_map<std::string, int> next_;
    std::optional<std::size_t> at_;
};

// An empty entry as Vault::addEntry makes it, not yet in any group.
XMLNodePtr newEntry(CSVImport::Moment now) {
    const VaultEntry entry{VaultEntry::makeNode(now)};
    for (std::string_view key : {"Title", "UserName", "URL", "Notes"}) entry.setFieldValue(key, "");
    entry.setProtectedValue("Password", "");
    return entry.node;
}

// New entries of an import go ahead of their group's subgroups. The place is
// found once per group and then kept, instead of searching the group's
// children for each of thousands of entries.
class EntryPlaces {
public:
    // With the first subgroup at index 3, the entries land at 3, 4, 5 and so on, in row order. The
    // groups are known by their address, so they must stay alive as long as this object is used,
    // and nothing else may insert ahead of the kept place.
    void insert(const XMLNodePtr& group, XMLNodePtr entry) {
        auto& children = group->children;
        auto [it, fresh] = firstGroup_.try_emplace(group.get(), 0);
        if (fresh) {
            const auto found =
                std::find_if(children.begin(), children.end(), [](const XMLNodePtr& c) { return c->name == "Group"; });
            it->second = static_cast<std::size_t>(found - children.begin());
        }
        children.insert(children.begin() + static_cast<std::ptrdiff_t>(it->second), std::move(entry));
        ++it->second;
    }

private:
    // A group appended behind the others leaves the first one where it was.
    std::unordered_map<const XMLNode*, std::size_t> firstGroup_;
};

}  // namespace

namespace CSVImport {

// A byte order mark decides first. Without one UTF-8 is tried before Windows-1252, because the
// latter accepts nearly any bytes: C3 A4 is one letter in UTF-8 but would turn into two wrong
// ones. A lone E4 is not valid UTF-8 and becomes the same letter through the code page.
std::string decodeText(ByteView bytes) {
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return VaultText::repaired(ByteTools::text(bytes.subspan(3)));
    if (bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        std::optional<std::string> text = fromUTF16(bytes, bytes[0] == 0xFF);
        // Broken UTF-16 gives an empty text; after such a mark no other encoding is tried.
        if (!text) return {};
        // The mark was decoded with the text and now stands in front as EF BB BF in UTF-8. The
        // loop removes repeated marks too.
        std::size_t start = 0;
        while (text->compare(start, 3, "\xEF\xBB\xBF") == 0) start += 3;
        text->erase(0, start);
        return std::move(*text);
    }
    const std::string_view raw = ByteTools::text(bytes);
    if (VaultText::isValidUTF8(raw)) return std::string(raw);
    if (std::optional<std::string> text = fromWindows1252(bytes)) return std::move(*text);
    return VaultText::repaired(raw);
}

// Empty pieces vanish, so "a//b>c" gives a, b, c, and separators at either end add nothing. Blanks
// around a piece stay; groupForPath trims them.
std::vector<std::string> splitGroupPath(std::string_view text) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (c == '\\' || c == '/' || c == '>') {
            if (!piece.empty()) pieces.push_back(std::move(piece));
            // A string that was moved from has no specified content, so it is cleared before it is
            // filled again.
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) pieces.push_back(std::move(piece));
    return pieces;
}

// Works like splitGroupPath with other separators: "home, work;" gives "home" and " work", and
// makeEntry trims the blank.
std::vector<std::string> splitTags(std::string_view text) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (c == ',' || c == ';') {
            if (!piece.empty()) pieces.push_back(std::move(piece));
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) pieces.push_back(std::move(piece));
    return pieces;
}

std::string dayText(Moment date) {
    const std::time_t t = system_clock::to_time_t(date);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buffer;
}

// Tries a spreadsheet day number, then the patterns in order, then the vault's own ISO 8601
// reader. now is needed only for the century of two-digit years. Day numbers are taken as UTC,
// patterns without an offset as local time.
std::optional<sys_seconds> parseDate(std::string_view raw, Moment now) {
    const std::string_view text = VaultText::trimmedBlanks(raw);
    if (text.empty()) return std::nullopt;

    // Spreadsheet day numbers (days since 1899-12-30).
    std::string number(text);
    // A decimal comma is accepted. The limits keep a bare year such as 2024 and a run of digits
    // such as 20240101 from being read as a day number.
    std::replace(number.begin(), number.end(), ',', '.');
    double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec == std::errc() && end == number.data() + number.size() && value > 10000 && value < 100000) {
        // 25569 is the day number of 1970-01-01. 45292,5 gives 19723.5 * 86400 = 1704110400, noon
        // on 2024-01-01.
        const double secondsSince1970 = (value - 25569) * 86400;
        return sys_seconds(seconds(static_cast<std::int64_t>(std::floor(secondsSince1970))));
    }

    static constexpr std::array<std::string_view, 11> patterns{
        "dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm",    "dd.MM.yyyy", "d.M.yyyy",
        "dd.MM.yy",            "yyyy-MM-ddTHH:mm:ssXXXXX", "yyyy-MM-ddTHH:mm:ss",
        "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd",          "MM/dd/yyyy HH:mm:ss", "MM/dd/yyyy"};
    // The separator settles the order of day and month: 01.02.2024 is 1 February, 01/02/2024 is 2
    // January.
    for (std::string_view pattern : patterns) {
        Fields f;
        if (!matchPattern(text, pattern, f)) continue;
        if (f.twoDigitYear) {
            // The century that puts the year within 80 years before and 20 after today.
            const int thisYear = localYear(now);
            // If this year is 2025, 45 stays 2045, while 46 gives 2046, lies past the limit and
            // becomes 1946. The second correction serves the end of a century: in 2090, 05 first
            // gives 2005 and then 2105.
            int y = (thisYear / 100) * 100 + f.year;
            if (y > thisYear + 20) y -= 100;
            if (y <= thisYear - 80) y += 100;
            f.year = y;
        }
        // Impossible values do not end the search; the remaining patterns and the ISO reader still
        // get their turn.
        if (!validDay(f.year, f.month, f.day) || f.hour > 23 || f.minute > 59 || f.second > 59) continue;
        if (f.offsetSeconds) {
            // The fields are first taken as UTC, then the offset is subtracted: 12:00 at +02:00 is
            // 10:00 UTC.
            const sys_days d = year_month_day(year(f.year), month(static_cast<unsigned>(f.month)),
                                              day(static_cast<unsigned>(f.day)));
            return sys_seconds(d) + hours(f.hour) + minutes(f.minute) + seconds(f.second) - seconds(*f.offsetSeconds);
        }
        if (std::optional<sys_seconds> local = fromLocal(f)) return local;
    }
    return KDBXTime::decodeISO8601(text);
}

std::optional<std::string> urlHost(std::string_view url) {
    // Addresses with blanks or control characters are no URLs.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return std::nullopt;
    std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const auto isAlpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (!isAlpha(url[0])) return std::nullopt;
    for (std::size_t i = 1; i < colon; ++i) {
        const char c = url[i];
        if (!isAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    if (url.substr(colon + 1, 2) != "//") return std::nullopt;
    std::string_view authority = url.substr(colon + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // The user part goes before the port is cut off, since it may contain a colon itself. The last
    // @ counts, so one inside the user part does not end up in the host.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host;
    // An IPv6 host contains colons, so it ends at its bracket and not at the first colon.
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(1, close - 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    if (host.empty()) return std::nullopt;
    return std::string(host);
}

// Follows the same naming rule as FieldKeys::unique but reads the entry's keys anew on each call;
// a change to the rule has to be made in both.
std::string uniqueFieldKey(const XMLNodePtr& entry, std::string_view name) {
    std::string base = VaultText::xmlCleaned(VaultText::trimmedBlanks(name));
    if (VaultText::trimmedBlanks(base).empty()) base = "Feld";
    std::vector<std::string> inUse;
    for (const XMLNodePtr& c : entry->children)
        if (c->name == "String") inUse.push_back(c->childText("Key"));
    const auto free = [&](const std::string& k) { return std::find(inUse.begin(), inUse.end(), k) == inUse.end(); };
    const std::string first = isReserved(base) ? base + " (Import)" : base;
    if (free(first)) return first;
    for (int n = 2;; ++n) {
        std::string candidate = base + " " + std::to_string(n);
        if (free(candidate)) return candidate;
    }
}

bool versionOrder(const XMLNodePtr& a, const XMLNodePtr& b) {
    const std::optional<sys_seconds> ta = VaultEntry{a}.lastModificationTime();
    const std::optional<sys_seconds> tb = VaultEntry{b}.lastModificationTime();
    // Oldest first, with undated versions ahead of dated ones. Testing b first makes two undated
    // versions equal, as a sort needs, and the stable sort then leaves them in table order.
    if (!tb) return false;
    if (!ta) return true;
    return *ta < *tb;
}

// Fills a current entry (main) or one of its older versions. Only main rows count towards the
// missing passwords, missing users and unreadable dates, so a history does not inflate the report.
void makeEntry(const XMLNodePtr& node, const CSVTable::Row& row, bool main, const std::vector<ImportField>& mapping,
               ImportReport& report, const std::vector<std::string>& header, Moment date) {
    const VaultEntry entry{node};
    std::string title(VaultText::trimmed(cell(row, mapping, ImportField::title)));
    // A missing title is replaced by the host of the URL or, failing that, by the user name; it
    // stays empty if that is empty too.
    if (title.empty()) {
        if (std::optional<std::string> host = urlHost(cell(row, mapping, ImportField::url)))
            title = std::move(*host);
        else
            title = cell(row, mapping, ImportField::user);
    }
    const std::string_view password = cell(row, mapping, ImportField::password);
    const std::string_view user = cell(row, mapping, ImportField::user);
    entry.setFieldValue("Title", title);
    entry.setFieldValue("UserName", user);
    entry.setProtectedValue("Password", password);
    entry.setFieldValue("URL", cell(row, mapping, ImportField::url));
    entry.setFieldValue("Notes", cell(row, mapping, ImportField::notes));
    if (main) {
        // A password made only of blanks still counts as one, whereas a user name of blanks counts
        // as missing.
        if (password.empty()) ++report.withoutPassword;
        if (VaultText::trimmedBlanks(user).empty()) ++report.withoutUser;
    }

    const std::string_view otp = VaultText::trimmed(cell(row, mapping, ImportField::otp));
    if (!otp.empty()) entry.setProtectedValue("otp", otp);

    const std::string_view tagCell = cell(row, mapping, ImportField::tags);
    if (!tagCell.empty()) {
        // The tags are joined again with semicolons only: "home, work" becomes "home;work".
        std::string joined;
        bool firstPiece = true;
        for (const std::string& piece : splitTags(tagCell)) {
            if (!firstPiece) joined += ';';
            joined += VaultText::trimmedBlanks(piece);
            firstPiece = false;
        }
        node->ensureChild("Tags")->text = VaultText::xmlCleaned(joined);
    }

    static constexpr std::array<std::pair<ImportField::Case, std::string_view>, 3> timeFields{
        {{ImportField::created, "CreationTime"},
         {ImportField::modified, "LastModificationTime"},
         {ImportField::expires, "ExpiryTime"}}};
    // Made on first need: most rows have no further fields.
    std::optional<FieldKeys> keys;
    // First called after the standard fields and otp are set, so that FieldKeys sees their keys
    // when it collects those in use.
    const auto fieldKeys = [&]() -> FieldKeys& {
        if (!keys) keys.emplace(node);
        return *keys;
    };
    for (const auto& [field, element] : timeFields) {
        const std::string_view value = cell(row, mapping, field);
        if (VaultText::trimmedBlanks(value).empty()) continue;
        if (std::optional<sys_seconds> when = parseDate(value, date)) {
            const XMLNodePtr times = node->ensureChild("Times");
            times->ensureChild(element)->text = KDBXTime::encode(*when);
            // The expiry time has an effect only together with this flag.
            if (field == ImportField::expires) times->ensureChild("Expires")->text = "True";
        } else {
            // The unreadable text is not lost: it becomes a plain field named after its column.
            if (main) ++report.unreadableDates;
            // The value is not blank, so the column exists and the optional holds an index.
            const std::size_t k = *columnOf(mapping, field);
            FieldKeys& f = fieldKeys();
            f.addText(f.unique(k < header.size() ? header[k] : std::string()), value);
        }
    }

    for (std::size_t k = 0; k < mapping.size() && k < row.size(); ++k) {
        if (mapping[k] != ImportField::custom) continue;
        // Blank cells make no field, but a cell that is kept goes in untrimmed.
        if (VaultText::trimmed(row[k]).empty()) continue;
        const std::string name =
            k < header.size() && !header[k].empty() ? header[k] : "Feld " + std::to_string(k + 1);
        FieldKeys& f = fieldKeys();
        f.addProtected(f.unique(name), row[k]);
    }
    // A row may be longer than the header. With three header columns, the fifth cell has index 4
    // and becomes "Feld 5".
    for (std::size_t k = header.size(); k < row.size(); ++k) {
        if (row[k].empty()) continue;
        FieldKeys& f = fieldKeys();
        f.addProtected(f.unique("Feld " + std::to_string(k + 1)), row[k]);
    }
}

// Walks down the path and creates the groups not met before. The cache key is the path so far:
// "Work > Mail" makes "/Work" and "/Work/Mail", and a later "Work/Bank" finds "/Work" again. A
// piece cannot contain a slash, so different paths never share a key. An empty or blank path gives
// importGroup itself.
XMLNodePtr groupForPath(std::string_view path, const XMLNodePtr& importGroup, std::map<std::string, XMLNodePtr>& cache,
                        ImportReport& report, Moment date) {
    XMLNodePtr current = importGroup;
    std::string key;
    for (const std::string& raw : splitGroupPath(path)) {
        const std::string_view piece = VaultText::trimmedBlanks(raw);
        if (piece.empty()) continue;
        key += '/';
        key += piece;
        if (const auto found = cache.find(key); found != cache.end()) {
            current = found->second;
            continue;
        }
        XMLNodePtr group = VaultGroup::makeNode(piece, date);
        // Appending at the end matters: a group inserted further forward would shift the places
        // that EntryPlaces keeps.
        current->children.push_back(group);
        cache.emplace(key, group);
        current = std::move(group);
        ++report.groups;
    }
    return current;
}

ImportReport importRows(const CSVTable& table, const std::vector<ImportField>& mapping, Vault& vault,
                        std::string_view source, Moment date) {
    ImportReport report;
    // The tree is complete before it is appended, so an exception during the import leaves the
    // root's children as they were.
    vault.rootGroup()->children.push_back(importGroup(table, mapping, source, date, report));
    return report;
}

// Builds the tree without touching a vault. The report is reset first, so counts from an earlier
// run do not add up, and progress may be null.
XMLNodePtr importGroup(const CSVTable& table, const std::vector<ImportField>& mapping, std::string_view source,
                       Moment date, ImportReport& report, ImportProgress* progress) {
    report = ImportReport();
    report.groupName = "Import " + std::string(source) + " " + dayText(date);
    const XMLNodePtr top = VaultGroup::makeNode(report.groupName, date);
    std::map<std::string, XMLNodePtr> cache{{std::string(), top}};
    EntryPlaces places;

    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        const CSVTable::Row& row = table.rows[i];
        // Such a row is imported all the same: missing cells read as empty, surplus ones become
        // extra fields.
        if (row.size() != table.header.size()) ++report.unevenRows;
        const XMLNodePtr group = groupForPath(cell(row, mapping, ImportField::group), top, cache, report, date);
        const XMLNodePtr node = newEntry(date);
        // The group and this loop share the node, so what is filled in afterwards appears in the
        // tree.
        places.insert(group, node);
        makeEntry(node, row, true, mapping, report, table.header, date);

        // history runs parallel to rows by index and may be shorter.
        if (i < table.history.size() && !table.history[i].empty()) {
            const std::string uuid = VaultEntry{node}.uuid();
            std::vector<XMLNodePtr> versions;
            for (const CSVTable::Row& versionRow : table.history[i]) {
                XMLNodePtr version = VaultEntry::makeNode(date);
                // Older versions carry the UUID of their entry, replacing whatever makeNode gave
                // them.
                version->ensureChild("UUID")->text = uuid;
                makeEntry(version, versionRow, false, mapping, report, table.header, date);
                versions.push_back(std::move(version));
            }
            // Sorted only after makeEntry has set the modification times that the order is based
            // on.
            std::stable_sort(versions.begin(), versions.end(), versionOrder);
            const XMLNodePtr history = node->ensureChild("History");
            for (XMLNodePtr& v : versions) history->children.push_back(std::move(v));
            report.historyVersions += static_cast<int>(table.history[i].size());
        }
        VaultEntry{node}.markIfIncomplete();
        ++report.entries;
        if (progress) progress->step(i + 1);
    }
    return top;
}

}  // namespace CSVImport
