/*
 * Builds the entries a timeline starts from and proposes an amount from the income table. The
 * functions share no state and leave their arguments unchanged; results come back as new values,
 * with an empty optional meaning that there is no result. The Own takeover filters a copy of the
 * list first and then appends, because its check for existing Own entries must see the filtered
 * list. The proposal adds up one month's matching table rows and subtracts the expected amount.
 */
#include "core/vermoegen/Zeitstrahl.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"
#include "plattform/Uuid.h"

namespace {

// A value the decimal type cannot take becomes 0, so callers need no failure path.
Dezimal ausDouble(double wert) { return Dezimal::ausDouble(wert).value_or(Dezimal()); }

// A value that is not a number counts as not 0.
bool nichtNull(double wert) { return std::isnan(wert) || wert != 0.0; }

// The month's text in the income table: "12027 Mär".
std::string monatsText(std::int64_t jahr, std::int64_t monat) {
    static constexpr std::array<const char*, 12> namen{"Jan", "Feb", "Mär", "Apr", "Mai", "Jun",
                                                       "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    // Keeps the index below within 0 to 11.
    if (monat < 1 || monat > 12) return {};
    return std::to_string(jahr + 10000) + " " + namen[static_cast<std::size_t>(monat - 1)];
}

}  // namespace

std::vector<ZeitstrahlEintrag> Zeitstrahl::startEintraege() {
    struct Start {
        const char* titel;
        ZeitstrahlSpalte spalte;
        bool jaehrlich;
        Tag datum;
        std::optional<std::int64_t> bis;
        std::int64_t betrag;
    };
    // The two refunds follow each other without a shared year: 3500 up to 2036, then 1500 from
    // 2037.
    const std::array<Start, 9> starts{{
        {"Bonus", ZeitstrahlSpalte::tagesgeld, true, {2027, 3, 31}, 2046, 8000},
        {"Steuererstattung (Abschreibung Wohnung)", ZeitstrahlSpalte::tagesgeld, true, {2027, 7, 31}, 2036, 3500},
        {"Steuererstattung", ZeitstrahlSpalte::tagesgeld, true, {2037, 7, 31}, 2046, 1500},
        {"Move", ZeitstrahlSpalte::move, true, {2027, 3, 31}, 2046, 2000},
        {"Reise Silvester", ZeitstrahlSpalte::tagesgeld, false, {2026, 12, 27}, std::nullopt, -1200},
        {"Reise Weihnachten", ZeitstrahlSpalte::tagesgeld, false, {2026, 12, 23}, std::nullopt, -800},
        {"Osterurlaub", ZeitstrahlSpalte::tagesgeld, false, {2027, 3, 25}, std::nullopt, -1500},
        {"Pfingsturlaub", ZeitstrahlSpalte::tagesgeld, false, {2027, 5, 14}, std::nullopt, -1000},
        {"Sommerurlaub", ZeitstrahlSpalte::tagesgeld, false, {2027, 7, 29}, std::nullopt, -3500},
    }};
    std::vector<ZeitstrahlEintrag> eintraege;
    for (const auto& s : starts)
        eintraege.emplace_back(Uuid::neu(), s.spalte, s.titel, Dezimal(s.betrag), s.datum, s.jaehrlich, false, s.bis);
    return eintraege;
}

std::optional<std::vector<ZeitstrahlEintrag>> Zeitstrahl::ownUebernehmen(
    const std::vector<ZeitstrahlEintrag>& eintraege, const ZeitstrahlEinstellungen& einstellungen, Tag heute) {
    if (einstellungen.ownMonatlichUebernommen) return std::nullopt;
    const auto istOwn = [](const ZeitstrahlEintrag& e) { return e.spalte == ZeitstrahlSpalte::own; };
    // A monthly Own entry also ends the takeover, so the saving cannot be added a second time.
    if (std::any_of(eintraege.begin(), eintraege.end(), [&](const auto& e) { return istOwn(e) && e.monatlich; }))
        return std::nullopt;

    std::vector<ZeitstrahlEintrag> neu;
    for (const auto& e : eintraege)
        if (!(istOwn(e) && e.jaehrlich && e.titel == "Own")) neu.push_back(e);

    // Looks at the filtered list, so a yearly "Own" entry dropped above does not keep the stock
    // from being added, while any other Own entry does.
    if (!einstellungen.ownUebernommen && nichtNull(einstellungen.ownStart) &&
        std::none_of(neu.begin(), neu.end(), istOwn)) {
        neu.emplace_back(Uuid::neu(), ZeitstrahlSpalte::own, "Own Bestand", ausDouble(einstellungen.ownStart), heute,
                         false, false);
    }
    if (nichtNull(einstellungen.ownMonatlich)) {
        // The saving starts on the 5th of the next month: 10 July 2026 gives 5 August 2026, and
        // any day in December 2026 gives 5 January 2027.
        const Tag start = heute.monat >= 12 ? Tag{heute.jahr + 1, 1, 5} : Tag{heute.jahr, heute.monat + 1, 5};
        neu.emplace_back(Uuid::neu(), ZeitstrahlSpalte::own, "Own", ausDouble(einstellungen.ownMonatlich), start, false,
                         true);
    }
    return neu;
}

std::optional<Dezimal> Zeitstrahl::einnahmenVorschlag(const std::optional<Tabelle>& einnahmen,
                                                      const std::map<std::string, double>& einnahmenBetrag,
                                                      std::int64_t jahr, std::int64_t monat) {
    if (!einnahmen || einnahmenBetrag.empty()) return std::nullopt;
    // The main kind is the one with the largest expected amount; on a tie the first in key order
    // stays, as only a larger value replaces it.
    auto haupt = einnahmenBetrag.begin();
    for (auto it = einnahmenBetrag.begin(); it != einnahmenBetrag.end(); ++it)
        if (it->second > haupt->second) haupt = it;

    const auto datum = einnahmen->spaltenIndex("datum");
    const auto art = einnahmen->spaltenIndex("art");
    const auto betrag = einnahmen->spaltenIndex("einnahmen");
    if (!datum || !art || !betrag) return std::nullopt;
    // Rows too short for the rightmost needed column are skipped: columns 0, 2 and 5 need six
    // cells.
    const std::size_t noetig = std::max({*datum, *art, *betrag}) + 1;

    const auto text = monatsText(jahr, monat);
    const auto hauptArt = Unicode::klein(haupt->first);
    Dezimal summe;
    for (const auto& zeile : einnahmen->zeilen) {
        if (zeile.size() < noetig || zeile[*datum] != text || Unicode::klein(zeile[*art]) != hauptArt) continue;
        const auto normal = Werte::betragNormalisieren(zeile[*betrag]);
        if (normal) summe += Werte::dezimal(*normal).value_or(Dezimal());
    }
    // With 3000 expected and rows of 3000 and 1500, the proposal is 1500.
    const Dezimal vorschlag = (summe - ausDouble(haupt->second)).gerundet(2);
    // The sum is checked too, since a negative expected amount could make the difference positive
    // without any income.
    if (summe > Dezimal() && vorschlag > Dezimal()) return vorschlag;
    return std::nullopt;
}
