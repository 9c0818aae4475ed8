/*
 * Balances a contract's contributions against its payouts and finds the interest rate at which
 * both have the same present value. auswerten sums the dated bookings and collects them as cash
 * flows, which zinsfussBerechnen discounts to the first contribution day and solves by bisection.
 * rendite, jahre and renditeProJahr work on the stored totals and days alone, independent of that
 * rate.
 */
#include "core/vermoegen/Rentenbilanz.h"

#include <cmath>

#include "core/konten/Konto.h"

namespace {

// Net present value at rate r; nothing when it is not a finite number.
std::optional<double> barwert(const std::vector<Rentenbilanz::Fluss>& fluesse, const std::vector<double>& zeiten,
                              double r) {
    double summe = 0;
    const double basis = r + 1.0;
    for (std::size_t i = 0; i < fluesse.size(); ++i) summe += fluesse[i].betrag / std::pow(basis, zeiten[i]);
    if (!std::isfinite(summe)) return std::nullopt;
    return summe;
}

// The sign test of the product without forming it, so that two tiny values cannot underflow to 0.
bool produktNegativ(double a, double b) { return a != 0 && b != 0 && (a < 0) != (b < 0); }

}  // namespace

std::optional<Rentenbilanz> Rentenbilanz::auswerten(const Konto& konto) {
    Dezimal ein, aus;
    std::int64_t anzahl = 0;
    std::optional<Tag> erster, letzter;
    std::vector<Fluss> fluesse;
    for (const Buchung& b : konto.buchungen) {
        if (!b.datum) continue;
        const std::string& art = b.art();
        // An "Erstattung" enters the paid-in total with its own sign and can set the first day,
        // but does not count as a contribution.
        if (art == "Beitrag" || art == "Erstattung") {
            ein += b.betrag;
            if (art == "Beitrag") ++anzahl;
            if (!erster || *b.datum < *erster) erster = b.datum;
        } else if (art == "Auszahlung") {
            aus -= b.betrag;
            if (!letzter || *b.datum > *letzter) letzter = b.datum;
        } else {
            continue;
        }
        // Flows take the saver's view, the reverse of the booking: a contribution of 100 becomes
        // -100, a payout booked as -500 becomes +500.
        fluesse.push_back({*b.datum, -b.betrag.alsDouble()});
    }
    if (!(ein > Dezimal(0)) || !(aus > Dezimal(0)) || !erster || !letzter) return std::nullopt;
    Rentenbilanz r;
    r.einzahlungen = ein;
    r.auszahlung = aus;
    r.beginn = *erster;
    r.ende = *letzter;
    r.beitraege = anzahl;
    r.zinsfuss = zinsfussBerechnen(fluesse, *erster);
    return r;
}

std::optional<double> Rentenbilanz::zinsfussBerechnen(const std::vector<Fluss>& fluesse, const Tag& start) {
    if (fluesse.empty()) return std::nullopt;
    std::vector<double> zeiten;
    zeiten.reserve(fluesse.size());
    const std::int64_t t0 = start.tageszahl();
    for (const Fluss& f : fluesse) {
        if (!std::isfinite(f.betrag)) return std::nullopt;
        zeiten.push_back(static_cast<double>(f.datum.tageszahl() - t0) / 365.25);
    }
    double unten = -0.9, oben = 1.0;
    const auto a = barwert(fluesse, zeiten, unten), b = barwert(fluesse, zeiten, oben);
    // Bisection needs opposite signs at -90 % and +100 %; a rate outside that range, or exactly on
    // its edge, gives nothing.
    if (!a || !b || !produktNegativ(*a, *b)) return std::nullopt;
    for (int schritt = 0; schritt < 80; ++schritt) {
        const double mitte = (oben + unten) * 0.5;
        const auto wUnten = barwert(fluesse, zeiten, unten), wMitte = barwert(fluesse, zeiten, mitte);
        if (!wUnten || !wMitte) return std::nullopt;
        // Equal signs put the root above the middle. A zero at the middle moves the upper bound
        // there, and later steps close in on it from below.
        if (!produktNegativ(*wUnten, *wMitte) && *wUnten != 0 && *wMitte != 0)
            unten = mitte;
        else
            oben = mitte;
    }
    const double ergebnis = (unten + oben) * 0.5;
    if (!std::isfinite(ergebnis)) return std::nullopt;
    return ergebnis;
}

// Gain over the whole term: 1000 paid in and 1500 paid out give 0.5.
std::optional<double> Rentenbilanz::rendite() const {
    if (!(einzahlungen > Dezimal(0))) return std::nullopt;
    const double r = ((auszahlung - einzahlungen) / einzahlungen).alsDouble();
    if (!std::isfinite(r)) return std::nullopt;
    return r;
}

double Rentenbilanz::jahre() const { return static_cast<double>(ende.tageszahl() - beginn.tageszahl()) / 365.25; }

std::optional<double> Rentenbilanz::renditeProJahr() const {
    const auto r = rendite();
    const double j = jahre();
    if (!r || !(j > 0)) return std::nullopt;
    // Simple division without compounding: 0.5 over 10 years gives 0.05. The test on j also rules
    // out a last payout on or before the first contribution day.
    return *r / j;
}
