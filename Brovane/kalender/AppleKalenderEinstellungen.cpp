/*
 * Puts the calendar sync's settings on a form and keeps it in step with the model. Edits go
 * straight to the AppleKalender setters, and the model's change signals lead back to
 * aktualisieren, which refills the widgets. Switching on or off takes a detour: the click is
 * undone, a question goes out through melder_, and the callback with the answer makes the model
 * calls. vorschau_ and ausschalten_ mark an open question, so that a second click opens no second
 * one.
 */
#include "Brovane/kalender/AppleKalenderEinstellungen.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "Brovane/ansicht/Text.h"
#include "Brovane/kalender/AppleKalender.h"
#include "Brovane/speicher/TilomaDaten.h"

namespace {

// Plain text format shows a status message letter by letter, even when part of it looks like
// markup.
QLabel* nebenText(const QString& text, QWidget* eltern) {
    auto* l = new QLabel(text, eltern);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, p.color(QPalette::PlaceholderText));
    l->setPalette(p);
    return l;
}

}  // namespace

AppleKalenderEinstellungen::AppleKalenderEinstellungen(TilomaDaten& daten, AppleKalender& kalender, Melder melder,
                                                       QWidget* eltern)
    : QWidget(eltern), daten_(daten), kalender_(kalender), melder_(melder ? std::move(melder) : standardMelder(this)) {
    auto* spalte = new QVBoxLayout(this);

    auto* erster = new QGroupBox(this);
    auto* form = new QFormLayout(erster);
    schalter_ = new QCheckBox(QStringLiteral("Aufgaben mit Datum in den Kalender schreiben"), erster);
    form->addRow(schalter_);
    nameFeld_ = new QLineEdit(erster);
    form->addRow(QStringLiteral("Name des Kalenders"), nameFeld_);
    erledigte_ = new QCheckBox(QStringLiteral("Erledigte Aufgaben im Kalender behalten (mit Haken)"), erster);
    form->addRow(erledigte_);
    spalte->addWidget(erster);
    spalte->addWidget(nebenText(
        QStringLiteral("Einseitig: Brovane schreibt, der Kalender ändert keine Aufgabe. Im Kalender geänderte oder "
                       "gelöschte Termine werden beim nächsten Abgleich wiederhergestellt. Mit Uhrzeit entsteht ein "
                       "Termin zur genauen Zeit (ohne Dauer 60 Minuten), sonst ein ganztägiger. Alarm: bei Terminen "
                       "mit Uhrzeit 15 Minuten vorher, bei ganztägigen 3 Tage vorher; Jährliches wiederholt sich "
                       "jedes Jahr. Über iCloud erscheinen die Termine auch auf dem iPhone; Tiloma schreibt dort in "
                       "denselben Kalender."),
        this));

    // This section shows while the sync is on, the next one while it is off and a status is left
    // to read.
    anAbschnitt_ = new QGroupBox(this);
    auto* anForm = new QFormLayout(anAbschnitt_);
    statusWert_ = nebenText({}, anAbschnitt_);
    anForm->addRow(QStringLiteral("Status"), statusWert_);
    jetzt_ = new QPushButton(QStringLiteral("Jetzt abgleichen"), anAbschnitt_);
    anForm->addRow(jetzt_);
    spalte->addWidget(anAbschnitt_);

    ausAbschnitt_ = new QGroupBox(this);
    auto* ausSpalte = new QVBoxLayout(ausAbschnitt_);
    hinweis_ = nebenText({}, ausAbschnitt_);
    ausSpalte->addWidget(hinweis_);
    spalte->addWidget(ausAbschnitt_);
    spalte->addStretch(1);

    // The switch shows the model; a click only asks.
    connect(schalter_, &QCheckBox::clicked, this, &AppleKalenderEinstellungen::schalterGeklickt);
    // textEdited reports typing but not setText, so the refill in aktualisieren does not write the
    // name back to the model.
    connect(nameFeld_, &QLineEdit::textEdited, this, [this](const QString& t) { kalender_.nameSetzen(utf8(t)); });
    connect(erledigte_, &QCheckBox::clicked, this, [this](bool an) { kalender_.erledigteBehaltenSetzen(an); });
    connect(jetzt_, &QPushButton::clicked, this, [this] { kalender_.abgleichen(); });
    for (auto signal : {&AppleKalender::anChanged, &AppleKalender::nameChanged,
                        &AppleKalender::erledigteBehaltenChanged, &AppleKalender::statusChanged})
        connect(&kalender_, signal, this, &AppleKalenderEinstellungen::aktualisieren);
    aktualisieren();
}

void AppleKalenderEinstellungen::aktualisieren() {
    schalter_->setChecked(kalender_.an());
    // setText moves the cursor to the end. After typing, nameChanged comes back here with the text
    // already in the field; without the comparison, a correction in the middle of the name would
    // lose its place.
    if (utf8(nameFeld_->text()) != kalender_.name()) nameFeld_->setText(qt(kalender_.name()));
    erledigte_->setChecked(kalender_.erledigteBehalten());
    const bool an = kalender_.an();
    const QString status = qt(kalender_.status());
    statusWert_->setText(status.isEmpty() ? QStringLiteral("Noch nicht abgeglichen") : status);
    hinweis_->setText(status);
    anAbschnitt_->setVisible(an);
    ausAbschnitt_->setVisible(!an && !status.isEmpty());
}

// The click has already flipped the box, so it first goes back to the model's state. With the sync
// off, gewollt is true and an() false: the tick disappears and the question opens. The tick
// returns through anChanged once the answer has switched the model on.
void AppleKalenderEinstellungen::schalterGeklickt(bool gewollt) {
    schalter_->setChecked(kalender_.an());
    if (gewollt && !kalender_.an())
        einschaltenFragen();
    else if (!gewollt && kalender_.an())
        ausschaltenFragen();
}

void AppleKalenderEinstellungen::einschaltenFragen() {
    if (!kalender_.zugriffAnfragen() || vorschau_) return;
    // Set before melder_ is called, since the callback clears it. A count of 0 also marks the
    // question as open: the test above asks for a value, not for its size.
    vorschau_ = kalender_.anzahlTermine(daten_.aufgaben());
    Meldung frage;
    frage.text = QString::number(static_cast<qlonglong>(*vorschau_)) +
                 QStringLiteral(" Aufgaben mit Datum in den Kalender „") + qt(kalender_.name()) +
                 QStringLiteral("“ schreiben?");
    frage.informativ = QStringLiteral("Es entsteht ein eigener Kalender; andere Kalender bleiben unberührt.");
    frage.knoepfe = {QStringLiteral("Abgleich einschalten"), QStringLiteral("Abbrechen")};
    QPointer<AppleKalenderEinstellungen> selbst(this);
    // The number is the position in knoepfe. vorschau_ is cleared before it is looked at, so
    // cancelling also makes way for the next question.
    melder_(frage, [selbst](int knopf) {
        if (!selbst) return;
        selbst->vorschau_.reset();
        if (knopf != 0) return;
        AppleKalender& k = selbst->kalender_;
        // The order matters: abgleichStarten does nothing while the sync is off, and runs wait for
        // a first task list.
        k.anSetzen(true);
        k.letzteAufgabenSetzen(selbst->daten_.aufgaben());
        k.abgleichStarten();
        k.abgleichen();
    });
}

void AppleKalenderEinstellungen::ausschaltenFragen() {
    if (ausschalten_) return;
    ausschalten_ = true;
    Meldung frage;
    frage.text = QStringLiteral("Abgleich ausschalten");
    frage.informativ = QStringLiteral("Soll der Kalender „") + qt(kalender_.name()) +
                       QStringLiteral("“ mit allen Terminen entfernt werden?");
    frage.knoepfe = {QStringLiteral("Ausschalten, Termine behalten"), QStringLiteral("Ausschalten und Kalender entfernen"),
                     QStringLiteral("Abbrechen")};
    QPointer<AppleKalenderEinstellungen> selbst(this);
    // 0 keeps the events, 1 has them removed, and any other answer leaves the sync on.
    melder_(frage, [selbst](int knopf) {
        if (!selbst) return;
        selbst->ausschalten_ = false;
        if (knopf == 0) selbst->kalender_.ausschalten(false);
        if (knopf == 1) selbst->kalender_.ausschalten(true);
    });
}
