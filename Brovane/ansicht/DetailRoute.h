#pragma once
// Which view the detail pane shows for a sidebar selection, with its arguments.
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/aufgaben/AufgabenBand.h"
#include "core/programm/Eintrag.h"
#include "core/programm/Funktion.h"

// The kind of task list a task view shows.
struct AufgabenSicht {
    enum class Art { band, kategorie, alle, wiederkehrend, erledigt };
    Art art = Art::alle;
    std::optional<AufgabenBand> band;
    std::vector<std::string> pfad;

    bool operator==(const AufgabenSicht&) const = default;
};

struct DetailRoute {
    enum class Ansicht {
        leer,
        ordnerFehlt,
        buchungen,
        kontenListe,
        kommt,
        bereich,
        depot,
        aufgabenListe,
        aufgabenReiter,
        kategoriePlan,
        dokument,
    };

    Ansicht ansicht = Ansicht::leer;
    // bereich, kommt
    std::optional<Funktion> funktion;
    // buchungen (none: the bookings of all accounts), depot
    std::optional<std::string> datei;
    // aufgabenListe, aufgabenReiter
    std::optional<AufgabenSicht> sicht;
    // dokument: the file's location
    std::string ort;
    // The search text, for the views that take it (untrimmed).
    QString suche;
    // A view with an identity is built afresh when it changes; the others keep
    // their state while the kind of view stays.
    std::optional<QString> kennung;

    bool operator==(const DetailRoute&) const = default;

    // The name of the view type, as the code of its area names it ("BereichAnsicht", ...).
    static QString ansichtName(Ansicht a);
    QString ansichtName() const { return ansichtName(ansicht); }
    // A short heading for the routed entry (the area's title for areas).
    QString titel() const;
};

// The location of a list note by its name, or nothing.
using ListenOrt = std::function<std::optional<std::string>(const std::string& name)>;

// The routing of the detail pane. `tilomaOrdner`, `kontenOrdner`: whether the store
// and the accounts model have their folders.
DetailRoute detailRoute(const std::optional<Eintrag>& eintrag, const QString& suche, bool tilomaOrdner,
                        bool kontenOrdner, const ListenOrt& listenOrt);
