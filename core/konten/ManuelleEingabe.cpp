/*
 * Turns the typed texts of a form into one table row or a German message for the user. zeileBauen
 * branches on the kind of entry, reads each amount with zahl, stops at the first check that fails
 * and hands the values to the matching builder in ManuelleZeilen. Optional guarantee and
 * projection amounts stay none when their field is blank, whereas the partial amounts of an
 * insured period then count as 0.
 */
#include "core/konten/ManuelleEingabe.h"

#include <cstdio>

#include "core/basis/Werte.h"
#include "core/konten/SapBetriebsrente.h"

namespace ManuelleEingabe {

std::string_view rohwert(Art art) {
    switch (art) {
        case Art::beitrag: return "Beitrag";
        case Art::stand: return "Stand laut Brief";
        case Art::garantie: return "Nachtrag mit Garantie";
        case Art::rente: return "Renteninformation";
        case Art::zeitraum: return "Absicherungszeitraum";
    }
    return {};
}

std::optional<Art> artAusRohwert(std::string_view text) {
    for (Art a : alleArten)
        if (rohwert(a) == text) return a;
    return std::nullopt;
}

std::string_view titel(Art art, ManuellerKontoTyp typ) {
    if (typ == ManuellerKontoTyp::depot) {
        if (art == Art::beitrag) return "Einzahlung";
        if (art == Art::stand) return "Wert des Depots";
    }
    return rohwert(art);
}

std::vector<Art> arten(ManuellerKontoTyp typ) {
    switch (typ) {
        case ManuellerKontoTyp::drv: return {Art::rente, Art::beitrag};
        case ManuellerKontoTyp::lebensversicherung: return {Art::stand, Art::beitrag, Art::garantie};
        case ManuellerKontoTyp::sapBetriebsrente: return {Art::zeitraum};
        case ManuellerKontoTyp::depot: return {Art::stand, Art::beitrag};
    }
    return {};
}

std::optional<Dezimal> zahl(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    static constexpr std::string_view euro = "\xE2\x82\xAC";
    std::string rest;
    // Walks the bytes and skips the three of the euro sign together, so "1 234,50 €" leaves
    // "1234,50". A tab inside the text stays.
    for (std::size_t i = 0; i < text.size();) {
        if (text.substr(i, euro.size()) == euro) {
            i += euro.size();
        } else if (text[i] == ' ') {
            ++i;
        } else {
            rest += text[i++];
        }
    }
    // A field with just "€" counts as blank. Callers rely on the difference between none and 0,
    // for example where a stated value of 0 is accepted.
    if (rest.empty()) return std::nullopt;
    return ::Werte::betragOderNull(rest);
}

namespace {

// Day and month get two digits, the year is printed as it is: 5 March 2024 gives "05.03.2024".
std::string tagText(const Tag& t) {
    char b[48];
    std::snprintf(b, sizeof b, "%02lld.%02lld.%lld", static_cast<long long>(t.tag), static_cast<long long>(t.monat),
                  static_cast<long long>(t.jahr));
    return b;
}

}  // namespace

std::variant<Zeile, std::string> zeileBauen(const Konto& konto, ManuellerKontoTyp typ, const Werte& w) {
    switch (w.art) {
        case Art::beitrag: {
            const auto b = zahl(w.betrag);
            // Zero is refused like a blank field, which also catches text that zahl could not
            // read. Negative amounts pass.
            if (!b || b->istNull()) return std::string("Bitte den Beitrag eingeben.");
            return ManuelleZeilen::beitrag(konto, w.datum, *b, "");
        }
        case Art::stand: {
            const auto v = zahl(w.wert);
            if (typ == ManuellerKontoTyp::depot) {
                if (!v) return std::string("Bitte den Wert des Depots eingeben.");
                // The depot text is built here because the default text of ManuelleZeilen::stand
                // speaks of a letter.
                const std::string text = "Wert des Depots am " + tagText(w.datum) + ": " + ::Werte::euroText(*v) +
                                         " (von Hand eingetragen)";
                return ManuelleZeilen::stand(konto, w.datum, *v, std::nullopt, std::nullopt, std::nullopt, text);
            }
            if (!v) return std::string("Bitte den Wert laut Brief eingeben.");
            return ManuelleZeilen::stand(konto, w.datum, *v, zahl(w.garantieAuszahlung), zahl(w.garantieRente),
                                         w.giltZum, "");
        }
        case Art::garantie: {
            const auto a = zahl(w.garantieAuszahlung);
            const auto r = zahl(w.garantieRente);
            // One of the two guarantees is enough; the other stays none and becomes an empty cell.
            if (!a && !r) return std::string("Bitte Auszahlung oder Monatsrente eingeben.");
            return ManuelleZeilen::nachtrag(konto, w.datum, a, r, w.giltZum, w.text);
        }
        case Art::rente: {
            const auto e = zahl(w.erreicht);
            if (!e || !(*e > Dezimal(0))) return std::string("Bitte die bislang erreichte Rente eingeben.");
            return ManuelleZeilen::renteninformation(konto, w.datum, *e, zahl(w.hochrechnung));
        }
        case Art::zeitraum: {
            // Start and end may be the same day.
            if (w.bis < w.datum) return std::string("Das Ende liegt vor dem Anfang.");
            const auto gesamt = zahl(w.gesamt);
            const auto bezuege = zahl(w.bezuege);
            if (!gesamt || !bezuege) return std::string("Bitte Bezüge und Finanzierungsbeitrag eingeben.");
            const Dezimal bu = zahl(w.buBeitrag).value_or(Dezimal(0));
            const Dezimal hb = zahl(w.hbBeitrag).value_or(Dezimal(0));
            // The old-age part is not typed but is what the total leaves over: 300 in all with 40
            // and 25 for the other parts gives 235. A remainder of exactly 0 is accepted, a
            // negative one is refused.
            const Dezimal alter = *gesamt - bu - hb;
            if (alter.istNegativ())
                return std::string(
                    "Die Teile für Berufsunfähigkeit und Hinterbliebene sind größer als der Gesamtbeitrag.");
            // Since the old-age part was derived from the total, the total equals the sum of the
            // three parts in this period, the same rule that SapBetriebsrente::lesen checks on
            // recognised tables.
            SapBetriebsrente::Zeitraum z;
            z.von = w.datum;
            z.bis = w.bis;
            z.bezuege = *bezuege;
            z.beitragGesamt = *gesamt;
            z.buRente = zahl(w.buRente).value_or(Dezimal(0));
            z.buStufe = w.buStufe;
            z.buBeitrag = bu;
            z.todesfall = zahl(w.todesfall).value_or(Dezimal(0));
            z.hbStufe = w.hbStufe;
            z.hbBeitrag = hb;
            z.altersversorgung = alter;
            return ManuelleZeilen::betriebsrente(konto, z);
        }
    }
    // Only a value outside the enumerators gets here; it yields the text alternative, so the
    // caller never receives a row for it.
    return std::string();
}

}  // namespace ManuelleEingabe
