/*
 * Keeps one list of offers per accounts object, as its direct child, and signals only when the
 * list really changes.
 */
#include "Brovane/ausgaben/EinnahmenAngebote.h"

#include <utility>

EinnahmenAngebote& EinnahmenAngebote::von(QObject& konten) {
    if (auto* da = konten.findChild<EinnahmenAngebote*>(QString(), Qt::FindDirectChildrenOnly)) return *da;
    return *new EinnahmenAngebote(&konten);
}

void EinnahmenAngebote::setzen(std::vector<EinnahmenAngebot> liste) {
    if (liste == liste_) return;
    liste_ = std::move(liste);
    emit geaendert();
}
