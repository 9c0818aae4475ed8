#pragma once
// The right column of the main window: the view routed for the selection, with
// the window's form pane beside it.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

#include "Brovane/ansicht/DetailRoute.h"
#include "Brovane/ansicht/Routenziel.h"
#include "Brovane/fenster/RechteSeite.h"

class QLabel;

// The plain pane of a route whose view is not part of the program yet: the
// entry's title. Its object name is the view type's name.
class Platzhalter : public QWidget, public RoutenAnsicht {
    Q_OBJECT
public:
    explicit Platzhalter(const DetailRoute& route, QWidget* eltern = nullptr);
    void routeSetzen(const DetailRoute& route) override;
    QString titel() const;

private:
    QLabel* bild_;
    QLabel* titel_;
};

class DetailSpalte : public QWidget {
    Q_OBJECT
public:
    using Fabrik = std::function<QWidget*(const DetailRoute&)>;

    // The three functions are the form pane's (RechteSeite).
    DetailSpalte(std::function<bool()> blattOffen, std::function<void()> blattSchliessen,
                 std::function<RechteSeite::Seite()> blaetter, QWidget* eltern = nullptr);

    // The view of one kind of route; kinds without a view show Platzhalter.
    void fabrikSetzen(DetailRoute::Ansicht ansicht, Fabrik fabrik);

    // Shows the route: a new view when the kind or the identity changed, else the
    // same view with the new arguments.
    void routeSetzen(const DetailRoute& route);
    const DetailRoute& route() const { return route_; }
    QWidget* ansicht() const { return ansicht_; }
    RechteSeite* rechteSeite() const { return seite_; }

private:
    QWidget* bauen(const DetailRoute& route);

    RechteSeite* seite_;
    QWidget* traeger_;
    QPointer<QWidget> ansicht_;
    DetailRoute route_;
    bool gebaut_ = false;
    std::map<DetailRoute::Ansicht, Fabrik> fabriken_;
};
