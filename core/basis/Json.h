#pragma once
// JSON of the shared folder: a guarded reader for files from outside, the one writer of
// the pretty style that the phone application writes itself ("key" : value, two-space
// indent, keys sorted by their UTF-8 bytes), and a writer that changes a file in place.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// The same, written into the file `alt` so that the file changes only where the value does.
// Every member and element the change leaves alone keeps its bytes: number texts ("2400.0",
// "0.250"), escapes ("\u00e4", "\/"), white space and line ends, the file's key order. A changed
// value is written where it stands; a new key goes at the end of its object, an element where the
// value has it; both are laid out like their neighbours (indentation, line end, on one line where
// the container is). A removed member takes only itself and its comma. Of a key given twice or
// more in one object every member stays, the last (the one the reader takes) with the new value;
// a key the document no longer has loses all its members. Array elements are matched by equal
// value, else by place. The BOM and the white space before and after the document (the final
// line break) stay. The text is read back: should it not give the value, the value is written
// as schreiben lays it out, with the file's BOM, line ends and final line break. Without a
// readable `alt`, as schreiben. Throws as schreiben.
std::string schreibenWie(const nlohmann::json& wert, std::string_view alt, bool schraegstrichMaskieren = true);

struct Optionen {
    bool schraegstrichMaskieren = true;
    // Arrays whose order the program sets itself (sorted, say), as JSON pointers in which "*"
    // stands for any one key or index ("/abgehakt/*": every array in "abgehakt"). Their order in
    // the value is not a change: elements are matched by equal value, those the file had keep
    // the file's order, and an added element goes to its place in the value's order when the
    // file's array is already in that order, else to the end. A text that is no JSON pointer
    // throws nlohmann::json::parse_error.
    std::vector<std::string> geordneteListen;
};
std::string schreibenWie(const nlohmann::json& wert, std::string_view alt, const Optionen& optionen);

// The members of a document, for telling whether a change removed more than it meant to: one
// entry per object member ({"pfad":["abgehakt","2024-05"]}), per value that holds no member
// ({"pfad":["budget"],"wert":2400}) and per array element, whatever its place
// ({"element":"Giro","in":["konten"]}). Each entry is compact JSON in which equal numbers have
// one spelling; the list is sorted, so that two lists compare as multisets (std::includes).
// Throws as schreiben.
std::vector<std::string> glieder(const nlohmann::json& wert);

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
