/*
 * Places the area switcher inside a RechteSeite and connects the two. Whether the settings are
 * open is state of the switcher; the right side asks for it, closes it and obtains its content
 * through the three functions passed here, and the switcher's change signal makes it ask again.
 * Later routes alter the existing switcher instead of building a new one.
 */
#include "Brovane/fenster/BereichSeite.h"

#include <QVBoxLayout>

#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/fenster/RechteSeite.h"

BereichSeite::BereichSeite(const BereichAnsicht::Routen& routen, BereichAnsicht::Quelle quelle, const DetailRoute& route,
                           QWidget* eltern)
    : QWidget(eltern) {
    setObjectName("BereichAnsicht");
    bereich_ = new BereichAnsicht(routen, std::move(quelle), route.funktion.value_or(Funktion::aufgaben), route.suche);
    BereichAnsicht* b = bereich_;
    seite_ = new RechteSeite(
        b, [b] { return b->zaehlerEinstellungen(); }, [b] { b->zaehlerEinstellungenSetzen(false); },
        [b] {
            // The inner function reads area, mode and search when it builds the widget, not when
            // this page is constructed, so the settings match the switcher's state at that time.
            return RechteSeite::Seite{QStringLiteral("zaehler"), [b]() -> QWidget* {
                                          BereichAnsicht::Eingaben e;
                                          e.funktion = b->funktion();
                                          e.modus = b->modus();
                                          e.suche = b->suche();
                                          // A missing factory and a factory that returns null both
                                          // lead to the placeholder below, which carries the same
                                          // name as the factory key.
                                          if (const auto* f = b->routen().fabrik(QStringLiteral("NebenkostenEinstellungen")))
                                              if (QWidget* w = (*f)(e)) return w;
                                          auto* p = new KeinInhalt(QStringLiteral("Zähler"), "gearshape",
                                                                   QStringLiteral("Zähler anlegen, Emoji, Farben"));
                                          p->setObjectName("NebenkostenEinstellungen");
                                          return p;
                                      }};
        },
        this);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(seite_);
    connect(b, &BereichAnsicht::zaehlerEinstellungenChanged, seite_, &RechteSeite::aktualisieren);
}

void BereichSeite::routeSetzen(const DetailRoute& route) {
    // A route without a function keeps the current area, while the search is taken over from every
    // route.
    if (route.funktion) bereich_->funktionSetzen(*route.funktion);
    bereich_->sucheSetzen(route.suche);
}
