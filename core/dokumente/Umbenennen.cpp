/*
 * Finds unused names and renames an item inside its own folder. `umbenennen` runs from checks to
 * action: the item must exist, the typed name is cleaned by `bereinigterName`, an unchanged name
 * ends early, and only then is the target looked at. Failures come back as a `Fehler` value, whose
 * `meldung` gives the text for the user.
 */
#include "core/dokumente/Umbenennen.h"

#include <set>
#include <system_error>

#include "core/basis/Unicode.h"
#include "core/dokumente/Dateiart.h"
#include "core/dokumente/ListenNamen.h"
#include "plattform/Dateikoordinator.h"

namespace fs = std::filesystem;

namespace Umbenennen {

namespace {

bool vorhanden(const fs::path& p) {
    std::error_code ec;
    // Asks about the link itself, so a link whose target is gone still occupies its name. A failed
    // query counts as not present.
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

}  // namespace

std::string Fehler::meldung() const {
    switch (fall) {
        case Fall::vorhanden:
            return "\u201E" + text + "\u201C gibt es in diesem Ordner schon. Es wird nichts \u00fcberschrieben.";
        case Fall::system: return "Umbenennen nicht m\u00f6glich: " + text;
        case Fall::leer: return "Bitte einen Namen eingeben.";
        case Fall::nichtGefunden: return "Die Datei gibt es nicht mehr.";
    }
    return {};
}

std::string freierName(std::string_view name, std::string_view endung, const fs::path& ordner) {
    std::set<std::string, std::less<>> namen;
    std::error_code ec;
    fs::directory_iterator it(ordner, ec);
    // If the folder cannot be read, the set stays empty and the first candidate is returned
    // unchecked.
    if (!ec)
        for (const fs::directory_iterator ende; it != ende; it.increment(ec)) {
            if (ec) break;
            namen.insert(Unicode::klein(it->path().filename().string()));
        }
    const std::string suffix = endung.empty() ? std::string() : "." + std::string(endung);
    std::string kandidat = std::string(name) + suffix;
    // Counting starts at 2 because the plain name is the first: with "notiz.md" present, "Notiz"
    // and "md" give "Notiz 2.md".
    for (long n = 2; namen.contains(Unicode::klein(kandidat)); ++n)
        kandidat = std::string(name) + " " + std::to_string(n) + suffix;
    return kandidat;
}

std::optional<std::string> bereinigterName(std::string_view name, const fs::path& alt, bool istOrdner) {
    auto sauber = ListenNamen::bereinigen(name);
    if (!sauber || istOrdner) return sauber;
    // For an old "Brief.pdf", typing "Rechnung" gives "Rechnung.pdf", while "Rechnung.txt" keeps
    // the typed extension. Folders are returned earlier, as their names have no extension to
    // preserve.
    if (!endungVon(fs::path(*sauber)).empty()) return sauber;
    const std::string altEndung = endungVon(alt);
    if (!altEndung.empty()) return *sauber + "." + altEndung;
    return sauber;
}

Ergebnis umbenennen(const fs::path& url, std::string_view neuerName) {
    std::error_code ec;
    // The status is that of a link, not of its target: a link is renamed itself, and a link to a
    // folder follows the rules for files.
    const auto status = fs::symlink_status(url, ec);
    if (ec || status.type() == fs::file_type::not_found) return Fehler::nichtGefunden();
    const bool istOrdner = status.type() == fs::file_type::directory;
    const auto name = bereinigterName(neuerName, url, istOrdner);
    if (!name) return Fehler::leer();
    const fs::path ziel = url.parent_path() / *name;
    const std::string alt = url.filename().string();
    // Has to come before the target check, which would find the item itself under its unchanged
    // name.
    if (*name == alt) return url;
    try {
        if (!vorhanden(ziel)) {
            Dateikoordinator::verschiebenOhneErsetzen(url, ziel);
            return ziel;
        }
        // Only a change of case on a file system that ignores case finds the item itself
        // at the target; two distinct files are never merged into one.
        if (Unicode::klein(*name) == Unicode::klein(alt) && fs::equivalent(url, ziel, ec) && !ec) {
            fs::rename(url, ziel, ec);
            if (ec) return Fehler::system(DateiFehler::grundText(ec.value()));
            return ziel;
        }
    } catch (const DateiFehler& f) {
        // If the target appears between the check and the move, the move reports it as existing;
        // that case leaves the handler and gets the same answer as a target seen beforehand.
        if (f.fall() != DateiFehlerFall::existiert) return Fehler::system(f.grund());
    }
    return Fehler::vorhanden(*name);
}

}  // namespace Umbenennen
