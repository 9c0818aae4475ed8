/*
 * Registers with the main window's routing how the task views are built, and supplies the page
 * that shows a plain task list in the detail pane. registrieren first fills gaps in the
 * environment from the window, then stores factories that copy it and hold the data by reference,
 * and last refreshes an area already on screen. The list page keeps one AufgabenAnsicht: a route
 * with the same view passes its search on, another view replaces the list.
 */
#include "Brovane/aufgaben/AufgabenRouten.h"

#include <QPointer>
#include <QVBoxLayout>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/aufgaben/AllesAnsicht.h"
#include "Brovane/fenster/DetailSpalte.h"
#include "Brovane/fenster/Hauptfenster.h"

namespace {

// The task list shown directly (band "andere", a category): a new search keeps
// the list, another view builds a new one.
class AufgabenListenSeite : public QWidget, public RoutenAnsicht {
public:
    AufgabenListenSeite(TilomaDaten& daten, const DetailRoute& route, AufgabenAnsicht::Umgebung umgebung)
        : daten_(daten), umgebung_(std::move(umgebung)) {
        setObjectName("AufgabenListenSeite");
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(0, 0, 0, 0);
        bauen(route);
    }
    void routeSetzen(const DetailRoute& route) override {
        // A route without a view does not match even when the default list is showing, so it
        // rebuilds.
        if (liste_ && route.sicht && *route.sicht == sicht_)
            liste_->sucheSetzen(route.suche);
        else
            bauen(route);
    }

private:
    void bauen(const DetailRoute& route) {
        if (liste_) {
            // The route change may come from inside the old list, so it is hidden now and deleted
            // once control is back in the event loop.
            liste_->hide();
            liste_->deleteLater();
        }
        sicht_ = route.sicht.value_or(AufgabenSicht{AufgabenSicht::Art::band, AufgabenBand::andere, {}});
        AufgabenAnsicht::Eingaben e;
        e.suche = route.suche;
        e.sicht = sicht_;
        liste_ = new AufgabenAnsicht(daten_, e, umgebung_, this);
        layout()->addWidget(liste_);
        // A child added to a parent that is already visible stays hidden until it is shown.
        liste_->show();
        Leiste::geaendert(this);
    }

    TilomaDaten& daten_;
    AufgabenAnsicht::Umgebung umgebung_;
    AufgabenSicht sicht_;
    QPointer<AufgabenAnsicht> liste_;
};

}  // namespace

void AufgabenRouten::registrieren(Hauptfenster& fenster, TilomaDaten& daten, AufgabenAnsicht::Umgebung umgebung) {
    // Done before the lambdas below copy umgebung; a later change would not reach them.
    if (!umgebung.undo) umgebung.undo = fenster.undoStapel();
    if (!umgebung.listen) umgebung.listen = fenster.listen();
    fenster.bereichRouten().registrieren("AllesAnsicht", [&daten, umgebung](const BereichAnsicht::Eingaben& e) {
        return new AllesAnsicht(daten, e.suche, umgebung);
    });
    fenster.detailSpalte()->fabrikSetzen(DetailRoute::Ansicht::aufgabenListe,
                                         [&daten, umgebung](const DetailRoute& r) -> QWidget* {
                                             return new AufgabenListenSeite(daten, r, umgebung);
                                         });
    // Without a view in the route the tab opens on band heute, whereas the list page falls back to
    // andere.
    fenster.detailSpalte()->fabrikSetzen(
        DetailRoute::Ansicht::aufgabenReiter, [&daten, umgebung](const DetailRoute& r) -> QWidget* {
            return new AufgabenReiter(daten, r.suche,
                                      r.sicht.value_or(AufgabenSicht{AufgabenSicht::Art::band, AufgabenBand::heute, {}}),
                                      umgebung);
        });
    // An area already shown was built before its view was known.
    if (auto* bereich = fenster.detailSpalte()->findChild<BereichAnsicht*>())
        if (bereich->aktuelleRoute().ansicht == QLatin1String("AllesAnsicht")) bereich->datenGeaendert();
}
