#pragma once
// The timeline's year list: one row per projected year, the detail lines of an expanded
// year as its children (or one "Keine Einträge in diesem Jahr." line), painted by one
// delegate. The texts of a row are made here, where tests can read them.
#include <QAbstractItemModel>
#include <QColor>
#include <QRect>
#include <QString>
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
    // Widths of the year row's columns 1 to 5; column 6 takes the rest.
    static constexpr std::array<int, 5> breiten{56, 150, 140, 190, 120};

    ZeitstrahlDelegat(std::function<bool(std::int64_t)> offen, QObject* eltern = nullptr);
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override;
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override;
    bool editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& o, const QModelIndex& i) override;
    bool helpEvent(QHelpEvent* e, QAbstractItemView* v, const QStyleOptionViewItem& o, const QModelIndex& i) override;

    // Hit areas of a detail line within its rectangle.
    static QRect hakenRect(const QRect& zeile);
    static QRect stiftRect(const QRect& zeile);

signals:
    void jahrGeklickt(std::int64_t jahr);
    void hakenGeklickt(const QModelIndex& i);
    void stiftGeklickt(const QModelIndex& i);

private:
    std::function<bool(std::int64_t)> offen_;
};

// The header row above the list.
class ZeitstrahlKopf : public QWidget {
public:
    explicit ZeitstrahlKopf(QWidget* eltern = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
};
