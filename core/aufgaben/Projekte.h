#pragma once
// The category tree of the tasks: merging the project paths with the tasks'
// categories, adding, renaming, moving, removing and reordering categories,
// the sidebar tree with counts and the indented text form. Every operation is
// pure and returns new lists, normally in tree order: parents before children,
// siblings in the order first met, at most four levels.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/aufgaben/Aufgabe.h"
#include "core/aufgaben/KategorieKnoten.h"

namespace Projekte {

using Pfad = std::vector<std::string>;
using Pfade = std::vector<Pfad>;

inline constexpr std::size_t maxEbenen = 4;

// Every prefix of every path once, in tree order (names compared under
// canonical equivalence, the first spelling met kept).
Pfade baumPfade(const Pfade& pfade);

Pfade allePfade(const Pfade& projektPfade, const std::vector<Aufgabe>& aufgaben);
std::vector<KategorieKnoten> kategorieKnoten(const Pfade& projektPfade, const std::vector<Aufgabe>& aufgaben);

// Paths beginning with `alt` get it replaced by `neu`; longer than four levels they are dropped.
Pfade pfadeErsetzen(const Pfade& pfade, const Pfad& alt, const Pfad& neu);
// Tasks filed under `alt` get it replaced by `neu`, cut to four levels.
std::vector<Aufgabe> aufgabenErsetzen(const std::vector<Aufgabe>& aufgaben, const Pfad& alt, const Pfad& neu);

Pfade hinzufuegen(std::string_view name, const Pfad& eltern, const Pfade& pfade);
std::pair<Pfade, std::vector<Aufgabe>> umbenennen(const Pfad& pfad, std::string_view name, const Pfade& pfade,
                                                  const std::vector<Aufgabe>& aufgaben);
// Nothing when the move is refused.
std::optional<std::pair<Pfade, std::vector<Aufgabe>>> verschieben(const Pfad& pfad, const Pfad& neueEltern,
                                                                  const Pfade& pfade,
                                                                  const std::vector<Aufgabe>& aufgaben);
std::pair<Pfade, std::vector<Aufgabe>> entfernen(const Pfad& pfad, const Pfade& pfade,
                                                 const std::vector<Aufgabe>& aufgaben);
Pfade reihenfolgeAendern(const Pfad& pfad, std::int64_t versatz, const Pfade& pfade);
Pfade kinderBewegen(const Pfad& eltern, const std::set<std::int64_t>& positionen, std::int64_t ziel,
                    const Pfade& pfade);

// One line per path: two blanks per level below the first, then the name; LF between lines.
std::string text(const Pfade& pfade);
Pfade ausText(std::string_view text);

}  // namespace Projekte
