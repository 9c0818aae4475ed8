#pragma once
// A typed category text turned into a path, in the spelling of the categories already
// known, and the ranked suggestions of the category field. Names compare exactly under
// canonical equivalence, so a name the phone wrote decomposed is no second category.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct Aufgabe;

namespace Kategoriewahl {

using Pfad = std::vector<std::string>;

// ">", "›" and "/".
inline constexpr std::array<std::string_view, 3> trennzeichen{">", "\u203A", "/"};
// The deepest path offered as new.
inline constexpr std::size_t maxEbenen = 4;

struct Vorschlag {
    Pfad pfad;
    // Choosing it creates the category.
    bool neu = false;
    bool operator==(const Vorschlag&) const = default;
};

// Split at ">", "›" and "/"; each part trimmed of spaces and tabs; empty parts dropped.
Pfad pfadAusText(std::string_view text);
// The parts joined with " › ".
std::string text(const Pfad& pfad);
// Each level takes the written form of the first known path that matches the levels
// resolved so far and this level without regard to case and accents.
Pfad schreibweiseAufloesen(const Pfad& pfad, const std::vector<Pfad>& bekannt);
// Part by part under canonical equivalence.
bool gleich(const Pfad& a, const Pfad& b);
// Not empty and none of `pfade`.
bool istNeu(const Pfad& pfad, const std::vector<Pfad>& pfade);
// The paths of the tasks from the last task backwards, each once, at most n.
std::vector<Pfad> zuletztVerwendet(const std::vector<Aufgabe>& aufgaben, std::size_t n);
// At most n known paths ranked for the typed text, then the typed path as new when it is
// unknown and not deeper than four levels (it then takes the last place).
std::vector<Vorschlag> vorschlaege(std::string_view text, const std::vector<Pfad>& bekannt,
                                   const std::vector<Pfad>& standard, std::size_t n);

}  // namespace Kategoriewahl
