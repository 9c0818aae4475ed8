#pragma once
// What the hand-entered row form checks and builds: the kinds of entry per account kind,
// their titles, the reading of amount fields and one row from the typed values.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"
#include "core/konten/Konto.h"
#include "core/konten/ManuelleZeilen.h"

namespace ManuelleEingabe {

enum class Art { beitrag, stand, garantie, rente, zeitraum };
inline constexpr std::array<Art, 5> alleArten = {Art::beitrag, Art::stand, Art::garantie, Art::rente, Art::zeitraum};
inline constexpr std::array<std::string_view, 3> stufen = {"Min.", "Ind.", "Max."};

std::string_view rohwert(Art art);
std::optional<Art> artAusRohwert(std::string_view text);
// The picker's title: the raw value, except on a depot account.
std::string_view titel(Art art, ManuellerKontoTyp typ);
// In picker order; the first is the kind the form opens with.
std::vector<Art> arten(ManuellerKontoTyp typ);

// An amount field: trimmed, "€" and blanks removed; none when nothing is left, else the value
// (0 for text that does not read).
std::optional<Dezimal> zahl(std::string_view text);

// The typed values of the form.
struct Werte {
    Art art = Art::beitrag;
    Tag datum, bis, giltZum;
    std::string betrag, wert, garantieAuszahlung, garantieRente, erreicht, hochrechnung, text;
    std::string bezuege, gesamt, buRente, buStufe = "Min.", buBeitrag, todesfall, hbStufe = "Min.", hbBeitrag;
};

// The row to append, or the message of the first failed check.
std::variant<Zeile, std::string> zeileBauen(const Konto& konto, ManuellerKontoTyp typ, const Werte& w);

}  // namespace ManuelleEingabe
