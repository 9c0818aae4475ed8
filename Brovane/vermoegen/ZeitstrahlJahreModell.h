#pragma once
// The timeline's year list: one row per projected year, the detail lines of an expanded
// year as its children (or one "Keine Einträge in diesem Jahr." line), painted by one
// delegate. The texts of a row are made here, where tests can read them.
#include <QAbstractItemModel>
#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "core/vermoegen/ZeitstrahlAktien.h"
#include "core/vermoegen/ZeitstrahlDepotStand.h"
#include "core/vermoegen/ZeitstrahlEintrag.h"
#include "core/vermoegen/ZeitstrahlJahr.h"

// How a text is coloured.
enum class ZeitFarbe { primaer, sekundaer, gruen, rot, blass };

struct ZeitText {
    QString text;
    ZeitFarbe farbe = ZeitFarbe::primaer;
    bool klein = false;
    QString hilfe;
    bool operator==(const ZeitText&) const = default;
};

// What the switches change.
struct ZeitAnzeige {
    bool nachSteuer = false;
    bool preiseHeute = false;
    std::int64_t aktuellesJahr = 0;
};

struct ZeitJahrZeile {
    std::int64_t jahr = 0;
    bool aktuell = false;
    bool vergangen = false;
    // Columns "Tagesgeld", "Immobilien (Rest)", "Rente einmalig", "Rente monatlich", line by line.
    std::array<std::vector<ZeitText>, 4> spalten;
    std::vector<QString> chips;
};

struct ZeitDetailZeile {
    bool knoepfe = false;  // the line has an entry: check and pencil
    bool erledigt = false;
    QString tag;           // "05.03."
    QString spalte;
    QString titel;
    std::vector<ZeitText> betrag;  // empty: an empty slot
    QString hakenHilfe;
    QString stiftHilfe;
};

namespace ZeitstrahlZeilen {
ZeitJahrZeile jahr(const ZeitstrahlJahr& j, const ZeitAnzeige& a, const std::map<std::int64_t, ZeitstrahlAktien>& aktien,
                   const std::optional<ZeitstrahlDepotStand>& depot);
ZeitDetailZeile detail(const ZeitstrahlDetail& d, const std::optional<ZeitstrahlEintrag>& eintrag);
}  // namespace ZeitstrahlZeilen

class ZeitstrahlJahreModell : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr int jahrRolle = Qt::UserRole + 1;      // the year of a row, or of a detail's row
    static constexpr int detailRolle = Qt::UserRole + 2;    // index in the year's details; -1: the empty line
    using Nachschlagen = std::function<std::optional<ZeitstrahlEintrag>(const ZeitstrahlDetail&)>;

    explicit ZeitstrahlJahreModell(Nachschlagen nachschlagen, QObject* eltern = nullptr);

    void setzen(const std::vector<ZeitstrahlJahr>& jahre, const std::map<std::int64_t, ZeitstrahlAktien>& aktien,
                const std::optional<ZeitstrahlDepotStand>& depot, const ZeitAnzeige& anzeige);
    // Only how the rows read (the switches).
    void anzeigeSetzen(const ZeitAnzeige& anzeige);

    const ZeitJahrZeile* jahrZeile(int zeile) const;
    // The detail line under a child index; none for the empty line.
    std::optional<ZeitDetailZeile> detailZeile(const QModelIndex& i) const;
    const ZeitstrahlDetail* detail(const QModelIndex& i) const;
    int zeileVon(std::int64_t jahr) const;

    QModelIndex index(int zeile, int spalte, const QModelIndex& eltern = {}) const override;
    QModelIndex parent(const QModelIndex& kind) const override;
    int rowCount(const QModelIndex& eltern = {}) const override;
    int columnCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& i, int rolle) const override;

private:
    void neuAufbauen();

    Nachschlagen nachschlagen_;
    std::vector<ZeitstrahlJahr> jahre_;
    std::map<std::int64_t, ZeitstrahlAktien> aktien_;
    std::optional<ZeitstrahlDepotStand> depot_;
    ZeitAnzeige anzeige_;
    std::vector<ZeitJahrZeile> zeilen_;
};

class ZeitstrahlDelegat : public QStyledItemDelegate {
    Q_OBJECT
public:
    using Breiten = std::array<int, 5>;
    // The widths of the year row's columns 1 to 5 where there is room; column 6 takes the rest.
    static constexpr Breiten breiten{56, 150, 140, 190, 120};
    // Space before the text of columns 2 to 5, so that neighbouring figures never touch.
    static constexpr int luecke = 12;
    // What the texts of columns 1 to 5 need: written on one line, and with lines split at " · ".
    struct Bedarf {
        Breiten ganz{};
        Breiten schmal{};
        int chip = 0;  // the widest milestone chip
    };

    ZeitstrahlDelegat(std::function<bool(std::int64_t)> offen, QObject* eltern = nullptr);
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override;
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override;
    bool editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& o, const QModelIndex& i) override;
    bool helpEvent(QHelpEvent* e, QAbstractItemView* v, const QStyleOptionViewItem& o, const QModelIndex& i) override;

    // Hit areas of a detail line within its rectangle.
    static QRect hakenRect(const QRect& zeile);
    static QRect stiftRect(const QRect& zeile);

    static Bedarf bedarf(const ZeitstrahlJahreModell& m, const QFont& schrift);
    // Widths for a row of that width: the ideal ones where they fit beside the widest chip, else
    // the columns shrink to what their texts need, and then the milestones to a narrow column
    // before a text goes onto a second line.
    static Breiten breitenFuer(int zeilenBreite, const Bedarf& b);
    // The lines a text takes in a column of that text width: split at " · " when it does not fit.
    static QStringList zeilen(const QString& text, const QFontMetrics& fm, int breite);
    // The column rectangles of a year row.
    static std::array<QRect, 6> spalten(const QRect& zeile, const Breiten& b);
    // The chips' places in column 6 (wrapped onto more lines when they do not fit side by side).
    static std::vector<QRect> chipRects(const QStringList& chips, const QFont& schrift, const QRect& spalte);

    void breitenSetzen(const Breiten& b) { breiten_ = b; }
    const Breiten& aktuelleBreiten() const { return breiten_; }

signals:
    void jahrGeklickt(std::int64_t jahr);
    void hakenGeklickt(const QModelIndex& i);
    void stiftGeklickt(const QModelIndex& i);

private:
    std::function<bool(std::int64_t)> offen_;
    Breiten breiten_ = breiten;
};

// The header row above the list; its columns follow the delegate's widths.
class ZeitstrahlKopf : public QWidget {
public:
    explicit ZeitstrahlKopf(const ZeitstrahlDelegat* delegat, QWidget* eltern = nullptr);
    QSize sizeHint() const override;
    // The header texts of columns 1 to 6.
    static const std::array<QString, 6>& titel();
    static QFont schrift(const QFont& basis);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    const ZeitstrahlDelegat* delegat_;
};
