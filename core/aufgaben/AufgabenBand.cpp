/*
 * Groups open tasks into bands by date, importance or category, and rates how urgent a task is.
 * The date bands and the urgency by date rest on wirksamesDatum, which turns the stored date into
 * the one that counts on the given day. A query fixes its day bounds once in Grenzen and puts each
 * task through gehoertZu; positionen then sorts the hits, and aufgaben copies the tasks in that
 * order. A task may be in several bands, but in at most one of heute, woche and tage30.
 */
#include "core/aufgaben/AufgabenBand.h"

#include <algorithm>
#include <utility>

#include "core/aufgaben/Aufgabe.h"
#include "core/aufgaben/AufgabenSortierung.h"
#include "core/basis/Tag.h"

namespace {

struct Angaben {
    std::string_view schluessel;
    std::string_view titel;
    std::string_view symbol;
};

// Row i belongs to the enum value i, so rows and enum must keep the same order; a misplaced row
// would give a band another's key and title.
constexpr std::array<Angaben, AufgabenBand::anzahl> tabelle_{{
    {"heute", "Heute", "sun.max"},
    {"woche", "Diese Woche", "calendar"},
    {"tage30", "Nächste 30 Tage", "calendar.badge.clock"},
    {"wichtig", "Wichtig", "exclamationmark.circle"},
    {"projekte", "Projekte", "folder"},
    {"andere", "Ohne Kategorie", "tray"},
}};

const Angaben& angaben(AufgabenBand b) {
    return tabelle_[static_cast<std::size_t>(static_cast<AufgabenBand::Fall>(b))];
}

}  // namespace

std::optional<AufgabenBand> AufgabenBand::init(std::string_view rawValue) {
    for (std::size_t i = 0; i < anzahl; ++i)
        if (tabelle_[i].schluessel == rawValue) return AufgabenBand(static_cast<Fall>(i));
    return std::nullopt;
}

const std::array<AufgabenBand, AufgabenBand::anzahl>& AufgabenBand::allCases() {
    // Built from the numbers 0 to anzahl - 1, so a new enum value appears here only once anzahl is
    // raised.
    static constexpr auto alle = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<AufgabenBand, anzahl>{{AufgabenBand(static_cast<Fall>(I))...}};
    }(std::make_index_sequence<anzahl>());
    return alle;
}

const std::array<AufgabenBand, 4>& AufgabenBand::terminBaender() {
    static constexpr std::array<AufgabenBand, 4> baender{{heute, woche, tage30, wichtig}};
    return baender;
}

std::string_view AufgabenBand::rawValue() const { return angaben(*this).schluessel; }
std::string_view AufgabenBand::titel() const { return angaben(*this).titel; }
std::string_view AufgabenBand::symbol() const { return angaben(*this).symbol; }

namespace {

// Starts at 3, stricter than istWichtig, which starts at 2.
bool wichtigGesetzt(const Aufgabe& a) { return a.wichtigkeit && *a.wichtigkeit > 2; }
bool dringlichGesetzt(const Aufgabe& a) { return a.dringlichkeit && *a.dringlichkeit > 2; }

// The last day of an appointment as the bands see it: the end day, else the day.
Tag letzterTerminTag(const Aufgabe& a) {
    if (a.bis) return *a.bis;
    if (a.datum) return *a.datum;
    // The far date keeps an appointment without any day from counting as past.
    return Tag{9999, 1, 1};
}

// Same month and day one year earlier, the day cut to that month's length.
Tag einJahrFrueher(const Tag& h) {
    // For 29 February 2024 this gives 28 February 2023.
    return Tag{h.jahr - 1, h.monat, std::min(h.tag, Tag::tageImMonat(h.jahr - 1, h.monat))};
}

// The wanted day is cut afresh for each year: 29 in February gives the 28th in 2025 and the 29th
// in 2028.
Tag jahrestag(const Tag& datum, std::int64_t jahr, std::int64_t sollTag) {
    return Tag{jahr, datum.monat, std::min(sollTag, Tag::tageImMonat(jahr, datum.monat))};
}

// Weeks run Monday to Sunday; on a Sunday it is today.
Tag kommenderSonntag(const Tag& h) { return h.plusTage(6 - h.wochentag()); }

// Urgency by date alone: overdue (but not a past appointment) or due within the window.
bool dringlichNachDatum(const Aufgabe& a, const Tag& h, std::int64_t tage) {
    std::optional<Tag> w = a.wirksamesDatum(h);
    if (!w) return false;
    // A one-off appointment that is still running does not end here, because wirksamesDatum has
    // moved it to today.
    if (*w < h) return !a.termin;
    return *w <= h.plusTage(tage);
}

}  // namespace

std::optional<Tag> Aufgabe::wirksamesDatum(const Tag& h) const {
    if (!datum) return std::nullopt;
    const Tag& d = *datum;
    if (jaehrlich) {
        // This year's occurrence is still open and overdue.
        if (d < h && d > einJahrFrueher(h)) return d;
        // From here on the stored date is either not before today or at least a year old. Take 10
        // March 2020 with 10 as the wanted day: on 1 February 2025 the result is 10 March 2025, on
        // 1 June 2025 it is 10 March 2026.
        const std::int64_t soll = Wiederholung::sollTag(d, rhythmusTag);
        // A first occurrence in a later year is not brought forward into the current one.
        const std::int64_t jahr = std::max(h.jahr, d.jahr);
        Tag kandidat = jahrestag(d, jahr, soll);
        if (d.jahr > h.jahr || kandidat >= h) return kandidat;
        return jahrestag(d, jahr + 1, soll);
    }
    // A rule keeps its date: before today it is overdue, otherwise it is already the next occurrence.
    if (rhythmus) return d;
    // An appointment from the 3rd to the 7th counts as the 5th on the 5th; on the 8th it is back
    // at the 3rd.
    if (termin && d < h && bis && *bis >= h) return h;
    return d;
}

bool Aufgabe::terminVorbei(const Tag& h) const {
    // The comparison is strict, so an appointment ending today is not yet past.
    return termin && !jaehrlich && !rhythmus && letzterTerminTag(*this) < h;
}

bool Aufgabe::istDringlich(const Tag& h, std::int64_t tage) const {
    // The flag is tested before the done state, so a done task with the flag still counts as
    // urgent.
    if (dringlichGesetzt(*this)) return true;
    return istBaldFaellig(h, tage);
}

bool Aufgabe::istBaldFaellig(const Tag& h, std::int64_t tage) const {
    if (erledigt) return false;
    return dringlichNachDatum(*this, h, tage);
}

int Aufgabe::quadrant(const Tag& h, std::int64_t tage) const {
    const bool w = wichtigGesetzt(*this);
    if (dringlichGesetzt(*this)) return w ? 1 : 3;
    // The window is at least 30 days here: with tage at 7, a task due in 20 days is urgent for the
    // quadrant but not for istDringlich.
    const bool d = !erledigt && dringlichNachDatum(*this, h, std::max<std::int64_t>(tage, 30));
    if (w) return d ? 1 : 2;
    return d ? 3 : 4;
}

namespace {

// The day bounds of the date bands, computed once per list.
struct Grenzen {
    Tag heute;
    // On a Sunday this equals heute, which leaves the woche band empty.
    Tag sonntag;
    Tag tag30;
    explicit Grenzen(const Tag& h) : heute(h), sonntag(kommenderSonntag(h)), tag30(h.plusTage(30)) {}
};

bool gehoertZu(const Aufgabe& a, const Grenzen& g, AufgabenBand::Fall band) {
    if (a.erledigt) return false;
    switch (band) {
        case AufgabenBand::wichtig: return wichtigGesetzt(a);
        case AufgabenBand::projekte: return !a.kategorien.empty();
        // Repeating tasks and past appointments are left out; an undated appointment stays in.
        case AufgabenBand::andere:
            return a.kategorien.empty() && !a.jaehrlich && !a.rhythmus &&
                   (!a.termin || letzterTerminTag(a) >= g.heute);
        case AufgabenBand::heute:
        case AufgabenBand::woche:
        case AufgabenBand::tage30: {
            std::optional<Tag> w = a.wirksamesDatum(g.heute);
            if (!w) return false;
            // The order of these tests keeps the date bands apart, and overdue tasks fall under
            // heute. On Wednesday 4 June 2025, a task for the 8th is in woche, one for the 9th in
            // tage30, and one for 5 July in none of the three.
            if (*w <= g.heute) return band == AufgabenBand::heute;
            if (*w <= g.sonntag) return band == AufgabenBand::woche;
            return band == AufgabenBand::tage30 && *w <= g.tag30;
        }
    }
    return false;
}

}  // namespace

bool AufgabenBand::enthaelt(const Aufgabe& a, const Tag& h) const { return gehoertZu(a, Grenzen(h), fall_); }

std::vector<std::size_t> AufgabenBand::positionen(const std::vector<Aufgabe>& liste, const Tag& h, AufgabenBand band) {
    const Grenzen grenzen(h);
    // Each key is computed once per task instead of anew in every comparison.
    std::vector<std::pair<AufgabenSortierung::Schluessel, std::size_t>> auswahl;
    for (std::size_t i = 0; i < liste.size(); ++i)
        if (gehoertZu(liste[i], grenzen, band)) auswahl.emplace_back(AufgabenSortierung::schluessel(liste[i], h), i);
    // Only the keys are compared; the stable sort leaves tasks with equal keys in list order.
    std::stable_sort(auswahl.begin(), auswahl.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::size_t> aus;
    aus.reserve(auswahl.size());
    for (const auto& [schluessel, i] : auswahl) aus.push_back(i);
    return aus;
}

std::size_t AufgabenBand::zaehlen(const std::vector<Aufgabe>& liste, const Tag& h, AufgabenBand band) {
    const Grenzen grenzen(h);
    return static_cast<std::size_t>(
        std::count_if(liste.begin(), liste.end(), [&](const Aufgabe& a) { return gehoertZu(a, grenzen, band); }));
}

std::vector<Aufgabe> AufgabenBand::aufgaben(const std::vector<Aufgabe>& liste, const Tag& h, AufgabenBand band) {
    // Chosen and sorted by position, so that each task of the band is copied once.
    std::vector<Aufgabe> aus;
    std::vector<std::size_t> folge = positionen(liste, h, band);
    aus.reserve(folge.size());
    for (std::size_t i : folge) aus.push_back(liste[i]);
    return aus;
}
