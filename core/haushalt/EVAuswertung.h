#pragma once
// Month by month the household's electricity: house meter, grid, solar panels and
// cars, with the solar surplus and what charging only from it could have saved.
#include <cstdint>
#include <string>
#include <vector>

#include "core/haushalt/NebenkostenAuswertung.h"

// Full charges per month for the months before the charging log was kept.
struct EVAnnahme {
    struct Vollladung {
        // Matched against the lower-cased car name as given, so written in lower case.
        std::string muster{};
        double anzahl = 0;
        bool operator==(const Vollladung&) const = default;
    };
    std::vector<Vollladung> vollladungen{};
    // The first month that uses the charging log.
    std::int64_t abJahr = 2026;
    std::int64_t abMonat = 11;

    // One full charge of the i3 and two of the Ioniq per month until October 2026.
    static EVAnnahme standard() { return {{{"i3", 1}, {"ioniq", 2}}, 2026, 11}; }
    bool operator==(const EVAnnahme&) const = default;
};

struct EVPreise {
    double bezug = 0;
    double einspeisung = 0;
    bool operator==(const EVPreise&) const = default;
};

struct EVMonat {
    std::int64_t jahr = 0;
    std::int64_t monat = 1;
    double gesamt = 0;
    double netz = 0;
    double pv = 0;
    double ev = 0;
    double abgedeckt = 0;
    // `ev` comes from the assumption, not from the charging log.
    bool geschaetzt = false;

    std::int64_t id() const { return jahr * 12 + monat - 1; }
    double netzAnteil() const;
    double haus() const;
    // The cars charge on average like the house.
    double evNetz() const { return ev * netzAnteil(); }
    double evPV() const { return ev - ev * netzAnteil(); }
    double pvGedeckt() const;
    double ueberschuss() const;
    double verschiebbar() const;
    double ersparnis(const EVPreise& preise) const { return (preise.bezug - preise.einspeisung) * verschiebbar(); }
    double netzKosten(double preis) const { return preis * netz; }
    bool vollstaendig() const { return abgedeckt >= 0.999; }

    bool operator==(const EVMonat&) const = default;
};

struct EVAuswertung {
    // In calendar order; months covered 5 % or less are left out.
    std::vector<EVMonat> monate{};

    struct Summe {
        double gesamt = 0;
        double netz = 0;
        double pv = 0;
        double ev = 0;
        double haus = 0;
        double evNetz = 0;
        double ueberschuss = 0;
        double verschiebbar = 0;
        std::int64_t monate = 0;
        bool operator==(const Summe&) const = default;
    };

    static EVAuswertung berechnen(const NebenkostenAuswertung& auswertung, const EVAnnahme& annahme);
    // The complete months, at most the last twelve.
    static std::vector<EVMonat> letzteZwoelfMonate(const std::vector<EVMonat>& monate);
    static Summe summe(const std::vector<EVMonat>& monate);

    bool operator==(const EVAuswertung&) const = default;
};
