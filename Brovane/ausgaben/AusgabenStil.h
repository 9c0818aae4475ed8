#pragma once
// What the spending, income and fixed-cost views share: colours, cells of item
// models and read-only tables that grow to their rows inside a scrolling page.
#include <QColor>
#include <QFont>
#include <QStandardItem>
#include <QString>
#include <QTableView>

class QLabel;
class QScrollArea;
class QStandardItemModel;
class QVBoxLayout;

namespace AusgabenStil {

QColor gruen();
QColor rot();
QColor sekundaer();
QColor orange();

// A read-only plain-text cell: aligned trailing unless `links`, in `farbe` when valid.
QStandardItem* zelle(const QString& text, bool links = false, const QColor& farbe = {}, bool fett = false);
// Sets the cell's font weight (semibold) and background on every cell of a row.
void zeileHervorheben(QStandardItemModel* m, int zeile, bool fett, const QColor& hintergrund = {});

// A table without grid and row numbers, selection off, columns fitted to their texts.
QTableView* tabelle(QStandardItemModel* modell, QWidget* eltern = nullptr);
// Makes the table exactly as high as its rows, for a table inside a scrolling page.
void hoeheAnpassen(QTableView* t);

// A vertical page with margins `rand` and `abstand` between its parts, in a scroll area.
QScrollArea* seite(QVBoxLayout*& inhalt, int rand = 20, int abstand = 16);

// A label that shows its text as it is.
QLabel* text(const QString& text);

// "+1.234,00 €": the sign also for zero.
QString mitVorzeichen(const QString& betragText);

}  // namespace AusgabenStil
