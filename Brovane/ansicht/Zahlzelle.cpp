#include "Brovane/ansicht/Zahlzelle.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include "Brovane/ansicht/Zahlfeld.h"

Zahlfeld* Zahlzelle::feld(QWidget* eltern, const Zahlregel& regel) {
    auto* f = new Zahlfeld(eltern, regel);
    f->setFrame(false);
    return f;
}

bool Zahlzelle::abgelehnt(QWidget* editor) const {
    auto* f = qobject_cast<Zahlfeld*>(editor);
    if (!f || f->gueltig()) return false;
    // The field marks itself and names the reason in its tool tip, as in a form.
    return true;
}

bool Zahlzelle::eventFilter(QObject* objekt, QEvent* ereignis) {
    auto* editor = qobject_cast<QWidget*>(objekt);
    if (editor && ereignis->type() == QEvent::KeyPress) {
        const int taste = static_cast<QKeyEvent*>(ereignis)->key();
        const bool schliesst = taste == Qt::Key_Return || taste == Qt::Key_Enter || taste == Qt::Key_Tab ||
                               taste == Qt::Key_Backtab;
        // The editor stays open with what was typed.
        if (schliesst && abgelehnt(editor)) return true;
    }
    return QStyledItemDelegate::eventFilter(objekt, ereignis);
}
