#pragma once
// The toolbar group of the task views: "Neue Aufgabe", the list/calendar picker,
// "Heute", the calendar sync toggle and "Details". Each owner hands over what it
// supports; a control without its action or switch stays visible, disabled and off.
#include <QObject>
#include <functional>
#include <optional>

class QAction;
class QWidget;
class SegmentAuswahl;

class AufgabenWerkzeuge : public QObject {
    Q_OBJECT
public:
    struct Schalter {
        std::function<bool()> lesen;
        std::function<void(bool)> schreiben;
    };
    struct Eingaben {
        std::function<void()> neu;
        std::optional<Schalter> kalender;
        std::function<void()> heute;
        std::optional<Schalter> abgleich;
        Schalter details;
    };

    // Puts the five controls into the toolbar share of `besitzer`.
    explicit AufgabenWerkzeuge(QWidget* besitzer);
    // The owner hands over again whenever what it supports changes.
    void setzen(Eingaben eingaben);

    QAction* neu() const { return neu_; }
    SegmentAuswahl* darstellung() const { return darstellung_; }
    QAction* darstellungAktion() const { return darstellungAktion_; }
    QAction* heute() const { return heute_; }
    QAction* abgleich() const { return abgleich_; }
    QAction* details() const { return details_; }

private:
    Eingaben eingaben_;
    QAction* neu_;
    SegmentAuswahl* darstellung_;
    QAction* darstellungAktion_;
    QAction* heute_;
    QAction* abgleich_;
    QAction* details_;
};
