#pragma once
// The entry search of one open vault: every word of the search text must
// occur in the entry's title, user name, address, notes, tags or group name,
// ignoring case, accents and width, with "ä" as "ae", "ö" as "oe", "ü" as
// "ue" and "ß" as "ss".
#include <string>
#include <string_view>
#include <vector>

#include "VaultCore/Vault.h"

namespace VaultSearch {

// The matching entries in the vault's order; the recycle bin only with the flag.
std::vector<VaultEntry> search(std::string_view text, const Vault& vault, bool includeRecycleBin);
// The form in which texts are compared; never shown or stored.
std::string normalized(std::string_view text);
std::string searchText(const VaultEntry& entry, std::string_view groupName);
// The same into buffers the caller keeps across entries.
void searchTextInto(const VaultEntry& entry, std::string_view groupName, std::string& joined, std::string& out);
// Every word of the query occurs in the normalized search text.
bool matches(std::string_view normalizedSearchText, std::string_view query);
// The normalized query split at white space, empty pieces dropped.
std::vector<std::string> words(std::string_view query);

}  // namespace VaultSearch
