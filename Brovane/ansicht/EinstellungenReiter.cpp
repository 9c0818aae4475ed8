/*
 * Shows one of two suggestion tables beneath a segment switch. The choice lives in the settings
 * rather than in a member: a click goes to aktuellSetzen, which stores it, and bereichBauen reads
 * it back through aktuell when it creates the new area. The search text is kept here so that it
 * outlives each area.
 */
#include "Brovane/ansicht/EinstellungenReiter.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QSettings>
#include <QVBoxLayout>

#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/ansicht/Text.h"

namespace {

// The position is the segment's index, on which the constructor and aktuellSetzen both rely.
const Funktion reiter[] = {Funktion::essensVorschlaege, Funktion::ausgabenVorschlaege};

}  // namespace

// The routes are held by reference and must outlive this widget; the source is moved into its
// member, so later code uses quelle_.
EinstellungenReiter::EinstellungenReiter(const BereichAnsicht::Routen& routen, BereichAnsicht::Quelle quelle,
                                         const QString& suche, QWidget* eltern)
    : QWidget(eltern), routen_(routen), quelle_(std::move(quelle)), suche_(suche) {
    setObjectName("EinstellungenReiter");
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    auto* zeile = new QHBoxLayout;
    zeile->setContentsMargins(12, 8, 12, 8);
    auswahl_ = new SegmentAuswahl(QStringLiteral("Tabelle"), this);
    auswahl_->segmenteSetzen({qt(reiter[0].titel()), qt(reiter[1].titel())}, aktuell() == reiter[1] ? 1 : 0);
    zeile->addStretch(1);
    zeile->addWidget(auswahl_);
    zeile->addStretch(1);
    l->addLayout(zeile);

    auto* linie = new QFrame(this);
    linie->setFrameShape(QFrame::HLine);
    linie->setFrameShadow(QFrame::Sunken);
    l->addWidget(linie);

    // Connected after the segments are filled, so filling them cannot reach aktuellSetzen.
    connect(auswahl_, &SegmentAuswahl::gewaehltGeaendert, this, [this](int i) { aktuellSetzen(reiter[i == 1 ? 1 : 0]); });
    bereichBauen();
}

QString EinstellungenReiter::reiterRoh() const {
    if (quelle_.einstellungen) return quelle_.einstellungen->value(reiterSchluessel, "essensVorschlaege").toString();
    return QSettings().value(reiterSchluessel, "essensVorschlaege").toString();
}

// An unknown stored text falls back to essensVorschlaege.
Funktion EinstellungenReiter::aktuell() const {
    return reiterRoh() == QLatin1String("ausgabenVorschlaege") ? Funktion::ausgabenVorschlaege
                                                               : Funktion::essensVorschlaege;
}

void EinstellungenReiter::aktuellSetzen(Funktion f) {
    const QString roh = qt(f.rawValue());
    if (quelle_.einstellungen)
        quelle_.einstellungen->setValue(reiterSchluessel, roh);
    else
        QSettings().setValue(reiterSchluessel, roh);
    auswahl_->waehlen(f == reiter[1] ? 1 : 0);
    // Choosing the function already shown keeps the existing area; the setting must be written
    // before this point because bereichBauen reads it.
    if (bereich_ && bereich_->funktion() == f) return;
    bereichBauen();
}

void EinstellungenReiter::sucheSetzen(const QString& suche) {
    suche_ = suche;
    if (bereich_) bereich_->sucheSetzen(suche);
}

void EinstellungenReiter::bereichBauen() {
    // A new tab builds its switcher and table editor afresh.
    if (bereich_) {
        // deleteLater waits for the event loop, so hiding keeps the old area from showing beside
        // the new one.
        bereich_->hide();
        bereich_->deleteLater();
    }
    bereich_ = new BereichAnsicht(routen_, quelle_, aktuell(), suche_, this);
    layout()->addWidget(bereich_);
    // A child created under an already visible parent stays hidden until shown.
    bereich_->show();
}
