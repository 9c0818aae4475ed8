#include "VaultCore/VaultSearch.h"

#include <algorithm>
#include <cstdlib>
#include <utf8proc.h>

#include "VaultCore/VaultText.h"

namespace {

bool isASCII(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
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
    if (length < 0) return std::string(text);
    std::string out(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(length));
    std::free(mapped);
    return out;
}

bool matchesWords(std::string_view searchText, const std::vector<std::string>& words) {
    return std::all_of(words.begin(), words.end(),
                       [&](const std::string& w) { return searchText.find(w) != std::string_view::npos; });
}

}  // namespace

namespace VaultSearch {

std::string normalized(std::string_view text) {
    if (isASCII(text)) {
        // Most texts are plain ASCII: lower-casing is all the folding they need.
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    // Names synced from the phone may arrive decomposed.
    std::string out = VaultText::lowercased(VaultText::nfc(VaultText::repaired(text)));
    replaceAll(out, "ä", "ae");
    replaceAll(out, "ö", "oe");
    replaceAll(out, "ü", "ue");
    replaceAll(out, "ß", "ss");
    return folded(out);
}

std::string searchText(const VaultEntry& entry, std::string_view groupName) {
    std::string tags;
    for (const std::string& t : entry.tags()) {
        if (!tags.empty()) tags += ' ';
        tags += t;
    }
    std::string joined = entry.title();
    joined += '\n';
    joined += entry.userName();
    joined += '\n';
    joined += entry.url();
    joined += '\n';
    joined += entry.notes();
    joined += '\n';
    joined += tags;
    joined += '\n';
    joined += groupName;
    return normalized(joined);
}

std::vector<std::string> words(std::string_view query) {
    const std::string n = normalized(query);
    std::vector<std::string> out;
    std::string current;
    for (const char32_t c : VaultText::scalars(n)) {
        if (VaultText::isWhitespace(c)) {
            if (!current.empty()) out.push_back(std::move(current));
            current.clear();
        } else {
            current += VaultText::fromScalar(c);
        }
    }
    if (!current.empty()) out.push_back(std::move(current));
    return out;
}

bool matches(std::string_view normalizedSearchText, std::string_view query) {
    return matchesWords(normalizedSearchText, words(query));
}

std::vector<VaultEntry> search(std::string_view text, const Vault& vault, bool includeRecycleBin) {
    const std::string_view trimmed = VaultText::trimmed(text);
    std::vector<VaultEntry> out;
    const std::vector<Vault::EntryWithGroup> all = vault.allEntries(includeRecycleBin);
    if (trimmed.empty()) {
        for (const auto& e : all) out.push_back(e.entry);
        return out;
    }
    const std::vector<std::string> query = words(trimmed);
    for (const auto& e : all)
        if (matchesWords(searchText(e.entry, e.group.name()), query)) out.push_back(e.entry);
    return out;
}

}  // namespace VaultSearch
