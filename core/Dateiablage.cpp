/*
 * Makes sure the target's folder exists and then passes the content to the coordinator's write;
 * when the folder cannot be created, DateiFehler is thrown before the file is touched.
 */
#include "core/Dateiablage.h"

#include <string>
#include <system_error>

#include "plattform/Dateikoordinator.h"

void Dateiablage::schreiben(const std::filesystem::path& datei, std::string_view inhalt) {
    const auto ordner = datei.parent_path();
    // A bare file name has an empty parent path, which leaves nothing to create.
    if (!ordner.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(ordner, ec);
        if (ec)
            throw DateiFehler(DateiFehlerFall::nichtSchreibbar, datei.filename().string(), "geschrieben",
                              "Der Ordner „" + ordner.filename().string() + "“ konnte nicht angelegt werden (" +
                                  DateiFehler::grundText(ec.value()) + ")");
    }
    Dateikoordinator::schreiben(datei, inhalt);
}
