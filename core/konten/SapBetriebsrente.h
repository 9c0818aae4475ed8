#pragma once
// The company-pension account: one row per coverage period, a contribution booked on the period's
// end day with the period's other figures in eight extra columns.
#include <string>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"

namespace SapBetriebsrente {

// One coverage period of the company pension.
struct Zeitraum {
    Tag von;
    Tag bis;
    Dezimal bezuege;
    Dezimal beitragGesamt;
    Dezimal buRente;
    std::string buStufe;
    Dezimal buBeitrag;
    Dezimal todesfall;
    std::string hbStufe;
    Dezimal hbBeitrag;
    Dezimal altersversorgung;

    bool operator==(const Zeitraum&) const = default;
};

// The 17-cell account row of one period.
Zeile kontoZeile(const Zeitraum& zeitraum);
// The rows of the periods, ordered by start day.
std::vector<Zeile> kontoZeilen(std::vector<Zeitraum> zeitraeume);

}  // namespace SapBetriebsrente
