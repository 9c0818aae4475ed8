/*
 * Merges a stored order of keys with the keys that exist now, and computes the order after a move.
 * ordnen reads the text that text() writes; verschieben turns an offset into a target key and
 * leaves the move to verschiebenAuf. The functions change no argument and return a new list, equal
 * to the old one when a move is impossible.
 */
#include "core/programm/Reihenfolge.h"

#include "core/basis/Unicode.h"

namespace Reihenfolge {

namespace {

// Keys compare under canonical equivalence; blanks and case count.
std::int64_t stelle(const std::vector<std::string>& liste, std::string_view schluessel, std::size_t bis = SIZE_MAX) {
    // bis limits the search to the first elements; the first match wins, so a key listed twice is
    // found at its first place.
    for (std::size_t i = 0; i < liste.size() && i < bis; ++i)
        if (Unicode::gleich(liste[i], schluessel)) return static_cast<std::int64_t>(i);
    return -1;
}

}  // namespace

// With the default a, b, c the text "b,x,b" gives b, a, c: x is unknown, the second b is a repeat,
// and a and c are appended.
std::vector<std::string> ordnen(std::string_view gespeichert, const std::vector<std::string>& standard) {
    std::vector<std::string> ergebnis;
    std::size_t anfang = 0;
    // The comparison includes the end, so an empty text makes one pass with an empty piece, which
    // is skipped; the result is then the default list.
    while (anfang <= gespeichert.size()) {
        std::size_t ende = gespeichert.find(',', anfang);
        if (ende == std::string_view::npos) ende = gespeichert.size();
        const std::string_view stueck = gespeichert.substr(anfang, ende - anfang);
        // The name as the default list spells it, so callers compare it plainly.
        const std::int64_t i = stueck.empty() ? -1 : stelle(standard, stueck);
        if (i >= 0 && stelle(ergebnis, stueck) < 0) ergebnis.push_back(standard[static_cast<std::size_t>(i)]);
        anfang = ende + 1;
    }
    // Tested against the stored part only, so a key listed twice by default stays twice.
    const std::size_t gespeichertAnzahl = ergebnis.size();
    for (const std::string& s : standard)
        if (stelle(ergebnis, s, gespeichertAnzahl) < 0) ergebnis.push_back(s);
    return ergebnis;
}

std::vector<std::string> verschieben(std::string_view schluessel, std::int64_t versatz,
                                     const std::vector<std::string>& liste) {
    const std::int64_t i = stelle(liste, schluessel);
    if (i < 0) return liste;
    // An offset of 0 makes the key its own target, which verschiebenAuf returns unchanged.
    const std::int64_t j = i + versatz;
    if (j < 0 || j >= static_cast<std::int64_t>(liste.size())) return liste;
    return verschiebenAuf(schluessel, liste[static_cast<std::size_t>(j)], liste);
}

std::vector<std::string> verschiebenAuf(std::string_view schluessel, std::string_view ziel,
                                        const std::vector<std::string>& liste) {
    if (Unicode::gleich(schluessel, ziel)) return liste;
    const std::int64_t i = stelle(liste, schluessel);
    const std::int64_t j = stelle(liste, ziel);
    if (i < 0 || j < 0) return liste;
    std::vector<std::string> neu = liste;
    std::string wert = std::move(neu[static_cast<std::size_t>(i)]);
    // j still counts in the list before the removal. Moving a onto c in a, b, c therefore puts it
    // behind the target (b, c, a), while moving c onto a puts it in front (c, a, b). ziel may
    // point into liste, which stays untouched because only the copy changes.
    neu.erase(neu.begin() + i);
    neu.insert(neu.begin() + std::min<std::int64_t>(j, static_cast<std::int64_t>(neu.size())), std::move(wert));
    return neu;
}

std::string text(const std::vector<std::string>& liste) {
    std::string s;
    for (std::size_t i = 0; i < liste.size(); ++i) {
        if (i) s += ',';
        s += liste[i];
    }
    return s;
}

}  // namespace Reihenfolge
