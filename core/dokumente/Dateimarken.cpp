/*
 * Reads the tag attribute into a buffer, splits it at commas and keeps the trimmed, non-empty
 * pieces; a failed read or invalid UTF-8 ends in an empty list.
 */
#include "core/dokumente/Dateimarken.h"

#include <sys/xattr.h>

#include "core/basis/Unicode.h"

namespace Dateimarken {

std::vector<std::string> lesen(const std::filesystem::path& pfad) {
    static constexpr std::size_t grenze = 64 * 1024;
    std::string wert(4096, '\0');
    ssize_t n = ::getxattr(pfad.c_str(), "user.xdg.tags", wert.data(), wert.size());
    // ERANGE means the value exceeds the 4096 bytes offered. Its real size is asked for, and
    // values above 64 KiB are given up.
    if (n < 0 && errno == ERANGE) {
        const ssize_t noetig = ::getxattr(pfad.c_str(), "user.xdg.tags", nullptr, 0);
        if (noetig <= 0 || static_cast<std::size_t>(noetig) > grenze) return {};
        wert.resize(static_cast<std::size_t>(noetig));
        // If the value grew since the size query, this call fails as well and the result is empty.
        n = ::getxattr(pfad.c_str(), "user.xdg.tags", wert.data(), wert.size());
    }
    if (n <= 0) return {};
    wert.resize(static_cast<std::size_t>(n));
    if (!Unicode::istGueltigesUtf8(wert)) return {};
    std::vector<std::string> r;
    for (std::string_view teil : Unicode::teilen(wert, ',')) {
        const auto t = Unicode::trimmenMitZeilen(teil);
        if (!t.empty() && t.find('\0') == std::string_view::npos) r.emplace_back(t);
    }
    return r;
}

}  // namespace Dateimarken
