#pragma once
// The meter evaluation of the table "Nebenkosten": meters, readings in time order,
// and the consumption of any window interpolated between readings, with the
// electricity split between cars and house and the year table of a meter.
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "core/basis/Tabelle.h"
#include "core/haushalt/EVLadungen.h"
#include "core/haushalt/Kalender.h"
#include "core/haushalt/Messpunkt.h"

// One reading: one row of the table.
struct Ablesung {
    // Index of the row among the data rows, skipped rows counted.
    std::int64_t id = 0;
    Zeitpunkt zeitpunkt{};
    // By the meter's column; a missing or unreadable cell has no key.
    std::map<std::int64_t, double> werte{};

    bool operator==(const Ablesung&) const = default;
};

struct Reihenpunkt {
    Zeitpunkt zeitpunkt{};
    double wert = 0;
    bool operator==(const Reihenpunkt&) const = default;
};

struct Verbrauch {
    double wert = 0;
    // Seconds of the window that lie between two readings.
    double sekunden = 0;
    bool operator==(const Verbrauch&) const = default;
};

struct MonatsVerbrauch {
    double wert = 0;
    // Covered share of the month, 0 to 1.
    double abgedeckt = 0;

    bool vollstaendig() const { return abgedeckt >= 0.999; }
    std::optional<double> hochgerechnet() const {
        if (abgedeckt > 0) return wert / abgedeckt;
        return std::nullopt;
    }
    bool operator==(const MonatsVerbrauch&) const = default;
};

struct MonatsVergleich {
    MonatsVerbrauch aktuell{};
    MonatsVerbrauch vorjahr{};
    MonatsVerbrauch vormonat{};
    bool operator==(const MonatsVergleich&) const = default;
};

// The electricity of one period, split into the cars' part and the rest.
struct StromAufteilung {
    double gesamt = 0;
    double ev = 0;
    double sekunden = 0;

    // Not clamped: more charged than counted gives a negative house part.
    double haus() const { return gesamt - ev; }
    bool operator==(const StromAufteilung&) const = default;
};

struct MonatsAufteilung {
    StromAufteilung aufteilung{};
    // Covered share of the month, 0 to 1.
    double anteil = 0;
    bool operator==(const MonatsAufteilung&) const = default;
};

struct StromDurchschnitt {
    double gesamt = 0;
    double ev = 0;
    double haus = 0;
    bool operator==(const StromDurchschnitt&) const = default;
};

// A meter's months by years.
struct Jahresuebersicht {
    struct Zelle {
        double wert = 0;
        // Covered to at least 99.9 %; otherwise `wert` is extrapolated to the whole month.
        bool vollstaendig = false;
        bool operator==(const Zelle&) const = default;
    };
    std::vector<std::int64_t> jahre{};
    // 12 rows, January to December, one cell per year; nothing for a month covered 20 % or less.
    std::vector<std::vector<std::optional<Zelle>>> werte{};
    // Per month, the mean of the complete months.
    std::vector<std::optional<double>> durchschnitt{};
    // Per year, the sum of its complete months.
    std::vector<double> summe{};

    bool operator==(const Jahresuebersicht&) const = default;
};

struct NebenkostenAuswertung {
    std::vector<Messpunkt> punkte{};
    // Ascending by moment; equal moments keep the order of their rows.
    std::vector<Ablesung> ablesungen{};
    Kalender kalender{};
    // Fixes the current month.
    Zeitpunkt jetzt{};
    // Empty when read from the table; set by the callers that need it.
    EVLadungen ev{};

    // Nothing when the table has no "date" or "datum" column.
    static std::optional<NebenkostenAuswertung> ausTabelle(const Tabelle& tabelle, const Kalender& kalender,
                                                           std::chrono::system_clock::time_point jetzt);
    // The table with a new empty meter column, or nothing for an empty name or a
    // title that is already there.
    static std::optional<Tabelle> zaehlerSpalteAnlegen(const Tabelle& tabelle, std::string_view name,
                                                       std::string_view einheit);

    // The meter's values in time order; readings of one moment nearest the point before them first.
    std::vector<Reihenpunkt> reihe(std::int64_t spalte) const;
    std::vector<Reihenpunkt> reihe(const Messpunkt& punkt) const { return reihe(punkt.spalte); }
    std::optional<Reihenpunkt> letzterWert(std::int64_t spalte) const;
    std::optional<Reihenpunkt> letzterWert(const Messpunkt& punkt) const { return letzterWert(punkt.spalte); }
    // The series that consumption is measured on: behind a replaced meter its readings
    // continue from the old meter's last one (see Zaehlerreihe::durchgehend).
    std::vector<Reihenpunkt> verbrauchsReihe(std::int64_t spalte) const;
    // Whether the meter was replaced before this reading.
    bool zaehlerwechsel(const Ablesung& ablesung, std::int64_t spalte) const;
    // The change since the meter's previous reading at an earlier moment; across a
    // replaced meter the new meter's reading.
    std::optional<double> differenz(const Ablesung& ablesung, std::int64_t spalte) const;
    std::optional<double> differenz(const Ablesung& ablesung, const Messpunkt& punkt) const {
        return differenz(ablesung, punkt.spalte);
    }
    Verbrauch verbrauchImZeitraum(std::int64_t spalte, Zeitpunkt von, Zeitpunkt bis) const;
    Verbrauch verbrauchImZeitraum(const Messpunkt& punkt, Zeitpunkt von, Zeitpunkt bis) const {
        return verbrauchImZeitraum(punkt.spalte, von, bis);
    }
    MonatsVerbrauch monatsVerbrauch(std::int64_t spalte, std::int64_t jahr, std::int64_t monat) const;
    MonatsVerbrauch monatsVerbrauch(const Messpunkt& punkt, std::int64_t jahr, std::int64_t monat) const {
        return monatsVerbrauch(punkt.spalte, jahr, monat);
    }
    MonatsVergleich monatsVergleich(std::int64_t spalte) const;
    MonatsVergleich monatsVergleich(const Messpunkt& punkt) const { return monatsVergleich(punkt.spalte); }
    // Consumption per fully covered month over the twelve months before the current one.
    std::optional<double> monatsDurchschnitt(std::int64_t spalte) const;
    std::optional<double> monatsDurchschnitt(const Messpunkt& punkt) const { return monatsDurchschnitt(punkt.spalte); }

    // The first meter whose folded name begins with "strom".
    std::optional<Messpunkt> strompunkt() const;
    StromAufteilung evImZeitraum(Zeitpunkt von, Zeitpunkt bis) const;
    MonatsAufteilung stromAufteilung(std::int64_t jahr, std::int64_t monat) const;
    std::optional<StromDurchschnitt> evMonatsDurchschnitt() const;

    Jahresuebersicht jahresuebersicht(const Messpunkt& punkt) const;

    // Years that month and year loops run over: from 1900 to the year after `jetzt`,
    // so that a typo reading widens no table.
    bool jahrImRahmen(std::int64_t jahr) const;
};

// Figures of one meter series, shared by the evaluations that walk it many times.
namespace Zaehlerreihe {

// Per point: a new meter starts there. A drop does so when it also lands below the reading before
// the one it dropped from (a new meter starts low; with none, that test is passed) and the next
// reading stays below the reading before the drop too (or there is none yet). A drop between the
// two readings before it means the higher one was typed too high, and a single low reading that
// the next one climbs back over is a slip: both stay drops.
std::vector<bool> wechsel(const std::vector<Reihenpunkt>& reihe);
// The series with each new meter continued from the old one's last reading, so the interval
// across the change counts the new reading as its consumption.
std::vector<Reihenpunkt> durchgehend(const std::vector<Reihenpunkt>& reihe);

// Interpolated consumption in [von, bis); the first pair is found by binary search.
Verbrauch verbrauch(const std::vector<Reihenpunkt>& reihe, Zeitpunkt von, Zeitpunkt bis);
MonatsVerbrauch monat(const std::vector<Reihenpunkt>& reihe, const Kalender& kalender, Kalender::JahrMonat monat);

// Charges as running sums of their energy, for the charged energy between two readings.
struct Ladesummen {
    std::vector<Zeitpunkt> zeiten;
    // summen[i] = energy of the first i charges
    std::vector<double> summen;
    static Ladesummen aus(const EVLadungen& ev);
    // Energy of the charges with von < zeit <= bis.
    double zwischen(Zeitpunkt von, Zeitpunkt bis) const;
};

StromAufteilung aufteilung(const std::vector<Reihenpunkt>& strom, const Ladesummen& ladungen, Zeitpunkt von,
                           Zeitpunkt bis);
MonatsAufteilung monatsAufteilung(const std::vector<Reihenpunkt>& strom, const Ladesummen& ladungen,
                                  const Kalender& kalender, Kalender::JahrMonat monat);

}  // namespace Zaehlerreihe
