#include "Brovane/ansicht/Anzeigetext.h"

#include <QLocale>

namespace {
QLocale de() { return QLocale(QLocale::German, QLocale::Germany); }
}  // namespace

QString datumText(const QDate& datum) { return de().toString(datum, QStringLiteral("d. MMM yyyy")); }
QString datumText(Tag tag) { return datumText(qDatum(tag)); }
QString datumZeitText(const QDateTime& m) { return datumText(m.date()) + QStringLiteral(", ") + m.toString("HH:mm"); }
QString datumZeitSekundenText(const QDateTime& m) {
    return datumText(m.date()) + QStringLiteral(", ") + m.toString("HH:mm:ss");
}
QString euroText(const Dezimal& b) { return de().toString(b.alsDouble(), 'f', 2) + QChar(0xA0) + QChar(0x20AC); }
QString euroGanzText(const Dezimal& b) { return de().toString(b.alsDouble(), 'f', 0) + QChar(0xA0) + QChar(0x20AC); }
QColor negativFarbe() { return QColor(0xD7, 0x00, 0x15); }
QDate qDatum(Tag t) { return QDate(static_cast<int>(t.jahr), static_cast<int>(t.monat), static_cast<int>(t.tag)); }
Tag tagAus(const QDate& d) { return Tag{d.year(), d.month(), d.day()}; }
