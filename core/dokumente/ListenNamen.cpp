/*
 * Cleans typed names into ones fit for files and finds a free name beside those present, comparing
 * in lower case.
 */
#include "core/dokumente/ListenNamen.h"

#include "core/basis/Unicode.h"

namespace ListenNamen {

const std::set<std::string, std::less<>>& endungen() {
    static const std::set<std::string, std::less<>> menge{"md", "markdown", "txt"};
    return menge;
}

std::optional<std::string> bereinigen(std::string_view name) {
    // A name with a line break or NUL could never be typed back, nor be a file name.
    if (name.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos) return std::nullopt;
    std::string r(Unicode::trimmen(name));
    for (char& c : r)
        if (c == '/' || c == ':') c = '-';
    // Tested after trimming, so " .x" is refused for its leading dot as well.
    if (r.empty() || r.front() == '.') return std::nullopt;
    return r;
}

std::string eindeutig(std::string_view name, const std::vector<std::string>& vorhanden) {
    std::set<std::string, std::less<>> klein;
    for (const auto& v : vorhanden) klein.insert(Unicode::klein(v));
    // Both sides are lower-cased: "Liste" collides with a present "liste" and becomes "Liste 2",
    // keeping the caller's spelling.
    if (!klein.contains(Unicode::klein(name))) return std::string(name);
    for (long n = 2;; ++n) {
        std::string kandidat = std::string(name) + " " + std::to_string(n);
        if (!klein.contains(Unicode::klein(kandidat))) return kandidat;
    }
}

}  // namespace ListenNamen
