#pragma once
// A typed category text turned into a path, in the spelling of the categories already known.
#include <string>
#include <string_view>
#include <vector>

namespace Kategoriewahl {

using Pfad = std::vector<std::string>;

// Split at ">", "›" and "/"; each part trimmed of spaces and tabs; empty parts dropped.
Pfad pfadAusText(std::string_view text);
// Each level takes the written form of the first known path that matches the levels
// resolved so far and this level without regard to case and accents.
Pfad schreibweiseAufloesen(const Pfad& pfad, const std::vector<Pfad>& bekannt);
// Not empty and none of `pfade`.
bool istNeu(const Pfad& pfad, const std::vector<Pfad>& pfade);

}  // namespace Kategoriewahl
