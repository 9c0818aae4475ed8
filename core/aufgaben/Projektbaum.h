#pragma once
// "Projekte.json": the category paths of the project tree, shared with the
// phone application.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ordner/Schreibweg.h"
#include "core/ordner/TilomaOrdner.h"

struct Projektbaum {
    static constexpr std::string_view dateiname = "Projekte.json";

    std::vector<std::vector<std::string>> pfade;

    // {"pfade" : [[…], …]} pretty-printed with sorted keys; nothing when a
    // name cannot be encoded (text that is not UTF-8).
    std::optional<std::string> daten() const;
    // Other keys are ignored; nothing without "pfade" as an array of arrays of texts.
    static std::optional<Projektbaum> ausDaten(std::string_view bytes);

    // The file in the shared folder: nothing when missing, unreadable or undecodable.
    static std::optional<Projektbaum> ausOrdner(const TilomaOrdner& ordner);
    // Throws DateiFehler, or JsonFehler for a value that cannot be encoded.
    // What differs from `vorher` (the settings the program had) onto the file as it is; the bytes
    // the file holds afterwards.
    std::optional<std::string> inOrdnerSchreiben(const TilomaOrdner& ordner, const Projektbaum& vorher, const Schreibweg::Auftrag& vorlage = {}) const;

    bool operator==(const Projektbaum&) const = default;
};
