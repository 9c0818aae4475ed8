/*
 * Paints cards made of text lines as rows of a list view. The model keeps the cards and hands the
 * delegate a raw pointer to one of them through karteRolle; the delegate measures the card in
 * sizeHint and draws it in paint. Both walk the lines with the same fonts, margin and gap, so a
 * change to one has to be made in the other or lines are cut. New cards go in through setzen,
 * which resets the model and ends the life of the pointers handed out before.
 */
#include "Brovane/haushalt/Kartenliste.h"

#include <QFontDatabase>
#include <QPainter>
#include <QStyledItemDelegate>

using namespace haushaltStil;

namespace {

constexpr int zeilenAbstand = 5;
constexpr int rand = 8;
constexpr int rahmenBreite = 80;

QFont zeilenSchrift(const KartenZeile& z, const QFont& basis) {
    QFont f = schrift(z.schrift, basis);
    if (z.fett) f.setWeight(QFont::DemiBold);
    return f;
}

// The platform's fixed-width font in the size and weight of `f`, so that digits line up across
// cards. setWeight comes after setBold because setBold sets a weight of its own, and a DemiBold
// line would otherwise come out Bold.
QFont ziffernSchrift(const QFont& f) {
    QFont m = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m.setPointSizeF(f.pointSizeF());
    m.setBold(f.bold());
    m.setWeight(f.weight());
    return m;
}

class KartenDelegat : public QStyledItemDelegate {
public:
    explicit KartenDelegat(QListView* liste) : QStyledItemDelegate(liste), liste_(liste) {}

    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        const auto* k = static_cast<const Karte*>(i.data(ZaehlerKartenModell::karteRolle).value<const void*>());
        // Top and bottom margin plus the line heights, with the gap only between lines: lines of
        // 17 and 14 give 16 + 17 + 5 + 14 = 52.
        int h = 2 * rand;
        if (k) {
            for (std::size_t n = 0; n < k->zeilen.size(); ++n)
                h += QFontMetrics(zeilenSchrift(k->zeilen[n], o.font)).height() + (n ? zeilenAbstand : 0);
        }
        // As wide as the list shows, so that the right column never leaves the pane.
        return {std::max(0, liste_->viewport()->width() - 1), h};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        const auto* k = static_cast<const Karte*>(i.data(ZaehlerKartenModell::karteRolle).value<const void*>());
        if (!k) return;
        p->save();
        const QColor text = o.palette.color(QPalette::Text);
        int y = o.rect.top() + rand;
        const int links = o.rect.left() + 14;
        const int rechts = o.rect.right() - 14;
        for (const KartenZeile& z : k->zeilen) {
            const QFont f = zeilenSchrift(z, o.font);
            const int h = QFontMetrics(f).height();
            // The right edge still free on this line. It moves left past the frame and then the
            // right text: with `rechts` at 300 and a frame of 80, the right text ends at 212.
            int r = rechts;
            if (!z.rahmen.isEmpty()) {
                const QFont m = ziffernSchrift(f);
                const int b = std::max(rahmenBreite, QFontMetrics(m).horizontalAdvance(z.rahmen));
                p->setFont(m);
                p->setPen(z.farbeRahmen.isValid() ? z.farbeRahmen : sekundaer());
                p->drawText(QRect(r - b, y, b, h), Qt::AlignRight | Qt::AlignVCenter, z.rahmen);
                r -= b + 8;
            }
            if (!z.rechts.isEmpty()) {
                const QFont m = z.ziffern ? ziffernSchrift(f) : f;
                const int b = QFontMetrics(m).horizontalAdvance(z.rechts);
                p->setFont(m);
                p->setPen(z.farbeRechts.isValid() ? z.farbeRechts : text);
                p->drawText(QRect(r - b, y, b, h), Qt::AlignRight | Qt::AlignVCenter, z.rechts);
                r -= b + 12;
            }
            p->setFont(f);
            p->setPen(z.farbe.isValid() ? z.farbe : text);
            int x = links;
            const QFontMetrics fm(f);
            // Draws one part from `x` up to `r`, shortened with an ellipsis if needed, and moves
            // `x` on by the drawn width plus the gap. The width is held at 0 once no room is left.
            auto teil = [&](const QString& s) {
                const QString gekuerzt = fm.elidedText(s, Qt::ElideRight, std::max(0, r - x));
                p->drawText(QRect(x, y, std::max(0, r - x), h), Qt::AlignLeft | Qt::AlignVCenter, gekuerzt);
                x += fm.horizontalAdvance(gekuerzt) + z.abstand;
            };
            if (!z.links.isEmpty()) teil(z.links);
            for (const QString& s : z.teile) teil(s);
            y += h + zeilenAbstand;
        }
        p->setPen(QColor(0, 0, 0, 30));
        p->drawLine(o.rect.left() + 14, o.rect.bottom(), o.rect.right() - 14, o.rect.bottom());
        p->restore();
    }

private:
    QListView* liste_;
};

}  // namespace

void ZaehlerKartenModell::setzen(std::vector<Karte> karten) {
    beginResetModel();
    karten_ = std::move(karten);
    endResetModel();
}

QVariant ZaehlerKartenModell::data(const QModelIndex& i, int rolle) const {
    if (!i.isValid() || i.row() >= static_cast<int>(karten_.size())) return {};
    const Karte& k = karten_[static_cast<std::size_t>(i.row())];
    // Points into karten_ and is valid only until the next setzen, so it must be used at once and
    // not kept.
    if (rolle == karteRolle) return QVariant::fromValue(static_cast<const void*>(&k));
    if (rolle == Qt::AccessibleTextRole || rolle == Qt::DisplayRole) {
        QStringList teile;
        for (const KartenZeile& z : k.zeilen) {
            QStringList zeile{z.links};
            for (const QString& t : z.teile) zeile << t;
            if (!z.rechts.isEmpty()) zeile << z.rechts;
            if (!z.rahmen.isEmpty()) zeile << z.rahmen;
            teile << zeile.join(QLatin1Char(' '));
        }
        return teile.join(QLatin1Char('\n'));
    }
    return {};
}

Kartenliste::Kartenliste(QWidget* eltern) : QListView(eltern) {
    modell_ = new ZaehlerKartenModell(this);
    setModel(modell_);
    setItemDelegate(new KartenDelegat(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUniformItemSizes(false);
    setFrameShape(QFrame::NoFrame);
    // Lays the rows out again on a resize, so that sizeHint is asked for the new width.
    setResizeMode(QListView::Adjust);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}
