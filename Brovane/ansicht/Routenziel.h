#pragma once
// The main window as an area sees it when it hooks in its views: the detail pane's
// kinds of route and the area switcher. The window's folder includes the areas'
// models and sheets, so the areas reach the window only through this.
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/ansicht/DetailRoute.h"
#include "core/programm/Eintrag.h"

class QUndoStack;
class QWidget;

// A routed view that takes later routes of its own kind without being rebuilt.
class RoutenAnsicht {
public:
    virtual ~RoutenAnsicht() = default;
    virtual void routeSetzen(const DetailRoute& route) = 0;
};

class Routenziel {
public:
    using Fabrik = std::function<QWidget*(const DetailRoute&)>;

    virtual ~Routenziel() = default;
    // The window: parent of the objects its views share.
    virtual QWidget* zielFenster() = 0;
    // Area views register here under their type name.
    virtual BereichAnsicht::Routen& bereichRouten() = 0;
    virtual QUndoStack* undoStapel() const = 0;
    virtual void eintragSetzen(const std::optional<Eintrag>& e) = 0;
    // The view of one kind of detail route.
    virtual void fabrikSetzen(DetailRoute::Ansicht ansicht, Fabrik fabrik) = 0;
    // A view registered after the pane was built: the pane shows it now when it shows
    // one of these area views or a route of this kind.
    virtual void bereichNeuLaden(const std::vector<QString>& ansichten) = 0;
    virtual void detailNeuBauen(DetailRoute::Ansicht ansicht) = 0;
};
