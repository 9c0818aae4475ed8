/*
 * Matches the name of a recurring debit against a list of words and yields the kind and tax flag
 * of the first word found in it. The list is either the built-in one, flattened from the groups
 * below on first use and then shared by reference, or read from a table by ausTabelle; tabelle
 * writes a list back out in the same columns. Both artFuer overloads search from the front, so the
 * order of groups and rows decides when several words fit.
 */
#include "core/budget/WortRegel.h"

#include <array>
#include <initializer_list>

#include "core/basis/Unicode.h"
#include "core/budget/EinnahmenArtRegel.h"
#include "core/budget/FixeAusgaben.h"

namespace {

struct Gruppe {
    std::string_view art;
    bool steuerlich;
    std::initializer_list<std::string_view> woerter;
};

// Words with a blank at the end ("tk ", "gez ") are trimmed like every other word.
const std::array<Gruppe, 11>& gruppen() {
    static const std::array<Gruppe, 11> g{{
        {"Lebensversicherung", true,
         {"lebensversicherung", "rentenversicherung", "zurich", "herold", "riester", "rürup", "ruerup"}},
        {"Versicherungen", true,
         {"versicherung", "allianz", "haftpflicht", "hdi", "devk", "huk", "axa", "ergo", "signal iduna", "debeka",
          "r+v", "dak", "tk ", "barmer", "aok", "vers.", "hansemerkur", "rechtsschutz", "roland"}},
        {"Wohnen und Darlehen", false, {"darlehen", "baudarlehen", "miete", "kredit", "hausgeld"}},
        {"Strom, Gas, Wasser", false, {"strom", "energie", "mvv", "netze", "stadtwerke", "gas", "wasser", "abfall"}},
        {"Telefon und Internet", false, {"telekom", "vodafone", "o2", "1&1", "telefonica", "fritz"}},
        {"Abos und Streaming", false,
         {"netflix", "spotify", "apple", "amazon prime", "disney", "youtube", "audible", "icloud", "google", "dazn",
          "kindle", "amzn", "paypal *signal"}},
        {"Rundfunk", false, {"rundfunk", "beitragsservice", "gez "}},
        {"Steuern", true, {"finanzamt", "steuer"}},
        {"Spenden und Beiträge", true,
         {"spende", "verein", "gewerkschaft", "ig metall", "ver.di", "wikimedia", "förder", "foerder"}},
        {"Sport", false, {"fitness", "studio", "sportverein", "mcfit"}},
        {"Auto", false, {"kfz", "tankstelle", "aral", "shell", "adac", "parken"}},
    }};
    return g;
}

// A missing column and a row too short for it both read as empty text, so callers need only one
// test.
std::string zelleBei(const Zeile& zeile, std::optional<std::size_t> index) {
    if (!index || zeile.size() <= *index) return {};
    return std::string(Unicode::trimmen(zeile[*index]));
}

}  // namespace

const std::vector<WortRegel>& WortRegel::standard() {
    static const std::vector<WortRegel> regeln = [] {
        std::vector<WortRegel> r;
        // Group order is precedence: "Rentenversicherung" also contains "versicherung", but the
        // group with "rentenversicherung" comes first, so the result is "Lebensversicherung".
        for (const auto& g : gruppen())
            for (const auto w : g.woerter)
                r.push_back({std::string(Unicode::trimmen(w)), std::string(g.art), g.steuerlich});
        return r;
    }();
    return regeln;
}

std::pair<std::string, bool> WortRegel::artFuer(std::string_view name, const std::vector<WortRegel>& regeln) {
    // The added blanks let a rule word that begins or ends with a blank match at the edges of the
    // name. standard and ausTabelle trim their words, so this matters only for lists made in
    // another way.
    const std::string text = " " + Unicode::klein(name) + " ";
    for (const auto& r : regeln)
        if (text.find(Unicode::klein(r.wort)) != std::string::npos) return {r.art, r.steuerlich};
    return {std::string(FixeAusgaben::nichtZugeordnet), false};
}

std::pair<std::string, bool> WortRegel::artFuer(std::string_view name,
                                                const std::optional<std::vector<WortRegel>>& regeln) {
    // An empty list is not the same as none: it matches nothing, so the name stays unassigned.
    return artFuer(name, regeln ? *regeln : standard());
}

std::vector<WortRegel> WortRegel::ausTabelle(const std::optional<Tabelle>& tabelle) {
    if (!tabelle) return standard();
    std::vector<WortRegel> regeln;
    const auto spWort = tabelle->spaltenIndex("Wort");
    // A table without the word column gives no rules at all, not the built-in ones.
    if (!spWort) return regeln;
    const auto spArt = tabelle->spaltenIndex("Art");
    const auto spSteuer = tabelle->spaltenIndex("Steuerlich");
    for (const auto& zeile : tabelle->zeilen) {
        std::string wort = zelleBei(zeile, spWort);
        // An empty word would be found in every name and hide the rules after it.
        if (wort.empty()) continue;
        std::string art = zelleBei(zeile, spArt);
        if (art.empty()) art = FixeAusgaben::nichtZugeordnet;
        // The length test must come before the access, since a row may be shorter than the header.
        const bool steuer = spSteuer && zeile.size() > *spSteuer && EinnahmenArtRegel::istJa(zeile[*spSteuer]);
        regeln.push_back({std::move(wort), std::move(art), steuer});
    }
    return regeln;
}

Tabelle WortRegel::tabelle(const std::vector<WortRegel>& regeln) {
    Tabelle t;
    t.kopf = {"Wort", "Art", "Steuerlich"};
    t.zeilen.reserve(regeln.size());
    for (const auto& r : regeln) t.zeilen.push_back({r.wort, r.art, r.steuerlich ? "x" : ""});
    return t;
}
