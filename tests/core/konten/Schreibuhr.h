#pragma once
// Writes into the shared folder wait for a settled file. In the tests they wait on a clock of
// their own that moves on with each wait, so that a file the test just laid down settles without
// real waiting; `waehrend` runs at each step, as another program writing meanwhile.
#include <chrono>
#include <functional>
#include <memory>

#include "core/ordner/Ruhelesung.h"
#include "core/ordner/Schreibweg.h"

namespace schreibuhr {

inline Schreibweg::Auftrag vorlage(std::function<void(Ruhelesung::Zeitpunkt)> waehrend = {}) {
    // Ahead of the real clock, so that no real file time lies in its future.
    auto jetzt = std::make_shared<Ruhelesung::Zeitpunkt>(std::chrono::system_clock::now() + std::chrono::hours(1));
    Schreibweg::Auftrag a;
    a.uhr.jetzt = [jetzt] { return *jetzt; };
    a.uhr.warten = [jetzt, waehrend](std::chrono::milliseconds d) {
        *jetzt += d;
        if (waehrend) waehrend(*jetzt);
        return true;
    };
    return a;
}

}  // namespace schreibuhr
