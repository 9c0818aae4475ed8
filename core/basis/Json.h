#pragma once
// JSON of the shared folder: a guarded reader for files from outside and the one
// writer of the pretty style that the phone application writes itself
// ("key" : value, two-space indent, keys sorted by their UTF-8 bytes).
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "plattform/Fehler.h"

enum class JsonFehlerFall { nichtKodierbar };

class JsonFehler : public FehlerMitFall<JsonFehlerFall> {
public:
    using FehlerMitFall::FehlerMitFall;
};

namespace Json {

// Nesting this deep or deeper is refused by both the reader and the writer.
inline constexpr int maxTiefe = 512;
inline constexpr std::size_t standardGrenze = 16u * 1024 * 1024;

// Nothing for bytes beyond the cap, malformed JSON, invalid UTF-8 or nesting
// of maxTiefe levels or more. A leading byte-order mark is skipped. Never throws.
std::optional<nlohmann::json> lesen(std::string_view bytes, std::size_t maxBytes = standardGrenze);

// Pretty-printed bytes, without a final line break. Whole floating-point
// numbers lose their ".0", "/" is written "\/" unless told otherwise.
// Throws JsonFehler for a number that is not finite, text that is not UTF-8,
// binary or discarded values and nesting of maxTiefe levels or more.
std::string schreiben(const nlohmann::json& wert, bool schraegstrichMaskieren = true);
// The same, changed from the file `alt` as little as the change needs: each number that still
// holds the value `alt` gave it at that place keeps its text there ("0.10", "-0", an integer of
// 30 digits), and of a key `alt` gave twice or more in one object every member stays, in the
// file's order, the last (the one the reader takes) with the new value; a key the document no
// longer has loses all its members. Array elements are matched by equal value, else by place.
// Without a readable `alt`, as schreiben. Throws as schreiben.
std::string schreibenWie(const nlohmann::json& wert, std::string_view alt, bool schraegstrichMaskieren = true);

// Type checks for decoded values; nothing when the value has another type.
// The member of an object, or nullptr when the value is no object or lacks it.
const nlohmann::json* feld(const nlohmann::json& objekt, std::string_view name);
std::optional<std::string> text(const nlohmann::json& wert);
std::optional<bool> wahrheitswert(const nlohmann::json& wert);
// An integer, or a floating-point number with a whole value in range.
std::optional<std::int64_t> ganzzahl(const nlohmann::json& wert);
std::optional<double> zahl(const nlohmann::json& wert);
// An object whose members are all texts.
std::optional<std::map<std::string, std::string>> textTabelle(const nlohmann::json& wert);

}  // namespace Json
