/*
 * Evaluates a loan account: remaining debt, repayment schedule, yearly totals and the debt left at
 * set points in time. auswerten leads through it: vertrag finds the terms from a known contract or
 * derives them from the bookings, restschuld sums the bookings up to today, tilgungsplan projects
 * the debt month by month, and jahresUebersicht condenses that schedule. Figures missing from the
 * contract are read from booking texts by small hand-written matchers. Accounts with an amount
 * outside Betragsgrenze are not evaluated, which keeps the arithmetic within range.
 */
#include "core/vermoegen/KreditAuswertung.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "core/basis/Werte.h"
#include "core/vermoegen/Betragsgrenze.h"

namespace {

// Stands in for a missing date when sorting, which puts undated bookings first.
const Tag ohneDatum{1, 1, 1};

bool positiv(const Dezimal& d) { return d.vorzeichen() > 0; }

bool istZiffer(char c) { return c >= '0' && c <= '9'; }

// Returns i itself when no digit stands there, which callers use as the sign of no match.
std::size_t ziffernEnde(std::string_view s, std::size_t i, bool mitPunkt) {
    while (i < s.size() && (istZiffer(s[i]) || (mitPunkt && s[i] == '.'))) ++i;
    return i;
}

// "[\d.]+,\d\d" at i: the amount text and the position after it.
std::optional<std::pair<std::string_view, std::size_t>> betragBei(std::string_view s, std::size_t i) {
    const std::size_t ende = ziffernEnde(s, i, true);
    // The length test comes before the accesses to the three characters behind the digits. For
    // "1.234,56" at 0, ende is 5 and the position returned is 8.
    if (ende == i || ende + 3 > s.size() || s[ende] != ',' || !istZiffer(s[ende + 1]) || !istZiffer(s[ende + 2]))
        return std::nullopt;
    return std::pair{s.substr(i, ende + 3 - i), ende + 3};
}

// The first match of "laut Allianz: ([\d.]+,\d\d)|: ([\d.]+,\d\d) €", its amount text.
std::optional<std::string_view> kapitalText(std::string_view s) {
    constexpr std::string_view laut = "laut Allianz: ";
    constexpr std::string_view euro = " \u20AC";
    // Tries each position from the left and the "laut Allianz" form first at each, as the
    // pattern's alternation would. That form needs no euro sign; the general one does.
    for (std::size_t p = 0; p < s.size(); ++p) {
        if (s.substr(p).starts_with(laut))
            if (auto b = betragBei(s, p + laut.size())) return b->first;
        if (s.substr(p).starts_with(": "))
            if (auto b = betragBei(s, p + 2); b && s.substr(b->second).starts_with(euro)) return b->first;
    }
    return std::nullopt;
}

// The first match of "(\d+),(\d+) %" read as a percentage.
std::optional<double> zinsText(std::string_view s) {
    for (std::size_t p = 0; p < s.size(); ++p) {
        const std::size_t a = ziffernEnde(s, p, false);
        // A start that does not fit only moves the search on: in "1,2 und 3,55 %" the first number
        // lacks the percent sign, and the second gives 3.55.
        if (a == p || a >= s.size() || s[a] != ',') continue;
        const std::size_t b = ziffernEnde(s, a + 1, false);
        if (b == a + 1 || !s.substr(b).starts_with(" %")) continue;
        std::string zahl(s.substr(p, a - p));
        zahl += '.';
        zahl += s.substr(a + 1, b - a - 1);
        double wert = 0;
        // from_chars reads a point whatever the locale, hence the point put in place of the comma.
        auto [ende, fehler] = std::from_chars(zahl.data(), zahl.data() + zahl.size(), wert);
        if (fehler != std::errc() || ende != zahl.data() + zahl.size() || !std::isfinite(wert)) return std::nullopt;
        return wert;
    }
    return std::nullopt;
}

bool betraegeImRahmen(const Konto& konto) {
    return std::all_of(konto.buchungen.begin(), konto.buchungen.end(),
                       [](const Buchung& b) { return Betragsgrenze::imRahmen(b.betrag); });
}

// Terms for an account without a known contract. At least one positive payment is required, since
// the instalment comes from it.
std::optional<KreditVertrag> abgeleitet(const Konto& konto) {
    std::vector<Buchung> zahlungen;
    for (const Buchung& b : konto.buchungen)
        if (b.art() == "Zahlung" && b.betrag > Dezimal(0)) zahlungen.push_back(b);
    if (zahlungen.empty()) return std::nullopt;
    // Sorts the copies, so the account keeps its order. The last element is then the payment with
    // the latest day; an undated one supplies the instalment only if no payment has a date.
    KreditAuswertung::nachDatumSortieren(zahlungen);
    KreditVertrag v;
    v.bezeichnung = konto.name();
    v.rate = zahlungen.back().betrag;
    // Goes backwards through the account's own order, not by date, to the last interest booking
    // whose text holds a percentage. 3.55 is stored as 0.0355.
    for (auto it = konto.buchungen.rbegin(); it != konto.buchungen.rend(); ++it) {
        if (it->art() != "Zinsen") continue;
        if (auto z = zinsText(it->beschreibung())) {
            v.sollzins = *z / 100;
            break;
        }
    }
    return v;
}

}  // namespace

namespace KreditAuswertung {

// The first field, the contract number, is empty in every entry; bekannteVertraege fills it by
// position, so reordering the entries would attach numbers to the wrong contracts.
const std::vector<KreditVertrag>& eingebauteVertraege() {
    static const std::vector<KreditVertrag> vertraege = [] {
        // Dereferences without a test, so each literal must be one that Dezimal::lesen accepts.
        auto d = [](const char* text) { return *Dezimal::lesen(text); };
        return std::vector<KreditVertrag>{
            {"", "Kredit auf die Wohnung (Orsenfeld)", d("184720"), 0.0355, 0.01, d("700.40"), Tag{2026, 3, 1},
             Tag{2045, 3, 31}, true},
            {"", "KfW 298 Klimafreundlicher Neubau (\u00FCber Allianz)", d("100000"), 0.0294, 0.01715, d("387.95"),
             Tag{2026, 5, 1}, Tag{2035, 4, 30}, true},
            {"", "Baudarlehen Haus Ahornring (Brimmstadt)", std::nullopt, 0.0133, std::nullopt, d("810.69"),
             std::nullopt, Tag{2045, 12, 31}, false},
            {"", "Baudarlehen Lindenzeile (Lunzing)", std::nullopt, 0.0133, std::nullopt, d("499.50"), std::nullopt,
             Tag{2045, 12, 31}, false},
        };
    }();
    return vertraege;
}

std::vector<KreditVertrag> bekannteVertraege(const std::vector<std::string>& nummern) {
    std::vector<KreditVertrag> tabelle;
    const auto& eingebaut = eingebauteVertraege();
    // The number at index i belongs to built-in contract i. An empty number leaves that contract
    // out, and surplus numbers are ignored.
    for (std::size_t i = 0; i < eingebaut.size() && i < nummern.size(); ++i) {
        if (nummern[i].empty()) continue;
        KreditVertrag v = eingebaut[i];
        v.nummer = nummern[i];
        tabelle.push_back(std::move(v));
    }
    // Longer numbers first, because vertrag takes the first one contained in the text: with "1234"
    // ahead of "12345", the shorter would also claim bookings of the longer.
    std::stable_sort(tabelle.begin(), tabelle.end(),
                     [](const KreditVertrag& a, const KreditVertrag& b) { return a.nummer.size() > b.nummer.size(); });
    return tabelle;
}

std::optional<KreditVertrag> vertrag(const Konto& konto, const std::vector<KreditVertrag>& bekannte) {
    // The earliest booking in the account that names a known number decides; the order of the
    // contracts matters only within one booking.
    for (const Buchung& b : konto.buchungen)
        for (const KreditVertrag& v : bekannte) {
            // An empty number would be found in every text.
            if (v.nummer.empty()) continue;
            if (b.referenz().find(v.nummer) != std::string::npos ||
                b.beschreibung().find(v.nummer) != std::string::npos)
                return v;
        }
    return abgeleitet(konto);
}

Dezimal restschuld(const Konto& konto, const Tag& tag) {
    if (!betraegeImRahmen(konto)) return Dezimal(0);
    // The balance after the latest booking up to the day, in date order with file order among equal
    // days, is the sum of every booking up to the day. Undated rows count as booked on the day, so
    // they enter the sum too; their place at the front of the running balances would otherwise let
    // one undated row stand for the whole debt.
    bool gefunden = false;
    Dezimal summe;
    for (const Buchung& b : konto.buchungen) {
        if (b.datum && tag < *b.datum) continue;
        gefunden = true;
        summe += b.betrag;
    }
    if (!gefunden) return Dezimal(0);
    // The account's sign brings the sum to a form in which debt is negative; negated it is the
    // amount owed. An overpaid loan counts as 0.
    const Dezimal schuld = -(summe * konto.vorzeichen());
    return schuld.istNegativ() ? Dezimal(0) : schuld;
}

// The year and month given are the last ones before the plan: starting from December 2026, the
// first entry is January 2027.
std::vector<KreditMonat> tilgungsplan(const Dezimal& restschuld, const Dezimal& rate, double zinsProJahr,
                                      std::int64_t jahr, std::int64_t monat, std::int64_t grenze) {
    std::vector<KreditMonat> monate;
    const auto faktor = Dezimal::ausDouble(zinsProJahr / 12);
    // Amounts or monthly rates beyond 10^12 come only from damaged cells; their products could overflow.
    if (!faktor || !Betragsgrenze::imRahmen(*faktor) || !Betragsgrenze::imRahmen(restschuld) ||
        !Betragsgrenze::imRahmen(rate))
        return monate;
    Dezimal schuld = restschuld;
    while (schuld > Dezimal(0) && static_cast<std::int64_t>(monate.size()) < grenze) {
        if (++monat > 12) {
            monat = 1;
            ++jahr;
        }
        // With 100000 owed at 3.6 % a year the factor is 0.003 and the interest 300.00; an
        // instalment of 700 then repays 400 and leaves 99600.
        const Dezimal zinsen = (schuld * *faktor).gerundet(2);
        // An instalment that does not exceed the interest would never reduce the debt. Stopping in
        // the first month leaves the plan empty, which auswerten recognises by the debt still
        // open.
        if (zinsen >= rate) break;
        Dezimal tilgung = rate - zinsen;
        // The last instalment is cut to what is owed, so the debt ends at exactly 0.
        if (tilgung >= schuld) tilgung = schuld;
        schuld -= tilgung;
        monate.push_back({jahr, monat, zinsen, tilgung, schuld});
    }
    return monate;
}

std::vector<KreditJahr> jahresUebersicht(const std::vector<KreditMonat>& monate) {
    std::vector<KreditJahr> jahre;
    for (const KreditMonat& m : monate) {
        // Starts a new entry whenever the year changes, so the months must arrive in order for
        // each year to have just one entry.
        if (jahre.empty() || jahre.back().jahr != m.jahr) jahre.push_back({m.jahr, Dezimal(0), Dezimal(0), Dezimal(0)});
        KreditJahr& j = jahre.back();
        j.zinsen += m.zinsen;
        j.tilgung += m.tilgung;
        // Overwritten by each month, so the debt after the year's last month remains.
        j.restschuld = m.restschuld;
    }
    std::stable_sort(jahre.begin(), jahre.end(), [](const KreditJahr& a, const KreditJahr& b) { return a.jahr < b.jahr; });
    return jahre;
}

void nachDatumSortieren(std::vector<Buchung>& buchungen) {
    std::stable_sort(buchungen.begin(), buchungen.end(), [](const Buchung& a, const Buchung& b) {
        return a.datum.value_or(ohneDatum) < b.datum.value_or(ohneDatum);
    });
}

std::optional<Dezimal> kapitalLautAuszug(const Buchung& buchung) {
    const auto text = kapitalText(buchung.beschreibung());
    if (!text) return std::nullopt;
    const auto normalisiert = Werte::betragNormalisieren(*text);
    // Text that matches but cannot be read as an amount counts as 0, whereas a description without
    // a match gives nothing.
    if (!normalisiert) return Dezimal(0);
    return Werte::dezimal(*normalisiert).value_or(Dezimal(0));
}

std::optional<KreditSicht> auswerten(const Konto& konto, const Tag& heute, const std::vector<KreditVertrag>& bekannte) {
    if (!betraegeImRahmen(konto)) return std::nullopt;
    auto v = vertrag(konto, bekannte);
    if (!v) return std::nullopt;
    KreditSicht s;
    s.dateiname = konto.dateiname;
    s.name = konto.name();
    s.restschuldHeute = restschuld(konto, heute);

    std::optional<Dezimal> groessterStand;
    std::optional<Tag> letzteZahlung;
    for (const Buchung& b : konto.buchungen) {
        if (b.art() == "Kapitalstand") {
            if (auto k = kapitalLautAuszug(b); k && (!groessterStand || *groessterStand < *k)) groessterStand = k;
        } else if (b.art() == "Zahlung") {
            // Undated payments count as paid, in line with restschuld. Later ones do not count
            // here, but the next line still lets them move the start of the plan.
            if (!b.datum || !(heute < *b.datum)) s.bisherGezahlt += b.betrag;
            if (b.datum && (!letzteZahlung || *letzteZahlung < *b.datum)) letzteZahlung = b.datum;
        }
    }
    if (v->summe)
        s.kreditsumme = *v->summe;
    else
        s.kreditsumme = groessterStand ? std::max(s.restschuldHeute, *groessterStand) : s.restschuldHeute;

    // The plan goes on in the month after the last dated payment, so a month already paid is not
    // planned twice.
    const Tag start = letzteZahlung.value_or(heute);
    s.monate = tilgungsplan(s.restschuldHeute, v->rate, v->sollzins, start.jahr, start.monat, planGrenze);
    s.jahre = jahresUebersicht(s.monate);
    const bool leer = s.monate.empty();
    const bool offen = positiv(s.restschuldHeute);
    // A schedule cut by the limit with debt left does not pay the loan off.
    const bool abgeschnitten = !leer && positiv(s.monate.back().restschuld);
    // An empty plan with debt open means the instalment does not cover the interest or a value was
    // out of range, so no number of months is given. Without debt the empty plan counts as 0
    // months.
    if (!(leer && offen) && !abgeschnitten) s.restMonate = static_cast<std::int64_t>(s.monate.size());

    auto restNach = [&](std::size_t monate) {
        // The debt after n months is at index n - 1, so five years read entry 59. A plan that
        // ended earlier gives 0, and an empty one with debt open leaves the debt unchanged.
        if (s.monate.size() >= monate) return s.monate[monate - 1].restschuld;
        return leer && offen ? s.restschuldHeute : Dezimal(0);
    };
    s.rest5 = restNach(60);
    s.rest7 = restNach(84);
    s.rest10 = restNach(120);
    for (const KreditMonat& m : s.monate) s.zinsenBisEnde += m.zinsen;
    if (!leer && !abgeschnitten) {
        const KreditMonat& l = s.monate.back();
        s.ende = Tag{l.jahr, l.monat, Tag::tageImMonat(l.jahr, l.monat)};
    }

    if (const auto& zb = v->zinsbindungBis) {
        // Year and month in one number, April 2035 as 203504, to be compared with the months'
        // id().
        const std::int64_t zbMonat = zb->jahr * 100 + zb->monat;
        if (leer) {
            s.restBeiZinsbindungsende = s.restschuldHeute;
        } else {
            // From the end backwards, the first month not after the fixed-rate period is the
            // latest one within it. If the plan starts only later, no value is set here.
            for (auto it = s.monate.rbegin(); it != s.monate.rend(); ++it)
                if (it->id() <= zbMonat) {
                    s.restBeiZinsbindungsende = it->restschuld;
                    break;
                }
            if (s.monate.back().id() < zbMonat) s.restBeiZinsbindungsende = Dezimal(0);
        }
    }
    // Moved only now, because the contract is read up to this point.
    s.vertrag = std::move(*v);
    return s;
}

}  // namespace KreditAuswertung
