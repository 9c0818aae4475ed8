/*
 * Builds the settings dialog once and then keeps it in step with the session through a single
 * method, aktualisieren. Typing in the password fields and the session's change signals all lead
 * there, and it derives visibility, texts and the button state afresh from the session and the
 * fields. User actions go the other way: a chosen protection and a new second password are handed
 * to the session. The session must outlive the dialog, which holds it by reference.
 */
#include "Brovane/tresor/TresorEinstellungen.h"

#include "Brovane/tresor/GeheimerText.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/tresor/PasswoerterModell.h"
#include "Brovane/tresor/PasswortFeld.h"
#include "Brovane/tresor/TresorFarbe.h"
#include "Brovane/tresor/TresorSchutzWahl.h"
#include "Brovane/tresor/TresorStaerke.h"
#include "VaultCore/PasswordStrength.h"

TresorEinstellungen::TresorEinstellungen(PasswoerterModell& session, QWidget* eltern)
    : QDialog(eltern), session_(session) {
    using TresorStil::Art;
    setObjectName("TresorEinstellungen");
    setWindowTitle(QStringLiteral("Einstellungen"));
    setFixedSize(580, 600);
    // Created before the password fields, since both receive it, and so share one switch.
    zeigen_ = new ZeigenSchalter(this);
    auto* spalte = new QVBoxLayout(this);

    auto* verschluesselung = new QGroupBox(QStringLiteral("Verschlüsselung"));
    auto* v = new QVBoxLayout(verschluesselung);
    schutz_ = new TresorSchutzWahl;
    v->addWidget(schutz_);
    v->addWidget(TresorStil::text(QStringLiteral("Die Umstellung gilt ab dem nächsten Speichern."), Art::kleinNeben));
    spalte->addWidget(verschluesselung);

    zweites_ = new QGroupBox(QStringLiteral("Zweites Master-Passwort"));
    auto* z = new QVBoxLayout(zweites_);
    entsperrt_ = TresorStil::text(
        QStringLiteral("🔒 Mit dem geheimen Passwort entsperrt: allgemeine und geheime Einträge sichtbar"), Art::normal);
    entsperrt_->setWordWrap(true);
    z->addWidget(entsperrt_);
    // A widget of its own around the set-up controls, so that aktualisieren can hide them in one
    // call and leave just the unlocked hint in the group.
    einrichtenTeil_ = new QWidget;
    auto* e = new QVBoxLayout(einrichtenTeil_);
    e->setContentsMargins(0, 0, 0, 0);
    QLabel* erklaerung = TresorStil::text(
        QStringLiteral("Ein zweites Passwort zeigt zusätzlich geheime Einträge; mit dem jetzigen sieht man sie nicht. Wer "
                       "nur das jetzige kennt, erkennt nicht, dass es einen geheimen Teil gibt. Lässt sich nur in den "
                       "ersten 14 Tagen nach dem Anlegen einrichten."),
        Art::kleinNeben);
    erklaerung->setWordWrap(true);
    e->addWidget(erklaerung);
    geheim_ = new PasswortFeld(QStringLiteral("Zweites Master-Passwort"), zeigen_);
    geheim2_ = new PasswortFeld(QStringLiteral("Wiederholen"), zeigen_);
    e->addWidget(geheim_);
    e->addWidget(geheim2_);
    staerke_ = new TresorStaerke;
    e->addWidget(staerke_);
    verschieden_ = TresorStil::text(QStringLiteral("Die Passwörter sind verschieden."), Art::rot);
    e->addWidget(verschieden_);
    einrichten_ = new QPushButton(QStringLiteral("Einrichten"));
    e->addWidget(einrichten_, 0, Qt::AlignLeft);
    meldung_ = TresorStil::text(QString(), Art::rot);
    meldung_->setWordWrap(true);
    e->addWidget(meldung_);
    z->addWidget(einrichtenTeil_);
    spalte->addWidget(zweites_);

    auto* ablage = new QGroupBox(QStringLiteral("Ablage"));
    auto* f = new QFormLayout(ablage);
    // Read once here; aktualisieren refreshes the number of backups but not this path.
    datei_ = TresorStil::wert(qt(session_.store().fileURL().string()), false);
    sicherungen_ = TresorStil::text(QString(), Art::normal);
    f->addRow(TresorStil::text(QStringLiteral("Datei"), Art::neben), datei_);
    f->addRow(TresorStil::text(QStringLiteral("Sicherungen"), Art::neben), sicherungen_);
    spalte->addWidget(ablage);
    spalte->addStretch(1);

    auto* unten = new QHBoxLayout;
    unten->addStretch(1);
    auto* fertig = new QPushButton(QStringLiteral("Fertig"));
    // Enter presses this button, unless another button that can act as default has the focus.
    fertig->setDefault(true);
    unten->addWidget(fertig);
    spalte->addLayout(unten);

    connect(fertig, &QPushButton::clicked, this, &QDialog::accept);
    connect(schutz_, &TresorSchutzWahl::gewaehlt, this, [this](Vault::Protection p) { session_.schutzAendern(p); });
    connect(geheim_, &PasswortFeld::textGeaendert, this, &TresorEinstellungen::aktualisieren);
    connect(geheim2_, &PasswortFeld::textGeaendert, this, &TresorEinstellungen::aktualisieren);
    connect(einrichten_, &QPushButton::clicked, this, &TresorEinstellungen::einrichten);
    for (auto signal : {&PasswoerterModell::busyChanged}) connect(&session_, signal, this, &TresorEinstellungen::aktualisieren);
    connect(&session_, &PasswoerterModell::messageChanged, this, &TresorEinstellungen::aktualisieren);
    connect(&session_, &PasswoerterModell::tresorChanged, this, &TresorEinstellungen::aktualisieren);
    connect(&session_, &PasswoerterModell::revisionChanged, this, &TresorEinstellungen::aktualisieren);
    // The signals report later changes only, so the first state has to be fetched by hand.
    aktualisieren();
}

// Can be called at any time and in any order, because it keeps no state of its own between calls.
void TresorEinstellungen::aktualisieren() {
    schutz_->schutzSetzen(session_.schutz());
    const bool geheimOffen = session_.secret() != nullptr;
    // Three cases: with the secret part open, the group shows just the hint; with it closed but a
    // second password still possible, it shows the set-up controls; otherwise the whole group
    // disappears.
    zweites_->setVisible(geheimOffen || session_.zweitesPasswortMoeglich());
    entsperrt_->setVisible(geheimOffen);
    einrichtenTeil_->setVisible(!geheimOffen);
    const QString g = geheim_->text(), g2 = geheim2_->text();
    // The temporary wrapper lives until the end of this statement, so its text is valid while the
    // strength is computed.
    const double bits = PasswordStrength::bits(GeheimerText(g).text);
    staerke_->setVisible(!g.isEmpty());
    staerke_->bitsSetzen(bits);
    // Silent while the repetition is still empty, so the red line does not appear before the user
    // has begun to repeat.
    verschieden_->setVisible(!g2.isEmpty() && g2 != g);
    // The button needs equal, non-empty entries of at least 50 bits and an idle session: 49.9 bits
    // leave it disabled, 50 enable it. The busy check keeps a second run from being started by
    // click while one is under way.
    einrichten_->setEnabled(!g.isEmpty() && g == g2 && bits >= 50 && !session_.busy());
    meldung_->setText(session_.message().value_or(QString()));
    meldung_->setVisible(session_.message().has_value());
    // The 20 is fixed text and not read from the session, so it must be changed here if the number
    // of kept backups changes.
    sicherungen_->setText(QString::number(session_.sicherungen().size()) + QStringLiteral(" (die letzten 20 bleiben)"));
}

// Does not compare the two fields or rate the password itself; for clicks, the enabled state set
// in aktualisieren takes care of that. Other callers must meet the same conditions first.
void TresorEinstellungen::einrichten() {
    QPointer<TresorEinstellungen> selbst(this);
    session_.zweitesPasswortEinrichten(geheim_->text(), [selbst](bool ok) {
        // The result may arrive after the dialog was closed and deleted, which turns the guarded
        // pointer null. After a failure the fields keep their text, so the user can try again
        // without retyping.
        if (!selbst || !ok) return;
        selbst->geheim_->leeren();
        selbst->geheim2_->leeren();
    });
}
