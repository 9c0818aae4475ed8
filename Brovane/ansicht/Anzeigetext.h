#pragma once
// Dates, times and money as every view writes them.
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QString>

#include "core/basis/Dezimal.h"
#include "core/basis/Tag.h"

QString datumText(const QDate& datum);
QString datumText(Tag tag);
QString datumZeitText(const QDateTime& moment);
QString datumZeitSekundenText(const QDateTime& moment);
QString euroText(const Dezimal& betrag);
QString euroGanzText(const Dezimal& betrag);
QColor negativFarbe();
QDate qDatum(Tag tag);
Tag tagAus(const QDate& datum);
