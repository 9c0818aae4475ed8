#pragma once
// A table cell that takes numbers through the one number field (Zahlfeld). A text
// the field refuses is not handed to the model: Return and Tab keep the editor
// open with the field marked and its reason shown at the cell and in the field's
// tool tip, as in a form. Escape still cancels. Return and Escape go to the open
// editor before any shortcut of the page around the table. Cells of other kinds
// may use plain editors under the same delegate; only a Zahlfeld editor is checked.
#include <QStyledItemDelegate>

class QWidget;
class Zahlfeld;
struct Zahlregel;

class Zahlzelle : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The editor of a number cell: the field with the given rule, without a frame.
    static Zahlfeld* feld(QWidget* eltern, const Zahlregel& regel);
    // Whether the editor is a number field that refuses its text.
    bool abgelehnt(QWidget* editor) const;

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;
};
