/*
 * Finds recurring debits in the account bookings and splits them into kept and ignored items, with
 * yearly sums for the kept ones. erkennen collects the debits of the open accounts by payee,
 * leaving out transfers and card settlements, and takes each payee's typical amount and day as
 * medians. The bookings near these values give the month lists from which rhythmusErkennen reads a
 * monthly, quarterly or yearly rhythm. Payees with a rhythm get their kind from the user's rules
 * or, failing that, from the word rules.
 */
#include "core/budget/FixeAusgaben.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>

#include "core/basis/Unicode.h"
#include "core/budget/Einnahmenregel.h"
#include "core/budget/Rechnen.h"

namespace {

struct Abbuchung {
    std::int64_t monat = 0;  // month index of the booking date
    std::int64_t jahr = 0;
    std::int64_t tag = 0;
    Dezimal betrag;  // magnitude
    std::size_t konto = 0;  // position in the account list
};

constexpr std::array<std::string_view, 5> kartenWoerter{"american express", "kreditkarte", "mastercard", "visa",
                                                        "abrechnung"};

// Prefers the fifth cell and falls back to the eighth when the fifth is empty. The view points
// into the booking, so it is valid only as long as the booking is.
std::string_view buchungsText(const Buchung& b) {
    if (b.zellen.size() >= 5 && !b.zellen[4].empty()) return b.zellen[4];
    if (b.zellen.size() >= 8) return b.zellen[7];
    return {};
}

// Steps of the rhythm test over the month lists (ascending, distinct).
std::optional<Rhythmus> rhythmusErkennen(const std::vector<Abbuchung>& band, const std::vector<std::int64_t>& ma,
                                         const std::vector<std::int64_t>& me, std::int64_t b) {
    std::vector<std::int64_t> me12;
    for (auto m : me)
        if (m >= b - 12) me12.push_back(m);
    std::unordered_map<std::int64_t, int> jeMonat;
    bool doppelt = false;
    // Two debits of similar amount in one month rule out the monthly rhythm, but not the quarterly
    // or yearly one.
    for (const auto& a : band)
        if (a.monat >= b - 12 && ++jeMonat[a.monat] >= 2) doppelt = true;
    // Payments a quarter apart also fill three of the last twelve months; only two
    // consecutive months make a monthly rhythm.
    bool folge = false;
    for (std::size_t i = 1; i < me12.size(); ++i)
        if (me12[i] - me12[i - 1] == 1) folge = true;
    // The size test comes before me.back() and guards it against an empty list. The last matching
    // debit may lie at most two months before b.
    if (!doppelt && me12.size() >= 3 && folge && b - me.back() <= 2) return Rhythmus::monatlich;
    if (ma.size() < 2) return std::nullopt;
    const auto alleLuecken = [&](std::int64_t lo, std::int64_t hi) {
        for (std::size_t i = 1; i < ma.size(); ++i) {
            const auto l = ma[i] - ma[i - 1];
            if (l < lo || l > hi) return false;
        }
        return true;
    };
    // Debits at b-7, b-4 and b-1 have gaps of 3 and count as quarterly; b-13 and b-1 have a gap of
    // 12 and count as yearly. These tests use ma, which ignores the day of the month, so a shifted
    // booking day does not break the rhythm.
    if (alleLuecken(2, 4) && b - ma.back() <= 5) return Rhythmus::vierteljaehrlich;
    if (alleLuecken(11, 13) && b - ma.back() <= 14) return Rhythmus::jaehrlich;
    return std::nullopt;
}

std::vector<std::int64_t> monateVon(const std::vector<Abbuchung>& liste) {
    std::vector<std::int64_t> m;
    m.reserve(liste.size());
    for (const auto& a : liste) m.push_back(a.monat);
    std::sort(m.begin(), m.end());
    m.erase(std::unique(m.begin(), m.end()), m.end());
    return m;
}

}  // namespace

FixeAusgaben FixeAusgaben::erkennen(const std::vector<Konto>& konten, const std::vector<FixArtRegel>& artRegeln,
                                    const std::optional<std::vector<WortRegel>>& wortRegeln, std::int64_t jahr,
                                    std::int64_t monat) {
    const std::int64_t b = Einnahmenregel::monatsIndex(jahr, monat);
    const std::set<std::string> inhaber = Einnahmenregel::inhaberNamen(konten);
    const Einnahmenregel::Gegenbuchungen gutschriften(konten, true);

    std::vector<std::string> kontoNamen;
    kontoNamen.reserve(konten.size());
    for (const auto& k : konten) kontoNamen.push_back(k.name());

    // Groups by payee name in order of first appearance, so that the result does not
    // depend on a hash order.
    std::unordered_map<std::string, std::size_t> gruppenIndex;
    std::vector<std::pair<std::string, std::vector<Abbuchung>>> gruppen;

    constexpr std::size_t keineGruppe = SIZE_MAX;
    // The keys are views into the bookings of konten, which outlive this map.
    std::unordered_map<std::string_view, std::size_t> gruppeJeText;
    std::size_t anzahl = 0;
    for (const auto& k : konten) anzahl += k.buchungen.size();
    gruppeJeText.reserve(anzahl);
    // The group of a booking text's payee; none for texts without a payee, for
    // payments to the household's persons and for card settlements.
    const auto gruppeFuer = [&](std::string_view text) {
        auto name = Einnahmenregel::zahlerName(text);
        if (!name) return keineGruppe;
        const std::string p = Unicode::klein(*name);
        if (std::any_of(inhaber.begin(), inhaber.end(),
                        [&](const std::string& n) { return p.find(n) != std::string::npos; }))
            return keineGruppe;
        if (std::any_of(kartenWoerter.begin(), kartenWoerter.end(),
                        [&](std::string_view w) { return p.find(w) != std::string::npos; }))
            return keineGruppe;
        // The map copies the name as its key before the name is moved into gruppen. The
        // lower-cased form serves only the tests above, so spellings that differ in case form
        // separate groups.
        auto [it, neu] = gruppenIndex.try_emplace(*name, gruppen.size());
        if (neu) gruppen.emplace_back(std::move(*name), std::vector<Abbuchung>{});
        return it->second;
    };

    for (std::size_t ki = 0; ki < konten.size(); ++ki) {
        const auto& konto = konten[ki];
        if (konto.geschlossen) continue;
        const bool umgekehrt = konto.vorzeichenUmgekehrt();
        for (const auto& buchung : konto.buchungen) {
            // v is negative for money going out: in an account with reversed signs a booking of
            // +50 counts as a debit.
            const int v = umgekehrt ? -buchung.betrag.vorzeichen() : buchung.betrag.vorzeichen();
            if (v >= 0 || !buchung.datum) continue;
            // The payee depends on the text alone, and payees recur with the same text.
            const std::string_view text = buchungsText(buchung);
            // A new text starts as keineGruppe and is classified once; texts without a group are
            // remembered too.
            auto [gemerkt, neuerText] = gruppeJeText.try_emplace(text, keineGruppe);
            if (neuerText) gemerkt->second = gruppeFuer(text);
            if (gemerkt->second == keineGruppe) continue;
            const Dezimal m = buchung.betrag.betragswert();
            // A debit of 200 on the 3rd with a credit of 200 in another file on the 5th is a
            // transfer, not an expense.
            if (gutschriften.gefunden(m, *buchung.datum, konto.dateiname)) continue;
            const Tag& d = *buchung.datum;
            gruppen[gemerkt->second].second.push_back(
                {Einnahmenregel::monatsIndex(d.jahr, d.monat), d.jahr, d.tag, m, ki});
        }
    }

    static const Dezimal unten = *Dezimal::lesen("0.95"), oben = *Dezimal::lesen("1.05");
    static const Dezimal mindestens{5};

    struct Treffer {
        FixPosten posten;
        bool ignoriert;
        // Points into gruppen, which must not grow once the first entry of treffer exists.
        const std::vector<Abbuchung>* abbuchungen;
    };
    std::vector<Treffer> treffer;
    for (const auto& [name, alle] : gruppen) {
        std::vector<Abbuchung> neu;
        for (const auto& a : alle)
            if (a.monat >= b - 36) neu.push_back(a);
        if (neu.empty()) continue;
        std::vector<Dezimal> betraege;
        betraege.reserve(neu.size());
        for (const auto& a : neu) betraege.push_back(a.betrag);
        // With an even count this is the upper of the two middle values: 10, 10, 12, 12 gives 12.
        // The median keeps a single outlier from shifting the typical amount.
        const auto mitte = betraege.begin() + static_cast<std::ptrdiff_t>(betraege.size() / 2);
        std::nth_element(betraege.begin(), mitte, betraege.end());
        const Dezimal typisch = *mitte;

        const auto bandUnten = Rechnen::mal(unten, typisch), bandOben = Rechnen::mal(oben, typisch);
        // Without both limits the band cannot be formed, and the payee is dropped.
        if (!bandUnten || !bandOben) continue;
        std::vector<Abbuchung> band;
        // A typical amount of 40.00 accepts debits from 38.00 to 42.00.
        for (const auto& a : neu)
            if (*bandUnten <= a.betrag && a.betrag <= *bandOben) band.push_back(a);
        if (band.empty()) continue;
        std::vector<std::int64_t> tage;
        for (const auto& a : band) tage.push_back(a.tag);
        const auto tagMitte = tage.begin() + static_cast<std::ptrdiff_t>(tage.size() / 2);
        std::nth_element(tage.begin(), tagMitte, tage.end());
        const std::int64_t t = *tagMitte;
        std::vector<Abbuchung> tagBand;
        // A median day of 15 accepts the days 10 to 20. Only the monthly test uses this narrower
        // list.
        for (const auto& a : band)
            if (a.tag - t <= 5 && t - a.tag <= 5) tagBand.push_back(a);

        // The band holds the typical amount itself, and the day band the median day.
        const auto ma = monateVon(band);
        const auto me = monateVon(tagBand);
        const auto gefunden = rhythmusErkennen(band, ma, me, b);
        if (!gefunden) continue;
        if (typisch < mindestens) continue;

        FixPosten posten;
        posten.name = name;
        posten.rhythmus = *gefunden;
        posten.betrag = typisch;
        std::size_t letztesKonto = 0;
        // This takes the highest position in the account list among the banded debits, not the
        // account of the latest one.
        for (const auto& a : band) letztesKonto = std::max(letztesKonto, a.konto);
        posten.konto = kontoNamen[letztesKonto];
        posten.letzterMonat = ma.back();
        // The user's own rule decides kind and tax flag together; the word rules are asked only
        // when no rule matches.
        const auto regel = FixArtRegel::passendeRegel(name, artRegeln);
        if (regel) {
            posten.art = regel->art;
            posten.steuerlich = regel->steuerlich;
        } else {
            auto [art, steuer] = WortRegel::artFuer(name, wortRegeln);
            posten.art = std::move(art);
            posten.steuerlich = steuer;
        }
        treffer.push_back({std::move(posten), regel && regel->ignorieren, &alle});
    }

    // Names are unique because each group has its own, so the order is complete and the result
    // does not depend on the sort being stable.
    std::sort(treffer.begin(), treffer.end(), [](const Treffer& x, const Treffer& y) {
        if (x.posten.art != y.posten.art) return x.posten.art < y.posten.art;
        return x.posten.name < y.posten.name;
    });

    FixeAusgaben ergebnis;
    for (auto& t : treffer) {
        // Ignored items are kept in their own list and add nothing to the yearly sums.
        if (t.ignoriert) {
            ergebnis.abgelehnte.push_back(std::move(t.posten));
            continue;
        }
        // The sums take in every collected debit of the payee, including those older than 36
        // months or outside the amount band: twelve debits of 40 and one of 300 in a year give
        // 780.
        for (const auto& a : *t.abbuchungen) {
            auto& summe = ergebnis.jahre[a.jahr][t.posten.name];
            summe = Rechnen::plus(summe, a.betrag);
        }
        // The move comes last because the sums above still need the name as their key.
        ergebnis.posten.push_back(std::move(t.posten));
    }
    return ergebnis;
}
