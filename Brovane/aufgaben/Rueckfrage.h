#pragma once
// A question about one window: a window-modal message box that does not block the
// event loop, or the given presenter (tests).
#include <functional>

#include "Brovane/ansicht/Meldung.h"

class QWidget;

namespace Rueckfrage {

// The last button cancels; `zerstoerend` (an index, or -1) marks a destructive button.
// `antwort` gets the chosen index, -1 when the box closed otherwise.
void stellen(QWidget* fenster, const Melder& melder, const Meldung& m, std::function<void(int)> antwort,
             int zerstoerend = -1);

}  // namespace Rueckfrage
