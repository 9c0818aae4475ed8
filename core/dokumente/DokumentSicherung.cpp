/*
 * Copies a document under a time-stamped name into a backup folder and deletes the oldest copies
 * of the same file name beyond a set number. Files are recognised as copies by name alone, so the
 * stamp pattern here and the one used for writing must stay in step.
 */
#include "core/dokumente/DokumentSicherung.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "core/basis/Werte.h"
#include "plattform/Dateikoordinator.h"

namespace fs = std::filesystem;

namespace DokumentSicherung {

namespace {

// "2025-03-07T14-05-09_" followed by exactly the file's name: copies of "Alt_Plan.md"
// are no copies of "Plan.md".
bool istKopieVon(const std::string& eintrag, const std::string& name) {
    static constexpr std::string_view muster = "dddd-dd-ddTdd-dd-dd_";
    // The length test makes the match exact and also keeps the indexing below within the entry.
    if (eintrag.size() != muster.size() + name.size() || !eintrag.ends_with(name)) return false;
    for (std::size_t i = 0; i < muster.size(); ++i) {
        const char m = muster[i], c = eintrag[i];
        if (m == 'd' ? !(c >= '0' && c <= '9') : c != m) return false;
    }
    return true;
}

}  // namespace

void sichern(const fs::path& datei, const fs::path& ordner, std::size_t behalten, Zeitpunkt jetzt) {
    std::error_code ec;
    if (!fs::exists(datei, ec) || ec) return;
    if (!fs::exists(ordner, ec)) {
        fs::create_directories(ordner, ec);
        ::chmod(ordner.c_str(), 0700);
    }
    const std::string name = datei.filename().string();
    try {
        const std::string inhalt = Dateikoordinator::lesen(datei);
        Dateikoordinator::neuSchreiben(ordner / (Werte::zeitstempel(jetzt) + "_" + name), inhalt, 0600);
    } catch (const DateiFehler&) {
        // A second copy within the same second is not made.
    }
    std::vector<std::string> kopien;
    fs::directory_iterator it(ordner, ec);
    if (ec) return;
    for (const fs::directory_iterator ende; it != ende; it.increment(ec)) {
        if (ec) break;
        std::string n = it->path().filename().string();
        if (istKopieVon(n, name)) kopien.push_back(std::move(n));
    }
    // The stamps have fixed width and run from year to second, so descending text order puts the
    // newest first. With behalten = 2 and four copies, indexes 2 and 3, the two oldest, are
    // removed; 0 removes even the copy just made.
    std::sort(kopien.begin(), kopien.end(), std::greater<>());
    for (std::size_t i = behalten; i < kopien.size(); ++i) fs::remove(ordner / kopien[i], ec);
}

std::optional<Zeitpunkt> aenderungsdatum(const fs::path& datei) {
    std::error_code ec;
    const auto t = fs::last_write_time(datei, ec);
    if (ec) return std::nullopt;
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(t));
}

}  // namespace DokumentSicherung
