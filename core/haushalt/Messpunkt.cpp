/*
 * Splits a column title into name and unit and derives the meter's kind from its name alone. Both
 * kind checks use the lower-cased name but differ: istErzeuger wants "pv" as a whole word, while
 * emoji accepts a fragment anywhere. Nothing is kept between calls, so a changed name takes effect
 * at once.
 */
#include "core/haushalt/Messpunkt.h"

#include <utf8proc.h>

#include <array>
#include <utility>

#include "core/basis/Unicode.h"

namespace {

bool istBuchstabe(char32_t c) {
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
        case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM: case UTF8PROC_CATEGORY_LO:
            return true;
        default:
            return false;
    }
}

// A combining mark stays with the letter before it ("pv" with an accent is another word).
bool istZeichenmarke(char32_t c) {
    auto k = utf8proc_category(static_cast<utf8proc_int32_t>(c));
    return k == UTF8PROC_CATEGORY_MN || k == UTF8PROC_CATEGORY_MC || k == UTF8PROC_CATEGORY_ME;
}

}  // namespace

Messpunkt::Kopf Messpunkt::kopfLesen(std::string_view titel) {
    std::string_view t = Unicode::trimmen(titel);
    if (t.ends_with(')')) {
        if (auto auf = t.rfind('('); auf != std::string_view::npos) {
            std::string_view innen = t.substr(auf + 1, t.size() - auf - 2);
            // Counts graphemes, not bytes, so "m³" is 2 although it takes 3 bytes in UTF-8. Empty
            // parentheses pass too and give an empty unit.
            if (Unicode::graphemAnzahl(innen) <= 4)
                return {std::string(Unicode::trimmen(t.substr(0, auf))), std::string(innen)};
        }
    }
    return {std::string(t), {}};
}

bool Messpunkt::istErzeuger() const {
    std::string klein = Unicode::klein(name);
    if (klein.find("solar") != std::string::npos) return true;
    std::string wort;
    bool imWort = false;
    auto wortEnde = [&] {
        // The word is judged before it is cleared; the next letter then starts a new one.
        bool pv = imWort && wort == "pv";
        wort.clear();
        imWort = false;
        return pv;
    };
    for (std::size_t pos = 0; pos < klein.size();) {
        char32_t c = Unicode::naechster(klein, pos);
        // A digit or hyphen ends the word, so "PV-Anlage" and "PV2" match while "pvc" does not.
        if (istBuchstabe(c) || (imWort && istZeichenmarke(c))) {
            Unicode::anhaengen(wort, c);
            imWort = true;
        } else if (wortEnde()) {
            return true;
        }
    }
    // A name ending in a letter, such as "Dach PV", has its last word judged only here.
    return wortEnde();
}

std::string Messpunkt::emoji() const {
    // The first match decides: Netzstrom gets the plug, Erdgas the fire.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> regeln = {{
        {"pv", "\u2600\uFE0F"},
        {"solar", "\u2600\uFE0F"},
        {"netz", "\U0001F50C"},
        {"strom", "\u26A1"},
        {"wasser", "\U0001F4A7"},
        {"gas", "\U0001F525"},
    }};
    std::string klein = Unicode::klein(name);
    for (const auto& [teil, symbol] : regeln)
        if (klein.find(teil) != std::string::npos) return std::string(symbol);
    return "\U0001F4DF";
}
