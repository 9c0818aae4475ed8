/*
 * Lays out the locked state of the vault window and hands the typed master password to the
 * session. It keeps no unlock state of its own: the session's busy, message and key-derivation
 * signals and each edit of the input lead to aktualisieren, which reads the state afresh and sets
 * the controls from it. The input is emptied when the session calls back and when the widget is
 * hidden.
 */
#include "Brovane/tresor/TresorEntsperren.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/tresor/PasswoerterModell.h"
#include "Brovane/tresor/PasswortFeld.h"
#include "Brovane/tresor/TresorFarbe.h"

TresorEntsperren::TresorEntsperren(PasswoerterModell& session, QWidget* eltern) : QWidget(eltern), session_(session) {
    setObjectName("TresorEntsperren");
    auto* spalte = new QVBoxLayout(this);
    spalte->setSpacing(16);
    spalte->addStretch(1);
    auto* schloss = new QLabel;
    schloss->setPixmap(getoentesSymbol("lock.fill", 48, tresorFarbe()));
    spalte->addWidget(schloss, 0, Qt::AlignHCenter);
    spalte->addWidget(TresorStil::text(QStringLiteral("Passwörter sind gesperrt"), TresorStil::Art::titel2), 0,
                      Qt::AlignHCenter);
    zeigen_ = new ZeigenSchalter(this);
    feld_ = new PasswortFeld(QStringLiteral("Master-Passwort"), zeigen_);
    feld_->setFixedWidth(340);
    spalte->addWidget(feld_, 0, Qt::AlignHCenter);
    knopf_ = new QPushButton(QStringLiteral("Entsperren"));
    knopf_->setMinimumWidth(120);
    knopf_->setDefault(true);
    spalte->addWidget(knopf_, 0, Qt::AlignHCenter);
    arbeitet_ = new QProgressBar;
    arbeitet_->setRange(0, 0);
    arbeitet_->setMaximumWidth(120);
    arbeitet_->setMaximumHeight(6);
    arbeitet_->setTextVisible(false);
    spalte->addWidget(arbeitet_, 0, Qt::AlignHCenter);
    abbrechen_ = new QPushButton(QStringLiteral("Abbrechen"));
    spalte->addWidget(abbrechen_, 0, Qt::AlignHCenter);
    meldung_ = TresorStil::text(QString(), TresorStil::Art::rot);
    meldung_->setWordWrap(true);
    meldung_->setAlignment(Qt::AlignHCenter);
    meldung_->setMaximumWidth(420);
    // Centred between stretches rather than by alignment, so the wrapped lines get their height.
    auto* mitte = new QHBoxLayout;
    mitte->addStretch(1);
    mitte->addWidget(meldung_, 100);
    mitte->addStretch(1);
    spalte->addLayout(mitte);
    spalte->addStretch(1);

    connect(feld_, &PasswortFeld::textGeaendert, this, &TresorEntsperren::aktualisieren);
    connect(feld_, &PasswortFeld::abgeschickt, this, &TresorEntsperren::entsperren);
    connect(knopf_, &QPushButton::clicked, this, &TresorEntsperren::entsperren);
    connect(&session_, &PasswoerterModell::busyChanged, this, &TresorEntsperren::aktualisieren);
    connect(&session_, &PasswoerterModell::messageChanged, this, &TresorEntsperren::aktualisieren);
    connect(&session_, &PasswoerterModell::ableitungChanged, this, &TresorEntsperren::aktualisieren);
    connect(abbrechen_, &QPushButton::clicked, &session_, &PasswoerterModell::ableitungAbbrechen);
    // No signal has arrived yet, so the controls are brought into line with the session once by
    // hand; this needs all of them built.
    aktualisieren();
}

void TresorEntsperren::aktualisieren() {
    knopf_->setEnabled(!feld_->text().isEmpty() && !session_.busy());
    arbeitet_->setVisible(session_.busy());
    // A long key derivation shows how far it is, and can be stopped.
    const std::optional<double> ableitung = session_.busy() ? session_.ableitung() : std::nullopt;
    if (ableitung) {
        // The fraction is spread over 1000 steps, so 0.25 stands at 250.
        arbeitet_->setRange(0, 1000);
        arbeitet_->setValue(static_cast<int>(*ableitung * 1000));
        arbeitet_->setFixedWidth(240);
    } else {
        // Qt draws a range of 0 to 0 as a moving bar without an end. setFixedWidth above set both
        // the minimum and the maximum to 240, so both have to be put back or the bar would stay
        // wide.
        arbeitet_->setRange(0, 0);
        arbeitet_->setMinimumWidth(0);
        arbeitet_->setMaximumWidth(120);
    }
    abbrechen_->setVisible(ableitung.has_value());
    meldung_->setText(session_.message().value_or(QString()));
    meldung_->setVisible(session_.message().has_value());
}

// Reached from the input's own signal too, which the disabled button does not hold back, so an
// empty text is turned away here again.
void TresorEntsperren::entsperren() {
    const QString pw = feld_->text();
    if (pw.isEmpty()) return;
    QPointer<TresorEntsperren> selbst(this);
    // The QPointer turns null when the widget is deleted, so a callback that comes later touches
    // nothing.
    session_.entsperren(pw, [selbst] {
        if (selbst) selbst->feld_->leeren();
    });
}

void TresorEntsperren::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A spontaneous event comes from the window system, such as a restored window; then the
    // message and the focus stay as they were.
    if (e->spontaneous()) return;
    session_.setMessage(std::nullopt);
    feld_->eingabe()->setFocus();
}

void TresorEntsperren::hideEvent(QHideEvent* e) {
    // Minimising keeps what was typed, while a hide by the program empties the input.
    if (!e->spontaneous()) feld_->leeren();
    QWidget::hideEvent(e);
}
