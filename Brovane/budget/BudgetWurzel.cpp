/*
 * Switches between the automatic and the manual budget page below a shared header. The mode lives
 * only in the settings: automatikSetzen writes it, then seiteBauen reads it back, discards the
 * current page and builds the other one. Because nothing is cached, the stored value has to be
 * written before the rebuild.
 */
#include "Brovane/budget/BudgetWurzel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QVBoxLayout>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/budget/ManuellesBudgetAnsicht.h"

BudgetWurzel::BudgetWurzel(TilomaDaten& daten, AppModell& konten, QSettings* einstellungen,
                           BudgetAnsicht::Umgebung umgebung, QWidget* eltern)
    : QWidget(eltern), daten_(daten), konten_(konten), einstellungen_(einstellungen), umgebung_(std::move(umgebung)) {
    setObjectName("BudgetWurzel");
    // Settings given for the page itself take precedence; otherwise it shares those that hold the
    // mode.
    if (!umgebung_.einstellungen) umgebung_.einstellungen = einstellungen;
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    auto* kopf = new QWidget(this);
    kopf->setObjectName("budgetKopf");
    kopf->setAutoFillBackground(true);
    kopf->setBackgroundRole(QPalette::AlternateBase);
    auto* h = new QHBoxLayout(kopf);
    h->setContentsMargins(16, 8, 16, 8);
    h->setSpacing(12);
    auswahl_ = new SegmentAuswahl("Budget", kopf);
    auswahl_->segmenteSetzen({"Automatik", "Manuell"}, automatik() ? 0 : 1);
    h->addWidget(auswahl_);
    erklaerung_ = new QLabel(kopf);
    erklaerung_->setTextFormat(Qt::PlainText);
    erklaerung_->setForegroundRole(QPalette::PlaceholderText);
    QFont f = erklaerung_->font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    erklaerung_->setFont(f);
    h->addWidget(erklaerung_);
    h->addStretch();
    layout_->addWidget(kopf);
    auto* linie = new QFrame(this);
    linie->setFrameShape(QFrame::HLine);
    linie->setFrameShadow(QFrame::Sunken);
    layout_->addWidget(linie);

    // Connected after the segments are filled, so setting the initial choice cannot write the mode
    // or build a page early.
    connect(auswahl_, &SegmentAuswahl::gewaehltGeaendert, this, [this](int i) { automatikSetzen(i == 0); });
    seiteBauen();
}

QString BudgetWurzel::modus() const {
    // A missing key counts as "automatik", so a first start opens the wizard. Any other stored
    // text, even with different capitals, leads to the manual page.
    if (einstellungen_) return einstellungen_->value(modusSchluessel, "automatik").toString();
    return QSettings().value(modusSchluessel, "automatik").toString();
}

bool BudgetWurzel::automatik() const { return modus() == QLatin1String("automatik"); }

void BudgetWurzel::automatikSetzen(bool automatik) {
    const QString wert = automatik ? "automatik" : "manuell";
    if (einstellungen_)
        einstellungen_->setValue(modusSchluessel, wert);
    else
        QSettings().setValue(modusSchluessel, wert);
    seiteBauen();
}

void BudgetWurzel::seiteBauen() {
    const bool a = automatik();
    // Brings the selector in line when the mode was changed by a call to automatikSetzen instead
    // of a click.
    auswahl_->waehlen(a ? 0 : 1);
    erklaerung_->setText(a ? "rechnet aus den Konten und schlägt dem iPhone ein Budget vor"
                           : "die Planung der iPhone-App, beidseitig");
    // The page left goes with all its view state.
    if (seite_) {
        layout_->removeWidget(seite_);
        // Hidden at once because deleteLater waits for the event loop; until then the old page
        // would still be visible over the new one. The delay also lets a handler of the old page
        // finish if the switch started there.
        seite_->hide();
        seite_->deleteLater();
    }
    if (a) {
        seite_ = new BudgetAnsicht(daten_, konten_, umgebung_, this);
    } else {
        ManuellesBudgetAnsicht::Umgebung u;
        u.heute = umgebung_.heute;
        u.einstellungen = einstellungen_;
        u.melder = umgebung_.melder;
        seite_ = new ManuellesBudgetAnsicht(daten_, konten_, u, this);
    }
    layout_->addWidget(seite_, 1);
    // Shown now, so the toolbar reads the new page's title on its next turn.
    if (isVisible()) seite_->show();
    Leiste::geaendert(this);
}
