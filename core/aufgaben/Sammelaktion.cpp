/*
 * Applies one change to every selected task and returns a new list, leaving the given one alone.
 * The two toggles first look at the whole selection, settle on setting or clearing, and run again
 * as the plain case. Deleting and linking are passed to Kette, which works on the list as a whole.
 * The remaining cases walk the list once and change copies of the selected tasks in place, so the
 * order holds. Finishing a repeating task moves it to its next date and adds a finished copy at
 * the end.
 */
#include "core/aufgaben/Sammelaktion.h"

#include <algorithm>
#include <unordered_set>

#include "core/aufgaben/AufgabenCSV.h"
#include "core/aufgaben/Kette.h"
#include "core/aufgaben/Verschieben.h"
#include "core/aufgaben/Wiederholung.h"

namespace {

// Level 3 and above counts as set, which fits the level `anwenden` writes; 1, 2 and no level do
// not.
bool gesetzt(const std::optional<std::int64_t>& stufe) { return stufe && *stufe > 2; }

}  // namespace

// Fields the case does not use are ignored, so two `datum` actions with the same day are equal
// whatever their `wert`.
bool Sammelaktion::operator==(const Sammelaktion& b) const {
    if (fall != b.fall) return false;
    switch (fall) {
        case Fall::erledigt:
        case Fall::wichtig:
        case Fall::dringlich:
            return wert == b.wert;
        case Fall::datum:
            return tag == b.tag;
        case Fall::kategorie:
            return kategorien == b.kategorien;
        default:
            return true;
    }
}

std::vector<Aufgabe> Sammelaktion::anwenden(const IdMenge& ids, const std::vector<Aufgabe>& liste,
                                            const Tag& heute) const {
    auto gewaehlt = [&](const Aufgabe& a) { return ids.contains(a.id); };
    if (std::none_of(liste.begin(), liste.end(), gewaehlt)) return liste;

    switch (fall) {
        case Fall::wichtigUmschalten: {
            // Unselected tasks pass the test, so only the selection decides. With levels 3 and 1
            // selected the result is false, and both are then set to 3.
            const bool alle = std::all_of(liste.begin(), liste.end(),
                                          [&](const Aufgabe& a) { return !gewaehlt(a) || gesetzt(a.wichtigkeit); });
            // The second call carries a plain case, so it goes no deeper than one step.
            return wichtig(!alle).anwenden(ids, liste, heute);
        }
        case Fall::dringlichUmschalten: {
            const bool alle = std::all_of(liste.begin(), liste.end(),
                                          [&](const Aufgabe& a) { return !gewaehlt(a) || gesetzt(a.dringlichkeit); });
            return dringlich(!alle).anwenden(ids, liste, heute);
        }
        case Fall::loeschen: {
            std::vector<Aufgabe> rest;
            rest.reserve(liste.size());
            for (const auto& a : liste)
                if (!gewaehlt(a)) rest.push_back(a);
            // The old list goes along because the removed tasks and their links are no longer in
            // `rest`.
            return Kette::nachLoeschen(std::move(rest), ids, liste);
        }
        case Fall::verbinden:
            return Kette::verbinden(ids, liste);
        case Fall::kettenLoesen:
            return Kette::loesen(ids, liste);
        default:
            break;
    }

    std::vector<Aufgabe> aus;
    aus.reserve(liste.size());
    std::vector<Aufgabe> erledigte;
    // The views point into the ids of `liste`, which stays unchanged during the call.
    std::unordered_set<std::string_view> vorhanden;
    IdMenge beiseite;
    if (fall == Fall::erledigt && wert)
        for (const auto& a : liste) vorhanden.insert(a.id);

    for (const auto& alt : liste) {
        if (!gewaehlt(alt)) {
            aus.push_back(alt);
            continue;
        }
        Aufgabe a = alt;
        switch (fall) {
            case Fall::erledigt:
                if (!wert) {
                    a.erledigt = false;
                    a.erledigtAm.reset();
                } else if (auto naechste = Wiederholung::naechsteFaelligkeit(alt, heute)) {
                    // The task keeps its place in the list and becomes the next open occurrence.
                    a = std::move(*naechste);
                    // Built from `alt`, since `a` already carries the next date and the copy must
                    // record the old one.
                    Aufgabe kopie = Wiederholung::erledigteKopie(alt, heute);
                    // The same occurrence done before keeps its one record.
                    if (!vorhanden.contains(kopie.id) && beiseite.insert(kopie.id).second)
                        erledigte.push_back(std::move(kopie));
                } else {
                    // Reached without a repeat rule, without a date, or when the rule finds no
                    // next day.
                    a.erledigt = true;
                    a.erledigtAm = AufgabenCSV::isoDatum(heute);
                }
                break;
            case Fall::wichtig:
                // Overwrites a higher level too: 5 becomes 3.
                a.wichtigkeit = wert ? std::optional<std::int64_t>(stufe) : std::nullopt;
                break;
            case Fall::dringlich:
                a.dringlichkeit = wert ? std::optional<std::int64_t>(stufe) : std::nullopt;
                break;
            case Fall::datum:
                if (!tag) {
                    a.datum.reset();
                    a.bis.reset();
                    a.uhrzeit.clear();
                    a.dauerMinuten.reset();
                } else {
                    // The length must be taken before `datum` is overwritten: 3 to 5 February set
                    // to 10 February ends on the 12th.
                    if (a.datum && a.bis)
                        a.bis = Verschieben::tagVerschieben(*tag, a.bis->tageszahl() - a.datum->tageszahl());
                    a.datum = *tag;
                }
                break;
            case Fall::kategorie:
                a.kategorien = kategorien;
                break;
            case Fall::farbeAuto:
                a.farbe.reset();
                break;
            default:
                break;
        }
        aus.push_back(std::move(a));
    }
    // Appended only after the walk, so the finished copies stand behind all existing tasks.
    for (auto& e : erledigte) aus.push_back(std::move(e));
    return aus;
}

std::string Sammelaktion::beschreibung(std::int64_t anzahl) const {
    // Only exactly one task drops the number; zero gives "0 Aufgaben".
    std::string text = anzahl == 1 ? "Aufgabe" : std::to_string(anzahl) + " Aufgaben";
    switch (fall) {
        case Fall::erledigt:
            return text + (wert ? ": Erledigt" : ": Offen");
        case Fall::wichtig:
        case Fall::wichtigUmschalten:
            return text + ": Wichtig";
        case Fall::dringlich:
        case Fall::dringlichUmschalten:
            return text + ": Dringlich";
        case Fall::datum:
            return text + (tag ? ": Datum" : ": Datum entfernt");
        case Fall::kategorie:
            return text + ": Kategorie";
        case Fall::farbeAuto:
            return text + ": Farbe automatisch";
        case Fall::loeschen:
            return text + " gelöscht";
        case Fall::verbinden:
            return text + ": Verbunden";
        case Fall::kettenLoesen:
            return text + ": Verbindung gelöst";
    }
    return text;
}
