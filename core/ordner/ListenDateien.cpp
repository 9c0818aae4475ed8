#include "core/ordner/ListenDateien.h"

#include <algorithm>
#include <system_error>

#include "core/basis/Unicode.h"

std::vector<std::string> ListenDateien::ausDateinamen(const std::vector<std::string>& dateinamen) {
    std::vector<std::string> namen;
    for (const auto& datei : dateinamen) {
        const std::filesystem::path p(datei);
        // Only a real extension counts: ".md" alone is a hidden file without one.
        if (p.extension() != ".md") continue;
        // A name that is no UTF-8 could be neither shown nor found again.
        auto name = p.stem().string();
        if (!Unicode::istGueltigesUtf8(name)) continue;
        namen.push_back(std::move(name));
    }
    std::sort(namen.begin(), namen.end(),
              [](const std::string& a, const std::string& b) { return Unicode::natuerlichVergleichen(a, b) < 0; });
    return namen;
}

std::vector<std::string> ListenDateien::namen(const std::filesystem::path& listenOrdner) {
    std::vector<std::string> dateinamen;
    std::error_code ec;
    std::filesystem::directory_iterator it(listenOrdner, ec);
    if (ec) return {};
    for (const std::filesystem::directory_iterator ende; it != ende; it.increment(ec)) {
        if (ec) return {};
        // A folder named like a list is no list note.
        if (it->is_directory(ec)) continue;
        dateinamen.push_back(it->path().filename().string());
    }
    if (ec) return {};
    return ausDateinamen(dateinamen);
}

std::vector<std::string> ListenDateien::namen(const TilomaOrdner& ordner) { return namen(ordner.ordnerUrl("listen")); }
