/*
 * Builds hand-entered rows, puts them into a table under a marker and takes them out again. Most
 * builders start from rahmen, which copies the identity cells of the account's last booking, and
 * then fill in text, amount and guarantee cells; the company-pension row comes complete from
 * SapBetriebsrente. einfuegen writes the marker that istManuell later looks for, and entfernen
 * deletes nothing without it. Both work on copies, so the account keeps its table and the caller
 * has to store the returned one.
 */
#include "core/konten/ManuelleZeilen.h"

#include <algorithm>
#include <utility>

#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"
#include "core/konten/LVKonto.h"

namespace {

std::string euroOderLeer(const std::optional<Dezimal>& wert) { return wert ? Werte::euroText(*wert) : ""; }

// The common frame of every built row: identity cells, days, kind, currency.
Zeile rahmen(const Konto& konto, const Tag& tag, std::string_view art) {
    auto [name, gegen, referenz] = ManuelleZeilen::kontoFelder(konto);
    // Cells 0 to 8 follow the standard columns; 9 to 11 are for guaranteed payout, monthly pension
    // and the day the guarantee applies to. Text (4) and amount (5) are left to the builder, and 9
    // to 11 stay empty unless it has such values.
    Zeile z(12);
    z[0] = std::move(name);
    z[1] = Werte::datumText(tag);
    z[2] = z[1];
    z[3] = std::string(art);
    z[6] = "EUR";
    z[7] = std::move(gegen);
    z[8] = std::move(referenz);
    return z;
}

std::string textOder(std::string_view text, std::string gebaut) {
    return text.empty() ? std::move(gebaut) : std::string(text);
}

}  // namespace

std::optional<ManuellerKontoTyp> manuellerKontoTypAusDateiname(const Konto& konto) {
    const std::string n = Unicode::klein(konto.dateiname);
    // Needs an underscore on both sides: "Konto_Bank_Depot_Name.csv" matches, a name that merely
    // begins with "Depot_" does not.
    if (n.find("_depot_") != std::string::npos) return ManuellerKontoTyp::depot;
    if (n.find("drv") != std::string::npos) return ManuellerKontoTyp::drv;
    if (n.find("sap") != std::string::npos && n.find("betriebsrente") != std::string::npos)
        return ManuellerKontoTyp::sapBetriebsrente;
    // Asked last, so the file name decides before the table's contents do.
    if (LVAuswertung::istLVKonto(konto)) return ManuellerKontoTyp::lebensversicherung;
    return std::nullopt;
}

namespace ManuelleZeilen {

std::optional<std::size_t> quelleIndex(const Zeile& kopf) {
    auto it = std::find(kopf.begin(), kopf.end(), spalte);
    if (it == kopf.end()) return std::nullopt;
    return static_cast<std::size_t>(it - kopf.begin());
}

// Positions count data rows from 0. A missing marker column, a position out of range or a row too
// short to reach the column all give false, so callers need no check of their own.
bool istManuell(const Tabelle& tabelle, std::int64_t position) {
    const auto index = quelleIndex(tabelle.kopf);
    if (!index || position < 0 || static_cast<std::size_t>(position) >= tabelle.zeilen.size()) return false;
    const Zeile& zeile = tabelle.zeilen[static_cast<std::size_t>(position)];
    return *index < zeile.size() && zeile[*index] == kennung;
}

std::vector<std::int64_t> manuelleZeilen(const Konto& konto) {
    std::vector<std::int64_t> r;
    // Booking numbers serve as row positions here, which holds because an account has one booking
    // per data row in row order.
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(konto.buchungen.size()); ++i)
        if (istManuell(*konto.tabelle, i)) r.push_back(i);
    return r;
}

Tabelle einfuegen(Tabelle t, Zeile zeile, std::string_view markierung) {
    auto index = quelleIndex(t.kopf);
    if (!index) {
        const std::size_t breite = t.kopf.size();
        t.kopf.emplace_back(spalte);
        for (auto& z : t.zeilen) {
            // Short rows are filled to the old width first, so the new empty cell lands under
            // "Quelle": with nine columns, a row of seven cells grows to nine and then to ten.
            if (z.size() < breite) z.resize(breite);
            z.emplace_back();
        }
        index = t.kopf.size() - 1;
    }
    // Comes before the marker is written, since the marker's index can lie past the row's end:
    // twelve cells under a 13-column header become 13, and the marker goes into cell 12.
    zeile.resize(t.kopf.size());
    zeile[*index] = std::string(markierung);
    t.zeilen.push_back(std::move(zeile));
    return t;
}

Tabelle einfuegen(const Konto& konto, Zeile zeile, std::string_view markierung) {
    return einfuegen(*konto.tabelle, std::move(zeile), markierung);
}

std::optional<Tabelle> entfernen(const Tabelle& tabelle, std::int64_t position) {
    if (!istManuell(tabelle, position)) return std::nullopt;
    Tabelle t = tabelle;
    // The check above has already proved that the position lies inside the table.
    t.zeilen.erase(t.zeilen.begin() + position);
    return t;
}

std::optional<Tabelle> entfernen(const Konto& konto, std::int64_t position) {
    return entfernen(*konto.tabelle, position);
}

std::array<std::string, 3> kontoFelder(const Konto& konto) {
    // Without bookings there is no last row to copy, so the account's name stands in and the other
    // two cells stay empty.
    if (konto.buchungen.empty()) return {konto.name(), "", ""};
    const Buchung& letzte = konto.buchungen.back();
    return {letzte.konto(), letzte.gegenpartei(), letzte.referenz()};
}

Zeile beitrag(const Konto& konto, const Tag& tag, const Dezimal& betrag, std::string_view text) {
    Zeile z = rahmen(konto, tag, "Beitrag");
    z[4] = textOder(text, "Beitrag " + tag.description() + " (von Hand eingetragen)");
    z[5] = Werte::euroText(betrag);
    return z;
}

// The amount is a difference, not the stated value: with 1,000 booked up to and including the day
// and 1,050 stated, the row carries 50, and a lower stated value gives a negative amount. Bookings
// added later with an earlier day therefore shift the balance away from the stated value. The kind
// "Wertanpassung" is also one of the signs istLVKonto looks for.
Zeile stand(const Konto& konto, const Tag& tag, const Dezimal& wert, const std::optional<Dezimal>& auszahlung,
            const std::optional<Dezimal>& monatsrente, const std::optional<Tag>& garantieTag, std::string_view text) {
    Zeile z = rahmen(konto, tag, "Wertanpassung");
    z[4] = textOder(text, "Stand " + tag.description() + " laut Brief: " + Werte::euroText(wert) +
                              " (von Hand eingetragen)");
    // The row moves the balance on that day to the stated value.
    z[5] = Werte::euroText(wert - konto.saldoBis(tag));
    z[9] = euroOderLeer(auszahlung);
    z[10] = euroOderLeer(monatsrente);
    z[11] = Werte::datumText(garantieTag.value_or(tag));
    return z;
}

Zeile nachtrag(const Konto& konto, const Tag& tag, const std::optional<Dezimal>& auszahlung,
               const std::optional<Dezimal>& monatsrente, const Tag& garantieTag, std::string_view text) {
    Zeile z = rahmen(konto, tag, "Nachtrag");
    z[4] = textOder(text, "Nachtrag " + tag.description() + " (von Hand eingetragen)");
    // A zero amount keeps the balance unchanged; the row only carries guarantee values.
    z[5] = Werte::euroText(Dezimal());
    z[9] = euroOderLeer(auszahlung);
    z[10] = euroOderLeer(monatsrente);
    z[11] = Werte::datumText(garantieTag);
    return z;
}

Zeile renteninformation(const Konto& konto, const Tag& tag, const Dezimal& erreicht,
                        const std::optional<Dezimal>& hochrechnung) {
    Zeile z = rahmen(konto, tag, "Nachtrag");
    std::string text = "Renteninformation vom " + tag.description() + ": bislang erreichte Regelaltersrente " +
                       Werte::euroText(erreicht);
    if (hochrechnung) text += "; Hochrechnung bei weiteren Beiträgen " + Werte::euroText(*hochrechnung);
    z[4] = text + " (von Hand eingetragen)";
    z[5] = Werte::euroText(Dezimal());
    // Replaces the counterparty that rahmen copied from the last booking.
    z[7] = "Deutsche Rentenversicherung";
    z[10] = Werte::euroText(erreicht);
    // The pension reached is dated to the end of the statement's year, whatever day the statement
    // bears.
    z[11] = Werte::datumText(Tag{tag.jahr, 12, 31});
    return z;
}

// Does without rahmen because kontoZeile fills the identity cells itself; the account only
// supplies the header width.
Zeile betriebsrente(const Konto& konto, const SapBetriebsrente::Zeitraum& zeitraum) {
    Zeile z = SapBetriebsrente::kontoZeile(zeitraum);
    if (z.size() < konto.tabelle->kopf.size()) z.resize(konto.tabelle->kopf.size());
    return z;
}

}  // namespace ManuelleZeilen
