#pragma once
// File names of list notes and documents: accepted extensions, cleaning of typed or
// dropped names, and unique names among those present.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ListenNamen {

// "md", "markdown" and "txt", in lower case.
const std::set<std::string, std::less<>>& endungen();

// Trimmed of white space (not line breaks), "/" and ":" replaced by "-"; nothing when
// that is empty or begins with ".", or when the name holds NUL, CR or LF.
std::optional<std::string> bereinigen(std::string_view name);

// The name, or the name followed by " 2", " 3" … whose lower case is not among the
// lower-cased names present.
std::string eindeutig(std::string_view name, const std::vector<std::string>& vorhanden);

}  // namespace ListenNamen
