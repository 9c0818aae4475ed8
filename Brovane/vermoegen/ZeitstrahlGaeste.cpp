// The views the timeline hosts: the entry form and the planning panel in its right column,
// the check-off sheet. Each closes through the view's state (entwurfSetzen(std::nullopt),
// planungOffenSetzen(false), abhakenSetzen(std::nullopt)).
#include "Brovane/vermoegen/ZeitstrahlAnsicht.h"
#include "Brovane/vermoegen/ZeitstrahlFormulare.h"

QWidget* ZeitstrahlAnsicht::formularBauen(const ZeitstrahlEntwurf& entwurf) {
    return new ZeitstrahlFormular(daten(), entwurf, [this] { entwurfSetzen(std::nullopt); });
}

QWidget* ZeitstrahlAnsicht::planungBauen() {
    return new ZeitstrahlPlanung(daten(), [this] { planungOffenSetzen(false); });
}

QDialog* ZeitstrahlAnsicht::abhakenBlattBauen(const ZeitstrahlAbhaken& ziel) {
    return new ZeitstrahlAbhakenBlatt(daten(), ziel, this);
}
