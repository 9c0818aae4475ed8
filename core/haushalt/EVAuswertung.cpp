/*
 * Builds one EVMonat per calendar month from the meter readings and the charging log, and derives
 * shares, surplus and totals from it. berechnen picks the meters, turns each into a consumption
 * series and walks the months from the first usable reading to the current one. The cars' part
 * comes from the assumption before its start month and from the log after that.
 */
#include "core/haushalt/EVAuswertung.h"

#include <algorithm>
#include <optional>

#include "core/basis/Unicode.h"

double EVMonat::netzAnteil() const {
    if (gesamt <= 0) return 0;
    return std::clamp(netz / gesamt, 0.0, 1.0);
}

double EVMonat::haus() const { return std::max(gesamt - ev, 0.0); }

// Consumption not drawn from the grid, capped by production: gesamt 300, netz 200 and pv 80 give
// 80, not 100.
double EVMonat::pvGedeckt() const { return std::min(std::max(gesamt - netz, 0.0), pv); }

double EVMonat::ueberschuss() const { return std::max(pv - pvGedeckt(), 0.0); }

double EVMonat::verschiebbar() const { return std::min(ueberschuss(), evNetz()); }

EVAuswertung EVAuswertung::berechnen(const NebenkostenAuswertung& a, const EVAnnahme& annahme) {
    EVAuswertung ergebnis;
    auto strom = a.strompunkt();
    if (!strom) return ergebnis;
    std::optional<Messpunkt> netz, solar;
    for (const Messpunkt& p : a.punkte)
        if (Unicode::klein(p.name).starts_with("netz")) {
            netz = p;
            break;
        }
    for (const Messpunkt& p : a.punkte)
        if (p.istErzeuger()) {
            solar = p;
            break;
        }

    // The first reading inside the years the loops cover starts the months.
    std::optional<Kalender::JahrMonat> erster;
    for (const Ablesung& ablesung : a.ablesungen) {
        Kalender::JahrMonat m = a.kalender.jahrMonat(ablesung.zeitpunkt);
        if (a.jahrImRahmen(m.jahr)) {
            erster = m;
            break;
        }
    }
    if (!erster) return ergebnis;
    const Kalender::JahrMonat letzter = a.kalender.jahrMonat(a.jetzt);

    const auto stromReihe = a.verbrauchsReihe(strom->spalte);
    const auto netzReihe = netz ? a.verbrauchsReihe(netz->spalte) : std::vector<Reihenpunkt>{};
    const auto solarReihe = solar ? a.verbrauchsReihe(solar->spalte) : std::vector<Reihenpunkt>{};
    const auto ladungen = Zaehlerreihe::Ladesummen::aus(a.ev);
    const Kalender::JahrMonat abMonat{annahme.abJahr, annahme.abMonat};

    for (Kalender::JahrMonat m = *erster; m <= letzter; m = m.plusMonate(1)) {
        // A month whose start cannot be expressed as a moment ends the walk.
        if (!a.kalender.monatsAnfang(m)) break;
        MonatsVerbrauch verbrauch = Zaehlerreihe::monat(stromReihe, a.kalender, m);
        EVMonat monat;
        monat.jahr = m.jahr;
        monat.monat = m.monat;
        monat.gesamt = verbrauch.wert;
        monat.abgedeckt = verbrauch.abgedeckt;
        if (netz) monat.netz = Zaehlerreihe::monat(netzReihe, a.kalender, m).wert;
        if (solar) monat.pv = Zaehlerreihe::monat(solarReihe, a.kalender, m).wert;
        if (m < abMonat) {
            double summe = 0;
            for (const auto& v : annahme.vollladungen) {
                // The first car whose name contains the pattern counts, then the break moves on to
                // the next pattern; two charges of a 70 kWh car add 140 kWh.
                for (const EVAuto& wagen : a.ev.autos)
                    if (Unicode::klein(wagen.name).find(v.muster) != std::string::npos) {
                        summe += v.anzahl * wagen.kwh;
                        break;
                    }
            }
            // The assumed charging is capped at the metered total, so the cars never take more
            // than the whole house used.
            monat.ev = std::min(summe, std::max(monat.gesamt, 0.0));
            monat.geschaetzt = true;
        } else {
            monat.ev = Zaehlerreihe::monatsAufteilung(stromReihe, ladungen, a.kalender, m).aufteilung.ev;
        }
        if (monat.abgedeckt > 0.05) ergebnis.monate.push_back(monat);
    }
    return ergebnis;
}

std::vector<EVMonat> EVAuswertung::letzteZwoelfMonate(const std::vector<EVMonat>& monate) {
    std::vector<EVMonat> voll;
    for (const EVMonat& m : monate)
        if (m.abgedeckt >= 0.999) voll.push_back(m);
    // Drops from the front, so the input must be in calendar order for the newest twelve to
    // remain; of 15 complete months the first three go.
    if (voll.size() > 12) voll.erase(voll.begin(), voll.end() - 12);
    return voll;
}

EVAuswertung::Summe EVAuswertung::summe(const std::vector<EVMonat>& monate) {
    Summe s;
    for (const EVMonat& m : monate) {
        s.gesamt += m.gesamt;
        s.netz += m.netz;
        s.pv += m.pv;
        s.ev += m.ev;
        // The derived values are capped month by month, so they are added per month; computed from
        // the totals, a summer surplus would offset winter grid use.
        s.haus += m.haus();
        s.evNetz += m.evNetz();
        s.ueberschuss += m.ueberschuss();
        s.verschiebbar += m.verschiebbar();
        ++s.monate;
    }
    return s;
}
