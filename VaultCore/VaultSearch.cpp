/*
 * Finds entries by words, after bringing both the query and the entry texts into the same folded
 * form. An entry's searched fields, tags and group name are joined into one text, and an entry
 * matches when each query word occurs somewhere in it. Plain German text takes a quick path, other
 * text goes through Unicode folding. Both paths have to spell umlauts alike, or a query would miss
 * entries that took the other one.
 */
#include "VaultCore/VaultSearch.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utf8proc.h>

#include "VaultCore/VaultText.h"

namespace {

// ASCII with the German letters as the only others (precomposed, nothing
// combining after them) needs no Unicode tables: lower-casing and the four
// spellings are all the folding there is. Most vault texts are of this kind.
bool plainGerman(std::string_view text, std::string& out) {
    // On false, out may hold the beginning of a result, so callers must discard or overwrite it.
    out.clear();
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
            continue;
        }
        // In UTF-8 the umlauts and ß are 0xC3 and a second byte. Other lead bytes, among them
        // those of combining marks, and a 0xC3 at the very end are left to the full folding.
        if (c != 0xC3 || i + 1 >= text.size()) return false;
        switch (static_cast<unsigned char>(text[++i])) {
            case 0xA4:
            // Upper and lower case share a result: "Ärger" becomes "aerger". Two bytes turn into
            // two letters, so the length stays the same.
            case 0x84: out += "ae"; break;
            case 0xB6:
            case 0x96: out += "oe"; break;
            case 0xBC:
            case 0x9C: out += "ue"; break;
            case 0x9F: out += "ss"; break;
            // Other letters of this block, such as é, need the Unicode path.
            default: return false;
        }
    }
    return true;
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    // Goes on behind the inserted text, so a replacement is not searched again.
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
}

// Case, accents and width folded away.
std::string folded(std::string_view text) {
    utf8proc_uint8_t* mapped = nullptr;
    const auto options = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_COMPAT |
                                                        UTF8PROC_CASEFOLD | UTF8PROC_STRIPMARK);
    const auto length = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                     static_cast<utf8proc_ssize_t>(text.size()), &mapped, options);
    // A negative length is an error from utf8proc; the text is then used unfolded.
    if (length < 0) return std::string(text);
    std::string out(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(length));
    // utf8proc_map allocates the result with malloc and leaves it to the caller to free, here
    // after the copy.
    std::free(mapped);
    return out;
}

// Plain substring search, so "bank" also finds "sparkasse-bankkarte". No words at all match
// everything.
bool matchesWords(std::string_view searchText, const std::vector<std::string>& words) {
    return std::all_of(words.begin(), words.end(),
                       [&](const std::string& w) { return searchText.find(w) != std::string_view::npos; });
}

}  // namespace

namespace VaultSearch {

std::string normalized(std::string_view text) {
    std::string plain;
    if (plainGerman(text, plain)) return plain;
    // Names synced from the phone may arrive decomposed.
    std::string out = VaultText::lowercased(VaultText::nfc(VaultText::repaired(text)));
    // Has to follow composing and lower-casing, so that these four spellings catch each form, and
    // come before folded, which strips marks: "Müller" would otherwise end as "muller" instead of
    // "mueller".
    replaceAll(out, "ä", "ae");
    replaceAll(out, "ö", "oe");
    replaceAll(out, "ü", "ue");
    replaceAll(out, "ß", "ss");
    return folded(out);
}

std::string searchText(const VaultEntry& entry, std::string_view groupName) {
    std::string joined, out;
    searchTextInto(entry, groupName, joined, out);
    return out;
}

// Both strings are the caller's buffers and are overwritten; search passes the same two for each
// entry to spare allocations.
void searchTextInto(const VaultEntry& entry, std::string_view groupName, std::string& joined, std::string& out) {
    joined.clear();
    for (const std::string_view key : {"Title", "UserName", "URL", "Notes"}) {
        if (const XMLNodePtr value = entry.valueNode(key)) {
            if (value->protectedValue)
                joined += value->protectedValue->string();
            else
                joined += value->text;
        }
        // The line break also follows a missing field. It separates the fields, so a query word
        // cannot match across the end of one and the start of the next.
        joined += '\n';
    }
    bool first = true;
    for (const std::string& t : entry.tags()) {
        if (!first) joined += ' ';
        joined += t;
        first = false;
    }
    joined += '\n';
    joined += groupName;
    // If the quick path gives up, normalized replaces the partial result in out.
    if (!plainGerman(joined, out)) out = normalized(joined);
}

// Normalizes before splitting: " Bank  Müller " gives "bank" and "mueller". Runs of whitespace
// produce no empty words.
std::vector<std::string> words(std::string_view query) {
    const std::string n = normalized(query);
    std::vector<std::string> out;
    std::string current;
    for (const char32_t c : VaultText::scalars(n)) {
        if (VaultText::isWhitespace(c)) {
            if (!current.empty()) out.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is cleared before the next word.
            current.clear();
        } else {
            current += VaultText::fromScalar(c);
        }
    }
    // The last word has no whitespace after it to end it.
    if (!current.empty()) out.push_back(std::move(current));
    return out;
}

// The first text must already be normalized, as searchText returns it; only the query is
// normalized here.
bool matches(std::string_view normalizedSearchText, std::string_view query) {
    return matchesWords(normalizedSearchText, words(query));
}

std::vector<VaultEntry> search(std::string_view text, const Vault& vault, bool includeRecycleBin) {
    const std::string_view trimmed = VaultText::trimmed(text);
    std::vector<VaultEntry> out;
    const std::vector<Vault::EntryWithGroup> all = vault.allEntries(includeRecycleBin);
    // An empty query returns all entries in the order of the vault, without preparing their texts.
    if (trimmed.empty()) {
        for (const auto& e : all) out.push_back(e.entry);
        return out;
    }
    // Split once, outside the loop, since the query is the same for each entry.
    const std::vector<std::string> query = words(trimmed);
    std::string joined, prepared;
    for (const auto& e : all) {
        const XMLNodePtr name = e.group.node->child("Name");
        // The view points into the name node, which the local pointer keeps reachable during the
        // call; an unnamed group counts as an empty name.
        searchTextInto(e.entry, name ? std::string_view(name->text) : std::string_view(), joined, prepared);
        if (matchesWords(prepared, query)) out.push_back(e.entry);
    }
    return out;
}

}  // namespace VaultSearch
