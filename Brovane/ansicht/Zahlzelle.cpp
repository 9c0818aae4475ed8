#include "Brovane/ansicht/Zahlzelle.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPoint>
#include <QToolTip>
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
    const QString grund = f->fehler();
    // Below the cell, where the eye is; a tool tip of the field alone would need the mouse.
    // Tied to the table, so that it outlives an editor that closes as focus leaves.
    QToolTip::showText(f->mapToGlobal(QPoint(0, f->height())), grund, f->parentWidget() ? f->parentWidget() : f);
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
