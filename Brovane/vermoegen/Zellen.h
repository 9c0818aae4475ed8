#pragma once
// What the loans and life-insurance pages share: number cells in item models with
// one delegate (colours, dimming, second lines, band chips), fixed-height tables
// inside a scrolling page, figure blocks, percent texts and the explanation box.
#include <QAbstractTableModel>
#include <QColor>
#include <QLabel>
#include <QLayout>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QFont>
#include <QRect>
#include <QTableView>
#include <optional>
#include <utility>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/vermoegen/LVSicht.h"

// "3,55 %" (no-break space) with exactly `stellen` fraction digits; "–" when not finite.
QString prozentText(double wert, int stellen);
// "+" above 0, then prozentText; a negative value brings its own minus.
QString vorzeichenProzent(double wert, int stellen);
// The band's meaning as spoken: "negativ", "unter dem Garantiezins", "über dem Garantiezins".
QString bandBedeutung(LVFarbe band);
QColor bandFarbe(LVFarbe band);
// Red below 0, green above 0, none (primary) at 0 or without a value.
QColor betragsFarbe(const std::optional<Dezimal>& betrag);
QColor quotenFarbe(const std::optional<double>& quote);
QColor gruenFarbe();

namespace farben {
QColor primaer();
QColor sekundaer();
QColor tertiaer();
}  // namespace farben

// One table cell; an empty text shows the tertiary "–".
struct Zelle {
    QString text;
    QColor farbe;  // invalid: primary
    bool fett = false;
    bool kursiv = false;
    bool links = false;  // names; figures sit at the trailing edge
    std::optional<LVFarbe> band;  // the text as a band chip
    QString notiz;       // beside the text, small and secondary ("Ø 3 Jahre", "→ 30,11 € mtl.")
    QString kapsel;      // a capsule beside the text ("Prognose")
    bool hand = false;   // the orange hand: hand-entered rows
    QString unten;       // a second line, small and secondary
    std::optional<LVFarbe> untenBand;  // the second line as a small band chip
    QString untenNotiz;
    QString hilfe;       // tooltip
    QString zugang;      // accessible text; empty: built from the parts
};

class ZellenModell : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int zelleRolle = Qt::UserRole + 1;
    static constexpr int waehlbarRolle = Qt::UserRole + 2;

    explicit ZellenModell(QObject* eltern = nullptr) : QAbstractTableModel(eltern) {}

    void setzen(QStringList spalten, std::vector<std::vector<Zelle>> zeilen, std::vector<QString> ids,
                std::vector<bool> waehlbar = {});
    int rowCount(const QModelIndex& eltern = {}) const override;
    int columnCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& i, int rolle) const override;
    QVariant headerData(int abschnitt, Qt::Orientation o, int rolle) const override;
    Qt::ItemFlags flags(const QModelIndex& i) const override;

    const Zelle* zelle(int zeile, int spalte) const;
    QString id(int zeile) const;
    int zeileVon(const QString& id) const;
    // The visible text of a cell as read aloud (tests and accessibility).
    QString text(int zeile, int spalte) const;
    // Titles broken onto two lines at the space nearest their middle, for narrow panes.
    void kopfUmbrechen(bool an);
    static QString zweiZeilig(const QString& titel);

private:
    QStringList spalten_;
    std::vector<std::vector<Zelle>> zeilen_;
    std::vector<QString> ids_;
    std::vector<bool> waehlbar_;
    bool umbrechen_ = false;
};

class ZellenDelegat : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override;
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override;
    // Height of a cell with a second line (a figure with a chip or a note below it), margins included.
    static int zweiZeilenHoehe(const QFont& f);
    // Line boxes of such a cell in `r`: the figure above, the line below it, never overlapping.
    static std::pair<QRect, QRect> zweiZeilen(const QRect& r, const QFont& f);
};

// A table of fixed height inside a scrolling page: rows of `zeilenHoehe` (taller when a cell
// has a second line that would not fit), a 40-point header, at most `hoechstens` high (0: no
// limit; beyond it the table scrolls itself).
class ZellenTabelle : public QTableView {
    Q_OBJECT
public:
    ZellenTabelle(int zeilenHoehe, int hoechstens = 0, QWidget* eltern = nullptr);
    ZellenModell* modell() const { return modell_; }
    void hoeheAnpassen();
    // Column widths: minimum and ideal (0: automatic).
    void breitenSetzen(const std::vector<std::pair<int, int>>& breiten);
    int sollHoehe() const;
    // The height of each row: `zeilenHoehe`, or what two-line cells need.
    int zeilenHoehe() const;
    // A height of its own whatever the rows (0: computed from the rows).
    void festeHoeheSetzen(int hoehe);

private:
    ZellenModell* modell_;
    int zeilenHoehe_;
    int hoechstens_;
    int feste_ = 0;
    std::vector<std::pair<int, int>> breiten_;
    void resizeEvent(QResizeEvent* e) override;
};

// A label that shows text from files or the user as typed.
QLabel* textLabel(const QString& text, QWidget* eltern = nullptr);
// Title (subheadline, secondary), value (title 3, semibold, in `farbe`), note (caption, secondary).
QWidget* kennzahl(const QString& titel, const QString& wert, const QColor& farbe = {}, const QString& notiz = {});
// "So wird gerechnet" and the texts below it, on a soft rounded box.
QWidget* erklaerBox(const QStringList& texte);
// The band chip: text in a tinted capsule, read aloud with its meaning.
QLabel* bandChip(const QString& text, LVFarbe band, bool gross);
// Caption-sized font.
QFont kleineSchrift(const QFont& basis, double faktor = 0.85);

// Figure blocks left to right, top-aligned, a new row when the next would reach past the edge.
class KennzahlFluss : public QLayout {
public:
    KennzahlFluss(QWidget* eltern, int waagrecht, int senkrecht);
    ~KennzahlFluss() override;
    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int i) const override { return i >= 0 && i < items_.size() ? items_[i] : nullptr; }
    QLayoutItem* takeAt(int i) override { return i >= 0 && i < items_.size() ? items_.takeAt(i) : nullptr; }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int breite) const override { return anordnen(QRect(0, 0, breite, 0), false); }
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect& r) override;

private:
    int anordnen(const QRect& r, bool setzen) const;
    QList<QLayoutItem*> items_;
    int waagrecht_;
    int senkrecht_;
};
