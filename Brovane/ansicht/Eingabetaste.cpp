#include "Brovane/ansicht/Eingabetaste.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Reaches QObject::receivers, which QObject keeps protected.
struct Empfaenger : QObject {
    using QObject::receivers;
};

bool eigeneEingabe(const QWidget* w) {
    const auto* feld = qobject_cast<const QLineEdit*>(w);
    if (!feld) return false;
    int (QObject::*empfaenger)(const char*) const = &Empfaenger::receivers;
    return (feld->*empfaenger)(SIGNAL(returnPressed())) > 0;
}

class Filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && o == parent())
            return Eingabetaste::ausfuehren(static_cast<QWidget*>(o), static_cast<QKeyEvent*>(e));
        return false;
    }
};

}  // namespace

bool Eingabetaste::ausfuehren(QWidget* form, QKeyEvent* e) {
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return false;
    if ((e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    if (eigeneEingabe(QApplication::focusWidget())) return false;
    for (QPushButton* k : form->findChildren<QPushButton*>())
        if (k->isDefault() && k->isVisible() && k->isEnabled()) {
            e->accept();
            k->click();
            return true;
        }
    return false;
}

void Eingabetaste::standardAusfuehren(QWidget* form) { form->installEventFilter(new Filter(form)); }
