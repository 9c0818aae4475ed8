#pragma once
// The item model of the entry list: the rows of the vault index that the
// current filter and search show, and the delegate that draws them (kind
// symbol with lock mark, title, subtitle, review mark).
#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <string>
#include <vector>

#include "VaultCore/EntryKind.h"

class TresorIndex;

class TresorListenModell : public QAbstractListModel {
    Q_OBJECT
public:
    enum Rolle { UuidRolle = Qt::UserRole + 1, UntertitelRolle, ArtRolle, GeheimRolle, PruefenRolle };

    explicit TresorListenModell(const TresorIndex& index, QObject* eltern = nullptr);
    // The index rows to show, in this order; `geheimZeigen`: lock marks while the hidden part is open.
    void setzen(std::vector<int> reihen, bool geheimZeigen);
    // The same, after a step that changed at most the index row `geaendert`
    // (-1: none): rows in the same order are redrawn in place, not reset.
    void setzenNach(std::vector<int> reihen, bool geheimZeigen, int geaendert);
    // Every row shown may look different (a flag came in).
    void allesGeaendert();
    const std::vector<int>& reihen() const { return reihen_; }
    std::string uuid(int zeile) const;
    int zeileVon(const std::string& uuid) const;

    int rowCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& i, int rolle) const override;

    // Filter label, colour of the row symbol.
    static QString filterText(EntryKind k);
    static QColor farbe(EntryKind k);

private:
    const TresorIndex& index_;
    std::vector<int> reihen_;
    bool geheimZeigen_ = false;
};

class TresorZeilenDelegat : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override;
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override;
    bool helpEvent(QHelpEvent* e, QAbstractItemView* v, const QStyleOptionViewItem& o, const QModelIndex& i) override;
};
