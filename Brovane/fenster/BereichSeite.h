#pragma once
// The detail pane's page for an area: the area switcher with the meter
// settings pane beside it. The page stays while the user moves from area to
// area, so mode picker, file choice and an open settings pane carry over.
#include <QWidget>

#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/fenster/DetailSpalte.h"

class RechteSeite;

class BereichSeite : public QWidget, public RoutenAnsicht {
    Q_OBJECT
public:
    // The route must be of kind bereich; `routen` must outlive the page.
    BereichSeite(const BereichAnsicht::Routen& routen, BereichAnsicht::Quelle quelle, const DetailRoute& route,
                 QWidget* eltern = nullptr);

    void routeSetzen(const DetailRoute& route) override;
    BereichAnsicht* bereich() const { return bereich_; }
    RechteSeite* seite() const { return seite_; }

private:
    BereichAnsicht* bereich_;
    RechteSeite* seite_;
};
