/*
 * Compares the value the program had with the one it has now and replays the differences on a copy
 * of the document from disk. The types at a place decide the path: objects are handled member by
 * member, which leads back into the same comparison one level deeper, arrays go by counting equal
 * elements, and everything else is replaced as a whole. A JSON pointer grows with the depth and
 * serves to ask the caller whether an array is kept sorted.
 */
#include "core/basis/JsonAenderung.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;

// "~" and "/" as a JSON pointer spells them.
std::string zeigerTeil(const std::string& schluessel) {
    // Built in one pass, so the "~" of an escape is not escaped again: "a/b~c" gives "a~1b~0c".
    std::string aus;
    for (char c : schluessel) {
        if (c == '~')
            aus += "~0";
        else if (c == '/')
            aus += "~1";
        else
            aus += c;
    }
    return aus;
}

// The elements of `a` that `b` lacks, each counted as often as `a` has it more than `b`.
std::vector<json> ohne(const json& a, const json& b) {
    // A match is used up in this copy, which makes duplicates count: [1,1,2] without [1] gives
    // [1,2].
    std::vector<json> rest(b.begin(), b.end());
    std::vector<json> aus;
    for (const json& e : a) {
        auto it = std::find(rest.begin(), rest.end(), e);
        if (it != rest.end())
            rest.erase(it);
        else
            aus.push_back(e);
    }
    return aus;
}

// Declared ahead because feld and objekt call each other.
json feld(const json& platte, const json& alt, const json& neu, const std::string& zeiger,
          const JsonAenderung::Optionen& o);

json reihe(const json& platte, const json& alt, const json& neu, const std::string& zeiger,
           const JsonAenderung::Optionen& o) {
    json aus = platte;
    for (const json& e : ohne(alt, neu)) {
        // An element that is already gone from disk needs no removal.
        auto it = std::find(aus.begin(), aus.end(), e);
        if (it != aus.end()) aus.erase(it);
    }
    // Sortedness is tested after the removals; an empty array counts as sorted.
    const bool geordnet = o.geordnet && o.geordnet(zeiger) && std::is_sorted(aus.begin(), aus.end());
    // With alt [1] and neu [1,1], a document holding [1] gets one more 1, while one holding [1,1]
    // stays.
    for (const json& e : ohne(neu, alt)) {
        // Already there (the other program added it too): not twice.
        if (std::count(aus.begin(), aus.end(), e) >= std::count(neu.begin(), neu.end(), e)) continue;
        // Inserting behind equal elements keeps the array sorted, which the next upper_bound
        // relies on.
        if (geordnet)
            aus.insert(std::upper_bound(aus.begin(), aus.end(), e), e);
        else
            aus.push_back(e);
    }
    return aus;
}

json objekt(const json& platte, const json& alt, const json& neu, const std::string& zeiger,
            const JsonAenderung::Optionen& o) {
    json aus = platte;
    // Erasing by key does nothing when the document lacks the key.
    for (auto it = alt.begin(); it != alt.end(); ++it)
        if (!neu.contains(it.key())) aus.erase(it.key());
    for (auto it = neu.begin(); it != neu.end(); ++it) {
        const auto a = alt.find(it.key());
        // What the program left alone keeps the document's state, even if that was changed or
        // removed there.
        if (a != alt.end() && *a == it.value()) continue;
        const auto p = aus.find(it.key());
        // Only past this test are both iterators valid to dereference. A member missing on disk
        // comes back whole from neu.
        if (p == aus.end() || a == alt.end())
            aus[it.key()] = it.value();
        else
            *p = feld(*p, *a, it.value(), zeiger + "/" + zeigerTeil(it.key()), o);
    }
    return aus;
}

json feld(const json& platte, const json& alt, const json& neu, const std::string& zeiger,
          const JsonAenderung::Optionen& o) {
    // With alt and neu both 5 and 7 on disk, 7 stays; had neu been 6, the last line would give 6.
    if (alt == neu) return platte;
    if (alt.is_object() && neu.is_object() && platte.is_object()) return objekt(platte, alt, neu, zeiger, o);
    if (alt.is_array() && neu.is_array() && platte.is_array()) return reihe(platte, alt, neu, zeiger, o);
    return neu;
}

}  // namespace

nlohmann::json JsonAenderung::anwenden(const nlohmann::json& platte, const nlohmann::json& alt,
                                       const nlohmann::json& neu, const Optionen& optionen) {
    return feld(platte, alt, neu, "", optionen);
}
