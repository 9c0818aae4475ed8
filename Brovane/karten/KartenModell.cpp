/*
 * Serves a list of cards to a table view, one row per card. setzen() replaces the whole list under
 * a model reset, and data() reads text, colour dot, highlight and font from it for the asked role.
 * The highlighted card is remembered by its id and not by its row, so the mark stays with the card
 * when the list is replaced.
 */
#include "Brovane/karten/KartenModell.h"

#include <QApplication>
#include <QColor>
#include <QFontDatabase>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include "Brovane/ansicht/Text.h"
#include "Brovane/karten/KartenFormular.h"

void KartenModell::setzen(std::vector<KartenEintrag> karten) {
    // An equal list causes no reset, which would cost an attached view its selection.
    if (karten == karten_) return;
    beginResetModel();
    karten_ = std::move(karten);
    endResetModel();
}

int KartenModell::zeile(const std::string& id) const {
    for (std::size_t i = 0; i < karten_.size(); ++i)
        if (karten_[i].id == id) return static_cast<int>(i);
    return -1;
}

void KartenModell::markieren(std::optional<std::string> id) {
    if (id == markiert_) return;
    // The old row is looked up before markiert_ changes, so both the row losing the highlight and
    // the one gaining it are repainted. An id not in the list gives -1 and sends no signal.
    const int alt = markiert_ ? zeile(*markiert_) : -1;
    markiert_ = std::move(id);
    const int neu = markiert_ ? zeile(*markiert_) : -1;
    for (int z : {alt, neu})
        if (z >= 0) emit dataChanged(index(z, 0), index(z, columnCount() - 1), {Qt::BackgroundRole});
}

int KartenModell::rowCount(const QModelIndex& eltern) const {
    return eltern.isValid() ? 0 : static_cast<int>(karten_.size());
}

int KartenModell::columnCount(const QModelIndex& eltern) const { return eltern.isValid() ? 0 : 5; }

QVariant KartenModell::data(const QModelIndex& index, int rolle) const {
    if (!index.isValid() || index.row() >= static_cast<int>(karten_.size())) return {};
    const KartenEintrag& k = karten_[static_cast<std::size_t>(index.row())];
    if (rolle == Qt::DisplayRole) {
        switch (index.column()) {
            case 0: return qt(k.karte);
            case 1: return qt(k.person);
            case 2: return qt(k.ablauf);
            case 3: return qt(k.nummer);
            case 4: return k.qr ? QStringLiteral("QR") : QStringLiteral("Barcode");
        }
    }
    if (rolle == Qt::DecorationRole && index.column() == 0) {
        QPixmap punkt(10, 10);
        punkt.fill(Qt::transparent);
        QPainter p(&punkt);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kartenFarbe(k.farbe));
        p.drawEllipse(QRectF(0, 0, 10, 10));
        return punkt;
    }
    if (rolle == Qt::BackgroundRole && markiert_ && k.id == *markiert_) {
        QColor farbe = QApplication::palette().color(QPalette::Highlight);
        farbe.setAlpha(90);
        return farbe;
    }
    if (rolle == Qt::FontRole && index.column() == 3) return QFontDatabase::systemFont(QFontDatabase::FixedFont);
    return {};
}

QVariant KartenModell::headerData(int abschnitt, Qt::Orientation richtung, int rolle) const {
    if (richtung != Qt::Horizontal || rolle != Qt::DisplayRole) return {};
    // Same order as the columns in data(); the bound of 5 here and columnCount() go with it.
    static const char* const titel[] = {"Karte", "Person", "Ablauf", "Nummer", "Art"};
    if (abschnitt < 0 || abschnitt >= 5) return {};
    return QString::fromUtf8(titel[abschnitt]);
}
