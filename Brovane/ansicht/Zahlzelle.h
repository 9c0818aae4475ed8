#pragma once
// A table cell that takes numbers through the one number field (Zahlfeld). A text
// the field refuses is not handed to the model: Return and Tab keep the editor
// open, and the field's reason shows at the cell, as the field says it in a form.
// Escape still cancels. Cells of other kinds may use plain editors under the same
// delegate; only a Zahlfeld editor is checked.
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
    // Whether the editor is a number field that refuses its text; then the field's
    // reason is shown at it.
    bool abgelehnt(QWidget* editor) const;

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;
};
