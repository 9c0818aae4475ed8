/*
 * Reads and writes the user's rule table for recurring debits and picks the rule that applies to a
 * payee name. ausTabelle turns rows into rules, passendeRegel chooses among them, and neueZeilen
 * uses that choice to propose rows for items still without a rule. inTabelleSetzen takes its table
 * from tabelleVorbereiten and edits that copy, so the caller's table stays unchanged and the
 * result has to be stored by the caller.
 */
#include "core/budget/FixArtRegel.h"

#include <array>

#include "core/basis/Unicode.h"
#include "core/budget/EinnahmenArtRegel.h"
#include "core/budget/FixeAusgaben.h"

namespace {

const Zeile& neuerKopf() {
    static const Zeile k{"Stichwort", "Art", "Steuerlich", "Ignorieren"};
    return k;
}

// A missing column and a row too short for it both read as an empty cell, so callers need only one
// test.
std::string zelleBei(const Zeile& zeile, std::optional<std::size_t> index) {
    if (!index || zeile.size() <= *index) return {};
    return std::string(Unicode::trimmen(zeile[*index]));
}

bool flagge(const Zeile& zeile, std::optional<std::size_t> index) {
    return index && zeile.size() > *index && EinnahmenArtRegel::istJa(zeile[*index]);
}

// First header cell that, lower-cased but not trimmed, equals the name.
std::optional<std::size_t> spalteGenau(const Zeile& kopf, std::string_view klein) {
    for (std::size_t i = 0; i < kopf.size(); ++i)
        if (Unicode::klein(kopf[i]) == klein) return i;
    return std::nullopt;
}

}  // namespace

std::optional<FixArtRegel> FixArtRegel::passendeRegel(std::string_view name, const std::vector<FixArtRegel>& regeln) {
    const std::string text = Unicode::klein(name);
    const FixArtRegel* beste = nullptr;
    std::size_t besteLaenge = 0;
    for (const auto& r : regeln) {
        const std::string wort = Unicode::klein(r.stichwort);
        // An empty keyword is contained in every name and would match everything, so it is
        // skipped.
        if (wort.empty() || text.find(wort) == std::string::npos) continue;
        // Length counts graphemes, so an umlaut weighs one whatever its bytes. For "Stadtwerke
        // Strom" the keyword "stadtwerke" (10) beats "strom" (5).
        const std::size_t laenge = Unicode::graphemAnzahl(r.stichwort);
        if (!beste || laenge > besteLaenge) {
            beste = &r;
            besteLaenge = laenge;
        }
    }
    if (!beste) return std::nullopt;
    return *beste;
}

std::vector<FixArtRegel> FixArtRegel::ausTabelle(const std::optional<Tabelle>& tabelle) {
    std::vector<FixArtRegel> regeln;
    if (!tabelle) return regeln;
    const auto spWort = tabelle->spaltenIndex("Stichwort");
    if (!spWort) return regeln;
    const auto spArt = tabelle->spaltenIndex("Art");
    const auto spSteuer = tabelle->spaltenIndex("Steuerlich");
    const auto spIgnorieren = tabelle->spaltenIndex("Ignorieren");
    for (const auto& zeile : tabelle->zeilen) {
        std::string wort = zelleBei(zeile, spWort);
        if (wort.empty()) continue;
        std::string art = zelleBei(zeile, spArt);
        // A row without a kind is still a rule: its flags apply, and its items go under the kind
        // for unassigned ones.
        if (art.empty()) art = FixeAusgaben::nichtZugeordnet;
        regeln.push_back({std::move(wort), std::move(art), flagge(zeile, spSteuer), flagge(zeile, spIgnorieren)});
    }
    return regeln;
}

Tabelle FixArtRegel::tabelleVorbereiten(const std::optional<Tabelle>& tabelle) {
    if (!tabelle) {
        Tabelle t;
        t.kopf = neuerKopf();
        return t;
    }
    if (tabelle->spaltenIndex("Ignorieren")) return *tabelle;
    Tabelle t = *tabelle;
    t.kopf.push_back("Ignorieren");
    for (auto& zeile : t.zeilen) {
        // The header has already grown by one, hence the minus one. With three old columns a row
        // of one cell is filled to three, and the cell appended next lands under "Ignorieren".
        if (zeile.size() < t.kopf.size() - 1) zeile.resize(t.kopf.size() - 1);
        zeile.emplace_back();
    }
    return t;
}

Tabelle FixArtRegel::inTabelleSetzen(std::string_view stichwort, const std::optional<Tabelle>& tabelle,
                                     std::string_view art, bool steuerlich, bool ignorieren) {
    Tabelle t = tabelleVorbereiten(tabelle);
    // A table without one of the columns gets it at the end, so that the readers
    // find the rule just set.
    std::array<std::size_t, 4> spalten{};
    static constexpr std::array<std::string_view, 4> namen{"stichwort", "art", "steuerlich", "ignorieren"};
    for (std::size_t i = 0; i < namen.size(); ++i) {
        auto sp = spalteGenau(t.kopf, namen[i]);
        if (!sp) {
            // namen and neuerKopf list the columns in the same order, so i picks the matching
            // title.
            t.kopf.push_back(neuerKopf()[i]);
            for (auto& zeile : t.zeilen)
                if (zeile.size() < t.kopf.size()) zeile.resize(t.kopf.size());
            sp = t.kopf.size() - 1;
        }
        spalten[i] = *sp;
    }
    // NFC on both sides: the phone writes names decomposed.
    const std::string gesucht = Unicode::klein(Unicode::nfc(stichwort));
    Zeile* ziel = nullptr;
    for (auto& zeile : t.zeilen) {
        // A row that ends before the keyword column has no keyword to compare.
        if (zeile.size() <= spalten[0]) continue;
        if (Unicode::klein(Unicode::nfc(zeile[spalten[0]])) == gesucht) {
            ziel = &zeile;
            break;
        }
    }
    if (!ziel) {
        // The pointer is taken after the row is added, because growing the vector may move its
        // rows.
        t.zeilen.emplace_back(t.kopf.size());
        ziel = &t.zeilen.back();
    } else if (ziel->size() < t.kopf.size()) {
        // The four writes below index up to the header's width, so a short row is filled first.
        // Cells in other columns keep their content.
        ziel->resize(t.kopf.size());
    }
    (*ziel)[spalten[0]] = std::string(stichwort);
    (*ziel)[spalten[1]] = std::string(art);
    (*ziel)[spalten[2]] = steuerlich ? "x" : "";
    (*ziel)[spalten[3]] = ignorieren ? "x" : "";
    return t;
}

std::vector<Zeile> FixArtRegel::neueZeilen(const std::vector<FixArtRegel>& regeln,
                                           const std::optional<std::vector<WortRegel>>& woerter,
                                           const FixeAusgaben& ausgaben) {
    std::vector<Zeile> zeilen;
    for (const auto* liste : {&ausgaben.posten, &ausgaben.abgelehnte}) {
        for (const auto& p : *liste) {
            // Items set aside are checked like the others: one whose ignoring rule is still among
            // the given rules is covered and gets no row.
            if (passendeRegel(p.name, regeln)) continue;
            auto [art, steuer] = WortRegel::artFuer(p.name, woerter);
            zeilen.push_back({p.name, std::move(art), steuer ? "x" : "", ""});
        }
    }
    return zeilen;
}
