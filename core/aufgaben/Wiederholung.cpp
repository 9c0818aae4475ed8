/*
 * Computes when a repeating task falls due again and builds the two records that finishing it
 * produces. `naechsteFaelligkeit` asks the task's rule for the first matching day after both the
 * old date and today, and carries the span along. Monthly and yearly rules cut the day to the
 * month's length and remember the intended one in `rhythmusTag`, from which `sollTag` restores it
 * later. `erledigteKopie` supplies the finished record without any repeat rule.
 */
#include "core/aufgaben/Wiederholung.h"

#include <algorithm>

#include "core/aufgaben/Aufgabe.h"
#include "core/aufgaben/AufgabenCSV.h"

namespace {

// Indexed by the value of `fall`, so the order must match the enum.
constexpr std::string_view namen[] = {"taeglich", "woechentlich", "monatlich", "jaehrlich", "monat1",
                                      "monat2",   "monat3",       "monat4",    "monatLetzter"};

// Index 0 is Monday, matching `Tag::wochentag`.
constexpr const char* wochentage[] = {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"};

// 1 … 4 for the n-th weekday rules, 0 for the others.
int nummer(Wiederholung::Fall f) {
    switch (f) {
        case Wiederholung::monat1: return 1;
        case Wiederholung::monat2: return 2;
        case Wiederholung::monat3: return 3;
        case Wiederholung::monat4: return 4;
        default: return 0;
    }
}

bool istWochentagsRegel(Wiederholung::Fall f) { return nummer(f) > 0 || f == Wiederholung::monatLetzter; }

// Starts on day 1, which exists in every month; callers set the final day afterwards.
Tag naechsterMonat(std::int64_t jahr, std::int64_t monat) {
    return monat >= 12 ? Tag{jahr + 1, 1, 1} : Tag{jahr, monat + 1, 1};
}

}  // namespace

std::optional<Wiederholung> Wiederholung::init(std::string_view name) {
    for (const auto& w : allCases())
        if (w.name() == name) return w;
    return std::nullopt;
}

const std::array<Wiederholung, 9>& Wiederholung::allCases() {
    static constexpr std::array<Wiederholung, 9> alle{taeglich, woechentlich, monatlich, jaehrlich,   monat1,
                                                      monat2,   monat3,       monat4,    monatLetzter};
    return alle;
}

std::string_view Wiederholung::name() const { return namen[fall]; }

std::string Wiederholung::bezeichnung() const {
    switch (fall) {
        case taeglich: return "Täglich";
        case woechentlich: return "Wöchentlich";
        case monatlich: return "Monatlich";
        case jaehrlich: return "Jährlich";
        case monatLetzter: return "Monatlich, letzter Wochentag";
        default: return "Monatlich, " + std::to_string(nummer(fall)) + ". Wochentag";
    }
}

std::string Wiederholung::beschreibung(const std::optional<Tag>& datum) const {
    // Without a date the weekday is unknown, so the general name has to do.
    if (!datum || !istWochentagsRegel(fall)) return bezeichnung();
    std::string wann = fall == monatLetzter ? std::string("letzten") : std::to_string(nummer(fall)) + ".";
    return "Jeden " + wann + " " + wochentage[datum->wochentag()] + " im Monat";
}

// The remembered day counts only while the date sits on the last day of its month: 28 February
// 2023 with 31 gives 31, but 15 March with 31 stays 15, as that date was not cut short.
std::int64_t Wiederholung::sollTag(const Tag& d, std::optional<std::int64_t> r) {
    if (!r) return d.tag;
    bool ersetzen;
    switch (d.monat) {
        case 4:
        case 6:
        case 9:
        case 11: ersetzen = d.tag == 30 && *r > 30; break;
        case 2:
            ersetzen = Tag::istSchaltjahr(d.jahr) ? d.tag == 29 && *r >= 30 : d.tag == 28 && *r > 28;
            break;
        default: ersetzen = d.tag == 31 && *r >= 32; break;
    }
    return ersetzen ? *r : d.tag;
}

std::optional<Tag> Wiederholung::naechstesDatum(const Tag& d, const Tag& a, std::optional<std::int64_t> r) const {
    // The result is the first fitting day not before `a`, and `d` itself qualifies.
    if (d >= a) return d;
    switch (fall) {
        case taeglich: return a;
        // Steps forward to the weekday of `d`: from a Friday (4) to a Wednesday (2) is (2 - 4 + 7)
        // % 7 = 5 days, and 0 when they already match.
        case woechentlich: return a.plusTage((d.wochentag() - a.wochentag() + 7) % 7);
        case monatlich: {
            const std::int64_t s = sollTag(d, r);
            Tag kandidat{a.jahr, a.monat, std::min(s, Tag::tageImMonat(a.jahr, a.monat))};
            if (kandidat.tag >= a.tag) return kandidat;
            Tag folge = naechsterMonat(a.jahr, a.monat);
            // Cut again from `s` and not from the first candidate, so a 31 shortened to 30 in
            // April is 31 again in May.
            folge.tag = std::min(s, Tag::tageImMonat(folge.jahr, folge.monat));
            return folge;
        }
        case jaehrlich: {
            const std::int64_t s = sollTag(d, r);
            // A 29 February becomes the 28th in a common year.
            Tag kandidat{a.jahr, d.monat, std::min(s, Tag::tageImMonat(a.jahr, d.monat))};
            if (kandidat >= a) return kandidat;
            return Tag{a.jahr + 1, d.monat, std::min(s, Tag::tageImMonat(a.jahr + 1, d.monat))};
        }
        default: break;
    }
    const int w = d.wochentag();
    Tag monat{a.jahr, a.monat, 1};
    // The fourth weekday falls on day 28 at the latest, so each month has a match; only the one in
    // the first month can lie before `a`.
    for (int versuch = 0; versuch < 3; ++versuch) {
        const std::int64_t laenge = Tag::tageImMonat(monat.jahr, monat.monat);
        std::int64_t tag;
        if (fall == monatLetzter) {
            const int letzterWochentag = Tag::wochentag(monat.jahr, monat.monat, laenge);
            // Counts back from the month's end: if the 31st is a Wednesday (2), the last Friday
            // (4) is 31 - 5 = 26.
            tag = laenge - (letzterWochentag - w + 7) % 7;
        } else {
            // If the 1st is a Thursday (3), the first Tuesday (1) is 1 + 5 = 6, and the second is
            // the 13th.
            const std::int64_t erster = 1 + (w - monat.wochentag() + 7) % 7;
            tag = erster + 7 * (nummer(fall) - 1);
        }
        Tag kandidat{monat.jahr, monat.monat, tag};
        if (tag <= laenge && kandidat >= a) return kandidat;
        monat = naechsterMonat(monat.jahr, monat.monat);
    }
    return std::nullopt;
}

std::optional<Aufgabe> Wiederholung::naechsteFaelligkeit(const Aufgabe& aufgabe, const Tag& heute) {
    auto regel = aufgabe.wiederholung();
    if (!regel || !aufgabe.datum) return std::nullopt;
    const Tag alt = *aufgabe.datum;
    // Starting after the later of both days skips missed occurrences and moves on a task finished
    // early. A weekly one due Monday the 1st and finished on Wednesday the 10th goes to Monday the
    // 15th.
    const Tag ab = std::max(alt, heute).plusTage(1);
    auto neu = regel->naechstesDatum(alt, ab, aufgabe.rhythmusTag);
    if (!neu) return std::nullopt;

    Aufgabe a = aufgabe;
    a.datum = *neu;
    if (regel->fall == monatlich) {
        // Taken from the old date, so 31 January goes to 28 February with 31 kept, and then to 31
        // March.
        a.rhythmusTag = sollTag(alt, aufgabe.rhythmusTag);
    } else if (regel->fall == jaehrlich) {
        const std::int64_t s = sollTag(alt, aufgabe.rhythmusTag);
        // Kept only while the day is cut: 29 February 2024 gives 28 February 2025 with 29
        // remembered, and 2028 clears it.
        a.rhythmusTag = neu->tag < s ? std::optional<std::int64_t>(s) : std::nullopt;
    }
    if (aufgabe.bis) {
        // Whole days of the span; day numbers avoid stepping through a far-off end day.
        const std::int64_t spanne = std::max<std::int64_t>(0, aufgabe.bis->tageszahl() - alt.tageszahl());
        a.bis = Tag::ausTageszahl(neu->tageszahl() + spanne);
    }
    a.erledigt = false;
    a.erledigtAm.reset();
    return a;
}

Aufgabe Wiederholung::erledigteKopie(const Aufgabe& aufgabe, const Tag& heute) {
    Aufgabe a = aufgabe;
    // The same task and date give the same id, by which `Sammelaktion::anwenden` recognises an
    // occurrence already recorded.
    a.id = aufgabe.id + "@" + AufgabenCSV::isoDatum(aufgabe.datum);
    a.erledigt = true;
    a.erledigtAm = AufgabenCSV::isoDatum(heute);
    a.jaehrlich = false;
    a.rhythmus.reset();
    a.rhythmusTag.reset();
    // The finished record leaves the chain; the task that moves on keeps its predecessor.
    a.vorgaenger.reset();
    return a;
}
