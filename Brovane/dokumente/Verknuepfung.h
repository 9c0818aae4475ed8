#pragma once
// One linked folder of the documents area. The built-in links "listen" and "notizen"
// carry no bookmark; a user link's bookmark is the folder's absolute path.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

struct Verknuepfung {
    std::string id;
    std::string name;
    std::optional<std::string> lesezeichen;

    // Every bookmark-less link but the notes link stands for the lists folder.
    bool istListen() const { return !lesezeichen && id != "notizen"; }
    bool istNotizen() const { return !lesezeichen && id == "notizen"; }

    bool operator==(const Verknuepfung&) const = default;

    // {"id", "name", "lesezeichen" (Base64, only when present)}.
    nlohmann::json json() const;
    // Nothing without a string "id" and "name", or with a "lesezeichen" that is no Base64 text.
    static std::optional<Verknuepfung> ausJson(const nlohmann::json& wert);

    // The stored form of a list: a JSON array; nothing when any element does not decode.
    static std::string listeKodieren(const std::vector<Verknuepfung>& liste);
    static std::optional<std::vector<Verknuepfung>> listeDekodieren(std::string_view daten);
};
