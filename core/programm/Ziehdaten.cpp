/*
 * Turns task ids, a category path and a group into prefixed drag texts and reads them back from
 * the strings of a drop. The writers join the pieces with a separator; the task and category
 * readers cut the prefix off and split the rest at the same separator. One oversized string makes
 * every reader return nothing, and a body without any piece reads the same as no payload.
 */
#include "core/programm/Ziehdaten.h"

#include <algorithm>

namespace Ziehdaten {

namespace {

bool zuGross(const std::vector<std::string>& texte) {
    return std::any_of(texte.begin(), texte.end(), [](const std::string& t) { return t.size() > maxLaenge; });
}

// The body of the first string that begins with the prefix.
std::optional<std::string_view> erster(const std::vector<std::string>& texte, std::string_view praefix) {
    // The returned view points into texte, so it may be used only while those strings live
    // unchanged.
    if (zuGross(texte)) return std::nullopt;
    for (const std::string& t : texte)
        if (std::string_view(t).starts_with(praefix)) return std::string_view(t).substr(praefix.size());
    return std::nullopt;
}

std::vector<std::string> stuecke(std::string_view text, char trenner) {
    std::vector<std::string> s;
    std::size_t anfang = 0;
    while (anfang <= text.size()) {
        std::size_t ende = text.find(trenner, anfang);
        // The last piece ends at the end of the text; anfang then becomes size + 1, which ends the
        // loop. Empty pieces are dropped: "a,,b" gives "a" and "b".
        if (ende == std::string_view::npos) ende = text.size();
        if (ende > anfang) s.emplace_back(text.substr(anfang, ende - anfang));
        anfang = ende + 1;
    }
    return s;
}

std::string verbinden(const std::vector<std::string>& teile, char trenner) {
    std::string s;
    for (std::size_t i = 0; i < teile.size(); ++i) {
        if (i) s += trenner;
        s += teile[i];
    }
    return s;
}

}  // namespace

std::string aufgabenText(const std::vector<std::string>& ids) { return std::string(aufgabenPraefix) + verbinden(ids, ','); }

std::string kategorieText(const std::vector<std::string>& pfad) {
    return std::string(kategoriePraefix) + verbinden(pfad, kategorieTrenner);
}

std::string gruppeText(Gruppe gruppe) { return std::string(gruppePraefix) + std::string(gruppe.rawValue()); }

std::optional<IdMenge> aufgaben(const std::vector<std::string>& texte) {
    const auto koerper = erster(texte, aufgabenPraefix);
    if (!koerper) return std::nullopt;
    IdMenge ids;
    for (std::string& id : stuecke(*koerper, ',')) ids.insert(std::move(id));
    if (ids.empty()) return std::nullopt;
    return ids;
}

std::optional<std::vector<std::string>> kategorie(const std::vector<std::string>& texte) {
    const auto koerper = erster(texte, kategoriePraefix);
    if (!koerper) return std::nullopt;
    std::vector<std::string> pfad = stuecke(*koerper, kategorieTrenner);
    if (pfad.empty()) return std::nullopt;
    return pfad;
}

std::optional<Gruppe> gruppe(const std::vector<std::string>& texte) {
    // The search here does not go through erster, so it needs its own size check.
    if (zuGross(texte)) return std::nullopt;
    for (const std::string& t : texte)
        if (std::string_view(t).starts_with(gruppePraefix))
            if (auto g = Gruppe::init(std::string_view(t).substr(gruppePraefix.size()))) return g;
    return std::nullopt;
}

}  // namespace Ziehdaten
