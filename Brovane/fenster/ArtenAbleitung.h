#pragma once
// Keeps the income table "Einnahmen", its kinds "EinnahmenArten" and the
// fixed-cost rules "FixeAusgabenWoerter" and "FixeAusgabenArten" in step with
// the account bookings, and refreshes the accounts model's recurring debits
// and expected incomes. The main window runs both steps after every load.
#include <iosfwd>
#include <string>

#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"

class AppModell;
class TilomaDaten;

namespace ArtenAbleitung {

// What the runs depend on: row counts and cell hashes of the four tables, the
// last-read times of both models and the main giro account, joined by "|".
std::string kennung(const TilomaDaten& tiloma, const AppModell* konten);

// The first three cells of the row, missing ones empty, joined by ";".
std::string zeilenSchluessel(const Zeile& zeile);

// Brings "Einnahmen" up to date, or, when it is current, appends new kinds to
// "EinnahmenArten". A dry run writes nothing of the income table and prints
// each new income row to `trocken` as "NEU " and its cells joined by ";".
void einnahmenArtenErgaenzen(TilomaDaten& tiloma, AppModell& konten, const Tag& heute, bool trockenlauf,
                             std::ostream& trocken);

// Writes the built-in word rules when "FixeAusgabenWoerter" is missing; else
// sets `fix` and `einnahmenErwartet` and appends new kinds to "FixeAusgabenArten".
void fixeAusgabenArtenErgaenzen(TilomaDaten& tiloma, AppModell& konten, const Tag& heute);

}  // namespace ArtenAbleitung
