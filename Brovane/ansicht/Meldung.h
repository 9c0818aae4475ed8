#pragma once
// Alerts of the program, shown through a presenter that tests can replace.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

struct Meldung {
    // Window title; empty for the platform's default.
    QString titel;
    QString text;
    QString informativ;
    // Buttons in order; none gives the platform's default button.
    QStringList knoepfe;

    bool operator==(const Meldung&) const = default;
};

// Shows the alert without blocking the event loop and calls `geschlossen` once
// with the index of the chosen button (-1 when closed otherwise).
using Melder = std::function<void(const Meldung&, std::function<void(int)> geschlossen)>;

// Application-modal message boxes; every text is shown as plain text. The last
// button is the safe one and the default.
Melder standardMelder(QWidget* eltern = nullptr);
