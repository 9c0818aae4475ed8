/*
 * Feeds a flat Qt list view from the vault index and paints its rows. The model stores no entry
 * data of its own, just an ordered list of index row numbers, so filtering and sorting mean
 * handing it a new list. A view row is thus translated twice: view row to index row, then index
 * row to entry. The delegate draws from the model's roles and answers tooltips using the same
 * pixel layout, so geometry changes in painting must be carried over to the tooltip zones.
 */
#include "Brovane/tresor/TresorListenModell.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/tresor/TresorFarbe.h"
#include "Brovane/tresor/TresorIndex.h"

TresorListenModell::TresorListenModell(const TresorIndex& index, QObject* eltern)
    : QAbstractListModel(eltern), index_(index) {}

// Replaces the whole list. A model reset makes attached views drop their selection and current
// row, so a caller that wants to keep them has to apply them again afterwards.
void TresorListenModell::setzen(std::vector<int> reihen, bool geheimZeigen) {
    beginResetModel();
    reihen_ = std::move(reihen);
    geheimZeigen_ = geheimZeigen;
    endResetModel();
}

// Avoids the reset when order and lock display are unchanged, so selection and scroll position
// survive. `geaendert` is an index row, not a view row: with reihen_ = {4, 7, 2} and geaendert =
// 7, view row 1 is redrawn.
void TresorListenModell::setzenNach(std::vector<int> reihen, bool geheimZeigen, int geaendert) {
    if (reihen != reihen_ || geheimZeigen != geheimZeigen_) {
        setzen(std::move(reihen), geheimZeigen);
        return;
    }
    if (geaendert < 0) return;
    const auto it = std::find(reihen_.begin(), reihen_.end(), geaendert);
    // The changed entry can be hidden by the current filter; then there is nothing to redraw.
    if (it == reihen_.end()) return;
    const QModelIndex i = index(static_cast<int>(it - reihen_.begin()));
    emit dataChanged(i, i);
}

void TresorListenModell::allesGeaendert() {
    // An empty list has no first or last row to form a range from.
    if (!reihen_.empty()) emit dataChanged(index(0), index(static_cast<int>(reihen_.size()) - 1));
}

// Gives an empty string for a row outside the list, including the -1 of an invalid index.
std::string TresorListenModell::uuid(int zeile) const {
    if (zeile < 0 || zeile >= static_cast<int>(reihen_.size())) return {};
    return index_.zeilen()[static_cast<std::size_t>(reihen_[static_cast<std::size_t>(zeile)])].uuid;
}

// Returns -1 both for a UUID the index doesn't know and for one that is indexed but not in the
// displayed list.
int TresorListenModell::zeileVon(const std::string& uuid) const {
    const int z = index_.zeile(uuid);
    if (z < 0) return -1;
    for (std::size_t i = 0; i < reihen_.size(); ++i)
        if (reihen_[i] == z) return static_cast<int>(i);
    return -1;
}

int TresorListenModell::rowCount(const QModelIndex& eltern) const {
    // Rows have no children; a flat model must report 0 for a valid parent.
    return eltern.isValid() ? 0 : static_cast<int>(reihen_.size());
}

QVariant TresorListenModell::data(const QModelIndex& i, int rolle) const {
    if (!i.isValid() || i.row() >= static_cast<int>(reihen_.size())) return {};
    // The stored number is used unchecked, so the rows must match the current state of the index
    // whenever a view asks for data.
    const TresorIndexZeile& z = index_.zeilen()[static_cast<std::size_t>(reihen_[static_cast<std::size_t>(i.row())])];
    switch (rolle) {
        case Qt::DisplayRole: return z.titel.isEmpty() ? QStringLiteral("(ohne Namen)") : z.titel;
        case Qt::ToolTipRole: return qt(z.art.title());
        case UuidRolle: return qt(z.uuid);
        case UntertitelRolle: return z.untertitel;
        // The kind travels as a plain int; the delegate casts it back to EntryKind::Case.
        case ArtRolle: return static_cast<int>(static_cast<EntryKind::Case>(z.art));
        case GeheimRolle: return geheimZeigen_ && z.geheim;
        case PruefenRolle: return z.pruefen;
        default: return {};
    }
}

QString TresorListenModell::filterText(EntryKind k) {
    switch (k) {
        case EntryKind::password: return QStringLiteral("Passwörter");
        case EntryKind::wlan: return QStringLiteral("WLAN");
        case EntryKind::card: return QStringLiteral("Kreditkarten");
        case EntryKind::key: return QStringLiteral("Verschlüsselungsschlüssel");
        case EntryKind::passkey: return QStringLiteral("Passkeys");
        case EntryKind::info: return QStringLiteral("Informationen");
        case EntryKind::banking: return QStringLiteral("Banking");
        case EntryKind::identity: return QStringLiteral("Identitäten");
        case EntryKind::device: return QStringLiteral("Geräte/Logins");
    }
    // Reached only for a value outside the listed kinds. Leaving out a default lets compilers warn
    // when a new kind is not handled.
    return {};
}

QColor TresorListenModell::farbe(EntryKind k) {
    switch (k) {
        case EntryKind::password: return tresorFarbe();
        case EntryKind::wlan: return QColor(0x30, 0xb0, 0xc7);
        case EntryKind::card: return QColor(0xff, 0x95, 0x00);
        case EntryKind::key: return QColor(0xaf, 0x52, 0xde);
        case EntryKind::passkey: return QColor(0x58, 0x56, 0xd6);
        case EntryKind::info: return QColor(0x8e, 0x8e, 0x93);
        case EntryKind::banking: return QColor(0x34, 0xc7, 0x59);
        case EntryKind::identity: return QColor(0xa2, 0x84, 0x5e);
        case EntryKind::device: return QColor(0x32, 0xad, 0xe6);
    }
    return {};
}

// ---- Delegate

QSize TresorZeilenDelegat::sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const {
    const QFontMetrics fm(o.font);
    // Room for two text lines plus 14 pixels, with or without a subtitle, so rows keep one height:
    // a font height of 16 gives 46.
    return QSize(200, fm.height() * 2 + 14);
}

void TresorZeilenDelegat::paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& i) const {
    QStyleOptionViewItem o = opt;
    initStyleOption(&o, i);
    // initStyleOption has just filled in the title. Clearing text and icon afterwards leaves the
    // style to draw just the background, selection and focus; the content is painted on top.
    o.text.clear();
    o.icon = QIcon();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
    const bool gewaehlt = o.state & QStyle::State_Selected;
    const QRect r = o.rect.adjusted(8, 4, -8, -4);
    const EntryKind art(static_cast<EntryKind::Case>(i.data(TresorListenModell::ArtRolle).toInt()));
    const QRect symbol(r.left(), r.center().y() - 9, 18, 18);
    p->drawPixmap(symbol, getoentesSymbol(art.symbol(), 18, gewaehlt ? o.palette.highlightedText().color()
                                                                        : TresorListenModell::farbe(art)));
    if (i.data(TresorListenModell::GeheimRolle).toBool())
        p->drawPixmap(QRect(symbol.right() - 4, symbol.bottom() - 5, 10, 10), TresorStil::symbol("lock.fill").pixmap(10, 10));
    // Right limit of the text. In a row 200 wide starting at 0 it is 191, or 171 with the warning
    // triangle, while the text starts at x = 35.
    int rechts = r.right();
    if (i.data(TresorListenModell::PruefenRolle).toBool()) {
        const QRect warn(r.right() - 16, r.center().y() - 8, 16, 16);
        p->drawPixmap(warn, getoentesSymbol("exclamationmark.triangle.fill", 16, QColor(0xff, 0x95, 0x00)));
        rechts = warn.left() - 4;
    }
    const int x = symbol.right() + 10;
    const QString untertitel = i.data(TresorListenModell::UntertitelRolle).toString();
    const QColor text = gewaehlt ? o.palette.highlightedText().color() : o.palette.text().color();
    const QFontMetrics fm(o.font);
    p->setPen(text);
    p->setFont(o.font);
    const QString titel = fm.elidedText(i.data(Qt::DisplayRole).toString(), Qt::ElideRight, rechts - x);
    // Without a subtitle the title is centred over the full height instead of sitting in the upper
    // half.
    if (untertitel.isEmpty()) {
        p->drawText(QRect(x, r.top(), rechts - x, r.height()), Qt::AlignVCenter | Qt::AlignLeft, titel);
        return;
    }
    p->drawText(QRect(x, r.top(), rechts - x, r.height() / 2 + 1), Qt::AlignBottom | Qt::AlignLeft, titel);
    QFont klein = o.font;
    klein.setPointSizeF(o.font.pointSizeF() * 0.85);
    p->setFont(klein);
    p->setPen(gewaehlt ? text : QColor(0x6b, 0x6b, 0x70));
    const QFontMetrics km(klein);
    p->drawText(QRect(x, r.top() + r.height() / 2 + 2, rechts - x, r.height() / 2), Qt::AlignTop | Qt::AlignLeft,
                km.elidedText(untertitel, Qt::ElideRight, rechts - x));
}

bool TresorZeilenDelegat::helpEvent(QHelpEvent* e, QAbstractItemView* v, const QStyleOptionViewItem& o,
                                    const QModelIndex& i) {
    // Only the symbol carries the kind's title.
    if (e->type() == QEvent::ToolTip && e->pos().x() - o.rect.left() <= 30) {
        QToolTip::showText(e->globalPos(), i.data(Qt::ToolTipRole).toString(), v);
        return true;
    }
    // The zone reaches slightly past the triangle, whose left edge lies 24 pixels from the row's
    // right edge.
    if (e->type() == QEvent::ToolTip && i.data(TresorListenModell::PruefenRolle).toBool() &&
        o.rect.right() - e->pos().x() <= 28) {
        QToolTip::showText(e->globalPos(), QStringLiteral("Zu prüfen"), v);
        return true;
    }
    // Elsewhere on the row an open tooltip is closed. Returning true without calling the base
    // class keeps it from showing the kind's title across the whole row.
    QToolTip::hideText();
    return true;
}
