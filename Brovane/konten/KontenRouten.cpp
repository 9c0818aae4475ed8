/*
 * Supplies the main window with factories for the bookings and the accounts overview, and holds
 * the page around the bookings view. The page decides for each new route whether its view can stay
 * or must be replaced. A click in the overview goes back to the window as a selected entry, so the
 * overview does not open the bookings itself.
 */
#include "Brovane/konten/KontenRouten.h"

#include <QPointer>
#include <QVBoxLayout>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Routenziel.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/konten/BuchungenAnsicht.h"
#include "Brovane/konten/KontenListe.h"
#include "core/programm/Eintrag.h"

namespace {

// The bookings pane: a new search text keeps the view (and its open form), another account
// builds a new one.
class BuchungenSeite : public QWidget, public RoutenAnsicht {
public:
    BuchungenSeite(AppModell& modell, const DetailRoute& route, BuchungenAnsicht::Umgebung umgebung)
        : modell_(modell), umgebung_(std::move(umgebung)) {
        setObjectName("BuchungenSeite");
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(0, 0, 0, 0);
        bauen(route);
    }
    void routeSetzen(const DetailRoute& route) override {
        // Two routes without an account compare equal as well, so a new text in the search over
        // all accounts also keeps the view.
        if (ansicht_ && route.datei == datei_)
            ansicht_->sucheSetzen(route.suche);
        else
            bauen(route);
    }

private:
    void bauen(const DetailRoute& route) {
        if (ansicht_) {
            // `deleteLater` leaves the old view alive until the event loop runs; hiding it keeps
            // it from showing beside the new one.
            ansicht_->hide();
            ansicht_->deleteLater();
        }
        datei_ = route.datei;
        ansicht_ = new BuchungenAnsicht(modell_, datei_, route.suche, umgebung_, this);
        layout()->addWidget(ansicht_);
        ansicht_->show();
        Leiste::geaendert(this);
    }

    AppModell& modell_;
    BuchungenAnsicht::Umgebung umgebung_;
    std::optional<std::string> datei_;
    QPointer<BuchungenAnsicht> ansicht_;
};

}  // namespace

void KontenRouten::registrieren(Routenziel& fenster, AppModell& modell, Umgebung umgebung) {
    BuchungenAnsicht::Umgebung u;
    u.undo = fenster.undoStapel();
    u.nachfrage = umgebung.nachfrage;
    u.heute = umgebung.heute;
    Routenziel* f = &fenster;
    // The factory is kept beyond this call. It has its own copy of `u` but holds `modell` by
    // reference, so the model must live as long as pages are built or shown.
    fenster.fabrikSetzen(DetailRoute::Ansicht::buchungen, [&modell, u](const DetailRoute& r) -> QWidget* {
        return new BuchungenSeite(modell, r, u);
    });
    fenster.fabrikSetzen(DetailRoute::Ansicht::kontenListe, [&modell, f](const DetailRoute&) -> QWidget* {
        return new KontenListe(modell, [f](const std::string& datei) { f->eintragSetzen(Eintrag::konto(datei)); });
    });
}
