#pragma once
// Draws the sidebar's rows: the count badge at the right edge, the menu
// button of the section headers, and the focus frame only on the selected
// row. Category names are edited in a field with the placeholder "Name".
#include <QStyledItemDelegate>

class SeitenleistenDelegat : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Where the row's menu button sits.
    static QRect menueRechteck(const QRect& zeile);

    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override;
    QWidget* createEditor(QWidget* eltern, const QStyleOptionViewItem& o, const QModelIndex& i) const override;
    bool editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& o, const QModelIndex& i) override;
    bool helpEvent(QHelpEvent* e, QAbstractItemView* v, const QStyleOptionViewItem& o, const QModelIndex& i) override;

signals:
    // The menu button of a header row was clicked.
    void menueGeklickt(const QModelIndex& index, const QPoint& global);

protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override;
};
