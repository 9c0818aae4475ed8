/*
 * Places, reads and writes the program's own data files with opposite failure rules: a read turns
 * every std::exception into an empty result, while a write lets its errors reach the caller.
 */
#include "core/ordner/Dateiablage.h"

#include <exception>
#include <string>
#include <system_error>

#include "core/basis/CSV.h"
#include "core/ordner/Schreibweg.h"
#include "core/ordner/TilomaOrdner.h"
#include "plattform/Dateikoordinator.h"

std::filesystem::path Dateiablage::auswertungsPfad(const TilomaOrdner& ordner, std::string_view dateiname) {
    return ordner.ordnerUrl("auswertungen") / std::string(dateiname);
}

std::optional<Tabelle> Dateiablage::tabelleLesen(const std::filesystem::path& datei, std::size_t maxBytes,
                                                const std::vector<std::string>& kopfSpalten) {
    try {
        return CSV::dateiLesenFallsVorhanden(datei, maxBytes, kopfSpalten);
    } catch (const std::exception&) {
        // Unreadable counts as missing; the file itself stays untouched.
    }
    return std::nullopt;
}

void Dateiablage::schreiben(const std::filesystem::path& datei, std::string_view inhalt) {
    const auto ordner = datei.parent_path();
    // A bare name such as "a.csv" has an empty parent path, so there is no folder to create.
    if (!ordner.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(ordner, ec);
        // A folder that already exists leaves ec clear, so only a real failure throws here.
        if (ec)
            throw DateiFehler(DateiFehlerFall::nichtSchreibbar, datei.filename().string(), "geschrieben",
                              "Der Ordner „" + ordner.filename().string() + "“ konnte nicht angelegt werden (" +
                                  DateiFehler::grundText(ec.value()) + ")");
    }
    Schreibweg::Auftrag a;
    a.ziel = datei;
    // The callback ignores its argument and returns the whole new text: this write replaces and
    // merges nothing.
    a.aendern = [&](const std::optional<std::string>&) { return std::string(inhalt); };
    Schreibweg::aendern(a);
}
