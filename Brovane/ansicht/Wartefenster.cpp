#include "Brovane/ansicht/Wartefenster.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

Wartefenster::Wartefenster(QWidget* eltern) : QDialog(eltern) {
    setObjectName("Wartefenster");
    setWindowTitle(QStringLiteral("Noch nicht gespeichert"));
    setWindowModality(Qt::ApplicationModal);
    auto* l = new QVBoxLayout(this);
    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setMinimumWidth(360);
    l->addWidget(text_);
    auto* balken = new QProgressBar(this);
    balken->setRange(0, 0);
    balken->setTextVisible(false);
    l->addWidget(balken);
    auto* knoepfe = new QDialogButtonBox(this);
    QPushButton* abbrechen = knoepfe->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    abbrechen->setObjectName("Abbrechen");
    connect(knoepfe, &QDialogButtonBox::rejected, this, &Wartefenster::reject);
    l->addWidget(knoepfe);
}

void Wartefenster::zeigen(const QString& text) {
    text_->setText(text);
    if (isVisible()) return;
    vorher_ = QApplication::activeWindow();
    open();
}

bool Wartefenster::event(QEvent* e) {
    // The window that held the keys when this one took them, which is not always the one active
    // when it was asked to show: a window shown just before may have been activated in between.
    if (e->type() == QEvent::WindowActivate) {
        if (QWidget* w = QApplication::focusWidget(); w && w->window() != this) vorher_ = w->window();
    }
    return QDialog::event(e);
}

void Wartefenster::done(int ergebnis) {
    // A window the user went to meanwhile keeps the keys.
    const bool hatteTasten = isActiveWindow() || !QApplication::activeWindow();
    QDialog::done(ergebnis);
    // Otherwise they go back to the window the user was working in, which the system does not
    // always activate again by itself.
    if (QPointer<QWidget> w = std::exchange(vorher_, nullptr); hatteTasten && w && w->isVisible())
        w->activateWindow();
}

QString Wartefenster::text() const { return text_->text(); }

void Wartefenster::reject() {
    QDialog::reject();
    emit abgebrochen();
}
