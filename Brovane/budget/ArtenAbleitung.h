#pragma once
// Keeps the income table "Einnahmen", its kinds "EinnahmenArten" and the
// fixed-cost rules "FixeAusgabenWoerter" and "FixeAusgabenArten" in step with
// the account bookings, and refreshes the accounts model's recurring debits
// and expected incomes. The main window runs both steps after every load
// (`fuerFenster`).
//
// A run has three parts: `erfassen` takes what it reads from both models on the
// GUI thread (the account tables are shared, not copied), `rechnen` does the
// work on any thread, and `anwenden` writes and sets the results on the GUI thread.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "Brovane/fenster/StartAbleitung.h"
#include "core/basis/Geteilt.h"
#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"
#include "core/budget/EinnahmenAngebot.h"
#include "core/budget/Einnahmenregel.h"
#include "core/budget/FixeAusgaben.h"
#include "core/budget/PlanEinstellungen.h"
#include "core/konten/KontenEinstellungen.h"

class AppModell;
class TilomaDaten;

namespace ArtenAbleitung {

// What the runs depend on: row counts and cell hashes of the four tables, the
// last-read times of both models and the main giro account, joined by "|".
std::string kennung(const TilomaDaten& tiloma, const AppModell* konten);

// The first three cells of the row, missing ones empty, joined by ";".
std::string zeilenSchluessel(const Zeile& zeile);

struct KontoDaten {
    std::string dateiname;
    Geteilt<Tabelle> tabelle;
    bool geschlossen = false;
};

struct Eingaben {
    // Both models have loaded and there is at least one account.
    bool bereit = false;
    bool ordner = false;
    std::vector<KontoDaten> konten;
    KontenEinstellungen kontenEinstellungen;
    std::optional<Tabelle> einnahmen;
    std::optional<Tabelle> einnahmenArten;
    std::optional<Tabelle> woerter;
    std::optional<Tabelle> fixArten;
    PlanEinstellungen plan;
    Tag heute;
    bool trockenlauf = false;
};

struct Ergebnis {
    // Tables to write, in this order.
    std::optional<Tabelle> einnahmen;
    std::optional<Tabelle> einnahmenArten;
    std::optional<Tabelle> woerter;
    std::optional<Tabelle> fixArten;
    // The dry run's lines ("NEU …\n").
    std::string trocken;
    // Set only when computed in this run.
    std::optional<FixeAusgaben> fix;
    std::optional<std::vector<Einnahmenregel::Erwartung>> erwartet;
    // What the income view asks the user; set whenever the income step ran.
    std::optional<std::vector<EinnahmenAngebot>> angebote;
};

Eingaben erfassen(const TilomaDaten& tiloma, const AppModell& konten, const Tag& heute, bool trockenlauf);
// Both steps, income first; the fixed-cost step reads the tables the income step would write.
Ergebnis rechnen(const Eingaben& eingaben);
void anwenden(TilomaDaten& tiloma, AppModell& konten, Ergebnis ergebnis, std::ostream& trocken);

// The run above in the form the main window takes.
StartAbleitung fuerFenster();

// Brings "Einnahmen" up to date, or, when it is current, appends new kinds to
// "EinnahmenArten". A dry run writes nothing of the income table and prints
// each new income row to `trocken` as "NEU " and its cells joined by ";".
void einnahmenArtenErgaenzen(TilomaDaten& tiloma, AppModell& konten, const Tag& heute, bool trockenlauf,
                             std::ostream& trocken);

// Writes the built-in word rules when "FixeAusgabenWoerter" is missing; else
// sets `fix` and `einnahmenErwartet` and appends new kinds to "FixeAusgabenArten".
void fixeAusgabenArtenErgaenzen(TilomaDaten& tiloma, AppModell& konten, const Tag& heute);

}  // namespace ArtenAbleitung
