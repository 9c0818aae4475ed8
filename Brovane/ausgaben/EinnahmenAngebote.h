#pragma once
// The offers of the start's income step (kinds of the bookings that may be money the phone keeps
// under a kind of its own), kept beside the accounts model that the start task and the income
// view share: a child object of it, found by `von`.
#include <QObject>

#include <vector>

#include "core/budget/EinnahmenAngebot.h"

class EinnahmenAngebote : public QObject {
    Q_OBJECT
public:
    // The offers kept with this model, created on first use.
    static EinnahmenAngebote& von(QObject& konten);

    const std::vector<EinnahmenAngebot>& liste() const { return liste_; }
    // An equal list changes nothing and says nothing.
    void setzen(std::vector<EinnahmenAngebot> liste);

signals:
    void geaendert();

private:
    explicit EinnahmenAngebote(QObject* eltern) : QObject(eltern) {}
    std::vector<EinnahmenAngebot> liste_;
};
