/*
 * Turns dates, times and amounts into German display text without asking a locale, and converts
 * between QDate and the core's Tag. The public functions check their input first, give a dash
 * where a date or a double cannot be shown, and then meet in tagesText for dates and in
 * deutscheZahl for numbers. A double takes the way through Dezimal, so both kinds of amount are
 * rounded by the same code. The functions keep no state between calls; only the red of negative
 * amounts depends on the application's palette.
 */
#include "Brovane/ansicht/Anzeigetext.h"

#include <QApplication>
#include <QPalette>
#include <QTime>
#include <array>
#include <climits>
#include <cmath>
#include <optional>

namespace {

const QChar geschuetzt(0x00A0);
const QString strich = QStringLiteral("\u2013");

// The German abbreviated month names as dates write them.
const std::array<const char*, 12> monate = {"Jan.", "Feb.", "März", "Apr.", "Mai",  "Juni",
                                             "Juli", "Aug.", "Sept.", "Okt.", "Nov.", "Dez."};

// Julian day of 1 January 1970, the core's day zero.
constexpr qint64 julianischerTagNull = 2440588;

// Expects a month from 1 to 12, which the callers ensure by checking the date first; another value
// would index outside monate.
QString tagesText(qint64 jahr, int monat, int tag) {
    return QString::number(tag) + QStringLiteral(". ") + QString::fromUtf8(monate[static_cast<std::size_t>(monat - 1)]) +
           QLatin1Char(' ') + QString::number(jahr);
}

QString zeitText(const QTime& zeit, bool sekunden) {
    return zeit.toString(sekunden ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
}

// "1234.57" → "1.234,57"; "-12" → "-12".
QString deutscheZahl(const std::string& posix) {
    QString ganz;
    QString rest;
    bool negativ = false;
    std::size_t i = 0;
    if (i < posix.size() && posix[i] == '-') {
        negativ = true;
        ++i;
    }
    const auto punkt = posix.find('.', i);
    const std::string ziffern = posix.substr(i, punkt == std::string::npos ? std::string::npos : punkt - i);
    for (std::size_t k = 0; k < ziffern.size(); ++k) {
        // A point goes before a digit when the digits from it to the end are a multiple of three:
        // in "1234" that is k = 1, with 4 - 1 = 3 left, giving "1.234".
        if (k > 0 && (ziffern.size() - k) % 3 == 0) ganz += QLatin1Char('.');
        ganz += QLatin1Char(ziffern[k]);
    }
    if (punkt != std::string::npos) rest = QLatin1Char(',') + QString::fromLatin1(posix.substr(punkt + 1));
    return (negativ ? QStringLiteral("-") : QString()) + ganz + rest;
}

QString euro(const Dezimal& betrag, int stellen) {
    // text() rounds half away from zero and drops the sign of a zero, so -0,004 reads "0,00 €".
    return deutscheZahl(betrag.text(stellen)) + geschuetzt + QChar(0x20AC);
}

std::optional<Dezimal> ausDouble(double wert) {
    // Infinity and NaN have no decimal form; the callers turn the empty result into the dash.
    if (!std::isfinite(wert)) return std::nullopt;
    return Dezimal::ausDouble(wert);
}

}  // namespace

QString datumText(const QDate& datum) {
    if (!datum.isValid()) return strich;
    return tagesText(datum.year(), datum.month(), datum.day());
}

QString datumText(Tag tag) {
    if (!Tag::init(tag.jahr, tag.monat, tag.tag)) return strich;
    return tagesText(tag.jahr, static_cast<int>(tag.monat), static_cast<int>(tag.tag));
}

QString datumZeitText(const QDateTime& moment) {
    if (!moment.isValid()) return strich;
    return datumText(moment.date()) + QStringLiteral(", ") + zeitText(moment.time(), false);
}

QString datumZeitSekundenText(const QDateTime& moment) {
    if (!moment.isValid()) return strich;
    return datumText(moment.date()) + QStringLiteral(", ") + zeitText(moment.time(), true);
}

QString euroText(const Dezimal& betrag) { return euro(betrag, 2); }
QString euroGanzText(const Dezimal& betrag) { return euro(betrag, 0); }

QString euroText(double betrag) {
    const auto d = ausDouble(betrag);
    return d ? euroText(*d) : strich;
}

QString euroGanzText(double betrag) {
    const auto d = ausDouble(betrag);
    return d ? euroGanzText(*d) : strich;
}

QString dezimalText(const Dezimal& wert, int stellen) {
    // A negative number of places counts as zero, so the value is then rounded to a whole number.
    return deutscheZahl(wert.gerundet(stellen < 0 ? 0 : stellen).text());
}

QColor negativFarbe() {
    // A lighter red on dark windows keeps the contrast.
    const bool dunkel = qApp && QApplication::palette().color(QPalette::Window).lightness() < 128;
    return dunkel ? QColor(255, 105, 97) : QColor(210, 40, 40);
}

QDate qDatum(Tag tag) {
    if (!Tag::init(tag.jahr, tag.monat, tag.tag) || tag.jahr > INT_MAX || tag.jahr < INT_MIN) return {};
    // Through the day count: QDate has no year 0, the core's calendar has.
    return QDate::fromJulianDay(tag.tageszahl() + julianischerTagNull);
}

Tag tagAus(const QDate& datum) {
    if (!datum.isValid()) return Tag{2000, 1, 1};
    // Reverses the shift made in qDatum: 1 January 1970 has Julian day 2440588 and so day count 0.
    return Tag::ausTageszahl(datum.toJulianDay() - julianischerTagNull);
}
