#pragma once
// Dates, times and money as every view shows them, and the one conversion
// between Qt's dates and the core's days. German forms, written here rather
// than through QLocale so that they do not change with Qt's locale data:
// "3. Dez. 2026", "3. Dez. 2026, 14:05", "1.234,57 €" (no-break space before €).
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QString>

#include "core/basis/Dezimal.h"
#include "core/basis/Tag.h"

// Day, abbreviated month and year: "3. Dez. 2026"; "–" for an invalid date.
QString datumText(const QDate& datum);
QString datumText(Tag tag);
// "3. Dez. 2026, 14:05" in the moment's own time zone; "–" when invalid.
QString datumZeitText(const QDateTime& moment);
// "3. Dez. 2026, 14:05:09"; "–" when invalid.
QString datumZeitSekundenText(const QDateTime& moment);

// Two places, rounded half away from zero, points between thousands:
// "1.234,57 €", "-0,50 €"; an amount that rounds to zero has no sign.
QString euroText(const Dezimal& betrag);
// Whole euros, rounded half away from zero: "1.235 €".
QString euroGanzText(const Dezimal& betrag);
// For values the charts and floating-point sums carry; "–" when not finite.
QString euroText(double betrag);
QString euroGanzText(double betrag);

// A number in German form with at most `stellen` fraction digits (half away
// from zero, trailing zeros dropped): "1.234,5", "-0,25", "1.000.000".
QString dezimalText(const Dezimal& wert, int stellen);

// The red of negative amounts.
QColor negativFarbe();

// The same calendar day on both sides. A day outside QDate's range, or one that
// does not exist, gives an invalid QDate; an invalid QDate gives 1 Jan 2000.
QDate qDatum(Tag tag);
Tag tagAus(const QDate& datum);
