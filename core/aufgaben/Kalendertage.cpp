/*
 * Does week arithmetic on Tag and builds German date texts. Shifts go through the running day
 * number, so month and year ends need no special case. The texts come from fixed name tables
 * through clamped indexes, and the longer forms are put together from the shorter ones.
 */
#include "core/aufgaben/Kalendertage.h"

#include <array>

namespace {

constexpr std::array<const char*, 12> monateKurz = {"Jan.", "Feb.", "März", "Apr.",  "Mai",  "Juni",
                                                    "Juli", "Aug.", "Sept.", "Okt.", "Nov.", "Dez."};
constexpr std::array<const char*, 12> monateLang = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                                    "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
constexpr std::array<const char*, 7> tageLang = {"Montag",  "Dienstag", "Mittwoch", "Donnerstag",
                                                 "Freitag", "Samstag",  "Sonntag"};
constexpr std::array<const char*, 7> tageKuerzel = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};

// Months count from 1, the tables from 0. Values outside are clamped, so 0 gives "Januar" and 13
// gives "Dezember" instead of reading past the table.
std::size_t monatIndex(std::int64_t monat) { return static_cast<std::size_t>(monat < 1 ? 0 : monat > 12 ? 11 : monat - 1); }
// Clamped in the same way: -1 gives Monday, 7 gives Sunday.
std::size_t tagIndex(int t) { return static_cast<std::size_t>(t < 0 ? 0 : t > 6 ? 6 : t); }

}  // namespace

namespace Kalendertage {

Tag verschoben(const Tag& t, std::int64_t n) { return Tag::ausTageszahl(t.tageszahl() + n); }

// wochentag() is 0 on Monday, so a Monday stays and a Thursday (3) goes back three days.
Tag montag(const Tag& t) { return verschoben(t, -t.wochentag()); }

int isoWoche(const Tag& t) {
    // The week's Thursday fixes the year. Monday 29 December 2025 leads to Thursday 1 January
    // 2026, 0 days after the year's start, so week 1. Sunday 3 January 2027 leads back to 31
    // December 2026, 364 days on: 364 / 7 + 1 = 53.
    const Tag donnerstag = verschoben(t, 3 - t.wochentag());
    const std::int64_t erster = Tag::tageszahl(donnerstag.jahr, 1, 1);
    return static_cast<int>((donnerstag.tageszahl() - erster) / 7 + 1);
}

std::string monatLang(std::int64_t monat) { return monateLang[monatIndex(monat)]; }
std::string monatKurz(std::int64_t monat) { return monateKurz[monatIndex(monat)]; }
std::string wochentagLang(int wochentag) { return tageLang[tagIndex(wochentag)]; }
std::string wochentagKurz(int wochentag) { return std::string(tageKuerzel[tagIndex(wochentag)]) + "."; }
std::string wochentagKuerzel(int wochentag) { return tageKuerzel[tagIndex(wochentag)]; }

std::string tagMonatKurz(const Tag& t) { return std::to_string(t.tag) + ". " + monatKurz(t.monat); }

std::string wochentagTagMonatKurz(const Tag& t) { return wochentagKurz(t.wochentag()) + ", " + tagMonatKurz(t); }

std::string tagLang(const Tag& t) {
    return wochentagLang(t.wochentag()) + ", " + std::to_string(t.tag) + ". " + monatLang(t.monat) + " " +
           std::to_string(t.jahr);
}

std::string monatJahr(std::int64_t jahr, std::int64_t monat) { return monatLang(monat) + " " + std::to_string(jahr); }

}  // namespace Kalendertage
