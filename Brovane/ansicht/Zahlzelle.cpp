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
    return f && !f->gueltig();
}

bool Zahlzelle::eventFilter(QObject* objekt, QEvent* ereignis) {
    auto* editor = qobject_cast<QWidget*>(objekt);
    const auto typ = ereignis->type();
    if (editor && (typ == QEvent::KeyPress || typ == QEvent::ShortcutOverride)) {
        auto* taste = static_cast<QKeyEvent*>(ereignis);
        const int k = taste->key();
        const bool eingabe = k == Qt::Key_Return || k == Qt::Key_Enter;
        if (typ == QEvent::ShortcutOverride) {
            // Return and Escape belong to the open editor: a shortcut of the page around the
            // table (a step's "Weiter", a pane's Escape) would otherwise take them, move the
            // focus away and so close the editor without a word.
            const auto mods = taste->modifiers() & ~Qt::KeypadModifier;
            if ((eingabe || k == Qt::Key_Escape) && mods == Qt::NoModifier) {
                taste->accept();
                return true;
            }
        } else if ((eingabe || k == Qt::Key_Tab || k == Qt::Key_Backtab) && abgelehnt(editor)) {
            // The editor stays open with what was typed; the field is marked, and the reason
            // shows below the cell, where the eye is, as well as in the field's tool tip.
            auto* f = static_cast<Zahlfeld*>(editor);
            QToolTip::showText(f->mapToGlobal(QPoint(0, f->height())), f->fehler(), f);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(objekt, ereignis);
}
