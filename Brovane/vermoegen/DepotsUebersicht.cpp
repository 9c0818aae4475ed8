/*
 * Shows one depot at a time below a picker that lists depot accounts together with depot files.
 * Picker clicks and the model's two change signals all end in aktualisieren(), which rebuilds the
 * entries, settles the current one and swaps the page only when its id differs from the one shown.
 * A file gets a DepotAnsicht, an account an LVAuswertungAnsicht, an empty list a placeholder. The
 * pick in wahl_ is kept apart from gezeigt_, because the picked entry can be missing from the
 * list.
 */
#include "Brovane/vermoegen/DepotsUebersicht.h"

#include <QVBoxLayout>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Ansichtsstand.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/vermoegen/DepotAnsicht.h"
#include "core/basis/Unicode.h"

// Accounts come first, then files, each in the order given. An account counts as a depot when its
// lower-cased file name contains "_depot_": "X_Depot_1.csv" is in, "Depot.csv" is not.
std::vector<DepotsUebersicht::Eintrag> DepotsUebersicht::eintraege(const std::vector<Konto>& konten,
                                                                   const std::vector<DepotDatei>& depots) {
    std::vector<Eintrag> aus;
    for (const Konto& k : konten)
        if (Unicode::klein(k.dateiname).find("_depot_") != std::string::npos)
            aus.push_back({k.dateiname, qt(k.name()), false});
    for (const DepotDatei& d : depots) aus.push_back({d.dateiname, DepotAnsicht::anzeigeName(d.dateiname), true});
    return aus;
}

// The result points into eintraege and is valid only while that vector stays unchanged. A picked
// id that is gone falls back to the first entry; null comes back only for an empty list.
const DepotsUebersicht::Eintrag* DepotsUebersicht::aktuell(const std::vector<Eintrag>& eintraege,
                                                           const std::optional<std::string>& wahl) {
    if (eintraege.empty()) return nullptr;
    if (wahl)
        for (const Eintrag& e : eintraege)
            if (e.id == *wahl) return &e;
    return &eintraege.front();
}

DepotsUebersicht::DepotsUebersicht(AppModell& modell, TilomaDaten& daten, LVAuswertungAnsicht::Umgebung lv,
                                   QWidget* eltern)
    : QWidget(eltern), modell_(modell), daten_(daten), lv_(std::move(lv)) {
    setObjectName("DepotsUebersicht");
    Leiste::titelSetzen(this, QStringLiteral("Verm\u00f6gen"), QStringLiteral("Depots"));
    spalte_ = new QVBoxLayout(this);
    spalte_->setContentsMargins(0, 0, 0, 0);
    spalte_->setSpacing(0);
    // The margins belong to this wrapper, so hiding it removes the space as well as the picker.
    auswahlRand_ = new QWidget;
    auto* rand = new QHBoxLayout(auswahlRand_);
    rand->setContentsMargins(20, 20, 20, 0);
    auswahl_ = new SegmentAuswahl(QStringLiteral("Depot"));
    auswahl_->setObjectName("DepotAuswahl");
    Ansichtsstand::wahlBehalten(auswahl_);
    rand->addStretch(1);
    rand->addWidget(auswahl_);
    rand->addStretch(1);
    spalte_->addWidget(auswahlRand_);
    connect(auswahl_, &SegmentAuswahl::gewaehltGeaendert, this, [this](int i) {
        if (i >= 0 && i < static_cast<int>(eintraege_.size())) waehlen(eintraege_[static_cast<std::size_t>(i)].id);
    });
    connect(&modell_, &AppModell::kontenChanged, this, &DepotsUebersicht::aktualisieren);
    connect(&modell_, &AppModell::depotsChanged, this, &DepotsUebersicht::aktualisieren);
    aktualisieren();
}

void DepotsUebersicht::waehlen(const std::string& id) {
    wahl_ = id;
    aktualisieren();
}

void DepotsUebersicht::aktualisieren() {
    std::vector<Eintrag> neu = eintraege(modell_.konten(), modell_.depots());
    const Eintrag* a = aktuell(neu, wahl_);
    // Copied out now, because a points into neu, which is moved away below.
    const std::optional<std::string> id = a ? std::optional(a->id) : std::nullopt;
    const bool istDatei = a && a->istDatei;
    if (!gebaut_ || neu != eintraege_) {
        QStringList namen;
        for (const Eintrag& e : neu) namen << e.name;
        auswahl_->segmenteSetzen(namen, a ? static_cast<int>(a - neu.data()) : 0);
    } else if (a) {
        auswahl_->waehlen(static_cast<int>(a - neu.data()));
    }
    eintraege_ = std::move(neu);
    auswahlRand_->setVisible(eintraege_.size() >= 2);
    // A page keeps its own state while its entry stays; another entry makes a new one.
    if (gebaut_ && id == gezeigt_) return;
    // gebaut_ tells the first run, when no page exists yet, from an empty list already shown:
    // gezeigt_ holds no id in both cases.
    gebaut_ = true;
    gezeigt_ = id;
    if (seite_) {
        // deleteLater() waits for the event loop, so the old page is hidden at once to leave its
        // room to the new one.
        seite_->hide();
        seite_->deleteLater();
    }
    if (!id)
        seite_ = new KeinInhalt(QStringLiteral("Noch kein Depot"), "chart.line.uptrend.xyaxis",
                                QStringLiteral("Importiere den EquatePlus-Export oder lege unter Konten ein Konto der "
                                               "Art \u201eDepot\u201c an."));
    else if (istDatei) {
        auto* d = new DepotAnsicht(modell_, id);
        d->ohneEigeneWahl();
        seite_ = d;
    } else {
        // lv_ is passed without a move, as a later switch builds another page from it.
        seite_ = new LVAuswertungAnsicht(modell_, daten_, id, lv_);
        // The pane stays titled as the depots, not as the contracts.
        Leiste::titelSetzen(seite_, QStringLiteral("Verm\u00f6gen"), QStringLiteral("Depots"));
    }
    spalte_->addWidget(seite_, 1);
    seite_->show();
    Leiste::geaendert(this);
}
