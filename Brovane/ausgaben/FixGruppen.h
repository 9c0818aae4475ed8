#pragma once
// The recognised fixed costs grouped by kind, and what the fixed-cost views
// derive from them: monthly amounts and the change between two years.
#include <QString>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/budget/FixeAusgaben.h"

// Kind (exact text) → its items in the order given. The map's order is the
// code-point order of the kinds, in which the views show them.
std::map<std::string, std::vector<FixPosten>> postenNachArt(const std::vector<FixPosten>& posten);

namespace FixRechnung {

// Amount per due date spread over the rhythm's months, unrounded.
Dezimal proMonat(const FixPosten& p);
// "+50 %" or "−33 %" (no-break space, U+2212) from the last two values; nothing
// when the earlier one is 0. Also the sign of the difference.
struct Aenderung {
    QString text;
    int vorzeichen = 0;
};
std::optional<Aenderung> aenderung(const std::vector<Dezimal>& werte);
// "Monatlich", "Vierteljährlich", "Jährlich".
QString rhythmusText(Rhythmus r);

}  // namespace FixRechnung
