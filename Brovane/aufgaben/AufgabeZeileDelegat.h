#pragma once
// The look of the task table's rows: the title cell with its colour dot, struck-through
// or red title, details line and check-list count; the marks of importance and urgency;
// the week and day headers. It paints what the model computed and computes nothing.
#include <QStyledItemDelegate>

class AufgabeZeileDelegat : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // One height for every row: a title line and a caption line, so scrolling a long
    // list never measures rows.
    static int zeilenHoehe(const QFont& schrift);

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void titelZeichnen(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void kopfZeichnen(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void markenZeichnen(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const;
};
