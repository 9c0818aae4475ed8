#pragma once
// Where the user stands in a view, carried over to the view that a reload of the store
// builds in its place: the scroll positions, the chosen rows of lists and tables, and the
// segment of each picker that holds a choice of the view itself (a contract, a person).
// A choice that no longer exists stays as the new view built it: its first.
#include <QString>
#include <QStringList>
#include <QtCore/qnamespace.h>
#include <vector>

class QAbstractButton;
class QAbstractItemView;
class QComboBox;
class QWidget;
class SegmentAuswahl;

namespace Ansichtsstand {

// A scroll area (a list or table too), found again by its type, name and place.
struct Rolle {
    QString schluessel;
    int h = 0;
    int v = 0;
    // In a list that keeps its top row: that row's key (`schluesselRolle`) and how far it was
    // scrolled past its top edge. Rows added above it then leave it where it was.
    QString oben;
    int versatz = 0;
};

// The chosen rows of a list or table: each by the texts of its first column from the top
// level down, and by how many rows before it under the same parent have the same text.
struct Zeile {
    QStringList pfad;
    std::vector<int> vorkommen;
};
struct Zeilen {
    QString schluessel;
    std::vector<Zeile> zeilen;
};

struct Segment {
    QString schluessel;
    QString text;
};

// A check box of the view's own (a filter, an order).
struct Haken {
    QString schluessel;
    bool an = false;
};

// A choice box of the view's own, by the text of its entry.
struct Feld {
    QString schluessel;
    QString text;
};

struct Stand {
    std::vector<Rolle> rollen;
    std::vector<Zeilen> auswahl;
    std::vector<Segment> segmente;
    std::vector<Haken> haken;
    std::vector<Feld> felder;
    bool leer() const { return rollen.empty() && auswahl.empty() && segmente.empty() && haken.empty() && felder.empty(); }
};

// Marks a picker whose segment is the view's own choice: a reload keeps it. A picker that
// shows a stored setting stays unmarked, so that a reload shows what is stored now.
void wahlBehalten(SegmentAuswahl* auswahl);
// The same for a check box and a choice box; a reload puts them back as the user would click them,
// once the pickers and chosen rows are placed (they may build the content the box belongs to).
void wahlBehalten(QAbstractButton* haken);
void wahlBehalten(QComboBox* feld);

// The data role that names a row of a list for `obenBehalten`, unique in its model.
constexpr int schluesselRolle = Qt::UserRole + 0x5a10;
// Marks a list whose top row stays at the top across a reload, rather than its scroll offset.
void obenBehalten(QAbstractItemView* liste);

// What the user chose in `ansicht` and its toolbar items. Where `ansicht` still waits to be given
// a stand (`anwenden`), that stand counts, not the first rows the view shows meanwhile.
Stand lesen(const QWidget* ansicht);

// Puts `stand` on `ansicht`: the choices as the user would click them, then the scroll
// positions. Content that arrives later (a background evaluation) gets them when it comes;
// that ends when all is placed, the user clicks, types or scrolls in the view, or after a few
// seconds, when a position beyond the content is held at its end.
void anwenden(QWidget* ansicht, Stand stand);

}  // namespace Ansichtsstand
