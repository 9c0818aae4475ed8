#pragma once
// The utility meters: one card per visible meter with its latest reading, its
// change, the running month, the comparison with last year and the cars' share,
// or the list of readings, newest first. Reads "Nebenkosten", "EVLadungen" and
// the meter settings; writes nothing.
#include <QDateTime>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

#include "Brovane/haushalt/Kartenliste.h"
#include "core/basis/Tabelle.h"
#include "core/haushalt/NebenkostenAuswertung.h"
#include "core/haushalt/ZaehlerEinstellungen.h"

class QLabel;
class TilomaDaten;

using HaushaltUhr = std::function<std::chrono::system_clock::time_point()>;

// Moments of the core as the views' date and time.
QDateTime qMoment(Zeitpunkt t);

// One meter's card.
namespace NebenkostenPunkt {

// "+5 %" or "−5 %" (truncated toward zero); nothing for a reference not above 0 or
// a percentage that is not finite or beyond 64 bits.
std::optional<QString> prozentText(double wert, double bezug);
// 0 from 100 on, else at most one and at most the meter's decimals.
int kurzeStellen(double wert, std::int64_t stellen);
// "+" or "−" (U+2212) and the absolute value.
QString vorzeichenText(double d, std::int64_t stellen);
// Whether more is good: the setting when set, else a producing meter.
bool umgedreht(const Messpunkt& punkt, const ZaehlerEinstellungen& einstellungen);

Karte karte(const Messpunkt& punkt, const NebenkostenAuswertung& auswertung, const ZaehlerEinstellungen& einstellungen,
            const std::string& emoji);

}  // namespace NebenkostenPunkt

namespace NebenkostenAblesung {

Karte karte(const Ablesung& ablesung, const NebenkostenAuswertung& auswertung);

}  // namespace NebenkostenAblesung

class NebenkostenAnsicht : public QWidget {
    Q_OBJECT
public:
    // `uhr` empty: the system clock.
    NebenkostenAnsicht(TilomaDaten& daten, std::optional<Tabelle> tabelle, bool ablesungen, HaushaltUhr uhr = {},
                       QWidget* eltern = nullptr);

    // Nothing without a table or a date column; the charging table read into `ev`.
    static std::optional<NebenkostenAuswertung> auswertung(const std::optional<Tabelle>& tabelle,
                                                          const TilomaDaten& daten, Zeitpunkt jetzt);

    Kartenliste* liste() const { return liste_; }
    // Null while the list is shown.
    QWidget* keineDaten() const { return keineDaten_; }
    QLabel* leerText() const { return leer_; }

private:
    void berechnen();

    TilomaDaten& daten_;
    std::optional<Tabelle> tabelle_;
    bool ablesungen_;
    HaushaltUhr uhr_;
    Kartenliste* liste_ = nullptr;
    QLabel* leer_ = nullptr;
    QWidget* keineDaten_ = nullptr;
};
