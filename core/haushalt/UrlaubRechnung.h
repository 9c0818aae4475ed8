#pragma once
// Working days and the built-in public holidays (Baden-Württemberg) of any year.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "core/basis/Tag.h"

namespace UrlaubRechnung {

// True when the day is a holiday.
using FeiertagTest = std::function<bool(const Tag&)>;

// Monday to Friday, except 24 and 31 December and the holidays of the test.
bool istArbeitstag(const Tag& tag, const FeiertagTest& feiertag);
// Working days from `von` to `bis`, both included; at most the first 800 days are looked at.
std::int64_t arbeitstage(const Tag& von, const Tag& bis, const FeiertagTest& feiertag);
// The twelve built-in holidays of the year.
std::map<Tag, std::string> feiertage(std::int64_t jahr);
// The holiday test of the built-in holidays of each day's own year.
FeiertagTest eingebauteFeiertage();
Tag ostersonntag(std::int64_t jahr);
Tag vortag(const Tag& tag);
// Forward for positive n, backward for negative n.
Tag tagePlus(const Tag& tag, std::int64_t n);

}  // namespace UrlaubRechnung
