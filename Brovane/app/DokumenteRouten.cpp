/*
 * Connects two factories to the main window: document routes of the detail pane get a document
 * view that stays and takes each new location, and the areas' route "DokumentDetails" gets a panel
 * for the area's file.
 */
#include "Brovane/app/DokumenteRouten.h"

#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/dokumente/DokumentDetails.h"
#include "Brovane/fenster/DetailSpalte.h"
#include "Brovane/fenster/Hauptfenster.h"

namespace {

// A list route keeps its view and hands it the next list's file.
class DokumentRoute : public DokumentAnsicht, public RoutenAnsicht {
public:
    DokumentRoute(const DetailRoute& r, DokumentAnsicht::Umgebung u) : DokumentAnsicht(r.ort, std::move(u)) {}
    void routeSetzen(const DetailRoute& r) override { urlSetzen(r.ort); }
};

}  // namespace

void DokumenteRouten::registrieren(Hauptfenster& fenster, DokumentAnsicht::Umgebung umgebung) {
    fenster.detailSpalte()->fabrikSetzen(DetailRoute::Ansicht::dokument, [umgebung](const DetailRoute& r) -> QWidget* {
        return new DokumentRoute(r, umgebung);
    });
    fenster.bereichRouten().registrieren("DokumentDetails", [](const BereichAnsicht::Eingaben& e) {
        return new DokumentDetails(e.datei);
    });
    // The registration can come after an area is already on screen; if that area shows this very
    // route, it is told to refresh.
    if (auto* bereich = fenster.detailSpalte()->findChild<BereichAnsicht*>())
        if (bereich->aktuelleRoute().ansicht == QLatin1String("DokumentDetails")) bereich->datenGeaendert();
}
