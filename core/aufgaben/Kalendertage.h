#pragma once
// ISO weeks and the German names of months and weekdays for the task calendars.
#include <cstdint>
#include <string>

#include "core/basis/Tag.h"

namespace Kalendertage {

// ISO 8601 week number: the week belongs to the year of its Thursday.
int isoWoche(const Tag& t);
// The Monday of the week of `t`.
Tag montag(const Tag& t);
// `t` moved by n days (earlier for negative n).
Tag verschoben(const Tag& t, std::int64_t n);

// "Januar" … "Dezember"; "Jan." … "Dez."
std::string monatLang(std::int64_t monat);
std::string monatKurz(std::int64_t monat);
// 0 = Monday: "Montag" … "Sonntag"; "Mo." … "So."; "Mo" … "So"
std::string wochentagLang(int wochentag);
std::string wochentagKurz(int wochentag);
std::string wochentagKuerzel(int wochentag);

// "3. Feb."
std::string tagMonatKurz(const Tag& t);
// "Di., 3. Feb."
std::string wochentagTagMonatKurz(const Tag& t);
// "Dienstag, 3. Februar 2026"
std::string tagLang(const Tag& t);
// "Februar 2026"
std::string monatJahr(std::int64_t jahr, std::int64_t monat);

}  // namespace Kalendertage
