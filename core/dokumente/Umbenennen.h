#pragma once
// Free names for new files and folders, and renaming within a folder. Nothing is
// ever replaced.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace Umbenennen {

struct Fehler {
    enum class Fall { vorhanden, system, leer, nichtGefunden };
    Fall fall = Fall::leer;
    // vorhanden: the cleaned new name; system: the file system's reason.
    std::string text;

    static Fehler vorhanden(std::string name) { return {Fall::vorhanden, std::move(name)}; }
    static Fehler system(std::string grund) { return {Fall::system, std::move(grund)}; }
    static Fehler leer() { return {Fall::leer, {}}; }
    static Fehler nichtGefunden() { return {Fall::nichtGefunden, {}}; }

    std::string meldung() const;
    bool operator==(const Fehler&) const = default;
};

using Ergebnis = std::variant<std::filesystem::path, Fehler>;

// The base name with "." and the extension (none when empty), or with " 2", " 3" …
// before it: the first whose lower case no entry of the folder has.
std::string freierName(std::string_view name, std::string_view endung, const std::filesystem::path& ordner);
// The typed name trimmed, "/" and ":" replaced; a file without an extension of its own
// keeps the old one. Nothing when the name is not acceptable.
std::optional<std::string> bereinigterName(std::string_view name, const std::filesystem::path& alt, bool istOrdner);
// The new URL (the old one when the name did not change), or the error.
Ergebnis umbenennen(const std::filesystem::path& url, std::string_view neuerName);

}  // namespace Umbenennen
