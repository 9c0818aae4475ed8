/*
 * Holds the rules behind editing a single task. Small functions switch fields of the working copy,
 * speicherschritt tidies that copy and decides whether it must be written, and uebernehmen carries
 * the edits over to a newer stored version. vorgaengerKandidaten offers the tasks the edited one
 * may follow. Nothing is kept between calls: the task list and today come from the caller.
 */
#include "core/aufgaben/Aufgabenblatt.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <unordered_map>

#include "core/aufgaben/AufgabenCSV.h"
#include "core/aufgaben/AufgabenZeilen.h"
#include "core/aufgaben/Kategoriewahl.h"
#include "core/aufgaben/Projekte.h"
#include "core/basis/Unicode.h"

namespace Aufgabenblatt {
namespace {

std::string zahl(const std::optional<std::int64_t>& n) { return n ? std::to_string(*n) : std::string(); }

std::string verbunden(const std::vector<std::string>& teile, std::string_view trenner) {
    std::string s;
    for (std::size_t i = 0; i < teile.size(); ++i) {
        if (i) s += trenner;
        s += teile[i];
    }
    return s;
}

const Aufgabe* finden(const std::vector<Aufgabe>& aufgaben, const std::string& id) {
    for (const Aufgabe& a : aufgaben)
        if (a.id == id) return &a;
    return nullptr;
}

}  // namespace

// A text for comparing two states of a task. Title, details, tags and emoji are not in it, so
// editing only those leaves it equal.
std::string aenderungsStand(const Aufgabe& a) {
    std::string s;
    s += AufgabenCSV::isoDatum(a.datum) + '|';
    s += AufgabenCSV::isoDatum(a.bis) + '|';
    s += a.uhrzeit + '|';
    s += zahl(a.dauerMinuten) + '|';
    s += std::string(a.jaehrlich ? "true" : "false") + '|';
    s += std::string(a.rhythmus ? a.rhythmus->name() : std::string_view()) + '|';
    s += zahl(a.wichtigkeit) + '|';
    s += zahl(a.dringlichkeit) + '|';
    s += zahl(a.farbe) + '|';
    s += verbunden(a.erinnerungen, ",") + '|';
    s += verbunden(a.kategorien, ">") + '|';
    s += a.vorgaenger.value_or("") + '|';
    s += a.erledigt ? "true" : "false";
    return s;
}

// Returns the step as initialised when the task is no longer in the list or its title is blank.
// Otherwise the copy is brought into a consistent form first and compared with the stored task
// last.
Speicherschritt speicherschritt(const Aufgabe& arbeitskopie, const std::vector<Aufgabe>& aufgaben,
                                const std::vector<Pfad>& projektPfade, const Tag& heute) {
    Speicherschritt schritt;
    const Aufgabe* gespeichert = finden(aufgaben, arbeitskopie.id);
    if (!gespeichert) return schritt;
    std::string_view titel = arbeitskopie.titel;
    while (!titel.empty() && (titel.front() == ' ' || titel.front() == '\t')) titel.remove_prefix(1);
    while (!titel.empty() && (titel.back() == ' ' || titel.back() == '\t')) titel.remove_suffix(1);
    if (titel.empty()) return schritt;

    Aufgabe a = arbeitskopie;
    a.titel = std::string(titel);
    // The fields cleared here have no meaning without a date, so none of them may outlive it.
    if (!a.datum) {
        a.bis.reset();
        a.uhrzeit.clear();
        a.dauerMinuten.reset();
        a.jaehrlich = false;
        a.rhythmus.reset();
        a.farbe.reset();
        a.emoji.clear();
        a.erinnerungen = {"", "", ""};
        a.termin = false;
    } else {
        // A time of day and an end day exclude each other, and the time wins. Without a time there
        // is no duration, and an end day equal to the start is no span.
        if (!a.uhrzeit.empty()) {
            a.bis.reset();
        } else {
            a.dauerMinuten.reset();
            if (a.bis && *a.bis == *a.datum) a.bis.reset();
        }
        // Only ever switches the mark on. It must follow the clean-up above, or an end day equal
        // to the start would count as a span.
        a.termin = a.termin || !a.uhrzeit.empty() || a.bis.has_value() || a.jaehrlich;
    }
    a = Erinnerung::vorgabenFuellen(*gespeichert, std::move(a));

    const std::vector<Pfad> bekannt = Projekte::allePfade(projektPfade, aufgaben);
    Pfad pfad = Kategoriewahl::schreibweiseAufloesen(a.kategorien, bekannt);
    if (pfad.size() > Projekte::maxEbenen) pfad.resize(Projekte::maxEbenen);
    a.kategorien = pfad;
    // Tested against projektPfade alone, not against bekannt, which is built from the tasks as
    // well. projekte is filled only in this case.
    if (Kategoriewahl::istNeu(pfad, projektPfade)) {
        std::vector<Pfad> neu = projektPfade;
        neu.push_back(pfad);
        schritt.projekte = Projekte::allePfade(neu, aufgaben);
    }

    // Keeps the completion date in step with the state: open tasks have none, and done ones keep
    // theirs or get today.
    if (!a.erledigt)
        a.erledigtAm.reset();
    else if (!a.erledigtAm)
        a.erledigtAm = AufgabenCSV::isoDatum(heute);

    // Compared after all tidying, so an edit that ends in the stored form causes no write, and
    // before the move below, which empties the local task.
    schritt.schreiben = !(*gespeichert == a);
    schritt.aufgabe = std::move(a);
    return schritt;
}

// A three-way merge: basis is the state the edits are measured against. If only the stored task
// changed, its value stays; if both changed a field, the editor's wins.
Aufgabe uebernehmen(const Aufgabe& arbeitskopie, const Aufgabe& basis, const Aufgabe& gespeichert) {
    Aufgabe a = gespeichert;
    // A field the editor changed keeps the editor's value.
#define BEHALTEN(f) \
    if (!(arbeitskopie.f == basis.f)) a.f = arbeitskopie.f;
    // The id is left out and stays the stored one. A field without a line here would lose its
    // edits in the merge.
    BEHALTEN(titel)
    BEHALTEN(details)
    BEHALTEN(wichtigkeit)
    BEHALTEN(dringlichkeit)
    BEHALTEN(datum)
    BEHALTEN(bis)
    BEHALTEN(uhrzeit)
    BEHALTEN(dauerMinuten)
    BEHALTEN(termin)
    BEHALTEN(kategorien)
    BEHALTEN(tags)
    BEHALTEN(erledigt)
    BEHALTEN(erledigtAm)
    BEHALTEN(jaehrlich)
    BEHALTEN(rhythmus)
    BEHALTEN(rhythmusTag)
    BEHALTEN(vorgaenger)
    BEHALTEN(farbe)
    BEHALTEN(emoji)
    BEHALTEN(erinnerungen)
#undef BEHALTEN
    return a;
}

Tag wochenende(const Tag& heute) {
    // Weekdays count from 0 for Monday, so Monday gives 12 % 7 = 5 days to Saturday and Sunday 6.
    // Saturday gives 0, which becomes 7: the next weekend, never today.
    int d = (12 - heute.wochentag()) % 7;
    if (d == 0) d = 7;
    return heute.plusTage(d);
}

void datumSetzen(Aufgabe& a, const Tag& tag) {
    a.datum = tag;
    // Keeps the end from falling before the start; a later end day stays where it is.
    if (a.bis && *a.bis < tag) a.bis = tag;
}

void mehrereTage(Aufgabe& a) {
    // The day after, so that the save step, which drops an end day equal to the start
    // day, keeps the span.
    if (a.bis)
        a.bis.reset();
    else if (a.datum)
        a.bis = a.datum->folgetag();
}

void uhrzeitUmschalten(Aufgabe& a) {
    if (a.uhrzeit.empty()) {
        a.uhrzeit = "09:00";
        // A timed task has no end day. Switching the time off leaves the duration in place until
        // the save step drops it.
        a.bis.reset();
    } else {
        a.uhrzeit.clear();
    }
}

// "14:30" gives {14, 30}, "14" gives {14, 0} and an empty text {9, 0}.
std::pair<int, int> uhrzeitLesen(const std::string& uhrzeit) {
    std::vector<int> zahlen;
    for (std::string_view teil : Unicode::teilen(uhrzeit, ':')) {
        int n = 0;
        auto [ende, fehler] = std::from_chars(teil.data(), teil.data() + teil.size(), n);
        // The number must fill the whole part, so "30x" is not read as 30.
        if (fehler == std::errc() && ende == teil.data() + teil.size()) zahlen.push_back(n);
    }
    return {zahlen.empty() ? 9 : zahlen[0], zahlen.size() < 2 ? 0 : zahlen[1]};
}

void wichtigUmschalten(Aufgabe& a) {
    // A value below 3 counts as not set and is raised to 3 by the toggle.
    if (a.wichtigkeit && *a.wichtigkeit >= 3)
        a.wichtigkeit.reset();
    else
        a.wichtigkeit = 3;
}

void dringendUmschalten(Aufgabe& a, const Tag& heute) {
    const bool gesetzt = a.dringlichkeit && *a.dringlichkeit >= 3;
    // A task already due within dringendTage days cannot be marked, but an existing mark can still
    // be removed.
    if (!gesetzt && a.istBaldFaellig(heute, dringendTage)) return;
    if (gesetzt)
        a.dringlichkeit.reset();
    else
        a.dringlichkeit = 3;
}

// 45 gives "45 min", 120 gives "2 h" and 95 gives "1 h 35 min".
std::string dauerText(std::int64_t n) {
    if (n < 60) return std::to_string(n) + " min";
    if (n % 60 == 0) return std::to_string(n / 60) + " h";
    return std::to_string(n / 60) + " h " + std::to_string(n % 60) + " min";
}

std::string wochentagText(const Tag& tag) {
    static constexpr std::array<const char*, 7> kurz{"Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa.", "So."};
    return std::string(kurz[static_cast<std::size_t>(tag.wochentag())]) + " \u00B7 KW " +
           std::to_string(AufgabenZeilen::isoWoche(tag));
}

std::string vorgaengerChip(const std::optional<std::string>& vorgaenger, const std::vector<Aufgabe>& aufgaben) {
    if (!vorgaenger) return "Folgt auf";
    const Aufgabe* v = finden(aufgaben, *vorgaenger);
    return v ? "Folgt auf: " + v->titel : "Folgt auf";
}

// Leaves out the edited task, done tasks and those whose chain of predecessors reaches the edited
// one, since following them would close a ring.
std::vector<const Aufgabe*> vorgaengerKandidaten(const std::string& id, const std::optional<std::string>& vorgaenger,
                                                 const std::vector<Aufgabe>& aufgaben) {
    // Whether a task follows the edited one: its chain of first tasks per id, walked once
    // for all tasks together.
    std::unordered_map<std::string_view, std::size_t> erste;
    erste.reserve(aufgaben.size());
    // emplace keeps the first task of a repeated id, the one finden would return. The keys are
    // views into the task list.
    for (std::size_t i = 0; i < aufgaben.size(); ++i) erste.emplace(aufgaben[i].id, i);
    enum : std::uint8_t { offen, laeuft, nein, ja };
    std::vector<std::uint8_t> folgt(aufgaben.size(), offen);
    std::vector<std::size_t> weg;
    auto folgtAuf = [&](std::size_t start) {
        // Walks up from the predecessor of `start`'s id, as a ring test from the edited task would.
        weg.clear();
        std::size_t k = erste.at(aufgaben[start].id);
        std::uint8_t ergebnis = nein;
        while (true) {
            if (aufgaben[k].id == id) {
                ergebnis = ja;
                break;
            }
            // An earlier walk has already settled this task, so over all candidates each task is
            // walked through only once.
            if (folgt[k] == ja || folgt[k] == nein) {
                ergebnis = folgt[k];
                break;
            }
            if (folgt[k] == laeuft) break;  // a ring without the edited task
            folgt[k] = laeuft;
            weg.push_back(k);
            const auto& v = aufgaben[k].vorgaenger;
            if (!v) break;
            auto it = erste.find(*v);
            if (it == erste.end()) {
                // The edited task may be absent from the list and still be named as a predecessor.
                if (*v == id) ergebnis = ja;
                break;
            }
            k = it->second;
        }
        // The result holds for the whole path: if A follows B and B follows the edited task, the
        // walk from A settles both.
        for (std::size_t w : weg) folgt[w] = ergebnis;
        return ergebnis == ja;
    };

    struct Kandidat {
        const Aufgabe* aufgabe;
        std::int64_t tag;
        std::string titel;
    };
    std::vector<Kandidat> liste;
    for (std::size_t i = 0; i < aufgaben.size(); ++i) {
        const Aufgabe& t = aufgaben[i];
        if (t.id == id) continue;
        // The predecessor already chosen passes this test even if it is done or part of a ring, so
        // the current choice is not filtered out.
        if (!(vorgaenger && t.id == *vorgaenger) && (t.erledigt || folgtAuf(i))) continue;
        // Undated tasks get the largest number and sort last.
        liste.push_back({&t, t.datum ? t.datum->tageszahl() : INT64_MAX, Unicode::nfc(t.titel)});
    }
    std::stable_sort(liste.begin(), liste.end(), [](const Kandidat& a, const Kandidat& b) {
        if (a.tag != b.tag) return a.tag < b.tag;
        return a.titel < b.titel;
    });
    std::vector<const Aufgabe*> ergebnis;
    for (std::size_t i = 0; i < liste.size() && i < maxKandidaten; ++i) ergebnis.push_back(liste[i].aufgabe);
    return ergebnis;
}

}  // namespace Aufgabenblatt
