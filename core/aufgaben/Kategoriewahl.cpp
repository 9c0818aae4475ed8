#include "core/aufgaben/Kategoriewahl.h"

#include <algorithm>

#include "core/basis/Unicode.h"

namespace Kategoriewahl {

namespace {

void teilAnhaengen(Pfad& pfad, std::string_view teil) {
    // Only blanks: a line break typed into the field stays part of the name.
    while (!teil.empty() && (teil.front() == ' ' || teil.front() == '\t')) teil.remove_prefix(1);
    while (!teil.empty() && (teil.back() == ' ' || teil.back() == '\t')) teil.remove_suffix(1);
    if (!teil.empty()) pfad.emplace_back(teil);
}

}  // namespace

Pfad pfadAusText(std::string_view text) {
    static constexpr std::string_view winkel = "›";
    Pfad pfad;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t laenge = 0;
        if (text[i] == '>' || text[i] == '/')
            laenge = 1;
        else if (text.substr(i, winkel.size()) == winkel)
            laenge = winkel.size();
        if (laenge == 0) {
            ++i;
            continue;
        }
        teilAnhaengen(pfad, text.substr(start, i - start));
        i += laenge;
        start = i;
    }
    teilAnhaengen(pfad, text.substr(start));
    return pfad;
}

Pfad schreibweiseAufloesen(const Pfad& pfad, const std::vector<Pfad>& bekannt) {
    Pfad ergebnis;
    ergebnis.reserve(pfad.size());
    for (std::size_t i = 0; i < pfad.size(); ++i) {
        const std::string gesucht = Unicode::falten(pfad[i]);
        const Pfad* treffer = nullptr;
        for (const Pfad& k : bekannt) {
            if (k.size() <= i || !std::equal(ergebnis.begin(), ergebnis.end(), k.begin())) continue;
            if (Unicode::falten(k[i]) == gesucht) {
                treffer = &k;
                break;
            }
        }
        ergebnis.push_back(treffer ? (*treffer)[i] : pfad[i]);
    }
    return ergebnis;
}

bool istNeu(const Pfad& pfad, const std::vector<Pfad>& pfade) {
    return !pfad.empty() && std::find(pfade.begin(), pfade.end(), pfad) == pfade.end();
}

}  // namespace Kategoriewahl
