/*
 * Derives the share count, price, value and identity of a tranche. istRSU steers both the count
 * and the value, so locked units have shares but no value.
 */
#include "core/vermoegen/DepotPosition.h"

#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"

bool DepotPosition::istRSU() const { return Unicode::klein(typ).find("rsu") != std::string::npos; }

Dezimal DepotPosition::stueck() const { return istRSU() ? ausstehend : verfuegbar; }

Dezimal DepotPosition::preis() const {
    if (einstandspreis) return *einstandspreis;
    return marktpreis.value_or(Dezimal());
}

Dezimal DepotPosition::wert() const { return istRSU() ? Dezimal() : (verfuegbar * preis()).gerundet(2); }

std::string DepotPosition::schluessel(std::int64_t n) const {
    std::string s = plan;
    // The result is stored as the reference in the depot table. Changing the fields, their order
    // or the separators would make booked tranches look gone and book them again as new.
    for (const std::string& teil : {instrument, beschreibung, beitragsart, Werte::datumText(allokation),
                                    Werte::datumText(verfuegbarAb), zugewiesen.text()}) {
        s += '|';
        s += teil;
    }
    s += "|#";
    s += std::to_string(n);
    return s;
}
