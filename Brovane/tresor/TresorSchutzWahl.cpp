/*
 * Offers the protections as radio buttons and keeps three things in step: schutz_, the checked
 * button and the explanation. A click and a call from code both go through schutzSetzen; only the
 * click also emits gewaehlt.
 */
#include "Brovane/tresor/TresorSchutzWahl.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Brovane/tresor/TresorFarbe.h"

QString TresorSchutzWahl::erklaerung(Vault::Protection p) {
    switch (p) {
        case Vault::Protection::both:
            return QStringLiteral(
                "Doppelt: innen ChaCha20 (KeePass-Format), außen AES-256-GCM mit eigenem Schlüssel. Wer die Datei "
                "knacken will, muss beide Schichten brechen. KeePassXC öffnet sie nach dem Entpacken.");
        case Vault::Protection::chacha20:
            return QStringLiteral("Einfach: eine reine KeePass-Datei (KDBX 4) mit ChaCha20. KeePassXC öffnet sie direkt.");
        case Vault::Protection::aes256:
            return QStringLiteral("Einfach: eine reine KeePass-Datei (KDBX 4) mit AES-256. KeePassXC öffnet sie direkt.");
    }
    return {};
}

TresorSchutzWahl::TresorSchutzWahl(QWidget* eltern) : QWidget(eltern) {
    auto* spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(6);
    auto* titel = new QLabel(QStringLiteral("Verschlüsselung"));
    spalte->addWidget(titel);
    gruppe_ = new QButtonGroup(this);
    // The order must match Vault::allProtections, because the button's index is its id and the
    // click handler uses that id to look up the value. Reordering one alone would put a label on
    // the wrong protection.
    const QString texte[] = {QStringLiteral("Beide: ChaCha20 + AES-256 (Standard)"), QStringLiteral("Nur ChaCha20"),
                             QStringLiteral("Nur AES-256")};
    for (int i = 0; i < 3; ++i) {
        auto* k = new QRadioButton(texte[i]);
        gruppe_->addButton(k, i);
        spalte->addWidget(k);
    }
    erklaerung_ = TresorStil::text(QString(), TresorStil::Art::kleinNeben);
    erklaerung_->setWordWrap(true);
    spalte->addWidget(erklaerung_);
    // idClicked fires for a user's click but not for setChecked, so schutzSetzen can be called
    // here without a loop.
    connect(gruppe_, &QButtonGroup::idClicked, this, [this](int id) {
        const Vault::Protection p = Vault::allProtections[static_cast<std::size_t>(id)];
        schutzSetzen(p);
        emit gewaehlt(p);
    });
    gruppe_->button(0)->setChecked(true);
    erklaerung_->setText(erklaerung(schutz_));
}

// p must be contained in Vault::allProtections, since the button is used without a null test.
void TresorSchutzWahl::schutzSetzen(Vault::Protection p) {
    schutz_ = p;
    knopf(p)->setChecked(true);
    erklaerung_->setText(erklaerung(p));
}

// Searches by value rather than casting the enum, so the enumerators' numbers need not equal the
// button ids. A value outside the list gives nullptr.
QRadioButton* TresorSchutzWahl::knopf(Vault::Protection p) const {
    for (std::size_t i = 0; i < Vault::allProtections.size(); ++i)
        if (Vault::allProtections[i] == p) return static_cast<QRadioButton*>(gruppe_->button(static_cast<int>(i)));
    return nullptr;
}
