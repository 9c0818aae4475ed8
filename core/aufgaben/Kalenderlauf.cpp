/*
 * Carries out a sync run in abgleichen: kalenderFinden yields the calendar, termineLesen its
 * marked events, Kalenderabgleich::plan the actions, and each action is written to the store
 * through eintrag. kalenderEntfernen uses the same lookup and reading, but creates nothing and
 * deletes what it read. The functions keep no state between calls; the calendar id travels through
 * the caller, who gets it in neueKalenderID and passes it back as kalenderID. Failures of single
 * actions do not end a run but end up in its status text.
 */
#include "core/aufgaben/Kalenderlauf.h"

#include <cstdio>

#include "plattform/Dateikoordinator.h"

namespace Kalenderlauf {
namespace {

// Length of the horizontal space character at the start of `s`, 0 for none.
std::size_t raumVorn(std::string_view s) {
    // In UTF-8 the space and the tab take one byte, U+00A0 two and the others three, so callers
    // need the length of the match and not just a yes.
    static constexpr std::string_view zeichen[] = {
        " ", "\t", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005",
        "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u202F", "\u205F", "\u3000"};
    for (auto z : zeichen)
        if (s.starts_with(z)) return z.size();
    return 0;
}

std::size_t raumHinten(std::string_view s) {
    // Three bytes are the longest entry in the list. The match must fill the whole suffix: for a
    // name ending in U+00A0 (C2 A0), n = 1 sees only A0 and fails, n = 2 matches.
    for (std::size_t n = 1; n <= 3 && n <= s.size(); ++n)
        if (raumVorn(s.substr(s.size() - n)) == n) return n;
    return 0;
}

// True when the id can stand unescaped in the link that eintrag builds. A blank, "%", "#", "?" or
// a non-ASCII byte makes it false, as does an empty id.
bool gueltigeUrl(std::string_view id) {
    if (id.empty()) return false;
    for (unsigned char c : id) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  std::string_view("-._~!$&'()*+,;=:@/").find(static_cast<char>(c)) != std::string_view::npos;
        if (!ok) return false;
    }
    return true;
}

Kalenderspeicher::Datum datum(const Tag& t) {
    return {static_cast<int>(t.jahr), static_cast<int>(t.monat), static_cast<int>(t.tag)};
}

}  // namespace

std::string gewuenschterTitel(std::string_view name) {
    while (std::size_t n = raumVorn(name)) name.remove_prefix(n);
    while (std::size_t n = raumHinten(name)) name.remove_suffix(n);
    return name.empty() ? std::string("Tiloma") : std::string(name);
}

Suche kalenderFinden(Kalenderspeicher& speicher, const Einstellungen& einstellungen, bool anlegen) {
    Suche suche;
    std::string titel = gewuenschterTitel(einstellungen.name);
    // The stored id goes first, so a calendar renamed elsewhere is still found and gets the wanted
    // title back. If it is gone or read-only, the search by title below takes over. neueKalenderID
    // stays unset here because the caller's id still holds.
    if (einstellungen.kalenderID) {
        auto k = speicher.kalenderMitId(*einstellungen.kalenderID);
        if (k && k->aenderbar) {
            if (k->titel != titel) {
                try {
                    speicher.titelSetzen(k->id, titel);
                    k->titel = titel;
                } catch (const std::exception&) {
                    // Used under its old title, which the run's status then names.
                }
            }
            suche.kalender = std::move(k);
            return suche;
        }
    }
    for (auto& k : speicher.kalender()) {
        if (k.aenderbar && k.titel == titel) {
            // Copied before the next line moves k away.
            suche.neueKalenderID = k.id;
            suche.kalender = std::move(k);
            return suche;
        }
    }
    // kalenderEntfernen ends here without a status: it must not create a calendar only to remove
    // it.
    if (!anlegen) return suche;
    std::string grund;
    try {
        if (speicher.zugriff() == Kalenderspeicher::Zugriff::erlaubt) {
            std::string id = speicher.kalenderAnlegen(titel);
            // Read back by id, so the result holds what the store has. The new id is handed out
            // only when this succeeds.
            suche.kalender = speicher.kalenderMitId(id);
            if (suche.kalender) {
                suche.neueKalenderID = id;
                return suche;
            }
            grund = "Der Kalender ist nach dem Anlegen nicht auffindbar.";
        } else {
            suche.status = "Kein Kalenderkonto gefunden.";
            return suche;
        }
    } catch (const std::exception& e) {
        grund = e.what();
    }
    // Reached when creating threw or the new calendar could not be read back; grund tells which.
    // Missing access has returned above with its own text.
    suche.status = "Kalender konnte in keinem Konto angelegt werden (" + grund +
                   "). Lege in einem Kalenderprogramm einen Kalender \u201E" + titel +
                   "\u201C an, bevorzugt in iCloud; Brovane nimmt ihn dann.";
    return suche;
}

std::vector<Gelesen> termineLesen(const Kalenderspeicher& speicher, std::string_view kalenderId,
                                  std::vector<std::string>* unlesbar) {
    std::vector<Gelesen> liste;
    for (auto& e : speicher.ereignisse(kalenderId, unlesbar)) {
        auto marke = Kalenderabgleich::markeLesen(e.notiz);
        // An event without a mark is not one of the sync's own. Dropping it here keeps it out of
        // the plan and out of the deletions in kalenderEntfernen.
        if (!marke) continue;
        auto tag = Tag::init(e.beginn.jahr, e.beginn.monat, e.beginn.tag);
        if (!tag) continue;
        std::optional<std::string> uhrzeit;
        // Hour 9 without a minute gives "09:00". Without an hour uhrzeit stays empty, which stands
        // for an all-day event.
        if (e.stunde) {
            char text[16];
            std::snprintf(text, sizeof text, "%02d:%02d", *e.stunde, e.minute.value_or(0));
            uhrzeit = text;
        }
        // Takes its copies from e before the next line moves e into the list.
        Kalenderabgleich::Vorhanden v{e.ref, marke->id, marke->stand, e.titel, *tag, uhrzeit};
        liste.push_back({std::move(e), std::move(v)});
    }
    return liste;
}

Kalenderspeicher::Eintrag eintrag(const Kalenderabgleich::Termin& t) {
    Kalenderspeicher::Eintrag e;
    e.titel = t.titel;
    e.notiz = t.notizText();
    // With an unsuitable id the event goes without a link; the mark in the notes still ties it to
    // its task.
    if (gueltigeUrl(t.id)) e.url = "mervask://aufgabe/" + t.id;
    e.von = datum(t.von);
    e.bis = datum(t.bis);
    // Minutes since midnight: "14:30" gives 14 * 60 + 30 = 870. An all-day event leaves the field
    // untouched.
    if (t.uhrzeit) e.beginnMinuten = Kalenderabgleich::uhrzeitZerlegen(*t.uhrzeit).minuten();
    e.dauerMinuten = t.dauerMinuten;
    e.alarmMinuten = t.alarmMinuten;
    e.jaehrlich = t.jaehrlich;
    return e;
}

std::int64_t anzahlTermine(const std::vector<Aufgabe>& aufgaben, bool erledigteBehalten) {
    std::int64_t n = 0;
    // Asks the same termin() with the same flag as a run's settings would, so no store is needed
    // for the count.
    for (const auto& a : aufgaben)
        if (Kalenderabgleich::termin(a, erledigteBehalten)) ++n;
    return n;
}

Ergebnis abgleichen(Kalenderspeicher& speicher, const std::vector<Aufgabe>& aufgaben,
                    const Einstellungen& einstellungen) {
    Ergebnis ergebnis;
    Suche suche = kalenderFinden(speicher, einstellungen, true);
    ergebnis.neueKalenderID = suche.neueKalenderID;
    if (!suche.kalender) {
        ergebnis.status = suche.status;
        return ergebnis;
    }
    ergebnis.kalenderGefunden = true;
    const auto& kalender = *suche.kalender;
    std::vector<std::string> unlesbar;
    auto gelesen = termineLesen(speicher, kalender.id, &unlesbar);
    std::vector<Kalenderabgleich::Vorhanden> vorhanden;
    vorhanden.reserve(gelesen.size());
    for (const auto& g : gelesen) vorhanden.push_back(g.vorhanden);
    auto plan = Kalenderabgleich::plan(aufgaben, vorhanden, einstellungen.erledigteBehalten);
    ergebnis.aktionen = plan.size();

    // A file that is no calendar may hold one of the run's events: the run cannot be whole.
    std::optional<std::string> fehler;
    // Only the first unreadable file is named, and an action that fails later replaces this text
    // with its own.
    if (!unlesbar.empty())
        fehler = Kalenderspeicher::unlesbarText(unlesbar.front());
    for (const auto& aktion : plan) {
        // The try is inside the loop so that one failed action does not keep the rest from being
        // carried out.
        try {
            switch (aktion.fall) {
            case Kalenderabgleich::Aktion::Fall::anlegen:
                // termin is dereferenced unchecked: Aktion::anlegen and Aktion::aendern fill it,
                // only loeschen leaves it empty.
                speicher.anlegen(kalender.id, eintrag(*aktion.termin));
                break;
            case Kalenderabgleich::Aktion::Fall::aendern:
                // An event gone meanwhile is skipped without a word.
                speicher.aendern(kalender.id, aktion.ref, eintrag(*aktion.termin));
                break;
            case Kalenderabgleich::Aktion::Fall::loeschen:
                speicher.loeschen(kalender.id, aktion.ref);
                break;
            }
        } catch (const std::exception& e) {
            fehler = e.what();
        }
    }
    // Nothing written: the count read before stands.
    ergebnis.termine = plan.empty() ? static_cast<std::int64_t>(gelesen.size())
                                    : static_cast<std::int64_t>(termineLesen(speicher, kalender.id).size());
    if (fehler)
        ergebnis.status = "Abgleich unvollst\u00E4ndig: " + *fehler;
    else
        ergebnis.status = "Abgeglichen: " + std::to_string(ergebnis.termine) + " Termine im Kalender \u201E" +
                          kalender.titel + "\u201C.";
    return ergebnis;
}

bool kalenderEntfernen(Kalenderspeicher& speicher, const Einstellungen& einstellungen) {
    Suche suche = kalenderFinden(speicher, einstellungen, false);
    if (!suche.kalender) return false;
    // Walks a list read beforehand, so deleting from the store does not disturb the loop.
    for (const auto& g : termineLesen(speicher, suche.kalender->id)) {
        try {
            speicher.loeschen(suche.kalender->id, g.vorhanden.ref);
        } catch (const std::exception&) {
            // Switching off goes on; what stays is the user's to remove.
        }
    }
    // Has to follow the deletions, as the sync's own events would otherwise still fill the
    // calendar.
    speicher.kalenderEntfernenWennLeer(suche.kalender->id);
    return true;
}

}  // namespace Kalenderlauf
