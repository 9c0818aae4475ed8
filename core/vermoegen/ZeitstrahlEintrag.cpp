/*
 * Expands a planned money entry into its dated occurrences and converts the keys that tie an
 * exception to one of them. Both vorkommen overloads collect what vorkommenBesuchen reports, so
 * the rules on year range, exceptions and month lengths live in that one walk. The walk looks up
 * ausnahmen through schluessel, while schluesselText and schluesselLesen carry such keys to and
 * from text. The column labels sit in one table that init and rawValue read in opposite
 * directions.
 */
#include "core/vermoegen/ZeitstrahlEintrag.h"

#include <algorithm>
#include <cstdio>

#include "core/basis/Werte.h"

namespace {

// Indexed by the numeric value of Fall, so the labels must stand in the enum's declaration order:
// index 3 is both "Grow" and grow.
constexpr std::array<std::string_view, ZeitstrahlSpalte::anzahl> namen{"Tagesgeld", "Own", "Move", "Grow",
                                                                       "Immobilien"};

// Occurrences are expanded no further than this year, whatever horizon a hand-edited
// settings file names, so that one entry cannot expand without end.
constexpr std::int64_t spaetestesJahr = 9999;

// A sign counts as no digit, so "2030--3" is not taken for a month key.
bool nurZiffern(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view blankUndTabWeg(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<ZeitstrahlSpalte> ZeitstrahlSpalte::init(std::string_view rawValue) {
    for (std::size_t i = 0; i < anzahl; ++i)
        if (namen[i] == rawValue) return ZeitstrahlSpalte(static_cast<Fall>(i));
    return std::nullopt;
}

const std::array<ZeitstrahlSpalte, ZeitstrahlSpalte::anzahl>& ZeitstrahlSpalte::allCases() {
    static constexpr std::array<ZeitstrahlSpalte, anzahl> alle{{tagesgeld, own, move, grow, immobilie}};
    return alle;
}

std::string_view ZeitstrahlSpalte::rawValue() const { return namen[static_cast<std::size_t>(fall_)]; }

ZeitstrahlEintrag::ZeitstrahlEintrag(std::string id_, ZeitstrahlSpalte spalte_, std::string titel_, Dezimal betrag_,
                                     Tag datum_, bool jaehrlich_, bool monatlich_,
                                     std::optional<std::int64_t> bisJahr_, Zuordnung ausnahmen_, Zuordnung erledigt_)
    : id(std::move(id_)),
      spalte(spalte_),
      titel(std::move(titel_)),
      betrag(betrag_),
      datum(datum_),
      jaehrlich(monatlich_ ? false : jaehrlich_),
      monatlich(monatlich_),
      bisJahr(bisJahr_),
      ausnahmen(std::move(ausnahmen_)),
      erledigt(std::move(erledigt_)) {}

// March 2030 gives 203003 for a monthly entry and 2030 for any other, where the month is ignored.
// Changing monatlich therefore leaves existing keys in ausnahmen unmatched.
std::int64_t ZeitstrahlEintrag::schluessel(std::int64_t jahr, std::int64_t monat) const {
    return monatlich ? jahr * 100 + monat : jahr;
}

std::vector<std::pair<Tag, Dezimal>> ZeitstrahlEintrag::vorkommen(std::int64_t letztesJahr) const {
    return vorkommen(datum.jahr, letztesJahr);
}

std::vector<std::pair<Tag, Dezimal>> ZeitstrahlEintrag::vorkommen(std::int64_t erstesJahr,
                                                                  std::int64_t letztesJahr) const {
    std::vector<std::pair<Tag, Dezimal>> ergebnis;
    vorkommenBesuchen(erstesJahr, letztesJahr, [&](Tag tag, const Dezimal& wert) { ergebnis.emplace_back(tag, wert); });
    return ergebnis;
}

void ZeitstrahlEintrag::vorkommenBesuchen(std::int64_t erstesJahr, std::int64_t letztesJahr,
                                          const std::function<void(Tag, const Dezimal&)>& f) const {
    // A one-time entry is reported whatever the year range, bisJahr or ausnahmen say, even with an
    // amount of zero.
    if (!monatlich && !jaehrlich) {
        f(datum, betrag);
        return;
    }
    if (datum.monat < 1 || datum.monat > 12 || datum.tag < 1) return;
    std::int64_t ende = letztesJahr;
    // bisJahr is inclusive and can only shorten the range; the smallest of the three limits wins.
    if (bisJahr) ende = std::min(ende, *bisJahr);
    ende = std::min(ende, spaetestesJahr);

    auto hinzu = [&](std::int64_t jahr, std::int64_t monat) {
        const auto ausnahme = ausnahmen.find(schluessel(jahr, monat));
        // A reference into this entry, not a copy, so the callback must not change ausnahmen or
        // betrag while it uses the amount.
        const Dezimal& wert = ausnahme != ausnahmen.end() ? ausnahme->second : betrag;
        if (wert.istNull()) return;
        // The day is cut to the month's length anew each time: an entry of the 31st falls on 30
        // April and is back on the 31st in May.
        const std::int64_t tag = std::min(datum.tag, Tag::tageImMonat(jahr, monat));
        f(Tag{jahr, monat, tag}, wert);
    };
    for (std::int64_t jahr = std::max(datum.jahr, erstesJahr); jahr <= ende; ++jahr) {
        if (monatlich) {
            // Only the entry's own first year starts in its start month. From October 2030 on, the
            // walk gives October to December 2030, then all of 2031; with a later erstesJahr it
            // begins in January.
            for (std::int64_t monat = jahr == datum.jahr ? datum.monat : 1; monat <= 12; ++monat) hinzu(jahr, monat);
        } else {
            hinzu(jahr, datum.monat);
        }
    }
}

std::string ZeitstrahlEintrag::schluesselText(std::int64_t schluessel) {
    // Year keys stay below 10000 because the walk stops at spaetestesJahr, so a larger key is read
    // as year and month: 203003 becomes "2030-03".
    if (schluessel < 10000) return std::to_string(schluessel);
    char puffer[48];
    std::snprintf(puffer, sizeof puffer, "%04lld-%02lld", static_cast<long long>(schluessel / 100),
                  static_cast<long long>(schluessel % 100));
    return puffer;
}

std::optional<std::int64_t> ZeitstrahlEintrag::schluesselLesen(std::string_view text) {
    text = blankUndTabWeg(text);
    const auto strich = text.find('-');
    // The month may have one or two digits: "2030-3" and "2030-03" both give 203003.
    if (strich == 4 && text.size() >= 6 && text.size() <= 7 && nurZiffern(text.substr(0, 4)) &&
        nurZiffern(text.substr(5))) {
        return *Werte::ganzzahl(text.substr(0, 4)) * 100 + *Werte::ganzzahl(text.substr(5));
    }
    return Werte::ganzzahl(text);
}

std::size_t std::hash<ZeitstrahlEintrag>::operator()(const ZeitstrahlEintrag& e) const noexcept {
    std::size_t h = std::hash<std::string>()(e.id);
    auto mischen = [&h](std::size_t x) { h = h * 1000003u ^ x; };
    mischen(static_cast<std::size_t>(static_cast<ZeitstrahlSpalte::Fall>(e.spalte)));
    mischen(std::hash<std::string>()(e.titel));
    mischen(std::hash<Dezimal>()(e.betrag));
    mischen(std::hash<Tag>()(e.datum));
    mischen((e.jaehrlich ? 1u : 0u) | (e.monatlich ? 2u : 0u));
    mischen(e.bisJahr ? std::hash<std::int64_t>()(*e.bisJahr) : 0x9e3779b9u);
    for (const auto* karte : {&e.ausnahmen, &e.erledigt}) {
        // The size marks where one map ends. Without it, moving the last pair of ausnahmen to the
        // front of erledigt would feed the same sequence and give the same hash.
        mischen(karte->size());
        for (const auto& [k, v] : *karte) {
            mischen(std::hash<std::int64_t>()(k));
            mischen(std::hash<Dezimal>()(v));
        }
    }
    return h;
}
