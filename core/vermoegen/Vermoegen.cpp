#include "core/vermoegen/Vermoegen.h"

#include <algorithm>

#include "core/basis/Unicode.h"

namespace {

struct ArtAngaben {
    std::string_view text;
    std::string_view symbol;
};

constexpr std::array<ArtAngaben, VermoegenArt::anzahl> arten{{
    {"Sparkonto", "banknote"},
    {"Depot", "chart.line.uptrend.xyaxis"},
    {"Lebensversicherung", "heart.text.square"},
    {"Rente", "figure.and.child.holdinghands"},
    {"Betriebsrente", "figure.and.child.holdinghands"},
    {"Gesetzliche Rente", "figure.and.child.holdinghands"},
    {"Gold", "circle.hexagongrid"},
    {"Immobilie", "house"},
    {"Darlehen", "building.columns"},
    {"Sonstiges", "tray"},
}};

constexpr std::array<std::string_view, 3> steuerarten{"frei", "steuerpflichtig", "unbekannt"};

// Rows without a date count as 1 January 1900.
Tag sortierTag(const VermoegenStand& s) { return s.datum.value_or(Tag{1900, 1, 1}); }

}  // namespace

std::optional<VermoegenArt> VermoegenArt::init(std::string_view rawValue) {
    for (std::size_t i = 0; i < anzahl; ++i)
        if (arten[i].text == rawValue) return VermoegenArt(static_cast<Fall>(i));
    return std::nullopt;
}

const std::array<VermoegenArt, VermoegenArt::anzahl>& VermoegenArt::allCases() {
    static constexpr std::array<VermoegenArt, anzahl> alle{
        {sparkonto, depot, lebensversicherung, rente, betriebsrente, gesetzlicheRente, gold, immobilie, darlehen,
         sonstiges}};
    return alle;
}

std::string_view VermoegenArt::rawValue() const { return arten[static_cast<std::size_t>(fall_)].text; }
std::string_view VermoegenArt::symbol() const { return arten[static_cast<std::size_t>(fall_)].symbol; }

std::optional<Steuerart> Steuerart::init(std::string_view rawValue) {
    for (std::size_t i = 0; i < steuerarten.size(); ++i)
        if (steuerarten[i] == rawValue) return Steuerart(static_cast<Fall>(i));
    return std::nullopt;
}

std::string_view Steuerart::rawValue() const { return steuerarten[static_cast<std::size_t>(fall_)]; }

Steuerart Steuerart::ausText(std::string_view kennzahlen) {
    for (const auto stueck : Unicode::teilen(kennzahlen, '|')) {
        const auto klein = Unicode::klein(Unicode::trimmen(stueck));
        if (!klein.starts_with("steuer=")) continue;
        // "steuer=" is ASCII, so its seven bytes are its seven characters in either case.
        const std::string_view rest = std::string_view(klein).substr(7);
        if (rest.starts_with("frei")) return frei;
        if (rest.starts_with("steuerpflichtig")) return steuerpflichtig;
    }
    return unbekannt;
}

std::string VermoegenStand::schluessel() const {
    return Unicode::klein(Unicode::trimmen(position)) + "|" + Unicode::klein(Unicode::trimmen(vertrag)) + "|" +
           Unicode::klein(Unicode::trimmen(inhaber));
}

std::vector<std::pair<std::string, std::string>> VermoegenStand::kennzahlenPaare() const {
    std::vector<std::pair<std::string, std::string>> paare;
    for (const auto stueck : Unicode::teilen(kennzahlen, '|')) {
        const auto gleich = stueck.find('=');
        std::vector<std::string_view> teile;
        if (gleich == std::string_view::npos) {
            teile.push_back(stueck);
        } else {
            if (gleich > 0) teile.push_back(stueck.substr(0, gleich));
            if (gleich + 1 < stueck.size()) teile.push_back(stueck.substr(gleich + 1));
        }
        if (teile.empty()) continue;
        paare.emplace_back(std::string(Unicode::trimmen(teile[0])),
                           teile.size() > 1 ? std::string(Unicode::trimmen(teile[1])) : std::string());
    }
    return paare;
}

std::optional<std::int64_t> VermoegenStand::tageBis(Tag tag) const {
    if (!datum) return std::nullopt;
    return tag.tageszahl() - datum->tageszahl();
}

std::vector<VermoegenPosition> VermoegenPosition::ausGruppen(
    const std::vector<std::pair<std::string, std::vector<VermoegenStand>>>& gruppen) {
    std::vector<VermoegenPosition> positionen;
    positionen.reserve(gruppen.size());
    for (const auto& [schluessel, staende] : gruppen) {
        if (staende.empty()) continue;
        VermoegenPosition p{schluessel, staende};
        std::stable_sort(p.staende.begin(), p.staende.end(),
                         [](const VermoegenStand& a, const VermoegenStand& b) { return sortierTag(a) > sortierTag(b); });
        positionen.push_back(std::move(p));
    }
    return positionen;
}

std::vector<Vermoegen::ArtSumme> Vermoegen::artenListe(const std::map<VermoegenArt, Dezimal>& summen) {
    return {summen.begin(), summen.end()};
}

void Vermoegen::nachBetragAbsteigend(std::vector<ArtSumme>& liste) {
    std::stable_sort(liste.begin(), liste.end(), [](const ArtSumme& a, const ArtSumme& b) { return a.second > b.second; });
}

std::vector<Vermoegen::TagGruppe> Vermoegen::datumsListe(
    const std::map<Tag, std::pair<Dezimal, std::vector<std::string>>>& gruppen) {
    std::vector<TagGruppe> liste;
    liste.reserve(gruppen.size());
    for (const auto& [tag, wert] : gruppen) liste.emplace_back(tag, wert.first, wert.second);
    return liste;
}
