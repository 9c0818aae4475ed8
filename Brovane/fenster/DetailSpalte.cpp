/*
 * Shows one view at a time for the current route. The view sits in a carrier widget inside the
 * RechteSeite, so it can be swapped without rebuilding the form pane. routeSetzen decides between
 * reusing and replacing the view, and bauen picks a registered factory, an empty widget or the
 * placeholder. Factories may be registered before or after the first route, since registering one
 * for the kind on show rebuilds it.
 */
#include "Brovane/fenster/DetailSpalte.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Symbole.h"

Platzhalter::Platzhalter(const DetailRoute& route, QWidget* eltern) : QWidget(eltern) {
    auto* l = new QVBoxLayout(this);
    l->addStretch(1);
    bild_ = new QLabel(this);
    bild_->setAlignment(Qt::AlignCenter);
    l->addWidget(bild_);
    titel_ = new QLabel(this);
    titel_->setTextFormat(Qt::PlainText);  // account and document names come from files
    titel_->setAlignment(Qt::AlignCenter);
    QFont f = titel_->font();
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    titel_->setFont(f);
    l->addWidget(titel_);
    l->addStretch(1);
    routeSetzen(route);
}

void Platzhalter::routeSetzen(const DetailRoute& route) {
    setObjectName(route.ansichtName());
    titel_->setText(route.titel());
    // A route without a function yields a null icon, and the empty pixmap then clears the picture
    // left by the previous route.
    const QIcon i = route.funktion ? Symbole::icon(route.funktion->symbol()) : QIcon();
    bild_->setPixmap(i.isNull() ? QPixmap() : i.pixmap(48, 48));
    Leiste::titelSetzen(this, route.titel());
}

QString Platzhalter::titel() const { return titel_->text(); }

DetailSpalte::DetailSpalte(std::function<bool()> blattOffen, std::function<void()> blattSchliessen,
                           std::function<RechteSeite::Seite()> blaetter, QWidget* eltern)
    : QWidget(eltern) {
    traeger_ = new QWidget;
    auto* tl = new QVBoxLayout(traeger_);
    tl->setContentsMargins(0, 0, 0, 0);
    seite_ = new RechteSeite(traeger_, std::move(blattOffen), std::move(blattSchliessen), std::move(blaetter), this);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(seite_);
}

void DetailSpalte::fabrikSetzen(DetailRoute::Ansicht ansicht, Fabrik fabrik) {
    fabriken_[ansicht] = std::move(fabrik);
    // Clearing gebaut_ forces a rebuild; otherwise the unchanged route would take the reuse path
    // and the old view would stay.
    if (gebaut_ && route_.ansicht == ansicht) {
        gebaut_ = false;
        routeSetzen(route_);
    }
}

QWidget* DetailSpalte::bauen(const DetailRoute& route) {
    auto it = fabriken_.find(route.ansicht);
    // An entry holding an empty function counts as no factory.
    if (it != fabriken_.end() && it->second) return it->second(route);
    if (route.ansicht == DetailRoute::Ansicht::leer) return new QWidget;
    return new Platzhalter(route);
}

void DetailSpalte::routeSetzen(const DetailRoute& route) {
    // The pointer turns null if the view was destroyed elsewhere, and then even an unchanged route
    // builds a new one.
    if (gebaut_ && ansicht_ && route.ansicht == route_.ansicht && route.kennung == route_.kennung) {
        // Compared before route_ is overwritten, because afterwards the two would be equal. An
        // identical route is not passed on, and a view that is no RoutenAnsicht keeps its
        // contents.
        const bool anders = !(route == route_);
        route_ = route;
        if (anders)
            if (auto* r = dynamic_cast<RoutenAnsicht*>(ansicht_.data())) r->routeSetzen(route);
        return;
    }
    route_ = route;
    gebaut_ = true;
    if (ansicht_) {
        // deleteLater removes the widget only once control is back in the event loop, so hiding it
        // now keeps both views from showing together.
        ansicht_->hide();
        ansicht_->deleteLater();
    }
    // A factory must return a widget, as the result is used at once. It needs no parent; the
    // carrier becomes its parent here.
    ansicht_ = bauen(route);
    ansicht_->setParent(traeger_);
    traeger_->layout()->addWidget(ansicht_);
    ansicht_->show();
    // The toolbar reads the new view's title and items; the old view's go with it.
    Leiste::geaendert(this);
}
