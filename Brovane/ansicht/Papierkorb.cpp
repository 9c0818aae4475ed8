#include "Brovane/ansicht/Papierkorb.h"

#include <unistd.h>

#include <QFile>
#include <QStandardPaths>
#include <string>

#include "Brovane/ansicht/Text.h"
#include "plattform/Dateikoordinator.h"

namespace fs = std::filesystem;

namespace Papierkorb {
namespace {

bool gleicherOrdner(const fs::path& a, const fs::path& b) {
    std::error_code f;
    return fs::equivalent(a, b, f) && !f;
}

// A trash folder as freedesktop.org lays it out: the home trash, "$topdir/.Trash/$uid" or
// "$topdir/.Trash-$uid".
bool istPapierkorbOrdner(const fs::path& ordner) {
    if (gleicherOrdner(ordner, heimPapierkorb())) return true;
    const std::string uid = std::to_string(::getuid());
    const std::string name = ordner.filename().string();
    if (name == ".Trash-" + uid) return true;
    return name == uid && ordner.parent_path().filename() == ".Trash";
}

bool vorhanden(const fs::path& p) {
    std::error_code f;
    return fs::symlink_status(p, f).type() != fs::file_type::not_found && !f;
}

}  // namespace

fs::path heimPapierkorb() {
    return fs::path(utf8(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))) / "Trash";
}

std::optional<fs::path> verschieben(const fs::path& pfad) {
    QString ortText;
    if (!QFile::moveToTrash(qt(pfad.string()), &ortText)) return std::nullopt;
    const fs::path ort = fs::absolute(fs::path(utf8(ortText)));
    const fs::path ordner = ort.parent_path().parent_path();
    const fs::path info = ordner / "info" / (ort.filename().string() + ".trashinfo");
    if (vorhanden(ort) && ort.parent_path().filename() == "files" && istPapierkorbOrdner(ordner) && vorhanden(info))
        return ort;
    // Not in a trash: the file goes back to its place, and what the move left is removed.
    if (vorhanden(ort) && !vorhanden(pfad)) {
        try {
            Dateikoordinator::verschiebenOhneErsetzen(ort, pfad);
        } catch (const std::exception&) {
            // It stays where it went; the failure is reported all the same.
        }
    }
    std::error_code f;
    if (!vorhanden(ort)) {
        fs::remove(info, f);
        fs::remove(ort.parent_path(), f);     // only when empty
        fs::remove(info.parent_path(), f);    // only when empty
    }
    return std::nullopt;
}

}  // namespace Papierkorb
