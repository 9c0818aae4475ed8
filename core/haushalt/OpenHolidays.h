#pragma once
// Requests to the public holiday web service and the decoding of its answers.
// Sends nothing itself: the caller fetches the addresses.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/haushalt/FeiertagSpeicher.h"

namespace OpenHolidays {

inline constexpr std::string_view standardBasis = "https://openholidaysapi.org";

// Which list is asked for; the raw value is the request's path.
enum class Art { feiertage, ferien };
std::string_view rohwert(Art art);
std::optional<Art> artAus(std::string_view rohwert);

struct Name {
    std::string language;
    std::string text;
};

// The address of one list for a region and a year. `basis`: an https address
// without a path.
std::string adresse(Art art, const FeiertagRegion& region, std::int64_t jahr, std::string_view sprache,
                    std::string_view basis = standardBasis);
// The periods of an answer in its order; throws DekodierFehler.
std::vector<FeiertagSpanne> spannenLesen(std::string_view bytes, std::string_view sprache);
// The text in the wanted language, else the first text, else empty.
std::string nameWaehlen(const std::vector<Name>& namen, std::string_view sprache);

std::string regionenAdresse(std::string_view land, std::string_view sprache, std::string_view basis = standardBasis);
// Pairs of subdivision code and name in the answer's order; throws DekodierFehler.
std::vector<std::pair<std::string, std::string>> regionenLesen(std::string_view bytes, std::string_view sprache);

// Fetches one address and gives the body; throws on failure.
using Abruf = std::function<std::string(const std::string& adresse)>;

// Fetches the given years one after the other (public holidays, then school
// holidays, names in German, for the region `speicher.ort`) and merges each
// into the cache. The first failing fetch or decoding ends it with that error;
// the caller keeps its cache unchanged then.
FeiertagSpeicher jahreLaden(FeiertagSpeicher speicher, const std::vector<std::int64_t>& jahre,
                            const Abruf& abrufen, std::string_view basis = standardBasis);

}  // namespace OpenHolidays
