/*
 * Evaluates the asset register: dated rows become positions, and positions become totals, a
 * history and cover figures. gruppen collects the rows of one key, VermoegenPosition::ausGruppen
 * sorts each group newest first, and positionen orders the result; most queries build on that list
 * and look only at the newest row. verlauf and stichtagSumme work on the rows directly and must
 * pick the same row per position and day as that sorting does: the latest, and among equals the
 * first in the file.
 */
#include "core/vermoegen/Vermoegen.h"

#include <algorithm>
#include <exception>

#include "core/basis/Unicode.h"
#include "core/vermoegen/Betragsgrenze.h"

namespace {

struct ArtAngaben {
    std::string_view text;
    std::string_view symbol;
};

// Indexed by VermoegenArt::Fall, so the entries must stand in the order of the enum. A missing
// entry would compile and leave an empty text at the end.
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

// Same order as Steuerart::Fall, whose value is the index.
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
    // Pieces are compared in lower case and by their beginning: "Kosten=1|Steuer=Frei ab 2030"
    // gives frei. A "steuer=" piece with another value does not end the search; a later one can
    // still decide.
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
    // Kind and provider are not part of the key, so a row that changes them still belongs to the
    // same position.
    return Unicode::klein(Unicode::trimmen(position)) + "|" + Unicode::klein(Unicode::trimmen(vertrag)) + "|" +
           Unicode::klein(Unicode::trimmen(inhaber));
}

std::vector<std::pair<std::string, std::string>> VermoegenStand::kennzahlenPaare() const {
    std::vector<std::pair<std::string, std::string>> paare;
    for (const auto stueck : Unicode::teilen(kennzahlen, '|')) {
        // Only the first "=" separates: "a=b=c" gives the name "a" and the value "b=c". An empty
        // side is dropped, so "a=" has an empty value, "=5" becomes the name "5", and a lone "="
        // gives no pair.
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
    // Negative when the given day lies before datum.
    return tag.tageszahl() - datum->tageszahl();
}

std::vector<VermoegenPosition> VermoegenPosition::ausGruppen(
    const std::vector<std::pair<std::string, std::vector<VermoegenStand>>>& gruppen) {
    std::vector<VermoegenPosition> positionen;
    positionen.reserve(gruppen.size());
    for (const auto& [schluessel, staende] : gruppen) {
        // aktuell() takes the first row unchecked, so a group without rows must not become a
        // position.
        if (staende.empty()) continue;
        VermoegenPosition p{schluessel, staende};
        // The stable sort lets the first of several rows of one day become the current one.
        std::stable_sort(p.staende.begin(), p.staende.end(),
                         [](const VermoegenStand& a, const VermoegenStand& b) { return sortierTag(a) > sortierTag(b); });
        positionen.push_back(std::move(p));
    }
    return positionen;
}

std::vector<Vermoegen::ArtSumme> Vermoegen::artenListe(const std::map<VermoegenArt, Dezimal>& summen) {
    // The map is ordered by the kind's enum value, so the list starts out in declaration order.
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

namespace {

const std::optional<Dezimal>& keinWert() {
    // A static object, because wertImRahmen returns a reference that has to outlive the call.
    static const std::optional<Dezimal> kein;
    return kein;
}

// A value beyond ±10^12 comes from a damaged file and counts as missing.
const std::optional<Dezimal>& wertImRahmen(const std::optional<Dezimal>& wert) {
    // The result refers either to the argument itself or to the static empty value; callers that
    // keep it must keep the row alive too.
    return wert && Betragsgrenze::imRahmen(*wert) ? wert : keinWert();
}

bool betrachtet(const VermoegenStand& s, const std::optional<std::string>& inhaber) {
    return !inhaber || s.inhaber == *inhaber;
}

}  // namespace

Vermoegen::Gruppen Vermoegen::gruppen(const std::optional<std::string>& inhaber) const {
    Gruppen gruppen;
    // Maps a key to its place in gruppen. Rows with the keys A, B, A give two groups: A with the
    // first and third row, then B with the second.
    std::map<std::string, std::size_t> index;
    for (const auto& s : staende) {
        if (!betrachtet(s, inhaber)) continue;
        auto [it, neu] = index.try_emplace(s.schluessel(), gruppen.size());
        if (neu) gruppen.emplace_back(it->first, std::vector<VermoegenStand>{});
        gruppen[it->second].second.push_back(s);
    }
    return gruppen;
}

std::vector<VermoegenPosition> Vermoegen::positionen(const std::optional<std::string>& inhaber) const {
    auto liste = VermoegenPosition::ausGruppen(gruppen(inhaber));
    std::stable_sort(liste.begin(), liste.end(), [](const VermoegenPosition& a, const VermoegenPosition& b) {
        // Kind and name come from the newest row, so an older row with another kind has no effect
        // on the order. Positions equal in both stay in the order of their first rows in the file.
        const auto artA = static_cast<VermoegenArt::Fall>(a.art()), artB = static_cast<VermoegenArt::Fall>(b.art());
        if (artA != artB) return artA < artB;
        return Unicode::natuerlichVergleichen(a.name(), b.name()) < 0;
    });
    return liste;
}

std::vector<std::string> Vermoegen::inhaberListe() const {
    std::vector<std::string> liste;
    for (const auto& s : staende)
        if (!s.inhaber.empty()) liste.push_back(s.inhaber);
    std::sort(liste.begin(), liste.end());
    liste.erase(std::unique(liste.begin(), liste.end()), liste.end());
    return liste;
}

Dezimal Vermoegen::summe(const std::optional<std::string>& inhaber) const {
    Dezimal summe;
    // A position without a usable value adds 0. Whether it is a loan is decided by its newest row,
    // so each position enters either this sum or darlehenSumme, not both.
    for (const auto& p : positionen(inhaber))
        if (!p.art().istDarlehen()) summe += wertImRahmen(p.aktuell().wert).value_or(Dezimal());
    return summe;
}

Dezimal Vermoegen::darlehenSumme(const std::optional<std::string>& inhaber) const {
    Dezimal summe;
    for (const auto& p : positionen(inhaber))
        if (p.art().istDarlehen()) summe += wertImRahmen(p.aktuell().wert).value_or(Dezimal());
    return summe;
}

Dezimal Vermoegen::netto(const std::optional<std::string>& inhaber) const {
    return summe(inhaber) - darlehenSumme(inhaber);
}

std::vector<Vermoegen::ArtSumme> Vermoegen::summenNachArt(const std::optional<std::string>& inhaber) const {
    std::map<VermoegenArt, Dezimal> summen;
    for (const auto& p : positionen(inhaber)) {
        if (p.art().istDarlehen()) continue;
        const auto& wert = wertImRahmen(p.aktuell().wert);
        // Negative values are left out here but not in summe: with 100 and -20 this list shows 100
        // while summe gives 80. A kind without a positive value gets no entry.
        if (wert && *wert > Dezimal()) summen[p.art()] += *wert;
    }
    auto liste = artenListe(summen);
    // Kinds with equal sums stay in declaration order, since the list comes from the ordered map.
    nachBetragAbsteigend(liste);
    return liste;
}

Dezimal Vermoegen::stichtagSumme(Tag tag, const Gruppen& gruppen) {
    Dezimal summe;
    for (const auto& [schluessel, zeilen] : gruppen) {
        // Finds the latest row not after the day; the rows need no order. With 100 on the 5th and
        // 120 on the 9th, the 7th counts 100. The strict comparison keeps the first of several
        // rows of one day.
        const VermoegenStand* gewaehlt = nullptr;
        for (const auto& s : zeilen) {
            const Tag t = sortierTag(s);
            if (t <= tag && (!gewaehlt || t > sortierTag(*gewaehlt))) gewaehlt = &s;
        }
        // The position has no row yet on that day and adds nothing.
        if (!gewaehlt) continue;
        if (const auto& wert = wertImRahmen(gewaehlt->wert))
            summe += gewaehlt->art.istDarlehen() ? -*wert : *wert;
    }
    return summe;
}

std::vector<std::pair<Tag, Dezimal>> Vermoegen::verlauf(const std::optional<std::string>& inhaber) const {
    // One sweep over the rows in date order: each group keeps the row that holds its state
    // so far, and the sum changes only where that row changes.
    struct Zeile {
        // Points into staende, which stays unchanged during the call.
        const VermoegenStand* stand;
        Tag tag;
        std::size_t gruppe;
    };
    std::vector<Zeile> zeilen;
    std::map<std::string, std::size_t> index;
    for (const auto& s : staende) {
        if (!betrachtet(s, inhaber)) continue;
        // The size is taken before the insertion, so new keys are numbered 0, 1, 2 and can index
        // the vectors below.
        const auto [it, neu] = index.try_emplace(s.schluessel(), index.size());
        zeilen.push_back({&s, sortierTag(s), it->second});
    }
    // Must be stable: the sweep relies on rows of one day coming in file order.
    std::stable_sort(zeilen.begin(), zeilen.end(), [](const Zeile& a, const Zeile& b) { return a.tag < b.tag; });

    // A row without a usable value counts 0, so a newer row of that kind takes the position's
    // earlier value out of the sum.
    const auto beitrag = [](const VermoegenStand* s) {
        const auto& wert = wertImRahmen(s->wert);
        if (!wert) return Dezimal();
        return s->art.istDarlehen() ? -*wert : *wert;
    };
    std::vector<const VermoegenStand*> aktuell(index.size(), nullptr);
    std::vector<Tag> aktuellTag(index.size());
    std::vector<std::pair<Tag, Dezimal>> ergebnis;
    Dezimal summe;
    for (std::size_t i = 0; i < zeilen.size();) {
        const Tag tag = zeilen[i].tag;
        // Rows without a date enter the sum on 1 January 1900, but that day becomes a point only
        // if a row really bears the date.
        bool datiert = false;
        for (; i < zeilen.size() && zeilen[i].tag == tag; ++i) {
            const Zeile& z = zeilen[i];
            datiert = datiert || z.stand->datum.has_value();
            // Among rows of one day the first in the file holds the state.
            if (aktuell[z.gruppe] && aktuellTag[z.gruppe] >= z.tag) continue;
            // The old contribution goes out before the new one comes in. With 100 on day 1, then
            // on day 5 a new value of 120 and a first loan of 30, the points are 100 and 100 - 100
            // + 120 - 30 = 90.
            if (aktuell[z.gruppe]) summe -= beitrag(aktuell[z.gruppe]);
            aktuell[z.gruppe] = z.stand;
            aktuellTag[z.gruppe] = z.tag;
            summe += beitrag(z.stand);
        }
        // Added after all rows of the day, so each day gives one point with its final sum.
        if (datiert) ergebnis.emplace_back(tag, summe);
    }
    return ergebnis;
}

std::vector<Vermoegen::TagGruppe> Vermoegen::rentenNachEnde(const std::optional<std::string>& inhaber) const {
    std::map<Tag, std::pair<Dezimal, std::vector<std::string>>> nachEnde;
    for (const auto& p : positionen(inhaber)) {
        const auto& s = p.aktuell();
        const auto& rente = wertImRahmen(s.monatsrente);
        // The date test also guards the access to s.ende below; a pension without an end day
        // cannot be placed in the list.
        if (s.art.istDarlehen() || !rente || *rente <= Dezimal() || !s.ende) continue;
        auto& eintrag = nachEnde[*s.ende];
        eintrag.first += *rente;
        eintrag.second.push_back(p.name());
    }
    return datumsListe(nachEnde);
}

Vermoegen::Deckung Vermoegen::sicherheit(const VermoegenPosition& position) const {
    Deckung d;
    d.wert = wertImRahmen(position.aktuell().wert).value_or(Dezimal());
    const auto name = Unicode::klein(Unicode::trimmen(position.aktuell().sicherheit));
    if (name.empty()) return d;
    // Searches all owners' positions, so the collateral may belong to someone else.
    for (const auto& p : positionen()) {
        if (p.art().istDarlehen() || Unicode::klein(p.name()) != name) continue;
        const auto& wert = wertImRahmen(p.aktuell().wert);
        if (wert && *wert > Dezimal()) {
            try {
                // The division comes first because it can throw: sicherheit is then still unset,
                // and both values stay empty together. A loan of 150000 on a house worth 300000
                // gives 0.5.
                d.quote = d.wert / *wert;
                d.sicherheit = *wert;
            } catch (const std::exception&) {
                // A ratio beyond the decimal range (a collateral of a few billionths) is no cover figure.
                d.quote.reset();
            }
        }
        // The first match in the order of positionen ends the search, even when it has no positive
        // value and so gives no ratio.
        break;
    }
    return d;
}
