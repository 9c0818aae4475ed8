#pragma once
// The open tasks as one Markdown outline: a heading per category, a check-list line
// per task with its mark at the end. Writing, reading and applying an edited text.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/aufgaben/Aufgabe.h"

namespace KategoriePlan {

using Pfad = std::vector<std::string>;
using Pfade = std::vector<Pfad>;

inline constexpr std::string_view ohneKategorie = "Ohne Kategorie";

// The first eight characters of the id, lower-cased.
std::string kennung(const Aufgabe& a);

struct Zeile {
    Pfad kategorie;
    std::string titel;
    bool erledigt = false;
    std::optional<std::string> kennung;
    // Without a valid mark: the text after the last " ^" (lower-cased) and the title
    // before it, for tasks whose ids are not hexadecimal.
    std::string rest;
    std::string titelVorRest;

    bool operator==(const Zeile& b) const {
        return kategorie == b.kategorie && titel == b.titel && erledigt == b.erledigt && kennung == b.kennung;
    }
};

struct Gelesen {
    Pfade pfade;
    std::vector<Zeile> zeilen;
};

struct Aenderungen {
    Pfade neueKategorien;
    Pfade entfernteKategorien;
    std::vector<std::string> neueAufgaben;
    std::vector<std::pair<std::string, std::string>> umbenannt;
    std::vector<std::pair<std::string, Pfad>> verschoben;
    std::vector<std::string> erledigt;
    std::vector<std::string> geloescht;

    bool istLeer() const;
    bool entferntEtwas() const { return !entfernteKategorien.empty() || !geloescht.empty(); }
};

struct Ergebnis {
    std::vector<Aufgabe> aufgaben;
    Pfade pfade;
    Aenderungen aenderungen;
};

// By day (undated last), then by title; stable.
std::vector<const Aufgabe*> sortieren(std::vector<const Aufgabe*> aufgaben);
std::string schreiben(const std::vector<Aufgabe>& aufgaben, const Pfade& pfade, bool mitKennung);
Gelesen lesen(std::string_view text);
// `neueId` makes the ids of new tasks; empty: random UUIDs.
Ergebnis anwenden(const std::vector<Aufgabe>& aufgaben, const Pfade& bekannt, std::string_view text,
                  const std::function<std::string()>& neueId = {});

// The confirmation's text: a warning line first when something is removed, then one
// line per kind of change.
std::string zusammenfassung(const Aenderungen& a);
// "Titel (3): a, b, c", at most six entries and " …"; empty for no entries.
std::string aenderungsZeile(std::string_view titel, const std::vector<std::string>& eintraege);

}  // namespace KategoriePlan
