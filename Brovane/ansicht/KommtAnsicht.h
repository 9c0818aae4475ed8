#pragma once
// The placeholder of a planned area: its title and symbol and a note that it
// is coming.
#include <QWidget>

#include "core/programm/Funktion.h"

class KeinInhalt;

class KommtAnsicht : public QWidget {
    Q_OBJECT
public:
    explicit KommtAnsicht(Funktion funktion, QWidget* eltern = nullptr);
    Funktion funktion() const { return funktion_; }
    KeinInhalt* inhalt() const { return inhalt_; }

private:
    Funktion funktion_;
    KeinInhalt* inhalt_;
};
