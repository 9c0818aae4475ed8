/*
 * Links account kinds with their stored texts, group headings and symbol names, and finds the kind
 * again from a text or a file name. One constant table, indexed by the enum value, answers the
 * lookups for Kontoart and is scanned the other way when a stored text is read. If neither a
 * stored text nor the special word for loans fits, a cascade of word searches in the file name
 * decides, and it ends at giro, so kontoartAusTyp has a result for whatever text it gets.
 */
#include "core/konten/Kontoart.h"

#include <string>

#include "core/basis/Unicode.h"

namespace {

struct KontoartText {
    Kontoart art;
    std::string_view roh, gruppe, symbol;
};

// Rows stand in the order of the enumerators, because eintrag uses the enum's number as index:
// Kontoart::rente is 3 and takes the fourth row. A new kind needs the same place in both lists.
constexpr KontoartText kontoarten[] = {
    {Kontoart::giro, "Giro", "Giro", "creditcard"},
    {Kontoart::kreditkarte, "Kreditkarte", "Kreditkarte", "creditcard.and.123"},
    {Kontoart::sparen, "Sparen", "Sparen", "banknote"},
    {Kontoart::rente, "Rente", "Renten", "heart.text.square"},
    {Kontoart::depot, "Depot", "Depots", "chart.line.uptrend.xyaxis"},
    {Kontoart::kredit, "Kredit", "Kredite", "building.columns"},
};

const KontoartText& eintrag(Kontoart art) { return kontoarten[static_cast<int>(art)]; }

}  // namespace

std::string_view rohwert(Kontoart art) { return eintrag(art).roh; }
std::string_view titel(Kontoart art) { return eintrag(art).roh; }
std::string_view gruppenTitel(Kontoart art) { return eintrag(art).gruppe; }
std::string_view symbol(Kontoart art) { return eintrag(art).symbol; }

std::string_view rohwert(Auszahlungsart art) { return art == Auszahlungsart::rente ? "Rente" : "Einmalig"; }
std::string_view titel(Auszahlungsart art) { return rohwert(art); }

std::optional<Kontoart> kontoartAusRohwert(std::string_view text) {
    for (const auto& k : kontoarten)
        if (k.roh == text) return k.art;
    return std::nullopt;
}

std::optional<Auszahlungsart> auszahlungsartAusRohwert(std::string_view text) {
    for (auto a : alleAuszahlungsarten)
        if (rohwert(a) == text) return a;
    return std::nullopt;
}

// The first matching group wins, so the order of the tests is part of the rule.
Kontoart kontoartAusDateiname(std::string_view dateiname) {
    const std::string n = Unicode::klein(dateiname);
    auto enthaelt = [&n](std::initializer_list<std::string_view> woerter) {
        for (auto w : woerter)
            if (n.find(w) != std::string::npos) return true;
        return false;
    };
    if (enthaelt({"depot"})) return Kontoart::depot;
    if (enthaelt({"_lv_", "lebensversicherung", "rente"})) return Kontoart::rente;
    if (enthaelt({"visa", "master", "american", "kreditkarte"})) return Kontoart::kreditkarte;
    if (enthaelt({"_tg_", "-tg-", " tg ", "tages", "spar"})) return Kontoart::sparen;
    // Has to follow the card test: "kreditkarte" contains "kredit" and would otherwise count as a
    // loan.
    if (enthaelt({"darlehen", "kredit"})) return Kontoart::kredit;
    return Kontoart::giro;
}

Kontoart kontoartAusTyp(std::string_view typ, std::string_view dateiname) {
    if (auto art = kontoartAusRohwert(typ)) return *art;
    if (typ == "Darlehen") return Kontoart::kredit;
    return kontoartAusDateiname(dateiname);
}
