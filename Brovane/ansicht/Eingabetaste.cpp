/*
 * Gives the Return and Escape presses that focused fields leave unanswered to the buttons of a
 * form. Both filters sit on the form itself, so a child's key reaches them only after passing up
 * the parent chain. Either way Return ends in ausfuehren, while FormFilter also handles Escape and
 * the first focus. The filters are children of their form and are destroyed with it.
 */
#include "Brovane/ansicht/Eingabetaste.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

namespace {

// Reaches QObject::receivers, which QObject keeps protected.
struct Empfaenger : QObject {
    using QObject::receivers;
};

// Counts the slots connected to returnPressed; a null widget or another kind of field gives false.
bool eigeneEingabe(const QWidget* w) {
    const auto* feld = qobject_cast<const QLineEdit*>(w);
    if (!feld) return false;
    // The using-declaration makes the name accessible, yet the pointer still has QObject's type,
    // so it can be called on a plain QLineEdit.
    int (QObject::*empfaenger)(const char*) const = &Empfaenger::receivers;
    return (feld->*empfaenger)(SIGNAL(returnPressed())) > 0;
}

class Filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // The parent is the form given in standardAusfuehren, which makes the cast to QWidget
        // valid.
        if (e->type() == QEvent::KeyPress && o == parent())
            return Eingabetaste::ausfuehren(static_cast<QWidget*>(o), static_cast<QKeyEvent*>(e));
        return false;
    }
};

// Escape and Return that the fields leave, and the focus into the form when it first shows,
// so that a key pressed right after opening reaches it.
class FormFilter : public QObject {
public:
    FormFilter(QWidget* form, QAbstractButton* abbrechen) : QObject(form), abbrechen_(abbrechen) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* form = static_cast<QWidget*>(parent());
        if (o != form) return false;
        if (e->type() == QEvent::Show && !gezeigt_) {
            gezeigt_ = true;
            // Not while the user types elsewhere (a form rebuilt beside a field in use).
            QWidget* f = QApplication::focusWidget();
            // Focus on a button elsewhere moves into the form; focus in a text field elsewhere, or
            // already on a child of the form, stays.
            if (!f || (!form->isAncestorOf(f) && !schreibfeld(f))) ersterFokus(form);
            return false;
        }
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // Only the keypad flag is ignored, so Shift+Escape passes on.
        if (k->key() == Qt::Key_Escape && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (!abbrechen_ || !abbrechen_->isVisible() || !abbrechen_->isEnabled()) return false;
            k->accept();
            abbrechen_->click();
            return true;
        }
        return Eingabetaste::ausfuehren(form, k);
    }

private:
    // The first field or button in the form's tab order.
    static void ersterFokus(QWidget* form) {
        // The focus chain is a ring through the whole window, hence the ancestor test and the stop
        // on returning to the form.
        for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain())
            if (form->isAncestorOf(w) && w->isVisibleTo(form) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus(Qt::TabFocusReason);
                return;
            }
    }
    static bool schreibfeld(const QWidget* w) {
        return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
               qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
    }

    // Becomes null when the button is deleted, and Escape then passes on.
    QPointer<QAbstractButton> abbrechen_;
    bool gezeigt_ = false;
};

}  // namespace

bool Eingabetaste::ausfuehren(QWidget* form, QKeyEvent* e) {
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return false;
    // Enter on the number pad carries KeypadModifier, so it is masked out before the comparison.
    if ((e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    if (eigeneEingabe(QApplication::focusWidget())) return false;
    for (QPushButton* k : form->findChildren<QPushButton*>())
        if (k->isDefault() && k->isVisible() && k->isEnabled()) {
            e->accept();
            // The clicked slot may delete buttons in the list, so nothing in it is touched
            // afterwards.
            k->click();
            return true;
        }
    return false;
}

void Eingabetaste::standardAusfuehren(QWidget* form) { form->installEventFilter(new Filter(form)); }

void Eingabetaste::formular(QWidget* form, QAbstractButton* abbrechen) {
    form->installEventFilter(new FormFilter(form, abbrechen));
}
